/*
 * Writes the PostScript built by PrintedDocument into the file a PrintOut names, according to the
 * "printer" control mode. "now" writes on the calling thread. "delay" and "locked" hand a Job to a
 * writer thread; locked mode opens the file without sharing first so others cannot open it
 * meanwhile. Writer threads are kept in g_writers under a critical section so that WaitForPrinter
 * can join and close them.
 */
#include "virtual_printer.h"

#include <windows.h>

#include "office_classes.h"
#include "printed_document.h"
#include "standin.h"

namespace office_standin {
namespace {

const wchar_t kComponent[] = L"OfficeAutomation";

// The critical section is initialised once, on the first call, through the function-local static.
CRITICAL_SECTION* Lock() {
  static CRITICAL_SECTION cs;
  static bool made = (InitializeCriticalSection(&cs), true);
  (void)made;
  return &cs;
}
std::vector<HANDLE> g_writers;

struct Job {
  std::wstring file;
  std::string bytes;
  HANDLE held;  // the file already open without sharing, or INVALID_HANDLE_VALUE
  DWORD delayMs;
};

bool WriteInto(HANDLE h, const std::string& bytes) {
  DWORD written = 0;
  return WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
         written == bytes.size();
}

void Write(Job* job) {
  if (job->delayMs) Sleep(job->delayMs);
  // A held handle is used as is; otherwise the file is created without sharing, replacing any
  // existing one.
  HANDLE h = job->held;
  if (h == INVALID_HANDLE_VALUE) {
    h = CreateFileW(job->file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  if (h == INVALID_HANDLE_VALUE || !WriteInto(h, job->bytes)) {
    standin::Logf(kComponent, L"Printer cannot write %ls", job->file.c_str());
  }
  // The handle is closed whether or not the write succeeded, including one held from locked mode.
  if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
}

unsigned long __stdcall WriterMain(void* arg) {
  Job* job = static_cast<Job*>(arg);
  Write(job);
  delete job;
  return 0;
}

void Later(Job* job) {
  HANDLE t = CreateThread(nullptr, 0, WriterMain, job, 0, nullptr);
  // Without a thread, the job is written at once after its delay, so the caller blocks for that
  // long.
  if (!t) {
    Write(job);
    delete job;
    return;
  }
  EnterCriticalSection(Lock());
  g_writers.push_back(t);
  LeaveCriticalSection(Lock());
}

}  // namespace

void PrintToFile(const std::wstring& app, const std::wstring& file, const std::string& unit,
                 const std::vector<int>& numbers, int ordinal) {
  std::wstring mode = L"now";
  standin::Control(kComponent, L"printer", &mode);
  const DWORD ms = static_cast<DWORD>(standin::ControlInt(kComponent, L"printer.ms", 300));
  if (mode == L"never") return;
  if (mode == L"empty" || (mode == L"emptyfirst" && ordinal == 0)) {
    HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    return;
  }
  Job* job = new Job{file, PrintedDocument(unit, numbers), INVALID_HANDLE_VALUE, 0};
  if (mode == L"delay") {
    job->delayMs = ms;
    Later(job);
  } else if (mode == L"locked") {
    // Opened now; if this fails, held stays invalid and the writer tries to open the file again
    // after the delay.
    job->held = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    job->delayMs = ms;
    Later(job);
  } else {
    Write(job);
    delete job;
  }
}

void WaitForPrinter() {
  EnterCriticalSection(Lock());
  std::vector<HANDLE> writers;
  // Swapped out under the lock, so writers added while waiting remain for the next call.
  writers.swap(g_writers);
  LeaveCriticalSection(Lock());
  for (HANDLE t : writers) {
    WaitForSingleObject(t, INFINITE);
    CloseHandle(t);
  }
}

}  // namespace office_standin
