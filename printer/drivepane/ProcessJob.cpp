// ProcessPSFileToX: one spooled job through the engines, with its reports and
// the hand-on of the result name.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <exception>
#include <new>
#include <string>

#include "Drivepane.h"
#include "exchange_folder.h"

namespace drivepane {
namespace {

// The byte size given when the named mapping is created; CopyStatusToView writes a
// PrintStatusRecord at the start of the view.
const DWORD kStatusViewBytes = 2097;
const DWORD kPauseMs = 1000;

// The job's status view: "Global\ORTBVista<id>", removed by the destructor.
class CStatusView {
 public:
  // The mapping is backed by the page file and named after the job id. If either call fails,
  // View() is null and status copies into it are skipped.
  explicit CStatusView(uint32_t jobId) {
    wchar_t name[64];
    swprintf(name, 64, L"%ls%d", L"Global\\ORTBVista", (int)jobId);
    mapping_ = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kStatusViewBytes, name);
    if (mapping_) view_ = MapViewOfFile(mapping_, FILE_MAP_ALL_ACCESS, 0, 0, 0);
  }
  ~CStatusView() {
    if (view_) UnmapViewOfFile(view_);
    if (mapping_) CloseHandle(mapping_);
  }
  CStatusView(const CStatusView&) = delete;
  CStatusView& operator=(const CStatusView&) = delete;
  void* View() const { return view_; }

