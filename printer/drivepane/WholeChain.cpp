// PSFileToLUMX: one PostScript file through the whole chain, with the tray
// program started and told of start, progress and end.
#include <windows.h>

#include <string>
#include <vector>

#include "Destination.h"
#include "Drivepane.h"
#include "HandleOwners.h"
#include "MessageBoxHelper.h"
#include "exchange_folder.h"
#include "install_folder.h"
#include "resource.h"

namespace drivepane {
namespace {

const DWORD kCheckIntervalMs = 1000;
// The tray window must show within 30 s of the start.
const int kTrayLooks = 30;
// A PostScript file that never appears is given up after 180 checks, one
// that exists but stays locked by its writer after 30 minutes.
const int kMissingChecks = 180;
const int kLockedChecks = 1800;

struct ChainTexts {
  const wchar_t* start;
  const wchar_t* startDetail;
  const wchar_t* noEstimator;
  const wchar_t* finished;
  const wchar_t* failed;
};

const ChainTexts kChinese = {L"开始处理文件...", L"处理中...", L"加载时间估计模块失败！", L"打印完成！", L"打印失败"};
const ChainTexts kEnglish = {L"Start processing the file...", L"Processing...", L"Load Time-Estimate module failed!",
                             L"Print completed!", L"Print failure"};

void SleepFor(DWORD ms) {
#if defined(TAVIK_TEST_HOOKS)
  if (TestSeams().sleep) {
    TestSeams().sleep(ms);
    return;
  }
#endif
  Sleep(ms);
}

HWND LookForTray() {
#if defined(TAVIK_TEST_HOOKS)
  if (TestSeams().findTray) return TestSeams().findTray();
#endif
  return FindWindowW(nullptr, L"ZelTavikTray");
}

bool StartProgram(const std::wstring& program) {
#if defined(TAVIK_TEST_HOOKS)
  if (TestSeams().startProcess) return TestSeams().startProcess(program);
#endif
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(program.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return false;
  CKernelHandle started(process.hProcess);
  CKernelHandle thread(process.hThread);
  return true;
}

void TellTrayNotStarted() {
  TavikMessageBox(nullptr, L"启动Zelvo Tavik Tray失败！", L"LUM Converter", MB_ICONINFORMATION);
}

// Waits until the writer has let go of the PostScript file. False when it
// never appeared or stayed locked too long.
bool WaitForPostScript(const wchar_t* path) {
  int missing = 0, locked = 0;
  for (;;) {
    SleepFor(kCheckIntervalMs);
    CFileHandle file(CreateFileW(path, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.Get() != INVALID_HANDLE_VALUE) return true;
    if (GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES) {
      if (++missing >= kMissingChecks) return false;
    } else if (++locked >= kLockedChecks) {
      return false;
    }
  }
}

}  // namespace

HWND StartTrayProcess() {
  // Started at every call: the tray program itself keeps to one instance.
  std::wstring folder;
  if (!FindDrivepaneInstallFolder(&folder) || !StartProgram(folder + L"bin\\ZelTavikTray.exe")) {
    TellTrayNotStarted();
    return nullptr;
  }
  HWND tray = LookForTray();
  for (int look = 0; !tray && look < kTrayLooks; ++look) {
    SleepFor(kCheckIntervalMs);
    tray = LookForTray();
  }
  if (!tray) {
    TellTrayNotStarted();
    return nullptr;
  }
  for (int i = 0; i < 3; ++i) ShowWindow(tray, SW_HIDE);
  return tray;
}

void OUTSIDE_CALL OnEstimateProgress(JobProgressRecord* record) {
  if (!record) return;
  double percent = record->fraction * 100.0;
  if (!(percent > -1.0 && percent < 101.0)) return;
  int32_t truncated = (int32_t)percent;
  if (truncated < 0 || truncated > 100) return;
  ReportJobStatus(record->jobId, kPrintStatusMessage, L"", L"", truncated, record->context);
}

int32_t PSFileToLUMX(const wchar_t* displayName, const wchar_t* psFile, const wchar_t* resultFile, int32_t mode,
                     int32_t pageCount, int32_t jobId) {
  if (mode != 1) return kResultWholeChainBadMode;
  const wchar_t* postScript = psFile ? psFile : L"";
  const wchar_t* result = resultFile ? resultFile : L"";
  HWND tray = StartTrayProcess();
  if (!tray) return kResultTrayNotStarted;
  const ChainTexts& texts = GetCurLanguage() == 1 ? kChinese : kEnglish;
  SendTrayProgress(tray, kPrintStatusStarted, jobId, 0, displayName, result, texts.start, texts.startDetail);

  // The one estimator of the process is shared by every call; whoever drives
  // it holds the conversion lock, so no call frees steps another one reads.
  CPrnEstEngine* estimator = nullptr;
  {
    CLockScope lock(App().ConversionLock());
    estimator = App().EnsureEstimator(jobId);
    if (estimator) {
      const float weights[2] = {1, 2};
      const float seconds[1] = {20};
      estimator->SetReportCallback(OnEstimateProgress);
      estimator->Restart();
      estimator->SetStepWeights(2, weights);
      estimator->SplitStep(1, seconds);
      estimator->BeginStep(1);
    }
  }
  if (!estimator) {
    SendTrayProgress(tray, kPrintStatusMessage, jobId, 0, L" ", L" ", texts.noEstimator, L" ");
    return kResultNoEstimator;
  }

  std::wstring folder;
  printer::GetExchangeFolder(printer::ExchangeFolderCreation::kLastFolderOnly, &folder);
  std::wstring jobFile = folder + std::to_wstring(jobId) + L".job";
  if (!WaitForPostScript(postScript)) return kResultNoPostScript;
  {
    CLockScope lock(App().ConversionLock());
    estimator->EndStep(1);
  }
  SendTrayProgress(tray, kPrintStatusMessage, jobId, 33, nullptr, nullptr, texts.start, texts.startDetail);

  CCommClass::WriteJobFiles(jobId, result, LoadText(IDS_LUMX_TEMPLATE).c_str(), 1, false);
  int32_t r = ProcessPSFileToX(jobFile.c_str(), folder.c_str(), (uint32_t)jobId, 1, pageCount, 0, estimator);
  if (r != 0) {
    SendTrayProgress(tray, kPrintStatusFinished, jobId, 100, nullptr, nullptr, texts.failed, L" ");
  } else {
    SendTrayProgress(tray, kPrintStatusFinished, jobId, 100, nullptr, nullptr, texts.finished, L" ");
    if (*result) ShellOpen(result);
  }
  DeleteFileW(jobFile.c_str());
  DeleteFileW(postScript);
  return 1;
}

}  // namespace drivepane
