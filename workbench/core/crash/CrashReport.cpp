/*
 * Writes the crash report when an exception escapes. WriteCrashReport lets exactly one thread
 * through. That thread resolves the crash folder, writes the text log through the buffered writer
 * and the CrashBlocks blocks, writes a minidump, and then starts the reporter program from the
 * program's own folder. The g_ globals coordinate threads that fault together and are reset only
 * by RearmCrashReport. InstallCrashFilter must run first, so that uncaught C++ exceptions reach
 * the filter as well.
 */
#include "CrashReport.h"

#include <shlobj.h>

#include <exception>

#include "CrashBlocks.h"
#include "CrashFormat.h"
#include "DataFolders.h"
#include "HandleOwners.h"
#include "PlatformProbe.h"
#include "ProfileRoot.h"
#include "ReportWriter.h"

namespace {

const wchar_t kProductName[] = L"Zelvo Tavik";
const wchar_t kErrorLogName[] = L"ERRORLOG.TXT";
const wchar_t kDumpName[] = L"CRASH.DMP";
const wchar_t kCrashTail[] = L"\\Orvent\\Zelvo Tavik\\5.0\\faultnote\\";
constexpr DWORD kCppExceptionCode = 0xE06D7363;
constexpr int kProgramPathChars = 518;

// 1 until the first exception takes it; 2 once that report is done.
volatile LONG g_once = 1;
// Set to 1 only after g_firstResult is stored, so a waiting thread that sees it reads the final
// result.
volatile LONG g_reportDone = 0;
volatile LONG g_firstResult = 0;
// Lets a fault raised while the report is being written, on the writing thread, return at once
// instead of waiting on its own report.
volatile DWORD g_writerThread = 0;
// When set, it is asked in place of IsDebuggerPresent; the tests use it to force the debugger
// case.
bool (*g_debuggerProbe)() = nullptr;

bool DebuggerAttached() { return g_debuggerProbe ? g_debuggerProbe() : IsDebuggerPresent() != FALSE; }

// Installed as the terminate handler. Raising the C++ exception code sends an uncaught C++
// exception through the unhandled-exception filter, and abort ends the process should
// RaiseException return.
[[noreturn]] void RaiseOnTerminate() {
  RaiseException(kCppExceptionCode, EXCEPTION_NONCONTINUABLE, 0, nullptr);
  abort();
}

// Creates every missing level; a failure ends the creation.
void CreateFolderLevels(const wchar_t* folder) {
  wchar_t prefix[MAX_PATH];
  // Stops at each backslash after the first character and handles the prefix before it, so
  // "C:\A\B\" gives "C:", "C:\A" and "C:\A\B". The last level is reached only because the folder
  // ends with a backslash.
  for (int i = 1; folder[i]; ++i) {
    if (folder[i] != L'\\') continue;
    // Copies i characters plus the terminator, which is the path up to but not including the
    // backslash.
    lstrcpynW(prefix, folder, i + 1);
    // Anything that exists counts as present, a file as well as a folder. A file in the way then
    // makes the later creation of the report file fail instead.
    if (GetFileAttributesW(prefix) != INVALID_FILE_ATTRIBUTES) continue;
    if (!CreateDirectoryW(prefix, nullptr)) return;
  }
}

HANDLE CreateReportFile(const wchar_t* folder, const wchar_t* name) {
  wchar_t path[MAX_PATH];
  // A path that is too long gives the same invalid handle as a failed CreateFileW, so callers
  // check a single value.
  if (lstrlenW(folder) + lstrlenW(name) >= MAX_PATH) return INVALID_HANDLE_VALUE;
  lstrcpyW(path, folder);
  lstrcatW(path, name);
  // CREATE_ALWAYS replaces any previous report, the file is not shared while it is written, and
  // each write goes through to disk.
  return CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_FLAG_WRITE_THROUGH, nullptr);
}

