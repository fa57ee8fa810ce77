// The input plug-in export set: what a plug-in host and an input plug-in
// (officeprint.ipn, plainprint.ipn) exchange.
//
// A host loads the library, binds the exports by name, hands the plug-in a
// source and a few settings, pulls PostScript in chunks and closes the
// plug-in. All texts crossing this interface are ANSI strings of the system
// code page; every text buffer the host passes holds 260 bytes.
//
// Ownership: the plug-in owns its handle and frees it in CloseInputPlugIn;
// the host owns the parameter record, the progress object and every buffer
// it passes. No exception ever leaves an export.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plugin {

constexpr int kTextBufferSize = 260;  // every text buffer crossing the interface

// Host callbacks; all cdecl (the caller removes the arguments).
//
// Read callback (plainprint only): *size holds the room in buffer on entry
// and the bytes delivered on return. Returns 1 with *size 0 when the input is
// exhausted, 0 otherwise. Called on the plug-in's worker thread.
typedef int(__cdecl* InputReadCallback)(void* readContext, char* buffer, int* size);
// One failure text, type 3 (officeprint only).
typedef void(__cdecl* PlugInMessageCallback)(const char* text, int type);
// Stored in the handle; no plug-in calls it.
typedef int(__cdecl* PlugInHostCallback)(void*, void*, void*, void*);

// The host's progress object. Slots in order; no result is used.
class IEstimate {
 public:
  virtual void Begin() = 0;                                     // 0
  virtual void SetPageCount(int pages) = 0;                     // 1
  virtual void SetPageWeights(int pages, const float* w) = 0;  // 2
  virtual void End() = 0;                                       // 3
  virtual void Prepare() = 0;                                   // 4
  virtual void SetPageProgress(int page, float fraction) = 0;   // 5
  virtual void Reserved6() = 0;                                 // 6, not used
  virtual void Reserved7() = 0;                                 // 7, not used
  virtual void AddBytesRead(int bytes) = 0;                     // 8

 protected:
  ~IEstimate() = default;  // the host owns and frees the object
};

// Input kinds (GetInputPlugInInputDataType).
enum : int32_t {
  kInputKindPath = 0,      // the read context is the source file's path
  kInputKindCallback = 1,  // the host delivers the bytes through the read callback
};

// The record behind the plug-in handle; opaque to the host.
struct CInputPlugInContext {
  float paperWidth;                        // millimetres, 210.0
  float paperHeight;                       // millimetres, 297.0
  char defaultImagePath[kTextBufferSize];  // not used by either conversion
  char userFilePath[kTextBufferSize];      // officeprint only
  char dataTypeName[kTextBufferSize];      // string 1
  char openFilter[kTextBufferSize];        // string 2
  int32_t inputKind;
  char noticeText[kTextBufferSize];  // string 3
  void* parameters;                  // host-owned parameter record
  void* producer;                    // the plug-in's converter object
  PlugInHostCallback hostCallback;
  InputReadCallback readCallback;
  void* readContext;
  PlugInMessageCallback messageCallback;
  IEstimate* estimate;
};

// plainprint's parameter record, allocated and owned by the host.
struct TextPlugInParameters {
  char FONTNAME[256];  // PostScript name of the body font on the output device
  float FONTSIZE;      // points
  int32_t LYINGDOWN;   // 1 vertical, 0 horizontal
  int32_t FILTER;      // 1: blank lines are dropped
  int32_t TABSIZE;     // tab advance in single-byte character widths
  char HEADER[256];    // page header; empty means none
};
static_assert(sizeof(TextPlugInParameters) == 528, "TextPlugInParameters is 528 bytes");
static_assert(offsetof(TextPlugInParameters, FONTSIZE) == 256, "FONTSIZE at 256");
static_assert(offsetof(TextPlugInParameters, LYINGDOWN) == 260, "LYINGDOWN at 260");
static_assert(offsetof(TextPlugInParameters, FILTER) == 264, "FILTER at 264");
static_assert(offsetof(TextPlugInParameters, TABSIZE) == 268, "TABSIZE at 268");
static_assert(offsetof(TextPlugInParameters, HEADER) == 272, "HEADER at 272");

#if !defined(_WIN64)
static_assert(offsetof(CInputPlugInContext, inputKind) == 1048, "32-bit handle layout");
static_assert(offsetof(CInputPlugInContext, parameters) == 1312, "32-bit handle layout");
static_assert(sizeof(CInputPlugInContext) == 1340, "32-bit handle layout");
#endif

}  // namespace plugin

// The exports (cdecl). "handle" is the CInputPlugInContext pointer returned
// by InitializeInputPlugIn. Each plug-in defines the ones it exports.
extern "C" {
void* __cdecl InitializeInputPlugIn(void* params, plugin::PlugInHostCallback host,
                                    plugin::InputReadCallback read, void* readContext,
                                    plugin::PlugInMessageCallback message);
void __cdecl CloseInputPlugIn(void* handle);
int __cdecl GetOutputDataFromInputPlugIn(void* handle, char* buffer, int* size);
int __cdecl GetInputPlugInInputDataType(char* name, char* filter, int* kind);
void __cdecl GetVersionNoticeInformation(char* text);
int __cdecl GetInputPlugInParameterBufferSizeInBytes();
void __cdecl SetInputPlugInParametersToDefault(void* params);
void __cdecl SaveInputPlugInParametersToProfile(void* params, const char* iniPath, const char* section);
void __cdecl RestoreInputPlugInParametersFromProfile(void* params, const char* iniPath, const char* section);
void* __cdecl SetPaperSizeInMM(void* handle, float widthMm, float heightMm);
void __cdecl SetEstimate(void* handle, plugin::IEstimate* estimate);
void __cdecl SetDefaultImagePath(void* handle, const char* path);
void __cdecl SetUserFilePath(void* handle, const char* path);
}

// Failure result of GetOutputDataFromInputPlugIn (no data): a null handle, a
// pull before the paper size was set, or a buffer under kMinPullBuffer bytes.
constexpr int kPullFailed = -1;
// Smallest buffer a pull accepts: one emitted piece is at most 259 bytes.
constexpr int kMinPullBuffer = plugin::kTextBufferSize;
