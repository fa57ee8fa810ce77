/*
 * Builds a throwaway install of the product for one test: a uniquely named temporary root holds
 * the install folder and a private profile, and TAVIK_PROFILE_ROOT names that profile while the
 * tree lives. Data folders and HKEY_LOCAL_MACHINE keys are then resolved inside the profile
 * through GetProfileSpecialFolder and ProfileMachineKey. Members are initialized in declaration
 * order, so the variable is set before the data folder paths are computed, and those paths
 * therefore already point into the private profile. The Set and Remove helpers write or delete
 * registry values under the name the product sees, mapped into the profile. The Write helpers
 * create missing folders before writing bytes, and the destructor deletes the profile's machine
 * keys in both views and then the whole root.
 */
#include "TestInstallTree.h"

#include <shlobj.h>

#include <cstdio>
#include <cstdlib>

#include "ProfileRoot.h"
#include "test_support.h"

namespace wbtest {

namespace {

const wchar_t kInstallInfo[] = L"SOFTWARE\\Orvent\\Zelvo Tavik\\5.0\\InstallInfo";
const wchar_t kOffice32[] = L"SOFTWARE\\Wow6432Node\\Microsoft\\Office";
const wchar_t kTail[] = L"Orvent\\Zelvo Tavik\\5.0\\";

// The trailing backslash lets kTail be appended directly.
std::wstring SpecialFolder(int csidl) {
  wchar_t path[MAX_PATH] = {};
  GetProfileSpecialFolder(csidl, path);
  return std::wstring(path) + L"\\";
}

// The process id keeps roots of side-by-side test programs apart, and the static counter keeps
// successive trees of one process apart even within one tick; the result ends in a backslash.
std::wstring UniqueRoot() {
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  static unsigned counter = 0;
  return std::wstring(temp) + L"wbtree_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
         std::to_wstring(++counter) + L"_" + std::to_wstring(GetTickCount()) + L"\\";
}

// A key that cannot be opened in this view is left alone; otherwise its subkeys and values go
// first, through the open handle.
void DeleteTreeAt(const std::wstring& path, REGSAM view) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_ALL_ACCESS | view, &key) != ERROR_SUCCESS) return;
  RegDeleteTreeW(key, nullptr);
  RegCloseKey(key);
  // RegDeleteTreeW with a null subkey empties the key but keeps it, so the key itself is deleted
  // here.
  RegDeleteKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), view, 0);
}

// name as the product sees it, in the tree's private profile.
void DeleteKeyTree(const std::wstring& name, REGSAM view) { DeleteTreeAt(ProfileMachineKey(name.c_str()).Str(), view); }

// Creates the key when it is missing; a null value deletes the named value instead of writing it.
void SetValue(const std::wstring& name, REGSAM view, const wchar_t* valueName, const wchar_t* value) {
  CString path = ProfileMachineKey(name.c_str());
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_ALL_ACCESS | view, nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    return;
  // The size counts the terminating null in bytes: L"AllUser" has 7 characters, so (7 + 1) * 2 =
  // 16.
  if (value)
    RegSetValueExW(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                   static_cast<DWORD>((wcslen(value) + 1) * sizeof(wchar_t)));
  else
    RegDeleteValueW(key, valueName);
  RegCloseKey(key);
}

void WriteFileIn(const std::wstring& folder, const std::wstring& relative, const std::string& bytes) {
  std::wstring path = folder + relative;
  CreateFoldersFor(path);
  testsupport::WriteFileBytes(path, bytes);
}

// Only these five versions are removed, in the 64-bit view, under the path that itself names
// Wow6432Node.
void ClearOfficeVersions() {
  for (const wchar_t* version : {L"14.0", L"12.0", L"11.0", L"9.0", L"8.0"})
    DeleteKeyTree(std::wstring(kOffice32) + L"\\" + version, KEY_WOW64_64KEY);
}

}  // namespace

// The search starts at index 3 to step over a drive root such as "C:\", and each later backslash
// ends a prefix that is created; failures, such as an existing folder, are ignored. Text after the
// last backslash counts as a file name, so "C:\a\b\f.ini" creates "C:\a" and "C:\a\b", and a
// folder path needs a trailing backslash.
void CreateFoldersFor(const std::wstring& filePath) {
  size_t pos = filePath.find(L'\\', 3);
  while (pos != std::wstring::npos) {
    CreateDirectoryW(filePath.substr(0, pos).c_str(), nullptr);
    pos = filePath.find(L'\\', pos + 1);
  }
}