DWORD Low32(DWORD_PTR value) { return static_cast<DWORD>(value); }

void WriteLog(HANDLE log, EXCEPTION_POINTERS* exception, const wchar_t* handlerName, const wchar_t* programPath) {
  EXCEPTION_RECORD* record = exception->ExceptionRecord;
  CONTEXT* context = exception->ContextRecord;
#if defined(_WIN64)
  DWORD_PTR ip = context->Rip, sp = context->Rsp;
#else
  DWORD_PTR ip = context->Eip, sp = context->Esp;
#endif

  DWORD high = 0, low = 0;
  GetProgramProductVersion(&high, &low);
  wchar_t module[MAX_PATH] = L"Unknown";
  MEMORY_BASIC_INFORMATION region;
  // The allocation base of the region holding the instruction pointer is used as a module handle.
  // When no file name is found for it, "Unknown" stays.
  if (VirtualQuery(reinterpret_cast<const void*>(ip), &region, sizeof(region)) && region.AllocationBase) {
    wchar_t path[MAX_PATH];
    if (GetModuleFileNameW(static_cast<HMODULE>(region.AllocationBase), path, MAX_PATH))
      lstrcpynW(module, GetFileNamePart(path), MAX_PATH);
  }
  ReportPrintf(log, L"%s caused %s (0x%08x) , version %d%d%d%d\r\nin module %s at %04x:%08x\r\n\r\n", kProductName,
               GetExceptionDescription(record->ExceptionCode), record->ExceptionCode, HIWORD(high), LOWORD(high),
               HIWORD(low), LOWORD(low), module, context->SegCs, Low32(ip));
  ReportPrintf(log, L"Exception handler called in %s.\r\n", handlerName);

  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  wchar_t timeText[64];
  FormatFileTime(timeText, &now);
  ReportPrintf(log, L"Error occurred at %s.\r\n", timeText);
  wchar_t user[257] = L"Unknown";
  DWORD userChars = 257;
  // The buffer may be partly written on failure, so "Unknown" is copied in again.
  if (!GetUserNameW(user, &userChars)) lstrcpyW(user, L"Unknown");
  ReportPrintf(log, L"%s, run by %s.\r\n", programPath, user);
  wchar_t osName[64], osVersion[32];
  GetWindowsVersionName(osName, osVersion);
  ReportPrintf(log, L"Operating system:  %s (%s).\r\n", osName, osVersion);
  SYSTEM_INFO system;
  GetSystemInfo(&system);
  ReportPrintf(log, L"%d processor(s), type %d.\r\n", system.dwNumberOfProcessors, system.dwProcessorType);
  MEMORYSTATUSEX memory = {};
  memory.dwLength = sizeof(memory);
  GlobalMemoryStatusEx(&memory);
  ReportPrintf(log, L"%d%% memory in use.\r\n", memory.dwMemoryLoad);
  // Rounds up to whole megabytes: 1 byte gives 1, 1048576 gives 1 and 1048577 gives 2.
  auto megabytes = [](DWORDLONG bytes) { return static_cast<int>((bytes + 1048575) / 1048576); };
  ReportPrintf(log, L"%d MBytes physical memory.\r\n", megabytes(memory.ullTotalPhys));
  ReportPrintf(log, L"%d MBytes physical memory free.\r\n", megabytes(memory.ullAvailPhys));
  ReportPrintf(log, L"%d MBytes paging file.\r\n", megabytes(memory.ullTotalPageFile));
  ReportPrintf(log, L"%d MBytes paging file free.\r\n", megabytes(memory.ullAvailPageFile));
  ReportPrintf(log, L"%d MBytes user address space.\r\n", megabytes(memory.ullTotalVirtual));
  ReportPrintf(log, L"%d MBytes user address space free.\r\n", megabytes(memory.ullAvailVirtual));

  // Needs both parameters. A first parameter of 0 prints "Read from" and any other value prints
  // "Write to"; the second parameter is the address.
  if (record->ExceptionCode == EXCEPTION_ACCESS_VIOLATION && record->NumberParameters > 1)
    ReportPrintf(log, L"%s location %08x caused an access violation.\r\n",
                 record->ExceptionInformation[0] == 0 ? L"Read from" : L"Write to",
                 Low32(record->ExceptionInformation[1]));

  // A 64-bit build keeps the format: the low 32 bits of RDI for EDI and so on.
#if defined(_WIN64)
  DWORD edi = Low32(context->Rdi), esi = Low32(context->Rsi), eax = Low32(context->Rax), ebx = Low32(context->Rbx),
        ecx = Low32(context->Rcx), edx = Low32(context->Rdx), ebp = Low32(context->Rbp);
#else
  DWORD edi = context->Edi, esi = context->Esi, eax = context->Eax, ebx = context->Ebx, ecx = context->Ecx,
        edx = context->Edx, ebp = context->Ebp;
#endif
  ReportPrintf(log, L"\r\n");
  ReportPrintf(log, L"Context:\r\n");
  ReportPrintf(log, L"EDI:    0x%08x  ESI: 0x%08x  EAX:   0x%08x\r\n", edi, esi, eax);
  ReportPrintf(log, L"EBX:    0x%08x  ECX: 0x%08x  EDX:   0x%08x\r\n", ebx, ecx, edx);
  ReportPrintf(log, L"EIP:    0x%08x  EBP: 0x%08x  SegCs: 0x%08x\r\n", Low32(ip), ebp, context->SegCs);
  ReportPrintf(log, L"EFlags: 0x%08x  ESP: 0x%08x  SegSs: 0x%08x\r\n", context->EFlags, Low32(sp), context->SegSs);

  ReportPrintf(log, L"\r\nBytes at CS:EIP:\r\n");
  BYTE code[16];
  bool whole = ReadOwnMemory(reinterpret_cast<const BYTE*>(ip), code, sizeof(code));
  for (int i = 0; i < 16; ++i) {
    if (whole || ReadOwnMemory(reinterpret_cast<const BYTE*>(ip) + i, &code[i], 1))
      ReportPrintf(log, L"%02x ", code[i]);
    else
      ReportPrintf(log, L"?? ");
  }

  // The stack's committed top ends at the thread's stack base.
  DWORD_PTR stackBase = sp;
  // When VirtualQuery fails, stackBase stays equal to sp and the stack dump gets an empty range.
  if (VirtualQuery(reinterpret_cast<const void*>(sp), &region, sizeof(region)))
    stackBase = reinterpret_cast<DWORD_PTR>(region.BaseAddress) + region.RegionSize;
  WriteStackDump(log, sp, stackBase);
  WriteModuleList(log);
  ReportPrintf(log, L"\r\n===== [end of %s] =====\r\n", kErrorLogName);
  // The last pieces still wait in the static buffer; without this flush the end marker would not
  // reach the file.
  FlushReportBuffer(log);
}

