/*
 * Finds processes by executable name in a process snapshot and terminates them. One private loop
 * serves both the first-match and the every-match entry points.
 */
#include "JobmuleProcess.h"

#include <windows.h>

#include <tlhelp32.h>

#include "HandleOwners.h"
#include "TavikString.h"

namespace {

// Ends running "jobmule.exe" processes with the given exit code: the first
// one found, or every one.
void EndJobmule(UINT exitCode, bool every) {
  CKernelHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (snapshot.Get() == INVALID_HANDLE_VALUE) return;
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof(entry);
  for (BOOL more = Process32FirstW(snapshot.Get(), &entry); more; more = Process32NextW(snapshot.Get(), &entry)) {
    // szExeFile holds the name without a folder, so a jobmule.exe in any folder matches.
    if (CString(entry.szExeFile).CompareNoCase(L"jobmule.exe") != 0) continue;
    CKernelHandle process(OpenProcess(PROCESS_TERMINATE, FALSE, entry.th32ProcessID));
    if (process.IsValid()) TerminateProcess(process.Get(), exitCode);
    // The single variant stops after the first match even when that process could not be opened or
    // ended.
    if (!every) break;
  }
}

}  // namespace

void KillJobmuleProcesses() { EndJobmule(1, false); }

void EndAllJobmuleProcesses() { EndJobmule(0, true); }
