/*
 * Finds the tray program's window by title, or starts the program and polls for its window, hiding
 * it once found.
 */
#include "TrayProcess.h"

#include <string>

#include "HandleOwners.h"
#include "MessageBoxHelper.h"
#include "StringIds.h"
#include "TavikString.h"

HWND StartTrayProcess(const wchar_t* programFolder, const wchar_t* title) {
  HWND tray = FindWindowW(nullptr, kTrayWindowTitle);
  if (tray) return tray;

  // programFolder is joined as it is, so it must end with a backslash.
  std::wstring program = std::wstring(programFolder ? programFolder : L"") + L"bin\\ZelTavikTray.exe";
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(program.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    CString text;
    text.LoadString(kIdsTrayNotStarted);
    TavikMessageBox(nullptr, text, title, MB_ICONINFORMATION);
    return nullptr;
  }
  // Not waited for: only its window is looked for.
  {
    // Both handles close at the end of this block.
    CKernelHandle started(process.hProcess);
    CKernelHandle thread(process.hThread);
  }

  // Waits at most about three seconds; a window that appears later is not seen here.
  for (int poll = 0; poll < 3; ++poll) {
    Sleep(1000);
    tray = FindWindowW(nullptr, kTrayWindowTitle);
    if (tray) {
      ShowWindow(tray, SW_HIDE);
      return tray;
    }
  }
  return nullptr;
}
