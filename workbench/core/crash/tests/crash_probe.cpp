// Test program: installs the crash filter as the workbench does and faults on
// demand. "write": a write to 0x10; "threads": two threads write to 0x10 at
// once; "throw": an uncaught C++ exception.
#include <windows.h>

#include <stdexcept>

#include "CrashReport.h"

namespace {

HANDLE g_go = nullptr;

volatile DWORD_PTR g_target = 0x10;

void WriteTo0x10() { *reinterpret_cast<volatile int*>(g_target) = 1; }

DWORD WINAPI Faulter(void*) {
  WaitForSingleObject(g_go, INFINITE);
  WriteTo0x10();
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  InstallCrashFilter(&CrashReportFilter);
  if (argc < 2) return 2;
  if (lstrcmpW(argv[1], L"write") == 0) WriteTo0x10();
  if (lstrcmpW(argv[1], L"throw") == 0) throw std::runtime_error("not caught");
  if (lstrcmpW(argv[1], L"threads") == 0) {
    g_go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE threads[2] = {CreateThread(nullptr, 0, Faulter, nullptr, 0, nullptr),
                         CreateThread(nullptr, 0, Faulter, nullptr, 0, nullptr)};
    Sleep(200);
    SetEvent(g_go);
    // The filter ends the process once the report is written, which takes
    // long on a loaded machine; the test's own wait bounds this one.
    WaitForMultipleObjects(2, threads, TRUE, INFINITE);
  }
  return 3;
}
