// Texts of the crash report: exception descriptions, system names, times.
#pragma once

#include <windows.h>

// "an Access Violation" and so on; "an Unknown exception type" for a code
// outside the table.
const wchar_t* GetExceptionDescription(DWORD code);

// The system's name by platform (1 Windows 9x, 2 NT, 3 CE), version and build;
// "unknown Windows version" for anything else, every later system included.
const wchar_t* WindowsVersionNameFor(DWORD platform, DWORD major, DWORD minor, DWORD build);
// The running system: name into a 64-character buffer and "major.minor.build"
// into a 32-character one; false when the version cannot be read.
bool GetWindowsVersionName(wchar_t* name, wchar_t* version);

// "month/day/year hh:mm:ss" of the file time in local time, seconds in steps
// of two; an empty text when a conversion fails. text holds 64 characters.
void FormatFileTime(wchar_t* text, const FILETIME* time);

// The text after the last backslash, or the whole path.
const wchar_t* GetFileNamePart(const wchar_t* path);
