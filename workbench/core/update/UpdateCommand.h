// The main window's update command: finds the installed edition and runs an
// updater proxy for it.
#pragma once

#include <string>

// HKEY_LOCAL_MACHINE keys holding the installed edition in the value
// "Version"; the first one exists only on 64-bit Windows.
constexpr wchar_t kEditionKey64[] = L"SOFTWARE\\Wow6432Node\\Orvent\\Zelvo Tavik\\5.0\\Version";
constexpr wchar_t kEditionKey[] = L"SOFTWARE\\Orvent\\Zelvo Tavik\\5.0\\Version";

// "Zelvo Tavik Home", "Zelvo Tavik Pro" or "Zelvo Tavik OCR" for those edition
// words in any letter case, "Zelvo Tavik Std" for any other; "(x64)" appended
// for a 64-bit system.
std::wstring UpdateProductText(const wchar_t* edition, bool x64);

// The update command: language from the UI language, product text from the
// edition; runs the proxy in the foreground. Nothing happens when neither
// edition key opens. False when nothing was run.
bool RunUpdateCommand();
