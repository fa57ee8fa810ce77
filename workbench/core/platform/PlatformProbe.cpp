/*
 * Answers start-up questions about the machine: whether its native architecture is 64-bit, whether
 * an old 32-bit Office is registered, whether an Office document may be used as a source, a file's
 * product version, and where the install folder is. IsOfficeSourceAllowed chains these checks.
 * Only Word, PowerPoint and Excel extensions on a native 64-bit system go on to the registry
 * probe. FindProgramFolderFor tries the folder above the program's own folder first, then the
 * install info in the registry. Either place counts only when the engine probe file is there.
 */
#include "PlatformProbe.h"

#include "FileVersionInfo.h"
#include "PathConstants.h"
#include "PathTests.h"
#include "ProfileRoot.h"
#include "RegKey.h"
#include "TavikString.h"

bool IsNativeX64() {
  SYSTEM_INFO info = {};
  GetNativeSystemInfo(&info);
  return info.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64 ||
         info.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_IA64;
}

bool ProbeOfficeInstall() {
  // The 32-bit Office registration, read by its literal path from either bitness.
  const wchar_t* officeKey = L"SOFTWARE\\Wow6432Node\\Microsoft\\Office";
  {
    CRegKey office;
    // A missing Office key means no old Office is registered, so the source is allowed.
    if (!office.Open(HKEY_LOCAL_MACHINE, ProfileMachineKey(officeKey), KEY_WOW64_64KEY)) return true;
  }
  for (const wchar_t* version : {L"14.0", L"12.0", L"11.0", L"9.0", L"8.0"}) {
    CString root = CString(officeKey) + L"\\" + version + L"\\Common\\InstallRoot";
    CRegKey key;
    if (!key.Open(HKEY_LOCAL_MACHINE, ProfileMachineKey(root), KEY_WOW64_64KEY)) continue;
    wchar_t path[130] = {};  // 260 bytes
    // One listed version with a readable Path is enough to block; versions with no key or no value
    // are skipped.
    if (key.QueryString(L"Path", path, sizeof(path))) return false;
  }
  return true;
}

bool IsOfficeSourceAllowed(const wchar_t* sourcePath) {
  if (!sourcePath || !*sourcePath) return false;
  bool office = false;
  for (const wchar_t* ext : {L"doc", L"docx", L"ppt", L"pptx", L"xls", L"xlsx"})
    if (HasExtension(sourcePath, ext)) office = true;
  if (!office) return true;
  if (!IsNativeX64()) return true;
  return ProbeOfficeInstall();
}

bool GetFileProductVersion(const wchar_t* path, DWORD* high, DWORD* low) {
  CFileVersionInfo info;
  if (!info.Open(path)) return false;
  if (high) *high = info.GetProductVersionMS();
  if (low) *low = info.GetProductVersionLS();
  return true;
}

bool GetProgramProductVersion(DWORD* high, DWORD* low) {
  wchar_t path[MAX_PATH] = {};
  if (!GetModuleFileNameW(nullptr, path, MAX_PATH)) return false;
  return GetFileProductVersion(path, high, low);
}

int FindProgramFolder(wchar_t* folder) {
  if (!folder) return kProgramFolderMissing;
  wchar_t exe[MAX_PATH] = {};
  // If the call fails, exe stays empty, so FindProgramFolderFor goes straight to the registry.
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  return FindProgramFolderFor(exe, folder);
}

int FindProgramFolderFor(const wchar_t* exePath, wchar_t* folder) {
  if (!folder) return kProgramFolderMissing;
  CString exe(exePath);
  int nameStart = exe.ReverseFind(L'\\');
  // For C:\App\bin\w.exe, nameStart is 10 and folderStart is 6, which gives C:\App\. A path with
  // no backslash, or only a leading one, gives folderStart -1 and an empty folder, so the first
  // probe is skipped.
  int folderStart = nameStart > 0 ? exe.Left(nameStart).ReverseFind(L'\\') : -1;
  lstrcpynW(folder, exe.Left(folderStart + 1), kPathChars);
  if (*folder && FileExists(CString(folder) + kEngineProbeFile)) return kProgramFolderFound;

  CRegKey key;
  if (!key.Open(HKEY_LOCAL_MACHINE, ProfileMachineKey(kInstallInfoKey), kInstallInfoView)) return kProgramFolderNoInstallInfo;
  CString installDir;
  if (!key.QueryString(kInstallDirValue, installDir)) return kProgramFolderNoInstallInfo;
  // Callers append names to the folder, so it always ends in a backslash.
  if (!installDir.IsEmpty() && installDir.GetAt(installDir.GetLength() - 1) != L'\\') installDir += L'\\';
  lstrcpynW(folder, installDir, kPathChars);
  return FileExists(CString(folder) + kEngineProbeFile) ? kProgramFolderFound : kProgramFolderMissing;
}
