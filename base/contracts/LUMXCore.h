// LUMXCore: the outside engine that builds packaged e-books for merge and
// split jobs. The workbench links it by import ("LUMXCore.dll" beside the
// program). All functions use OUTSIDE_CALL (__cdecl) and undecorated names.
//
// Order of use: InitLUMXCoreDLL before every packaged-e-book job; then
// ConvertJobToLUMX, GetPageCount, GetLUMXType as needed; DestroyLUMXCoreDLL
// when the library's state is no longer needed.
#pragma once

#include <cstdint>

#include "LumxConvertJob.h"
#include "OutsideCall.h"

#if defined(LUMXCORE_BUILDING)
#define LUMXCORE_API extern "C"
#else
#define LUMXCORE_API extern "C" __declspec(dllimport)
#endif

// Prepares the library for a job. Result 0 on success.
LUMXCORE_API int32_t OUTSIDE_CALL InitLUMXCoreDLL();
// Releases what InitLUMXCoreDLL set up. Result 0 on success.
LUMXCORE_API int32_t OUTSIDE_CALL DestroyLUMXCoreDLL();
// Runs a merge or split job described by the record (read during the call
// only). Result 0 on success, else the engine's error code.
LUMXCORE_API int32_t OUTSIDE_CALL ConvertJobToLUMX(LumxConvertJob* job);
// Number of pages of an e-book or PDF file (UTF-16 path).
LUMXCORE_API int32_t OUTSIDE_CALL GetPageCount(const wchar_t* path);
// Packaged type of a "lumx" file (UTF-16 path); the values 2 and 3 name the two
// kinds that cannot be merged into each other.
LUMXCORE_API int32_t OUTSIDE_CALL GetLUMXType(const wchar_t* path);