LONG WriteReport(EXCEPTION_POINTERS* exception, const wchar_t* handlerName) {
  wchar_t programPath[kProgramPathChars];
  if (!GetModuleFileNameW(nullptr, programPath, kProgramPathChars)) lstrcpyW(programPath, L"Unknown");

  wchar_t folder[MAX_PATH];
  GetCrashFolder(folder);
  // Without a crash folder no report is written, and the 0 passes the exception on to the system.
  if (!*folder) return 0;
  CreateFolderLevels(folder);
  {
    CKernelHandle log(CreateReportFile(folder, kErrorLogName));
    // Without a log nothing more happens: no dump and no reporter.
    if (log.Get() == INVALID_HANDLE_VALUE) return 0;
    WriteLog(log.Get(), exception, handlerName, programPath);
  }
  {
    CKernelHandle dump(CreateReportFile(folder, kDumpName));
    // A dump that cannot be created is skipped, and the log alone still leads on to the reporter.
    if (dump.Get() != INVALID_HANDLE_VALUE) WriteMiniDump(dump.Get(), exception);
  }

  // Both files are already written at this point, so under a debugger only the reporter start is
  // skipped.
  if (DebuggerAttached()) return 0;

  // Started by its full path, quoted: unquoted, a path under "Program Files"
  // would first try "C:\Program.exe".
  wchar_t reporter[kProgramPathChars + 16];
  lstrcpyW(reporter, programPath);
  // GetFileNamePart points into reporter itself, so copying over the name swaps the program's file
  // name for the reporter's, in the same folder.
  wchar_t* name = const_cast<wchar_t*>(GetFileNamePart(reporter));
  lstrcpyW(name, IsEnglishUi() ? L"faultnoteen.exe" : L"faultnote.exe");
  // CreateProcessW may write into its command line, so the command line is built in a local
  // writable array.
  wchar_t commandLine[kProgramPathChars + 40];
  wsprintfW(commandLine, L"\"%s\" \"%s\"", reporter, kProductName);
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOW;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(reporter, commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return 0;
  CKernelHandle started(process.hProcess);
  CKernelHandle thread(process.hThread);
  // A result of 1 is returned only once the reporter process has started.
  return 1;
}

}  // namespace

