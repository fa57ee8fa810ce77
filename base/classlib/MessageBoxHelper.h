// Every message box of the suite goes through one seam, the message box of
// the UI seams (IUiSeams::ShowMessageBox in UiSeams.h): a test in the same
// process installs its own IUiSeams to answer it. TavikMessageBox is that
// seam for code without windows of its own.
//
// The real seam shows the system message box. In test builds it has one more
// road, for tests that run a whole program and so cannot install seams in it:
// when the environment variable TAVIK_MESSAGEBOX_LOG names a file, each box is
// appended to that file as one UTF-8 line
// "flags=0x<hex> caption=<caption> text=<text>" and answered with the value of
// TAVIK_MESSAGEBOX_ANSWER (default IDOK) instead of being shown.
#pragma once

#include <windows.h>

int TavikMessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT flags);
