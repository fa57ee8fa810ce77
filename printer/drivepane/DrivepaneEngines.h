// The outside engines that Drivepane drives, as Drivepane calls them.
//
// lumcore.dll (11 exports, found by name): turns a job file into a temporary
// PDF or into an older-format e-book. Parsifex.dll names the destination of a
// packaged e-book. LUMXCore.dll's ConvertFileToLUMX builds the packaged e-book
// from the temporary PDF. All calls use OUTSIDE_CALL (__cdecl); texts are ANSI
// in the system code page unless a field says UTF-16.
#pragma once

#include <cstddef>
#include <cstdint>

#include "KivEstimateEngine.h"
#include "OutsideCall.h"

// lumcore's message callback: ANSI text (or null), an argument that is not
// read, the job id and the status view given by SetPrintersJobInfo.
typedef int32_t(OUTSIDE_CALL* LumcoreMessageFn)(const char* text, intptr_t unused, int32_t jobId, void* statusView);
// Second callback of SetCallBackFunction: no arguments, answers 0.
typedef int32_t(OUTSIDE_CALL* LumcoreIdleFn)();

extern "C" {
typedef int32_t(OUTSIDE_CALL* PFN_PS2PDF_JobFileConvert_PDF)(const char* jobFile, const char* pdfPath);
typedef int32_t(OUTSIDE_CALL* PFN_PS2PDF_SetCallBackFunction)(LumcoreMessageFn message, LumcoreIdleFn idle,
                                                              intptr_t reserved1, intptr_t reserved2);
typedef int32_t(OUTSIDE_CALL* PFN_PS2PDF_Initialize)();
typedef int32_t(OUTSIDE_CALL* PFN_PS2PDF_Constructor)();
typedef int32_t(OUTSIDE_CALL* PFN_PS2PDF_Destructor)();
typedef int32_t(OUTSIDE_CALL* PFN_PS2PDF_Close)();
typedef int32_t(OUTSIDE_CALL* PFN_PS2PDF_JobFileConvert)(const char* jobFile);
typedef int32_t(OUTSIDE_CALL* PFN_PS2PDF_SetEsTimeEngine)(CKivEstimateEngine* estimator);
typedef int32_t(OUTSIDE_CALL* PFN_PS2PDF_SetTempPath)(const char* folder);
typedef int32_t(OUTSIDE_CALL* PFN_PS2PDF_SetPSPageNum)(int32_t pageCount);
typedef int32_t(OUTSIDE_CALL* PFN_PS2PDF_SetPrintersJobInfo)(int32_t jobId, void* statusView);

// Fills two zeroed char[260] buffers: the destination and a second name.
typedef int32_t(OUTSIDE_CALL* PFN_PARSER_GetDestFileName)(const char* jobFile, char* destination, char* secondName);
}

// The only argument of LUMXCore's ConvertFileToLUMX. Every field is written
// before the call; the record and its texts belong to the caller.
struct LumxConvertRecord {
  const wchar_t* pdfPath;      // temporary PDF
  const wchar_t* destination;  // named by Parsifex
  const wchar_t* secondName;   // second name from Parsifex
  uint64_t lumxParam;          // passed through from the driver
  uint64_t reserved1;
  uint64_t reserved2;
  const wchar_t* exchangeFolder;
  LumcoreMessageFn message;
  uint64_t reserved3;
  CKivEstimateEngine* estimator;  // may be null
  int32_t jobId;
  int32_t padding;
  void* statusView;  // may be null
  uint64_t reserved4;
};

extern "C" typedef int32_t(OUTSIDE_CALL* PFN_ConvertFileToLUMX)(LumxConvertRecord* record);

#if defined(_WIN64)
static_assert(sizeof(LumxConvertRecord) == 104, "LumxConvertRecord is 104 bytes");
static_assert(offsetof(LumxConvertRecord, pdfPath) == 0, "LumxConvertRecord layout");
static_assert(offsetof(LumxConvertRecord, destination) == 8, "LumxConvertRecord layout");
static_assert(offsetof(LumxConvertRecord, secondName) == 16, "LumxConvertRecord layout");
static_assert(offsetof(LumxConvertRecord, lumxParam) == 24, "LumxConvertRecord layout");
static_assert(offsetof(LumxConvertRecord, reserved1) == 32, "LumxConvertRecord layout");
static_assert(offsetof(LumxConvertRecord, reserved2) == 40, "LumxConvertRecord layout");
static_assert(offsetof(LumxConvertRecord, exchangeFolder) == 48, "LumxConvertRecord layout");
static_assert(offsetof(LumxConvertRecord, message) == 56, "LumxConvertRecord layout");
static_assert(offsetof(LumxConvertRecord, reserved3) == 64, "LumxConvertRecord layout");
static_assert(offsetof(LumxConvertRecord, estimator) == 72, "LumxConvertRecord layout");
static_assert(offsetof(LumxConvertRecord, jobId) == 80, "LumxConvertRecord layout");
static_assert(offsetof(LumxConvertRecord, statusView) == 88, "LumxConvertRecord layout");
static_assert(offsetof(LumxConvertRecord, reserved4) == 96, "LumxConvertRecord layout");
#endif
