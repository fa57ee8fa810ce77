/*
 * Ends running jobmule.exe processes, matched by executable name in any case, by walking a process
 * snapshot. KillJobmuleProcesses ends only the first match, with exit code 1.
 * EndAllJobmuleProcesses ends every match, with exit code 0.
 */
#include "JobmuleProcess.h"

#include <windows.h>

#include <tlhelp32.h>

#include "TavikString.h"

void KillJobmuleProcesses() {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return;
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof(entry);
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    if (CString(entry.szExeFile).CompareNoCase(L"jobmule.exe") != 0) continue;
    HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, entry.th32ProcessID);
    if (process) {
      TerminateProcess(process, 1);
      CloseHandle(process);
    }
    // Leaves the walk after the first name match, even when that process could not be opened.
    break;
  }
  CloseHandle(snapshot);
}

void EndAllJobmuleProcesses() {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return;
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof(entry);
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    if (CString(entry.szExeFile).CompareNoCase(L"jobmule.exe") != 0) continue;
    HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, entry.th32ProcessID);
    if (process) {
      // There is no break here, so the walk goes on through the whole snapshot.
      TerminateProcess(process, 0);
      CloseHandle(process);
    }
  }
  CloseHandle(snapshot);
}
