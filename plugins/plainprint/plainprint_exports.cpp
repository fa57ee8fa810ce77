// plainprint's export set: plain text delivered by the host's read callback,
// typeset into PostScript by a worker thread per handle.
#include <cmath>

#include "plugin_context.h"
#include "text_parameters.h"
#include "typesetter.h"

using plugin::CInputPlugInContext;

namespace {

CInputPlugInContext* Context(void* handle) { return static_cast<CInputPlugInContext*>(handle); }

plainprint::CTypesetter* Typesetter(CInputPlugInContext* c) {
  return static_cast<plainprint::CTypesetter*>(c->producer);
}

bool IsPositive(float v) { return std::isfinite(v) && v > 0; }

}  // namespace

extern "C" {

void* __cdecl InitializeInputPlugIn(void* params, plugin::PlugInHostCallback host, plugin::InputReadCallback read,
                                    void* readContext, plugin::PlugInMessageCallback message) {
  return plugin::CreateContext(plugin::kInputKindCallback, params, host, read, readContext, message);
}

void __cdecl CloseInputPlugIn(void* handle) {
  CInputPlugInContext* c = Context(handle);
  if (!c) return;
  plainprint::DestroyTypesetter(Typesetter(c));
  plugin::FreeContext(c);
}

int __cdecl GetOutputDataFromInputPlugIn(void* handle, char* buffer, int* size) {
  CInputPlugInContext* c = Context(handle);
  if (!size) return kPullFailed;
  plainprint::CTypesetter* t = c ? Typesetter(c) : nullptr;
  // Without a worker, or with room for less than one piece, a pull could
  // never deliver: fail at once instead of handing back empty buffers.
  if (!t || !buffer || *size < kMinPullBuffer) {
    *size = 0;
    return kPullFailed;
  }
  if (plainprint::IsFinished(t)) {
    *size = 0;
    return 1;
  }
  char* end = plainprint::PullOutput(t, buffer, *size);
  *size = static_cast<int>(end - buffer);
  return 0;
}

int __cdecl GetInputPlugInInputDataType(char* name, char* filter, int* kind) {
  HMODULE m = plugin::ThisModule();
  plugin::LoadIdentification(m, plugin::kIdDataTypeName, name);
  plugin::LoadIdentification(m, plugin::kIdOpenFilter, filter);
  if (kind) *kind = plugin::kInputKindCallback;
  return plugin::kInputKindCallback;
}

void __cdecl GetVersionNoticeInformation(char* text) {
  plugin::LoadIdentification(plugin::ThisModule(), plugin::kIdVersionNotice, text);
}

int __cdecl GetInputPlugInParameterBufferSizeInBytes() { return plugin::kTextParametersSize; }

void __cdecl SetInputPlugInParametersToDefault(void* params) {
  plugin::SetTextParametersToDefault(static_cast<plugin::TextPlugInParameters*>(params));
}

void __cdecl SaveInputPlugInParametersToProfile(void* params, const char* iniPath, const char* section) {
  plugin::SaveTextParameters(static_cast<const plugin::TextPlugInParameters*>(params), iniPath, section);
}

void __cdecl RestoreInputPlugInParametersFromProfile(void* params, const char* iniPath, const char* section) {
  plugin::RestoreTextParameters(static_cast<plugin::TextPlugInParameters*>(params), iniPath, section);
}

// Starts the worker once; a second call changes nothing. A paper size or a
// font size that is not positive starts nothing (the pulls then fail).
void* __cdecl SetPaperSizeInMM(void* handle, float widthMm, float heightMm) {
  CInputPlugInContext* c = Context(handle);
  if (!c) return nullptr;
  if (plainprint::CTypesetter* running = Typesetter(c)) return running->thread;
  auto* params = static_cast<const plugin::TextPlugInParameters*>(c->parameters);
  if (!params || !IsPositive(widthMm) || !IsPositive(heightMm) || !IsPositive(params->FONTSIZE)) {
    return nullptr;
  }
  c->paperWidth = widthMm;
  c->paperHeight = heightMm;
  plainprint::CTypesetter* t =
      plainprint::CreateTypesetter(c->readCallback, c->readContext, params, c->estimate, widthMm, heightMm);
  if (!t) return nullptr;
  if (!plainprint::StartTypesetter(t)) {
    plainprint::DestroyTypesetter(t);
    return nullptr;
  }
  c->producer = t;
  return t->thread;
}

void __cdecl SetEstimate(void* handle, plugin::IEstimate* estimate) {
  CInputPlugInContext* c = Context(handle);
  if (c && estimate) c->estimate = estimate;
}

void __cdecl SetDefaultImagePath(void* handle, const char* path) {
  if (CInputPlugInContext* c = Context(handle)) plugin::CopyText(c->defaultImagePath, path);
}

void __cdecl SetUserFilePath(void* handle, const char* path) {}

void __cdecl SetUserInterfaceLanguageType(unsigned long language) {}

// Exported only under its decorated name (see the module definition files).
void __cdecl SetConcernedInterfaces(const char* interfaces, unsigned int count) {}

void __cdecl SetupInputPlugIn(void* reserved) {}

}  // extern "C"
