// Every message box of the workbench goes through TavikMessageBox, so that a
// test can answer it instead of a user: in test builds, when the environment variable
// TAVIK_MESSAGEBOX_LOG names a file, each box is appended to that file as one
// UTF-8 line "flags=0x<hex> caption=<caption> text=<text>" and answered with
// the value of TAVIK_MESSAGEBOX_ANSWER (default IDOK) instead of being shown.
#pragma once

#include <windows.h>

int TavikMessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT flags);
