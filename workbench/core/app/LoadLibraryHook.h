// The ole32 load filter: keeps ole32 from loading the shell extension
// "pdfshell.dll" into the workbench. Installed at start on every system but
// Windows NT 6.x; it replaces ole32's import of LoadLibraryExW.
#pragma once

#include <windows.h>

void InstallLoadLibraryHook();

// The filter's decision for a requested name: a "pdfshell.dll" load (any
// case, anywhere in the name) is refused unless the system is Windows NT 5.0;
// version null means it could not be read, and the load is refused too.
bool IsRefusedLibraryLoad(const wchar_t* name, const OSVERSIONINFOW* version);
