/*
 * Builds the workbench's per-user and shared data folder paths from an application-data special
 * folder plus the product and version. The shared root comes from the install info in the
 * local-machine registry. EnsureSettingsFile combines both folders to copy a missing settings file
 * into the per-user one, and IsEnglishUi relies on it before reading SysParam.ini. Each overload
 * without a version delegates with kOwnVersion and kInstallInfoView.
 */
#include "DataFolders.h"

#include <shlobj.h>

#include <cwchar>

#include "FolderOps.h"
#include "IniFile.h"
#include "PathConstants.h"
#include "PathTests.h"
#include "ProfileRoot.h"
#include "RegKey.h"

namespace {

// The workbench's own version and registry view.
constexpr wchar_t kOwnVersion[] = L"5.0";

void DataFolderUnder(int csidl, wchar_t* folder, const wchar_t* version) {
  if (!folder) return;
  // Emptied first, so any failure leaves an empty path; EnsureSettingsFile stops on exactly that.
  folder[0] = L'\0';
  wchar_t base[MAX_PATH] = {};
  if (!GetProfileSpecialFolder(csidl, base)) return;
  // The trailing backslash lets callers append relative names such as kSysParamFile directly.
  CString path = CString(base) + L"\\Orvent\\Zelvo Tavik\\" + version + L"\\";
  lstrcpynW(folder, path, kPathChars);
}

}  // namespace

void GetUserDataFolder(wchar_t* folder) { GetUserDataFolder(folder, kOwnVersion); }

void GetUserDataFolder(wchar_t* folder, const wchar_t* version) { DataFolderUnder(CSIDL_APPDATA, folder, version); }

void GetDataFolder(wchar_t* folder) { GetDataFolder(folder, kOwnVersion, kInstallInfoView); }

void GetDataFolder(wchar_t* folder, const wchar_t* version, REGSAM view) {
  int csidl = CSIDL_APPDATA;
  CRegKey key;
  CString keyName = CString(L"SOFTWARE\\Orvent\\Zelvo Tavik\\") + version + L"\\InstallInfo";
  if (key.Open(HKEY_LOCAL_MACHINE, ProfileMachineKey(keyName), view)) {
    // 130 wide characters are 260 bytes, and QueryString is given the size in bytes.
    wchar_t value[130] = {};  // 260 bytes
    // Only an exact, case-sensitive "AllUser" selects the all-users folder; a missing key or value
    // keeps CSIDL_APPDATA.
    if (key.QueryString(kAppDataFolderValue, value, sizeof(value)) && wcscmp(value, L"AllUser") == 0)
      csidl = CSIDL_COMMON_APPDATA;
  }
  DataFolderUnder(csidl, folder, version);
}

void EnsureSettingsFile(const wchar_t* relativeName, wchar_t* copiedPath) {
  EnsureSettingsFile(relativeName, copiedPath, kOwnVersion, kInstallInfoView);
}

void EnsureSettingsFile(const wchar_t* relativeName, wchar_t* copiedPath, const wchar_t* version, REGSAM view) {
  wchar_t shared[kPathChars] = {}, user[kPathChars] = {};
  GetDataFolder(shared, version, view);
  GetUserDataFolder(user, version);
  if (!*shared || !*user) return;
  CString source = CString(shared) + relativeName;
  CString target = CString(user) + relativeName;
  if (source.GetLength() >= kPathChars || target.GetLength() >= kPathChars) return;
  if (!FileExists(source)) return;
  // On a fresh profile not even the data folder exists yet.
  CString folder = target.Left(target.ReverseFind(L'\\'));
  // For a target ending in "\5.0\Sysdata\SysParam.ini" the folder chain created ends in
  // "\5.0\Sysdata".
  CreateFolderChain(folder);
  // TRUE makes the copy fail when the target exists, so the user's file is never replaced and
  // copiedPath stays untouched.
  if (CopyFileW(source, target, TRUE) && copiedPath) lstrcpynW(copiedPath, target, kPathChars);
}

bool IsEnglishUi() {
  wchar_t user[kPathChars] = {};
  GetUserDataFolder(user);
  CString path = CString(user) + kSysParamFile;
  if (!FileExists(path)) EnsureSettingsFile(kSysParamFile, nullptr);
  CIniFile ini;
  ini.Open(path);
  ini.SetSection(L"LanguageVersion");
  wchar_t language[10] = {};
  // A missing file, section or key reads as "CHS", which is not English.
  ini.ReadStringDefault(L"Language", language, L"CHS", 10);
  return wcscmp(language, L"ENU") == 0;
}

bool GetWorkTempFolder(CString& folder) {
  wchar_t temp[MAX_PATH + 1] = {};
  DWORD length = GetTempPathW(MAX_PATH + 1, temp);
  // GetTempPathW returns the needed size when the buffer is too small, so any value above MAX_PATH
  // means nothing usable was written.
  if (length == 0 || length > MAX_PATH) return false;
  CString path = CString(temp) + kWorkTempTail;
  // The result is not checked, because a folder that already exists is the usual case.
  CreateDirectoryW(path, nullptr);
  folder = path;
  return true;
}
