// The resource library of the UI language: LexpackEN.dll or LexpackZH.dll.
#pragma once

#include <windows.h>

#include "TavikString.h"

constexpr wchar_t kEnglishResourceLibrary[] = L"LexpackEN.dll";
constexpr wchar_t kChineseResourceLibrary[] = L"LexpackZH.dll";

// Loads the library of the given language by plain file name; null when it
// cannot be loaded.
HMODULE LoadResourceLibrary(bool english);

// Start-up: reads the UI language (IsEnglishUi), loads its library and makes
// it the resource handle of the class layer. english (may be null) receives
// the language. Null when the library cannot be loaded: the program then ends
// at once, without a message, as no texts exist to show one.
HMODULE LoadUiResourceLibrary(bool* english);

// The text of a string-table entry of the current resource library; empty
// when it has none.
CString LoadResourceText(unsigned id);
