// The larger blocks of the crash report and the minidump. Every read of the
// process's own memory goes through ReadProcessMemory, so a page that is gone
// ends the block instead of faulting inside the crash filter.
#pragma once

#include <windows.h>

// True when size bytes at address could be read into out.
bool ReadOwnMemory(const void* address, void* out, SIZE_T size);

// The 32-bit words from stackPointer up to stackBase (at most 3072), four to
// a line with their characters.
void WriteStackDump(HANDLE log, DWORD_PTR stackPointer, DWORD_PTR stackBase);

// One block per loaded module, walking the user address space.
void WriteModuleList(HANDLE log);
// The block of the module at base, numbered index; false (nothing written)
// when base holds no module image.
bool WriteModuleInfo(HANDLE log, int index, const void* base);

// A normal minidump of the process through the system's dbghelp.dll; the
// file stays empty when that is missing.
void WriteMiniDump(HANDLE dump, EXCEPTION_POINTERS* exception);
