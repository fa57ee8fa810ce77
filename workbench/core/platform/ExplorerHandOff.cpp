/*
 * Opens Explorer with a file selected. ShowInExplorer builds Explorer's full path and a /select
 * command line, then hands both to a ProcessStarter, by default StartDetached, so callers can
 * supply their own starter.
 */
#include "ExplorerHandOff.h"

#include "HandleOwners.h"
#include "PathTests.h"

namespace {

bool StartDetached(const CString& application, const CString& commandLine) {
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  std::wstring line = commandLine.Str();  // CreateProcessW may write to it
  if (!CreateProcessW(application, &line[0], nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE, nullptr, nullptr, &startup, &process))
    return false;
  // The user-interface thread must not wait for the Explorer window to close.
  CKernelHandle started(process.hProcess);
  CKernelHandle thread(process.hThread);
  return true;
}

}  // namespace

void ShowInExplorer(const wchar_t* path) { ShowInExplorer(path, StartDetached); }

void ShowInExplorer(const wchar_t* path, const ProcessStarter& start) {
  if (!path || !FileExists(path)) return;
  wchar_t windows[MAX_PATH] = {};
  UINT length = GetWindowsDirectoryW(windows, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return;
  CString application(windows);
  // Adds a backslash only when one is missing, so a directory already ending in one is not
  // doubled.
  if (application.GetAt(application.GetLength() - 1) != L'\\') application += L'\\';
  application += L"explorer.exe";
  // Example: "C:\Windows\explorer.exe" with "D:\a b.txt" gives "C:\Windows\explorer.exe" /n,
  // /select, "D:\a b.txt", each path in quotes; the quotes keep spaces in either path intact.
  CString commandLine = L"\"" + application + L"\" /n, /select, \"" + path + L"\"";
  start(application, commandLine);
}
