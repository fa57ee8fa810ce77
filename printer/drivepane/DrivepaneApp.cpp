// The application object, the test seams and GetCurLanguage.
#include <shlobj.h>

#include <new>

#include "Drivepane.h"

namespace drivepane {

// A function-local static, so there is one Seams per process, built on first use.
Seams& TestSeams() {
  static Seams seams;
  return seams;
}

CDrivepaneApp::CDrivepaneApp() {
  // GetVersionEx honours the compatibility version a process runs under,
  // which is what the driver's host reports to us.
  OSVERSIONINFOW info = {};
  info.dwOSVersionInfoSize = sizeof(info);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  // If the call fails the flag stays false. Version 6.x gives true and 5.1 gives false.
  if (GetVersionExW(&info)) newerWindows_ = info.dwMajorVersion > 5;
#pragma GCC diagnostic pop
  InitializeCriticalSection(&lock_);
}

CDrivepaneApp::~CDrivepaneApp() {
  DeleteCriticalSection(&lock_);
  delete estimator_;
  estimator_ = nullptr;
}

CPrnEstEngine* CDrivepaneApp::EnsureEstimator(int32_t jobId) {
  // Built once, with the job id of the first caller; later calls return the same object whatever
  // jobId they pass. nothrow gives null on allocation failure, and the next call tries again.
  if (!estimator_) estimator_ = new (std::nothrow) CPrnEstEngine(jobId, nullptr);
  return estimator_;
}

bool CDrivepaneApp::NewerWindows() const {
#if defined(TAVIK_TEST_HOOKS)
  int forced = TestSeams().newerWindows;
  // The default of -1 falls through to the detected value.
  if (forced >= 0) return forced != 0;
#endif
  return newerWindows_;
}

CDrivepaneApp& App() {
  static CDrivepaneApp app;
  return app;
}

int32_t GetCurLanguage() {
  wchar_t appData[MAX_PATH] = {};
  std::wstring path;
  if (SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, appData))) {
    path = appData;
    if (!path.empty() && path.back() != L'\\') path += L'\\';
  }
  // If the folder lookup fails, this path is relative.
  path += L"Orvent\\Zelvo Tavik\\4.0\\SysData\\SysParam.ini";
  wchar_t language[10] = {};
  GetPrivateProfileStringW(L"LanguageVersion", L"Language", L"CHS", language, 10, path.c_str());
  // A missing file or key yields the default "CHS", and so 1.
  return wcscmp(language, L"CHS") == 0 ? 1 : 2;
}

}  // namespace drivepane
