// Whole-chain road of the printer-driver stand-in: a caller that holds a
// PostScript file and asks Drivepane's PSFileToLUMX for the packaged e-book.
//
// PrinterDriver.exe wholechain <run> <display> <job id> <result file> <ps>
//                   [<display> <job id> <result file> <ps>]
// <run>: "one" (one call), "then" (the second call after the first, on the
// same thread) or "parallel" (the second call on a second thread at the same
// time). <ps> says how the PostScript file "<exchange folder><job id>.ps"
// comes: "now" (written before the call), "late:<ms>" (written that long
// after the call started) or "locked:<ms>" (created at once but held without
// sharing for that long while it is written). Every call runs mode 1 with one
// page. Logs "wholechain <job id> <result>" to "PrinterDriver.log" for each
// call and exits with the first call's result; 200 when Drivepane or its
// export is missing, 201 for a bad command line.
#include <windows.h>

#include <cstdlib>
#include <string>

#include "OutsideCall.h"
#include "exchange_folder.h"
#include "standin.h"

namespace {

const wchar_t kComponent[] = L"PrinterDriver";
const char kPostScript[] = "%!PS-Adobe-3.0\nshowpage\n";

typedef int32_t(OUTSIDE_CALL* PFN_PSFileToLUMX)(const wchar_t*, const wchar_t*, const wchar_t*, int32_t, int32_t,
                                                int32_t);

struct Call {
  PFN_PSFileToLUMX chain = nullptr;
  std::wstring display, result, psPath, psHow;
  int32_t jobId = 0;
  int32_t answer = 0;
};

void WriteAll(HANDLE file) {
  DWORD written = 0;
  WriteFile(file, kPostScript, sizeof kPostScript - 1, &written, nullptr);
}

DWORD WINAPI WriteLate(void* p) {
  const Call* call = static_cast<const Call*>(p);
  Sleep((DWORD)_wtoi(call->psHow.c_str() + 5));
  HANDLE file = CreateFileW(call->psPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    WriteAll(file);
    CloseHandle(file);
  }
  return 0;
}

struct LockedFile {
  HANDLE file;
  DWORD holdMs;
};

DWORD WINAPI HoldLocked(void* p) {
  LockedFile* locked = static_cast<LockedFile*>(p);
  Sleep(locked->holdMs);
  WriteAll(locked->file);
  CloseHandle(locked->file);
  delete locked;
  return 0;
}

// Makes the PostScript file come as the call's <ps> says; the returned
// thread (if any) finishes that in the background.
HANDLE PreparePostScript(Call* call) {
  if (call->psHow == L"now") {
    HANDLE file = CreateFileW(call->psPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      WriteAll(file);
      CloseHandle(file);
    }
    return nullptr;
  }
  if (call->psHow.rfind(L"late:", 0) == 0) return CreateThread(nullptr, 0, WriteLate, call, 0, nullptr);
  if (call->psHow.rfind(L"locked:", 0) == 0) {
    HANDLE file = CreateFileW(call->psPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    auto* locked = new LockedFile{file, (DWORD)_wtoi(call->psHow.c_str() + 7)};
    return CreateThread(nullptr, 0, HoldLocked, locked, 0, nullptr);
  }
  return nullptr;
}

DWORD WINAPI RunCall(void* p) {
  Call* call = static_cast<Call*>(p);
  HANDLE writer = PreparePostScript(call);
  call->answer = call->chain(call->display.c_str(), call->psPath.c_str(), call->result.c_str(), 1, 1, call->jobId);
  standin::Logf(kComponent, L"wholechain %d %d", call->jobId, call->answer);
  if (writer) {
    WaitForSingleObject(writer, INFINITE);
    CloseHandle(writer);
  }
  return 0;
}

std::wstring OwnFolder() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder = path;
  return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

}  // namespace

int WholeChainMain(int argc, wchar_t** argv) {
  if (argc < 7) return 201;
  std::wstring run = argv[2];
  const bool two = run == L"then" || run == L"parallel";
  if ((run != L"one" && !two) || (two && argc < 11)) return 201;
  HMODULE drivepane = LoadLibraryW((OwnFolder() + L"Drivepane.dll").c_str());
  if (!drivepane) return 200;
  auto chain = reinterpret_cast<PFN_PSFileToLUMX>(GetProcAddress(drivepane, "PSFileToLUMX"));
  if (!chain) return 200;
  std::wstring folder;
  printer::GetExchangeFolder(printer::ExchangeFolderCreation::kBothFolders, &folder);

  Call calls[2];
  for (int i = 0; i < (two ? 2 : 1); ++i) {
    Call& call = calls[i];
    call.chain = chain;
    call.display = argv[3 + 4 * i];
    call.jobId = _wtoi(argv[4 + 4 * i]);
    call.result = argv[5 + 4 * i];
    call.psHow = argv[6 + 4 * i];
    call.psPath = folder + std::to_wstring(call.jobId) + L".ps";
  }
  HANDLE second = nullptr;
  if (run == L"parallel") second = CreateThread(nullptr, 0, RunCall, &calls[1], 0, nullptr);
  RunCall(&calls[0]);
  if (run == L"then") RunCall(&calls[1]);
  if (second) {
    WaitForSingleObject(second, INFINITE);
    CloseHandle(second);
  }
  FreeLibrary(drivepane);
  standin::Log(kComponent, L"freed");
  return calls[0].answer;
}
