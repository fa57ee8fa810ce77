// The library's process-wide state: the start count, the library folder
// and the state of the shared style tables. BL_Initialize and BL_Destroy
// are thin wrappers of StartLibrary and StopLibrary; start and stop run on
// one thread at a time (the count is a plain integer).
#pragma once

#include <windows.h>

#include <cstdint>

// Remembered by the DLL's entry point; the folder of this module is the
// library folder when the host names none.
void SetLibraryModule(HMODULE module);

// Raises the count; the first start sets the library folder (the given
// one unchanged, else this module's folder with its trailing backslash),
// starts the layout library and builds the tables. False when the folder
// cannot be found; the count is then lowered again, so the next start
// tries anew.
bool StartLibrary(const wchar_t* folder);
// Lowers the count; the stop that brings it to 0 frees the tables and the
// folder and stops the layout library. Does nothing at a count of 0, so a
// surplus stop never frees tables that books of a later start still use.
void StopLibrary();

// 0 not built, 1 built, -1 the last build failed.
int16_t TableState();
// Null while the library is stopped.
const wchar_t* LibraryFolder();
int32_t LibraryStartCount();
