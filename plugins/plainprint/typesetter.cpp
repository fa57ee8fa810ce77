#include "typesetter.h"

#include "fixed_format.h"

#include <process.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

namespace plainprint {
namespace {

constexpr double kPointsPerMm = 2.834645669291339;  // 72 / 25.4

int HostReader(CTypesetter* t, char* buffer, int* size) {
  return t->readCallback ? t->readCallback(t->readContext, buffer, size) : 1;
}

unsigned __stdcall WorkerMain(void* arg) {
  TypesetDocument(static_cast<CTypesetter*>(arg));
  return 0;
}

}  // namespace

CTypesetter* CreateTypesetter(plugin::InputReadCallback read, void* readContext,
                              const plugin::TextPlugInParameters* params, plugin::IEstimate* estimate,
                              float widthMm, float heightMm) {
  auto* t = new (std::nothrow) CTypesetter();
  if (!t) return nullptr;
  InitializeCriticalSection(&t->handOff);
  t->readCallback = read;
  t->readContext = readContext;
  t->params = params;
  t->estimate = estimate;
  t->paperWidth = widthMm;
  t->paperHeight = heightMm;
  SetFontSize(t, params->FONTSIZE);
  t->vertical = params->LYINGDOWN;
  t->filter = params->FILTER;
  t->tabSize = params->TABSIZE;
  t->header = params->HEADER;

  const double w = widthMm, h = heightMm;
  t->leftMargin = static_cast<float>(w * 0.20247469066366702);
  t->topMargin = static_cast<float>(t->vertical ? h * 0.14316392269148176 : h * 0.0954426151276545);
  t->rightEdge = static_cast<float>(w * kPointsPerMm - t->leftMargin);
  t->firstBaseline = static_cast<float>(h * kPointsPerMm - 2 * t->topMargin);
  t->linePitch = static_cast<float>(1.2 * t->fontSize);
  t->tabAdvance = static_cast<unsigned>(t->tabSize) * static_cast<float>(t->fontSize * 0.54);

  t->input = new (std::nothrow) char[kInputBufferSize]();
  t->readPos = t->dataEnd = t->input;
  t->producerEvent = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  t->consumerEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  t->reader = HostReader;
  t->widthLetter = 'w';
  if (!t->input || !t->producerEvent || !t->consumerEvent) {
    DestroyTypesetter(t);
    return nullptr;
  }
  return t;
}

bool StartTypesetter(CTypesetter* t) {
  uintptr_t h = _beginthreadex(nullptr, 0, WorkerMain, t, 0, nullptr);
  t->thread = reinterpret_cast<HANDLE>(h);
  return t->thread != nullptr;
}

void StopTypesetter(CTypesetter* t) {
  if (!t) return;
  EnterCriticalSection(&t->handOff);
  if (t->state.load() != -1) {
    t->outputPos = t->outputEnd = nullptr;
    t->state = -1;
    ResetEvent(t->consumerEvent);
    SetEvent(t->producerEvent);
  }
  LeaveCriticalSection(&t->handOff);
  // The worker's own hand-over signals are no proof that it has left; only
  // its thread ending is.
  if (t->thread) {
    WaitForSingleObject(t->thread, INFINITE);
    CloseHandle(t->thread);
    t->thread = nullptr;
  }
}

void DestroyTypesetter(CTypesetter* t) {
  if (!t) return;
  StopTypesetter(t);
  delete[] t->input;
  if (t->producerEvent) CloseHandle(t->producerEvent);
  if (t->consumerEvent) CloseHandle(t->consumerEvent);
  DeleteCriticalSection(&t->handOff);
  delete t;
}

bool IsFinished(const CTypesetter* t) { return t->state.load() == -1; }

char* PullOutput(CTypesetter* t, char* buffer, int capacity) {
  WaitForSingleObject(t->consumerEvent, INFINITE);
  t->outputPos = buffer;
  t->outputEnd = buffer + capacity;
  ResetEvent(t->consumerEvent);
  SignalObjectAndWait(t->producerEvent, t->consumerEvent, INFINITE, FALSE);
  return t->outputPos;
}

char* ReserveOutput(CTypesetter* t, int length) {
  while (!t->outputPos || t->outputEnd - t->outputPos < length) {
    EnterCriticalSection(&t->handOff);
    if (t->state.load() == -1) {
      LeaveCriticalSection(&t->handOff);
      return nullptr;
    }
    ResetEvent(t->producerEvent);
    LeaveCriticalSection(&t->handOff);
    // A stop between here and the wait sets the producer event first, so
    // the wait returns at once and the loop sees the stop.
    SignalObjectAndWait(t->consumerEvent, t->producerEvent, INFINITE, FALSE);
  }
  char* at = t->outputPos;
  t->outputPos += length;
  return at;
}

bool EmitOutput(CTypesetter* t, const char* text, int length) {
  char* at = ReserveOutput(t, length);
  if (!at) return false;
  memcpy(at, text, length);
  return true;
}

bool EmitLine(CTypesetter* t, const char* text) {
  size_t n = strlen(text);
  if (n > kLineBufferSize - 3) n = kLineBufferSize - 3;
  memcpy(t->line, text, n);
  t->line[n] = '\r';
  t->line[n + 1] = '\n';
  return EmitOutput(t, t->line, static_cast<int>(n + 2));
}

bool EmitFormat(CTypesetter* t, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = vsnprintf(t->line, kLineBufferSize - 2, format, args);
  va_end(args);
  if (n < 0) n = 0;
  if (n > kLineBufferSize - 3) n = kLineBufferSize - 3;
  t->line[n] = '\r';
  t->line[n + 1] = '\n';
  return EmitOutput(t, t->line, n + 2);
}

void SetFontSize(CTypesetter* t, float size) {
  t->fontSize = size;
  t->narrowAdvance = static_cast<float>(size * 0.54);
}

bool EmitPoint(CTypesetter* t, float a, float b, const char* op) {
  char* out = t->line;
  int n = FormatFixed(out, a);
  out[n++] = ' ';
  n += FormatFixed(out + n, b);
  out[n++] = ' ';
  size_t k = strlen(op);
  memcpy(out + n, op, k);
  n += static_cast<int>(k);
  out[n++] = '\r';
  out[n++] = '\n';
  return EmitOutput(t, out, n);
}

bool EmitValue(CTypesetter* t, float a, const char* op) {
  char* out = t->line;
  int n = FormatFixed(out, a);
  out[n++] = ' ';
  size_t k = strlen(op);
  memcpy(out + n, op, k);
  n += static_cast<int>(k);
  out[n++] = '\r';
  out[n++] = '\n';
  return EmitOutput(t, out, n);
}

}  // namespace plainprint
