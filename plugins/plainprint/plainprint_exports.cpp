// plainprint's export set: plain text delivered by the host's read callback,
// typeset into PostScript by a worker thread per handle.
#include "plugin_context.h"
#include "text_parameters.h"
#include "typesetter.h"

using plugin::CInputPlugInContext;

namespace {

CInputPlugInContext* Context(void* handle) { return static_cast<CInputPlugInContext*>(handle); }

plainprint::CTypesetter* Typesetter(CInputPlugInContext* c) {
  return static_cast<plainprint::CTypesetter*>(c->producer);
}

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
  // Without a worker a pull could never deliver: fail at once instead of
  // handing back empty buffers.
  if (!t) {
    *size = 0;
    return kPullFailed;
  }
  return plainprint::PullData(t, buffer, size);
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

// Starts the worker once; a second call changes nothing. A paper or a font
// size outside what the typesetter renders (a profile file may hold any
// number) starts nothing, and the pulls then fail.
void* __cdecl SetPaperSizeInMM(void* handle, float widthMm, float heightMm) {
  CInputPlugInContext* c = Context(handle);
  if (!c) return nullptr;
  if (plainprint::CTypesetter* running = Typesetter(c)) return running->thread;
  auto* params = static_cast<const plugin::TextPlugInParameters*>(c->parameters);
  if (!params || !plainprint::IsUsableSetting(params->FONTSIZE, widthMm, heightMm)) {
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
