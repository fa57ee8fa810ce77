// Jobquill: the settings of one print job in "LUMXPRINTER.ini", section
// [PrintConfig], in the printer path's exchange folder (exchange_folder.h).
//
// Every function takes UTF-16 texts, uses the stdcall convention and returns
// 0; failures of the underlying profile functions are not reported. A null
// text leaves its key as it is in the file.
//
// Keys: SrcFile, DestFile, TplName, CoverFile, HongtouFile, WatermarkFile,
// SecurityFile, WordInfoFile, JobID, PPT_Width, PPT_Height, MessageWindow.
#pragma once

#include <cstdint>

#define JOBQUILL_API extern "C" int32_t __stdcall

// Writes the settings of a job. SrcFile receives only the file-name part of
// `source` ("/" counts as "\") and is left alone when that part is empty;
// CoverFile is left alone for an empty cover; JobID is always written.
// Creates the exchange folder when it is missing.
JOBQUILL_API WriteIniFile(const wchar_t* source, const wchar_t* destination, const wchar_t* templateName,
                          const wchar_t* cover, const wchar_t* letterhead, const wchar_t* watermark,
                          const wchar_t* security, const wchar_t* documentInfo, int32_t jobId);

// WriteIniFile, then PPT_Width and PPT_Height (the caller's texts).
JOBQUILL_API WritePPTIniFile(const wchar_t* source, const wchar_t* destination, const wchar_t* templateName,
                             const wchar_t* cover, const wchar_t* letterhead, const wchar_t* watermark,
                             const wchar_t* security, const wchar_t* documentInfo, int32_t jobId,
                             const wchar_t* width, const wchar_t* height);

// Reads the settings back. Each non-null buffer (260 code units) receives its
// key, empty when missing; SrcFile goes into `source`. `jobId` receives JobID
// as a decimal int32, 0 when missing or not such a number.
JOBQUILL_API ReadIniFile(wchar_t* source, wchar_t* destination, wchar_t* templateName, wchar_t* cover,
                         wchar_t* letterhead, wchar_t* watermark, wchar_t* security, wchar_t* documentInfo,
                         int32_t* jobId, wchar_t* messageWindow);

// Writes MessageWindow when the text is given.
JOBQUILL_API WriteSDKIniFile(const wchar_t* messageWindow);

constexpr int kJobquillTextUnits = 260;