 private:
  HANDLE mapping_ = nullptr;
  void* view_ = nullptr;
};

bool FileExists(const wchar_t* path) {
  DWORD attributes = GetFileAttributesW(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool EndsWithNoCase(const std::wstring& text, const wchar_t* tail) {
  size_t n = wcslen(tail);
  return text.size() >= n && _wcsicmp(text.c_str() + text.size() - n, tail) == 0;
}

// The result name comes from a file in a folder every user can write: open
// only an existing e-book on a local drive, never a program or a share.
bool MayOpenResult(const std::wstring& name) {
  // Only .lum and .lumx names that start with a drive letter, a colon and a backslash pass, so UNC
  // and relative paths are rejected.
  if (!EndsWithNoCase(name, L".lum") && !EndsWithNoCase(name, L".lumx")) return false;
  if (name.size() < 3 || name[1] != L':' || name[2] != L'\\') return false;
  wchar_t root[4] = {name[0], L':', L'\\', 0};
  UINT type = GetDriveTypeW(root);
  // Network, optical and unknown drive types are refused.
  if (type != DRIVE_FIXED && type != DRIVE_REMOVABLE && type != DRIVE_RAMDISK) return false;
  return FileExists(name.c_str());
}

void Pause(DWORD ms) {
#if defined(TAVIK_TEST_HOOKS)
  if (TestSeams().pause) {
    TestSeams().pause(ms);
    return;
  }
#endif
  Sleep(ms);
}

// Before Vista: the result name from "<exchange folder><id>.ini"; the file goes.
std::wstring ReadResultName(uint32_t jobId) {
  std::wstring folder;
  printer::GetExchangeFolder(printer::ExchangeFolderCreation::kLastFolderOnly, &folder);
  // No exchange folder means no result name; the folder is joined to the id without adding a
  // separator.
  if (folder.empty()) return L"";
  std::wstring ini = folder + std::to_wstring(jobId) + L".ini";
  wchar_t name[260] = {};
  GetPrivateProfileStringW(L"LUM Converter", L"LUMFileName", L"", name, 260, ini.c_str());
  // The ini file is deleted even when the key was missing.
  DeleteFileW(ini.c_str());
  return name;
}

// Vista and later: "<folder>\<id>.ini" relayed to "<folder>\Result\<id>.ini".
void RelayResultName(uint32_t jobId, const wchar_t* exchangeFolder) {
  wchar_t ini[600];
  swprintf(ini, 600, L"%ls\\%d.ini", exchangeFolder, (int)jobId);
  wchar_t name[261] = {};
  GetPrivateProfileStringW(L"LUM Converter", L"LUMFileName", L"", name, 260, ini);
  DeleteFileW(ini);
  // Nothing is relayed when the key is missing or empty.
  if (!name[0]) return;
  wchar_t result[600];
  swprintf(result, 600, L"%ls\\Result\\%d.ini", exchangeFolder, (int)jobId);
  WritePrivateProfileStringW(L"LUM Converter", L"LUMFileName", name, result);
}

// Converts what() from the ANSI code page. An empty or failed conversion yields a single space,
// the same text used for unknown exceptions.
std::wstring ExceptionText(const std::exception& e) {
  std::wstring text;
  const char* what = e.what();
  int n = MultiByteToWideChar(CP_ACP, 0, what, -1, nullptr, 0);
  if (n > 0) {
    text.assign(n, L'\0');
    MultiByteToWideChar(CP_ACP, 0, what, -1, &text[0], n);
    text.resize(wcslen(text.c_str()));
  }
  return text.empty() ? L" " : text;
}

// Mode 1 converts the job to a temporary PDF and then to LUMX; mode 2 converts it straight to LUM.
// Every engine result is also written to *stored, so the caller keeps the last code even if a
// later step throws.
int32_t RunMode(int32_t* stored, const wchar_t* job, const wchar_t* folder, uint32_t jobId, int32_t mode,
                int32_t pageCount, uint64_t lumxParam, CKivEstimateEngine* estimator, void* view) {
  CPSToLUMX& engines = Engines();
  const int32_t id = (int32_t)jobId;
  if (mode == 1) {
    if (estimator) {
      // Traced after PSFileToLUMX's setup (an open current step of weight 2 and 40 s): the three
      // steps get weights 0, 1, 1 and 0, 20, 20 s. The split turns the first into a 10 s timed
      // step of weight 0, which EndStep closes at once.
      const float weights[3] = {0, 1, 1};
      const float seconds[1] = {10};
      estimator->SetStepWeights(3, weights);
      estimator->SplitStep(1, seconds);
      estimator->EndStep(1);
    }
    wchar_t pdf[600];
    swprintf(pdf, 600, L"%ls\\%d.tmp", folder, id);
    ReportJobStatus(id, kPrintStatusMessage, L"开始处理PS文件...", L" ", 33, view);
    int32_t r = *stored = engines.ConvertJobToPdf(job, folder, pdf, id, pageCount, view, estimator);
    if (r == 0) {
      if (estimator) {
        const float weights[2] = {50, 10};
        // Splits whichever open step is current at that point in the ratio 50:10.
        estimator->SetStepWeights(2, weights);
      }
      if (!FileExists(pdf)) {
        ReportJobStatus(id, kPrintStatusMessage, L" ", L"临时数据未生成！", 66, view);
        // A job without its PDF produced nothing: it must not count as done.
        r = *stored = kResultNoTemporaryPdf;
      } else {
        wchar_t destination[260] = {}, second[260] = {};
        engines.QueryJobDestination(job, destination, second);
        ReportJobStatus(id, kPrintStatusMessage, L"开始生成LUMX文件...", L" ", 66, view);
        r = *stored = engines.ConvertPdfToLumx(pdf, destination, lumxParam, folder, id, view, estimator, second);
      }
    }
    // The temporary PDF is deleted whatever the outcome.
    DeleteFileW(pdf);
    return r;
  }
  if (mode == 2) {
    if (estimator) {
      const float weights[2] = {50, 50};
      const float seconds[1] = {10};
      estimator->SetStepWeights(2, weights);
      estimator->SplitStep(1, seconds);
      estimator->EndStep(1);
    }
    ReportJobStatus(id, kPrintStatusMessage, L"开始生成LUM文件...", L" ", 50, view);
    return *stored = engines.ConvertJobToLum(job, folder, id, pageCount, view, estimator);
  }
  return *stored = kResultBadMode;
}

}  // namespace

// Opens without error dialogs; the result of ShellExecuteExW is ignored.
void ShellOpen(const std::wstring& name) {
#if defined(TAVIK_TEST_HOOKS)
  if (TestSeams().shellOpen) {
    TestSeams().shellOpen(name);
    return;
  }
#endif
  SHELLEXECUTEINFOW info = {};
  info.cbSize = sizeof(info);
  info.fMask = SEE_MASK_FLAG_NO_UI;
  info.lpVerb = L"open";
  info.lpFile = name.c_str();
  info.nShow = SW_SHOWNORMAL;
  ShellExecuteExW(&info);
}

int32_t ProcessPSFileToX(const wchar_t* jobFile, const wchar_t* exchangeFolder, uint32_t jobId, int32_t mode,
                         int32_t pageCount, uint64_t lumxParam, CKivEstimateEngine* estimator) {
  wchar_t job[260] = {}, folder[260] = {};
  // The copies are truncated at 259 characters into zeroed buffers, so they stay terminated.
  if (jobFile) wcsncpy(job, jobFile, 259);
  if (exchangeFolder) wcsncpy(folder, exchangeFolder, 259);
  const int32_t id = (int32_t)jobId;
  CStatusView status(jobId);
  void* view = status.View();
  ReportJobStatus(id, kPrintStatusMessage, L"开始处理PS文件...", L" ", 33, view);

  int32_t result = 0;
  {
    // The lock covers only the engine run; the status reports after it are made outside the lock.
    CLockScope lock(App().ConversionLock());
    int32_t stored = 0;
    std::wstring failure;
    bool failed = false;
    try {
      result = RunMode(&stored, job, folder, jobId, mode, pageCount, lumxParam, estimator, view);
    } catch (const std::exception& e) {
      failed = true;
      failure = ExceptionText(e);
    } catch (...) {
      failed = true;
      failure = L" ";
    }
    if (failed) {
      ReportJobStatus(id, kPrintStatusError, L"转换异常！", failure.c_str(), 100, view);
      // An interrupted job never counts as a success.
      result = stored != 0 ? stored : -1;
    }
  }

  // Code 3501 gets the blank-result text; any other non-zero code gets the general error text.
  if (result != 0) {
    wchar_t detail[128];
    swprintf(detail, 128, L"%ls%d", result == 3501 ? L"打印结果是空白文件。错误ID: " : L"打印过程出现错误，结果文件生成失败。错误ID: ",
             result);
    ReportJobStatus(id, kPrintStatusError, L"打印出错！", detail, 100, view);
  } else if (id < kFirstSilentJobId) {
    ReportJobStatus(id, kPrintStatusFinished, L"打印完成！", L" ", 100, view);
    if (!App().NewerWindows()) {
      std::wstring name = ReadResultName(jobId);
      if (MayOpenResult(name)) ShellOpen(name);
    } else {
      RelayResultName(jobId, folder);
    }
  }
  // The pause runs on every path, after the lock has been released.
  Pause(kPauseMs);
  return result;
}

}  // namespace drivepane
