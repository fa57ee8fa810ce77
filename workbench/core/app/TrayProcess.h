// The suite's tray program, which must run beside the workbench.
#pragma once

#include <windows.h>

constexpr wchar_t kTrayWindowTitle[] = L"ZelTavikTray";

// Returns the tray window: one that already runs is left as it is; otherwise
// programFolder + "bin\ZelTavikTray.exe" is started and its window awaited at
// most 3 polls 1000 ms apart, then hidden. Null when it cannot be started
// (after a box with string 130, caption title, information icon) or its
// window never appears.
HWND StartTrayProcess(const wchar_t* programFolder, const wchar_t* title);
