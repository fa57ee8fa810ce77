// Drivepane: the 64-bit library the virtual-printer driver loads. It runs a
// spooled job through the engines (lumcore; for packaged e-books also
// Parsifex and LUMXCore), reports progress and the outcome as
// PrintStatusRecords, and hands the result name on.
//
// The logic lives in the static library drivepane_core; Drivepane.dll only
// exports ProcessPSFileToX, PopDrivepane (Destination.h) and GetCurLanguage. Seams below let tests choose
// the Windows road, skip the one-second pause and watch the shell open.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

#include "DrivepaneEngines.h"
#include "PrintStatusRecord.h"

namespace drivepane {

// Result codes of Drivepane itself (engines add their own).
const int32_t kResultBadMode = -1;
const int32_t kResultLumcoreExportMissingPdf = -101;
const int32_t kResultLumcoreExportMissingLum = -108;
const int32_t kResultParsifexMissing = -113;
const int32_t kResultParserExportMissing = -114;
const int32_t kResultParserJobFile = -115;
const int32_t kResultParserMemory = -116;
// lumcore answered 0 but left no temporary PDF.
const int32_t kResultNoTemporaryPdf = -117;
const int32_t kResultLumxCoreMissing = -119;
const int32_t kResultLumxExportMissing = -120;

// Jobs with ids from here on are the workbench's own: no final report.
const int32_t kFirstSilentJobId = 10000;

// Test seams, honoured only in builds with tests (TAVIK_TEST_HOOKS); the
// library's defaults apply when a member is empty.
struct Seams {
  int newerWindows = -1;                              // -1: from the Windows version
  std::function<void(DWORD)> pause;                   // the pause after the last report
  std::function<void(const std::wstring&)> shellOpen;  // pre-Vista result opening
};
Seams& TestSeams();

// The library's application object: load and unload of the library.
class CDrivepaneApp {
 public:
  CDrivepaneApp();
  ~CDrivepaneApp();
  CDrivepaneApp(const CDrivepaneApp&) = delete;
  CDrivepaneApp& operator=(const CDrivepaneApp&) = delete;

  // 1 from Windows Vista on (major version above 5).
  bool NewerWindows() const;
  CRITICAL_SECTION* ConversionLock() { return &lock_; }
  // The process-wide estimator; null until the whole-chain hand-off makes one.
  CKivEstimateEngine* Estimator() const { return estimator_; }

 private:
  bool newerWindows_ = false;
  CRITICAL_SECTION lock_;
  CKivEstimateEngine* estimator_ = nullptr;
};
CDrivepaneApp& App();

// The three engine libraries, loaded on first use and kept to unload.
class CPSToLUMX {
 public:
  // Frees Parsifex, then LUMXCore, then lumcore after its destructor ran.
  void Release();
  // Mode 1: job file to the temporary PDF. 0 or an error code.
  int32_t ConvertJobToPdf(const wchar_t* jobFile, const wchar_t* exchangeFolder, const wchar_t* pdfPath,
                          int32_t jobId, int32_t pageCount, void* view, CKivEstimateEngine* estimator);
  // Mode 2: job file to an older-format e-book.
  int32_t ConvertJobToLum(const wchar_t* jobFile, const wchar_t* exchangeFolder, int32_t jobId,
                          int32_t pageCount, void* view, CKivEstimateEngine* estimator);
  // Destination and second name (260 code units each) from Parsifex. 1, or -113..-116.
  int32_t QueryJobDestination(const wchar_t* jobFile, wchar_t* destination, wchar_t* secondName);
  int32_t ConvertPdfToLumx(const wchar_t* pdfPath, const wchar_t* destination, uint64_t lumxParam,
                           const wchar_t* exchangeFolder, int32_t jobId, void* view,
                           CKivEstimateEngine* estimator, const wchar_t* secondName);

 private:
  int32_t Convert(bool toPdf, const wchar_t* jobFile, const wchar_t* exchangeFolder, const wchar_t* pdfPath,
                  int32_t jobId, int32_t pageCount, void* view, CKivEstimateEngine* estimator);
  int32_t LoadLumcore(bool toPdf, const wchar_t* exchangeFolder, int32_t jobId, void* view);

  HMODULE lumcore_ = nullptr;
  HMODULE parsifex_ = nullptr;
  HMODULE lumxcore_ = nullptr;
  PFN_PS2PDF_JobFileConvert_PDF convertPdf_ = nullptr;
  PFN_PS2PDF_SetCallBackFunction setCallBack_ = nullptr;
  PFN_PS2PDF_Initialize initialize_ = nullptr;
  PFN_PS2PDF_Constructor constructor_ = nullptr;
  PFN_PS2PDF_Destructor destructor_ = nullptr;
  PFN_PS2PDF_Close close_ = nullptr;
  PFN_PS2PDF_JobFileConvert convertLum_ = nullptr;
  PFN_PS2PDF_SetEsTimeEngine setEstimator_ = nullptr;
  PFN_PS2PDF_SetTempPath setTempPath_ = nullptr;
  PFN_PS2PDF_SetPSPageNum setPageNum_ = nullptr;
  PFN_PS2PDF_SetPrintersJobInfo setJobInfo_ = nullptr;
};
CPSToLUMX& Engines();

// Status reports. Texts are cut at 259 code units; null leaves a text empty.
void ReportJobStatus(int32_t jobId, int32_t status, const wchar_t* statusText, const wchar_t* detailText,
                     int32_t percent, void* statusView);
void SendTrayProgress(HWND window, int32_t status, int32_t jobId, int32_t percent, const wchar_t* documentText,
                      const wchar_t* resultText, const wchar_t* statusText, const wchar_t* detailText);
// Copies job id, status, a percent of 1..100 and every text that is not blank.
void CopyStatusToView(const PrintStatusRecord& record, void* view);

int32_t OUTSIDE_CALL OnLumcoreMessage(const char* text, intptr_t unused, int32_t jobId, void* statusView);

// The driver's entry: one job through the engines.
int32_t ProcessPSFileToX(const wchar_t* jobFile, const wchar_t* exchangeFolder, uint32_t jobId, int32_t mode,
                         int32_t pageCount, uint64_t lumxParam, CKivEstimateEngine* estimator);
// 1 when the per-user SysParam.ini names "CHS", else 2.
int32_t GetCurLanguage();

}  // namespace drivepane
