// Road A of the printer-driver stand-in: the driver that loads Drivepane.
//
// PrinterDriver.exe <job file> <exchange folder> <job id> <mode> <pages>
//                   <lumxParam> [estimator] [second <job file> <job id> <folder>]
// loads Drivepane.dll from its own folder, optionally makes an estimator with
// the estimator stand-in, calls ProcessPSFileToX (a second job on a second
// thread at the same time with "second"), logs "result <job id> <result>" for
// each call to "PrinterDriver.log", frees Drivepane and exits with the first
// call's result. Exit code 200 when Drivepane or its export is missing.
#include <windows.h>

#include <cstdlib>
#include <string>

#include "KivEstimateEngine.h"
#include "standin.h"

namespace {

const wchar_t kComponent[] = L"PrinterDriver";

typedef int32_t(OUTSIDE_CALL* PFN_ProcessPSFileToX)(const wchar_t*, const wchar_t*, uint32_t, int32_t, int32_t,
                                                    uint64_t, CKivEstimateEngine*);

struct Job {
  PFN_ProcessPSFileToX process;
  std::wstring jobFile, folder;
  uint32_t jobId;
  int32_t mode, pages;
  uint64_t lumxParam;
  CKivEstimateEngine* estimator;
  int32_t result;
};

DWORD WINAPI RunJob(void* p) {
  Job* job = static_cast<Job*>(p);
  job->result = job->process(job->jobFile.c_str(), job->folder.c_str(), job->jobId, job->mode, job->pages,
                             job->lumxParam, job->estimator);
  standin::Logf(kComponent, L"result %u %d", job->jobId, job->result);
  return 0;
}

std::wstring OwnFolder() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder = path;
  return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

}  // namespace

int RoadAMain(int argc, wchar_t** argv) {
  if (argc < 7) return 201;
  std::wstring bin = OwnFolder();
  HMODULE drivepane = LoadLibraryW((bin + L"Drivepane.dll").c_str());
  if (!drivepane) return 200;
  auto process = reinterpret_cast<PFN_ProcessPSFileToX>(GetProcAddress(drivepane, "ProcessPSFileToX"));
  if (!process) return 200;

  CKivEstimateEngine* estimator = nullptr;
  HMODULE estimatorLibrary = nullptr;
  PFN_ReleaseEstimateEngine release = nullptr;
  int next = 7;
  if (argc > next && std::wstring(argv[next]) == L"estimator") {
    ++next;
    estimatorLibrary = LoadLibraryW((bin + KIV_ESTIMATE_LIBRARY).c_str());
    if (estimatorLibrary) {
      auto create =
          reinterpret_cast<PFN_CreateEstimateEngine>(GetProcAddress(estimatorLibrary, "CreateEstimateEngine"));
      release = reinterpret_cast<PFN_ReleaseEstimateEngine>(GetProcAddress(estimatorLibrary, "ReleaseEstimateEngine"));
      if (create) estimator = create();
    }
  }
  Job first{process, argv[1], argv[2], (uint32_t)wcstoul(argv[3], nullptr, 10), (int32_t)_wtoi(argv[4]),
            (int32_t)_wtoi(argv[5]), (uint64_t)_wcstoui64(argv[6], nullptr, 10), estimator, 0};
  Job second = first;
  bool two = argc > next + 3 && std::wstring(argv[next]) == L"second";
  HANDLE thread = nullptr;
  if (two) {
    second.jobFile = argv[next + 1];
    second.jobId = (uint32_t)wcstoul(argv[next + 2], nullptr, 10);
    second.folder = argv[next + 3];
    thread = CreateThread(nullptr, 0, RunJob, &second, 0, nullptr);
  }
  RunJob(&first);
  if (thread) {
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
  }
  if (estimator && release) release(estimator);
  FreeLibrary(drivepane);
  standin::Log(kComponent, L"freed");
  return first.result;
}
