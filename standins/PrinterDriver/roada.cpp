// Road A of the printer-driver stand-in: the driver that loads Drivepane.
//
// PrinterDriver.exe <job file> <exchange folder> <job id> <mode> <pages>
//                   <lumxParam> [estimator] [second <job file> <job id> <folder>]
// loads Drivepane.dll from its own folder, optionally makes an estimator with
// the estimator stand-in, calls ProcessPSFileToX (a second job on a second
// thread at the same time with "second"), logs "result <job id> <result>" for
// each call to "PrinterDriver.log", frees Drivepane and exits with the first
// call's result. Exit code 200 when Drivepane or its export is missing.
//
// PrinterDriver.exe print <title> <job id> <packaged> [<pages> <lumxParam>]
// plays a whole printed job: PopDrivepane asks where it goes (on a display
// the real dialog or save dialog), the driver then writes a small PostScript
// file at "<exchange folder><id>.ps" and calls ProcessPSFileToX with the job
// file Drivepane wrote (mode 1 for packaged e-books, 2 for the older format).
// Logs "pop <job id> <result> <destination> <template>" and the result line;
// exits with -1 on cancel, else the conversion's result.
#include <windows.h>

#include <cstdlib>
#include <string>

#include "KivEstimateEngine.h"
#include "exchange_folder.h"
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

typedef int32_t(OUTSIDE_CALL* PFN_PopDrivepane)(const wchar_t*, const wchar_t*, int32_t, wchar_t*, int32_t*, int32_t,
                                                wchar_t*, wchar_t*, int32_t*);

int PrintJob(int argc, wchar_t** argv) {
  if (argc < 5) return 201;
  HMODULE drivepane = LoadLibraryW((OwnFolder() + L"Drivepane.dll").c_str());
  if (!drivepane) return 200;
  auto pop = reinterpret_cast<PFN_PopDrivepane>(GetProcAddress(drivepane, "PopDrivepane"));
  auto process = reinterpret_cast<PFN_ProcessPSFileToX>(GetProcAddress(drivepane, "ProcessPSFileToX"));
  if (!pop || !process) return 200;
  uint32_t jobId = (uint32_t)wcstoul(argv[3], nullptr, 10);
  int32_t packaged = _wtoi(argv[4]);
  int32_t pages = argc > 5 ? _wtoi(argv[5]) : 1;
  uint64_t lumxParam = argc > 6 ? _wcstoui64(argv[6], nullptr, 10) : 0;
  wchar_t destination[MAX_PATH] = {}, second[MAX_PATH] = {}, templateName[MAX_PATH] = {};
  int32_t openAfter = 0, fileType = 0;
  int32_t chosen = pop(argv[2], L"Orvent LUMX Converter", (int32_t)jobId, destination, &openAfter, packaged, second,
                       templateName, &fileType);
  standin::Logf(kComponent, L"pop %u %d %ls %ls", jobId, chosen, destination, templateName);
  int32_t result = -1;
  if (chosen == 1) {
    std::wstring folder;
    printer::GetExchangeFolder(printer::ExchangeFolderCreation::kBothFolders, &folder);
    std::wstring base = folder + std::to_wstring(jobId);
    HANDLE ps = CreateFileW((base + L".ps").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (ps != INVALID_HANDLE_VALUE) {
      const char text[] = "%!PS-Adobe-3.0\nshowpage\n";
      DWORD written = 0;
      WriteFile(ps, text, sizeof text - 1, &written, nullptr);
      CloseHandle(ps);
    }
    result = process((base + L".Job").c_str(), folder.c_str(), jobId, packaged ? 1 : 2, pages, lumxParam, nullptr);
    standin::Logf(kComponent, L"result %u %d", jobId, result);
  }
  FreeLibrary(drivepane);
  return result;
}

}  // namespace

int RoadAMain(int argc, wchar_t** argv) {
  if (argc > 1 && std::wstring(argv[1]) == L"print") return PrintJob(argc, argv);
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
