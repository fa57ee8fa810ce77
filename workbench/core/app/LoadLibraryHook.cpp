/*
 * Installs the pdfshell load filter by rewriting ole32's import-table entries for Kernel32's
 * LoadLibraryExW so that they point at LoadFilter. LoadFilter asks IsRefusedLibraryLoad and
 * otherwise forwards the call to the saved real function. The saved pointer is set before any
 * entry is rewritten, because LoadFilter calls it unchecked.
 */
#include "LoadLibraryHook.h"

#include <dbghelp.h>

#include "TavikString.h"

namespace {

typedef HMODULE(WINAPI* PFN_LoadLibraryExW)(LPCWSTR name, HANDLE file, DWORD flags);

PFN_LoadLibraryExW g_savedLoadLibraryExW = nullptr;

// Zeroes the record and sets its size field before GetVersionExW fills it; returns false when the
// call fails.
bool ReadVersion(OSVERSIONINFOW* version) {
  ZeroMemory(version, sizeof(*version));
  version->dwOSVersionInfoSize = sizeof(*version);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  return GetVersionExW(version) != 0;
#pragma GCC diagnostic pop
}

HMODULE WINAPI LoadFilter(LPCWSTR name, HANDLE file, DWORD flags) {
  OSVERSIONINFOW version;
  bool known = ReadVersion(&version);
  // When the version cannot be read, it reaches the decision as null, which refuses pdfshell.
  if (IsRefusedLibraryLoad(name, known ? &version : nullptr)) return nullptr;
  return g_savedLoadLibraryExW(name, file, flags);
}

// True only when all count bytes from address lie in one committed region with a readable
// protection, so the stub can be read without a fault.
bool IsReadable(ULONG_PTR address, SIZE_T count) {
  MEMORY_BASIC_INFORMATION info = {};
  if (!VirtualQuery(reinterpret_cast<LPCVOID>(address), &info, sizeof(info))) return false;
  const DWORD readable = PAGE_READONLY | PAGE_READWRITE | PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE;
  return info.State == MEM_COMMIT && (info.Protect & readable) &&
         address + count <= reinterpret_cast<ULONG_PTR>(info.BaseAddress) + info.RegionSize;
}

// The function an import entry leads to: its value, or on systems that route
// imports through a stub above the application range, the address that the
// stub's leading push-immediate carries.
ULONG_PTR ImportTarget(ULONG_PTR value, ULONG_PTR highestApplicationAddress) {
  if (value > highestApplicationAddress && IsReadable(value, 5) && *reinterpret_cast<const BYTE*>(value) == 0x68)
    return *reinterpret_cast<const DWORD*>(value + 1);
  return value;
}

}  // namespace

// For example, "C:\Ext\PdfShell.dll" upper-cases to a string that contains the name, so it is
// refused on NT 6.1 and allowed on NT 5.0; a null name is never refused.
bool IsRefusedLibraryLoad(const wchar_t* name, const OSVERSIONINFOW* version) {
  if (!name) return false;
  CString upper(name);
  upper.MakeUpper();
  if (upper.Find(L"PDFSHELL.DLL") < 0) return false;
  if (!version) return true;
  return !(version->dwPlatformId == VER_PLATFORM_WIN32_NT && version->dwMajorVersion == 5 &&
           version->dwMinorVersion == 0);
}

void InstallLoadLibraryHook() {
  OSVERSIONINFOW version;
  if (!ReadVersion(&version)) return;
  if (version.dwPlatformId == VER_PLATFORM_WIN32_NT && version.dwMajorVersion == 6) return;

  HMODULE kernel = GetModuleHandleW(L"Kernel32.dll");
  HMODULE ole = GetModuleHandleW(L"ole32.dll");
  if (!kernel || !ole) return;
  g_savedLoadLibraryExW =
      reinterpret_cast<PFN_LoadLibraryExW>(reinterpret_cast<void*>(GetProcAddress(kernel, "LoadLibraryExW")));
  if (!g_savedLoadLibraryExW) return;

  // Computed once per process, on the first install.
  static ULONG_PTR highest = [] {
    SYSTEM_INFO info = {};
    GetSystemInfo(&info);
    return reinterpret_cast<ULONG_PTR>(info.lpMaximumApplicationAddress);
  }();

  ULONG size = 0;
  auto* descriptor = static_cast<PIMAGE_IMPORT_DESCRIPTOR>(
      ImageDirectoryEntryToData(ole, TRUE, IMAGE_DIRECTORY_ENTRY_IMPORT, &size));
  if (!descriptor) return;
  BYTE* base = reinterpret_cast<BYTE*>(ole);
  // Walks the import descriptors up to the zero-name terminator, looking only at Kernel32's; each
  // thunk list ends at a zero entry.
  for (; descriptor->Name; ++descriptor) {
    if (lstrcmpiA(reinterpret_cast<const char*>(base + descriptor->Name), "Kernel32.dll") != 0) continue;
    auto* thunk = reinterpret_cast<PIMAGE_THUNK_DATA>(base + descriptor->FirstThunk);
    for (; thunk->u1.Function; ++thunk) {
      // Every entry that resolves to the real LoadLibraryExW is replaced, even when there are
      // several.
      if (ImportTarget(thunk->u1.Function, highest) != reinterpret_cast<ULONG_PTR>(g_savedLoadLibraryExW)) continue;
      PFN_LoadLibraryExW filter = &LoadFilter;
      SIZE_T written = 0;
      // Overwrites the import entry in place with the filter's address.
      WriteProcessMemory(GetCurrentProcess(), &thunk->u1.Function, &filter, sizeof(filter), &written);
    }
  }
}
