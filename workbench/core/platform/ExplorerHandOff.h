// Showing a file selected in Explorer.
#pragma once

#include <windows.h>

#include <functional>

#include "TavikString.h"

// Starts a program: application path and command line; true when it started.
using ProcessStarter = std::function<bool(const CString& application, const CString& commandLine)>;

// Opens an Explorer window with the file selected, when the file exists.
// Explorer is started by its full path in the Windows folder with the path
// quoted, and is not waited for.
void ShowInExplorer(const wchar_t* path);
void ShowInExplorer(const wchar_t* path, const ProcessStarter& start);