// The Wine check runs before any file or key is written.
CTestInstallTree::CTestInstallTree(bool freshProfile)
    : root_(UniqueRoot()),
      profileRoot_(root_ + L"Profile"),
      profileVariable_(L"TAVIK_PROFILE_ROOT", profileRoot_.c_str()),
      userData_(SpecialFolder(CSIDL_APPDATA) + kTail),
      sharedData_(SpecialFolder(CSIDL_COMMON_APPDATA) + kTail) {
  // The private keys still lie under HKEY_LOCAL_MACHINE: never write them
  // into a real installation.
  if (!testsupport::RunningUnderWine()) {
    fputs("CTestInstallTree: refusing to write machine keys outside Wine\n", stderr);
    abort();
  }
  WriteInstallFile(L"bin\\LUMCore.dll", "");
  WriteInstallFile(L"bin\\ZelTavikTray.exe", "");
  CreateDirectoryW((root_ + L"PlugIns").c_str(), nullptr);
  WriteInstallFile(L"SysData\\SysParam.ini", "[Others]\r\nModifyAutoPrintFileName=FALSE\r\n");

  // A fresh profile gets no per-user folders at all; the trailing backslash makes CreateFoldersFor
  // create each subfolder itself.
  if (!freshProfile) {
    CreateFoldersFor(userData_ + L"ParamTPL\\");
    CreateFoldersFor(userData_ + L"Sysdata\\");
  }
  WriteSharedFile(L"SysData\\SysParam.ini", "[LanguageVersion]\r\nLanguage=CHS\r\n[Others]\r\nPrintLUMX=FALSE\r\n");

  // InstallDir keeps the root's trailing backslash.
  SetInstallInfo(L"InstallDir", root_.c_str());
  SetInstallInfo(L"AppDataFolder", L"AllUser");
}

CTestInstallTree::~CTestInstallTree() {
  // Every key of the private profile, in both views; never SOFTWARE itself.
  std::wstring keys = ProfileMachineKey(L"SOFTWARE\\").Str();
  while (!keys.empty() && keys.back() == L'\\') keys.pop_back();
  // The trailing backslashes are trimmed so the path opens as a key. The length guard skips a bare
  // "SOFTWARE" (8 characters) or anything shorter, so only a longer, profile-specific path is
  // deleted.
  if (keys.size() > 8)
    for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) DeleteTreeAt(keys, view);
  // Members are destroyed after this body in reverse order, so profileVariable_ restores
  // TAVIK_PROFILE_ROOT only after the keys and the folders are gone.
  testsupport::RemoveTree(root_);
}

bool CTestInstallTree::InstallProgram(std::wstring* failed) const {
  return testsupport::CopyFromProgramDir({L"ZelvoTavik.exe", L"LexpackEN.dll", L"LexpackZH.dll", L"Ferrywell.dll",
                                          L"KivEstimateTimeAndProgress.dll", L"LUMXCore.dll", L"ZelTavikTray.exe",
                                          L"TavikUI.dll", L"jobmule.exe", L"Docsifter.dll"},
                                         BinDir(), failed);
}

void CTestInstallTree::SetInstallInfo(const wchar_t* name, const wchar_t* value) {
  SetValue(kInstallInfo, KEY_WOW64_32KEY, name, value);
}

void CTestInstallTree::RemoveInstallInfoKey() { DeleteKeyTree(kInstallInfo, KEY_WOW64_32KEY); }

void CTestInstallTree::SetOffice32InstallRoot(const wchar_t* version, const wchar_t* path) {
  SetValue(std::wstring(kOffice32) + L"\\" + version + L"\\Common\\InstallRoot", KEY_WOW64_64KEY, L"Path", path);
}

void CTestInstallTree::RemoveOffice32() { ClearOfficeVersions(); }

// Writes the per-user file, creating its folders first because a fresh profile has none.
void CTestInstallTree::SetUiLanguage(const wchar_t* language) {
  std::wstring path = userData_ + L"Sysdata\\SysParam.ini";
  CreateFoldersFor(path);
  WritePrivateProfileStringW(L"LanguageVersion", L"Language", language, path.c_str());
}

void CTestInstallTree::WriteUserFile(const std::wstring& relative, const std::string& bytes) const {
  WriteFileIn(userData_, relative, bytes);
}

void CTestInstallTree::WriteSharedFile(const std::wstring& relative, const std::string& bytes) const {
  WriteFileIn(sharedData_, relative, bytes);
}

void CTestInstallTree::WriteInstallFile(const std::wstring& relative, const std::string& bytes) const {
  WriteFileIn(root_, relative, bytes);
}

}  // namespace wbtest