void GetCrashFolder(wchar_t* folder) {
  // Cleared first so every early return leaves an empty folder, which WriteReport treats as no
  // report.
  folder[0] = L'\0';
  wchar_t base[MAX_PATH];
  if (!GetProfileSpecialFolder(CSIDL_APPDATA, base)) return;
  // Keeps base plus the tail under MAX_PATH, the limit that CreateFolderLevels and
  // CreateReportFile rely on.
  if (lstrlenW(base) + lstrlenW(kCrashTail) >= MAX_PATH) return;
  lstrcpyW(folder, base);
  lstrcatW(folder, kCrashTail);
}

void InstallCrashFilter(LPTOP_LEVEL_EXCEPTION_FILTER filter) {
  SetUnhandledExceptionFilter(filter);
  std::set_terminate(&RaiseOnTerminate);
}

LONG WINAPI CrashReportFilter(EXCEPTION_POINTERS* exception) { return WriteCrashReport(exception, L"Default"); }

LONG WriteCrashReport(EXCEPTION_POINTERS* exception, const wchar_t* handlerName) {
  // An incomplete set of pointers is passed on with 0 and does not take the once flag.
  if (!exception || !exception->ExceptionRecord || !exception->ContextRecord) return 0;
  // The exchange lets exactly one caller see the old value 1; every later caller sees 0.
  if (InterlockedExchange(&g_once, 0) == 0) {
    // Another thread writes the report: wait for it and share its outcome,
    // else this thread's passing on could end the process mid-report. An
    // exception after the report is passed on untouched.
    if (InterlockedCompareExchange(&g_reportDone, 0, 0)) return 0;
    // A fault inside the report itself must not wait for itself.
    if (g_writerThread == GetCurrentThreadId()) return 0;
    while (!InterlockedCompareExchange(&g_reportDone, 0, 0)) Sleep(10);
    return g_firstResult;
  }
  // Set before the report starts, so a fault on this same thread during the report is recognised
  // above.
  g_writerThread = GetCurrentThreadId();
  LONG result = WriteReport(exception, handlerName ? handlerName : L"");
  // Stored before g_reportDone is raised, which is the order the waiting threads depend on.
  g_firstResult = result;
  InterlockedExchange(&g_reportDone, 1);
  return result;
}

void SetDebuggerProbe(bool (*probe)()) { g_debuggerProbe = probe; }

void RearmCrashReport() {
  // The done flag and thread id are cleared before g_once reopens, so the next writer does not
  // start with stale state.
  g_reportDone = 0;
  g_firstResult = 0;
  g_writerThread = 0;
  InterlockedExchange(&g_once, 1);
}
