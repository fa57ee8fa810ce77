// Drivepane: the 64-bit library the virtual-printer driver loads. It runs a
// spooled job through the engines (lumcore; for packaged e-books also
// Parsifex and LUMXCore), reports progress and the outcome as
// PrintStatusRecords, and hands the result name on.
//
// The logic lives in the static library drivepane_core; Drivepane.dll only
// exports ProcessPSFileToX, PopDrivepane (Destination.h), PSFileToLUMX and GetCurLanguage. Seams below
// let tests choose the Windows road, skip the pauses, stand in for the tray
// program's start and window and watch the shell open.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

#include "DrivepaneEngines.h"
#include "PrintStatusRecord.h"
#include "PrnEstEngine.h"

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
// PSFileToLUMX: the PostScript file never came (or stayed locked).
const int32_t kResultNoPostScript = -3;
const int32_t kResultWholeChainBadMode = -150;
const int32_t kResultTrayNotStarted = -151;
const int32_t kResultNoEstimator = -152;

// Jobs with ids from here on are the workbench's own: no final report.
const int32_t kFirstSilentJobId = 10000;

// Test seams, honoured only in builds with tests (TAVIK_TEST_HOOKS); the
// library's defaults apply when a member is empty.
struct Seams {
  int newerWindows = -1;                              // -1: from the Windows version
  std::function<void(DWORD)> pause;                   // the pause after the last report
  std::function<void(const std::wstring&)> shellOpen;  // opening a result with the shell
  std::function<bool(const std::wstring&)> startProcess;  // the tray program's start: true when started
  std::function<HWND()> findTray;                     // one look for the tray window
  std::function<void(DWORD)> sleep;                   // the waits for the tray window and the PostScript file
};
Seams& TestSeams();

// The install folder (the 64-bit registry view, InstallDir read into 520
// bytes) with a trailing backslash: the one lookup behind every engine,
// program and plug-in Drivepane loads or starts. False when it cannot be
// read or is no full path; the caller then loads nothing and fails with its
// own result.
bool FindDrivepaneInstallFolder(std::wstring* folder);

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
  CPrnEstEngine* Estimator() const { return estimator_; }
  // The estimator, made with jobId and no status view when there is none yet;
  // null when none can be had. The caller holds the conversion lock.
  CPrnEstEngine* EnsureEstimator(int32_t jobId);

 private:
  bool newerWindows_ = false;
  CRITICAL_SECTION lock_;
  CPrnEstEngine* estimator_ = nullptr;  // owned, deleted at unload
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

// Holds the conversion lock for one scope.
class CLockScope {
 public:
  explicit CLockScope(CRITICAL_SECTION* lock) : lock_(lock) { EnterCriticalSection(lock_); }
  ~CLockScope() { LeaveCriticalSection(lock_); }
  CLockScope(const CLockScope&) = delete;
  CLockScope& operator=(const CLockScope&) = delete;

 private:
  CRITICAL_SECTION* lock_;
};

// Opens a file with the shell's "open" verb, shown normally.
void ShellOpen(const std::wstring& name);

// The whole chain for a caller holding a PostScript file in the exchange
// folder (at "<exchange folder><job id>.ps"): starts the tray program, waits
// for the file, writes the job file, converts it to the packaged e-book
// resultFile with Drivepane's estimator, reports to the tray, opens the result
// and removes the job file and the PostScript file. 1 when the chain ran (also
// when the conversion failed); kResultWholeChainBadMode for a mode other than
// 1; kResultTrayNotStarted; kResultNoEstimator; kResultNoPostScript.
int32_t PSFileToLUMX(const wchar_t* displayName, const wchar_t* psFile, const wchar_t* resultFile, int32_t mode,
                     int32_t pageCount, int32_t jobId);
// Starts "<InstallDir>bin\ZelTavikTray.exe" and returns its window, hidden;
// null (after telling the user) when it does not start or shows no window
// within 30 s.
HWND StartTrayProcess();
// The estimator's report callback: the fraction as a percent to the tray.
void OUTSIDE_CALL OnEstimateProgress(JobProgressRecord* record);

}  // namespace drivepane
