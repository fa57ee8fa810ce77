// officeprint's export set: the whole conversion runs inside
// InitializeInputPlugIn; the pulls only read the printed file.
#include <string>

#include "conversion.h"
#include "plugin_context.h"
#include "printed_file.h"

using plugin::CInputPlugInContext;

namespace {

// Kept process-wide: the host hands it over before the conversion, which
// runs inside InitializeInputPlugIn.
plugin::IEstimate* g_estimate = nullptr;

// Text identifier of the prefix that starts every failure message.
constexpr unsigned kIdFailurePrefix = 4;

CInputPlugInContext* Context(void* handle) { return static_cast<CInputPlugInContext*>(handle); }

officeprint::CFileMapping* Reader(CInputPlugInContext* c) {
  return static_cast<officeprint::CFileMapping*>(c->producer);
}

// The message is the prefix text followed by the failure's own text, sent with type 3. Without a
// callback nothing is sent.
void ReportFailure(CInputPlugInContext* c, int code) {
  if (!c->messageCallback) return;
  char prefix[plugin::kTextBufferSize], reason[plugin::kTextBufferSize];
  HMODULE m = plugin::ThisModule();
  plugin::LoadIdentification(m, kIdFailurePrefix, prefix);
  plugin::LoadIdentification(m, officeprint::FailureTextId(code), reason);
  // Fixed buffers: nothing here may throw out of the export.
  char text[2 * plugin::kTextBufferSize];
  lstrcpynA(text, prefix, sizeof text);
  lstrcatA(text, reason);
  c->messageCallback(text, 3);
}

}  // namespace

extern "C" {

// The whole conversion runs here. A non-zero code is reported once, the context is freed and the
// host gets null. On success the context becomes the handle for the pulls.
void* __cdecl InitializeInputPlugIn(void* params, plugin::PlugInHostCallback host, plugin::InputReadCallback read,
                                    void* readContext, plugin::PlugInMessageCallback message) {
  CInputPlugInContext* c =
      plugin::CreateContext(plugin::kInputKindPath, params, host, read, readContext, message);
  if (!c) return nullptr;
  // An estimate set earlier through SetEstimate replaces the one the context was created with, so
  // progress reaches it.
  if (g_estimate) c->estimate = g_estimate;
  int code = officeprint::ConvertSourceToPostScript(c);
  if (code != 0) {
    ReportFailure(c, code);
    plugin::FreeContext(c);
    return nullptr;
  }
  return c;
}

void __cdecl CloseInputPlugIn(void* handle) {
  CInputPlugInContext* c = Context(handle);
  if (!c) return;
  // Deletes the reader the conversion left as producer before the context itself goes.
  delete Reader(c);
  plugin::FreeContext(c);
}

int __cdecl GetOutputDataFromInputPlugIn(void* handle, char* buffer, int* size) {
  CInputPlugInContext* c = Context(handle);
  // Without size there is nowhere to report a count, so nothing is written.
  if (!size) return kPullFailed;
  if (!c || !Reader(c) || !buffer) {
    *size = 0;
    return kPullFailed;
  }
  // Returns 1 once the file has been read to its end, 0 with more to come, and kPullFailed on a
  // read error.
  return Reader(c)->Read(buffer, size);
}

int __cdecl GetInputPlugInInputDataType(char* name, char* filter, int* kind) {
  HMODULE m = plugin::ThisModule();
  plugin::LoadIdentification(m, plugin::kIdDataTypeName, name);
  plugin::LoadIdentification(m, plugin::kIdOpenFilter, filter);
  // kind is optional; the same kind is also the return value.
  if (kind) *kind = plugin::kInputKindPath;
  return plugin::kInputKindPath;
}

void __cdecl GetVersionNoticeInformation(char* text) {
  plugin::LoadIdentification(plugin::ThisModule(), plugin::kIdVersionNotice, text);
}

// No parameters are kept: the buffer is one byte and the profile calls do nothing.
int __cdecl GetInputPlugInParameterBufferSizeInBytes() { return 1; }
void __cdecl SetInputPlugInParametersToDefault(void* params) {}
void __cdecl SaveInputPlugInParametersToProfile(void* params, const char* iniPath, const char* section) {}
void __cdecl RestoreInputPlugInParametersFromProfile(void* params, const char* iniPath, const char* section) {}

// The conversion has already run; the values change nothing of the output.
void* __cdecl SetPaperSizeInMM(void* handle, float widthMm, float heightMm) {
  CInputPlugInContext* c = Context(handle);
  if (!c) return nullptr;
  c->paperWidth = widthMm;
  c->paperHeight = heightMm;
  return c;
}

// The handle is ignored: the estimate is kept process-wide for the next InitializeInputPlugIn.
void __cdecl SetEstimate(void* handle, plugin::IEstimate* estimate) { g_estimate = estimate; }

void __cdecl SetDefaultImagePath(void* handle, const char* path) {
  if (CInputPlugInContext* c = Context(handle)) plugin::CopyText(c->defaultImagePath, path);
}

void __cdecl SetUserFilePath(void* handle, const char* path) {
  if (CInputPlugInContext* c = Context(handle)) plugin::CopyText(c->userFilePath, path);
}

// Exported only under its decorated name (see officeprint.def).
void __cdecl SetUserInterfaceLanguageType(unsigned long language) {}

void __cdecl SetConcernedInterfaces() {}

}  // extern "C"
