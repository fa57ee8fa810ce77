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
  auto* t = static_cast<CTypesetter*>(arg);
  try {
    TypesetDocument(t);
  } catch (...) {
    // Memory ran out while decoding: the document cannot be finished, but
    // the host process must live on. The pull under way learns of it.
    EnterCriticalSection(&t->handOff);
    t->failed = true;
    t->state = -1;
    SetEvent(t->consumerEvent);
    LeaveCriticalSection(&t->handOff);
  }
  return 0;
}

bool Within(float v, float low, float high) { return v >= low && v <= high; }  // false for NaN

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
  t->output = new (std::nothrow) char[kOutputBufferSize];
  t->pieceEnds = new (std::nothrow) int32_t[kMaxBufferedPieces];
  t->readPos = t->dataEnd = t->input;
  t->producerEvent = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  t->consumerEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  t->reader = HostReader;
  t->widthLetter = 'w';
  if (!t->input || !t->output || !t->pieceEnds || !t->producerEvent || !t->consumerEvent) {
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
  delete[] t->output;
  delete[] t->pieceEnds;
  if (t->producerEvent) CloseHandle(t->producerEvent);
  if (t->consumerEvent) CloseHandle(t->consumerEvent);
  DeleteCriticalSection(&t->handOff);
  delete t;
}

bool IsUsableSetting(float fontSize, float widthMm, float heightMm) {
  return Within(fontSize, kMinFontSize, kMaxFontSize) && Within(widthMm, kMinPaperSide, kMaxPaperSide) &&
         Within(heightMm, kMinPaperSide, kMaxPaperSide);
}

bool IsFinished(const CTypesetter* t) { return t->state.load() == -1 && t->piecesServed == t->pieceCount; }

char* PullOutput(CTypesetter* t, char* buffer, int capacity) {
  // Before its first hand-over the worker runs alongside this thread; after
  // it, the worker is parked or finished whenever no pull is under way, so
  // later pulls need no wait (a wait is a costly call on some systems).
  if (!t->handedOver) {
    WaitForSingleObject(t->consumerEvent, INFINITE);
    t->handedOver = true;
  }
  char* out = buffer;
  char* const end = buffer + capacity;
  for (;;) {
    int last = t->piecesServed;
    while (last < t->pieceCount && t->pieceEnds[last] - t->servedTo <= end - out) ++last;
    if (last > t->piecesServed) {
      const int n = t->pieceEnds[last - 1] - t->servedTo;
      memcpy(out, t->output + t->servedTo, n);
      out += n;
      t->servedTo += n;
      t->piecesServed = last;
    }
    if (t->piecesServed < t->pieceCount || out == end || t->state.load() == -1) return out;
    // The output buffer has run dry: the worker fills it again from the
    // start, or fills the host's buffer itself when that is the larger.
    t->pieceCount = t->piecesServed = t->servedTo = 0;
    t->direct = end - out >= kOutputBufferSize;
    t->outputPos = t->direct ? out : t->output;
    t->outputEnd = t->direct ? end : t->output + kOutputBufferSize;
    ResetEvent(t->consumerEvent);
    SignalObjectAndWait(t->producerEvent, t->consumerEvent, INFINITE, FALSE);
    if (t->direct) {
      // The worker stopped at a piece that did not fit, or at the end.
      out = t->outputPos;
      t->direct = false;
      t->outputPos = t->outputEnd = nullptr;
      return out;
    }
    if (t->failed) return out;
  }
}

int PullData(CTypesetter* t, char* buffer, int* size) {
  // The end is the end whatever buffer comes with the pull.
  if (!t->failed && IsFinished(t)) {
    *size = 0;
    return 1;
  }
  // Room for less than one piece could never be filled.
  if (t->failed || !buffer || *size < kMinPullBuffer) {
    *size = 0;
    return kPullFailed;
  }
  char* end = PullOutput(t, buffer, *size);
  if (t->failed) {
    *size = 0;
    return kPullFailed;
  }
  *size = static_cast<int>(end - buffer);
  return 0;
}

char* ReserveOutput(CTypesetter* t, int length) {
  while (!t->outputPos || t->outputEnd - t->outputPos < length ||
         (!t->direct && t->pieceCount == kMaxBufferedPieces)) {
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
  if (!t->direct) t->pieceEnds[t->pieceCount++] = static_cast<int32_t>(t->outputPos - t->output);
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
