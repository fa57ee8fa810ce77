// Drivepane.dll: the exports the driver calls. Each export runs COM for its
// own thread (never in DllMain, which holds the loader lock).
#include <objbase.h>

#include "Destination.h"
#include "Drivepane.h"

namespace {

// COM for the calling thread during one export; balanced unless the thread
// already runs another model.
class CComScope {
 public:
  CComScope() : hr_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ~CComScope() {
    if (SUCCEEDED(hr_)) CoUninitialize();
  }
  CComScope(const CComScope&) = delete;
  CComScope& operator=(const CComScope&) = delete;

 private:
  HRESULT hr_;
};

}  // namespace

extern "C" __declspec(dllexport) int32_t OUTSIDE_CALL ProcessPSFileToX(const wchar_t* jobFile,
                                                                       const wchar_t* exchangeFolder, uint32_t jobId,
                                                                       int32_t mode, int32_t pageCount,
                                                                       uint64_t lumxParam,
                                                                       CKivEstimateEngine* estimator) {
  CComScope com;
  return drivepane::ProcessPSFileToX(jobFile, exchangeFolder, jobId, mode, pageCount, lumxParam, estimator);
}

extern "C" __declspec(dllexport) int32_t OUTSIDE_CALL PSFileToLUMX(const wchar_t* displayName, const wchar_t* psFile,
                                                                   const wchar_t* resultFile, int32_t mode,
                                                                   int32_t pageCount, int32_t jobId) {
  CComScope com;
  return drivepane::PSFileToLUMX(displayName, psFile, resultFile, mode, pageCount, jobId);
}

extern "C" __declspec(dllexport) int32_t OUTSIDE_CALL GetCurLanguage() {
  CComScope com;
  return drivepane::GetCurLanguage();
}

extern "C" __declspec(dllexport) int32_t OUTSIDE_CALL PopDrivepane(const wchar_t* title, const wchar_t* caption,
                                                                   int32_t jobId, wchar_t* destination,
                                                                   int32_t* openAfter, int32_t packaged,
                                                                   wchar_t* secondName, wchar_t* templateName,
                                                                   int32_t* fileType) {
  CComScope com;
  return drivepane::PopDrivepane(title, caption, jobId, destination, openAfter, packaged, secondName, templateName,
                                 fileType);
}

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) {
    drivepane::App();
  } else if (reason == DLL_PROCESS_DETACH && reserved == nullptr) {
    // FreeLibrary of Drivepane: the engines are still loaded and can be torn
    // down. At process exit they may already be gone, so they are left alone.
    drivepane::Engines().Release();
  }
  return TRUE;
}
