/*
 * Implements the updater proxy. The setters, AddModule and AddModuleFile collect a language, a
 * background flag, a product name and an ordered module list, and BuildCommandLine renders them.
 * Run first calls PrepareUpdater, which makes the private folder under the profile's application
 * data and fills it from the installed updater when no private UPW.exe exists or the installed one
 * has a higher product version. Only then does Run, in background mode, try Patchprobe's
 * CheckUpdate, and it otherwise starts UPW.exe from the private folder.
 */
#include "UpwellProxy.h"

#include <shellapi.h>
#include <shlobj.h>

#include "FileVersionInfo.h"
#include "PathTests.h"
#include "ProfileRoot.h"
#include "RegKey.h"

const wchar_t* const kUpdaterFiles[4] = {L"UPW.exe", L"UPWRes_CHS.dll", L"UPWRes_ENU.dll", L"Patchprobe.dll"};

namespace {

const wchar_t kPrivateTail[] = L"\\Orvent\\Zelvo Upwell\\";

}  // namespace

void UpwellProxy::SetLanguage(int language) { language_ = language; }

void UpwellProxy::SetBackground(int background) { background_ = background; }

void UpwellProxy::SetProductName(const wchar_t* name) { productName_ = name ? name : L""; }

// The comparison is exact and case-sensitive, so "n" and "N" are two modules; the pointer returned
// points into modules_ and does not survive a later push_back.
UpwellProxy::CModule* UpwellProxy::FindModule(const wchar_t* name) {
  for (CModule& module : modules_)
    if (module.name == name) return &module;
  return nullptr;
}

void UpwellProxy::AddModule(const wchar_t* module) {
  if (!module || !*module || FindModule(module)) return;
  modules_.push_back(CModule{module, {}});
}

void UpwellProxy::AddModuleFile(const wchar_t* module, const wchar_t* file) {
  if (!module || !*module) return;
  AddModule(module);
  if (!file || !*file) return;
  // Not null here: AddModule has just listed the non-empty name or found it already listed.
  CModule* entry = FindModule(module);
  for (const std::wstring& listed : entry->files)
    if (listed == file) return;
  entry->files.push_back(file);
}

// Returns at once for an existing folder. The added backslash makes the loop reach the last level,
// and prefixes ending in ':' are skipped: "C:\a\b" yields "C:" (skipped), then "C:\a" and
// "C:\a\b".
bool UpwellProxy::CreateFolderPath(const wchar_t* folder) {
  if (!folder || !*folder) return false;
  if (IsDirectory(folder)) return true;
  std::wstring path(folder);
  if (path.back() != L'\\') path += L'\\';
  for (size_t cut = path.find(L'\\', 1); cut != std::wstring::npos; cut = path.find(L'\\', cut + 1)) {
    std::wstring prefix = path.substr(0, cut);
    if (prefix.empty() || prefix.back() == L':' || IsDirectory(prefix.c_str())) continue;
    // A folder that appears between the check and the create still counts as made.
    if (!CreateDirectoryW(prefix.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
  }
  return true;
}

// Either out pointer may be null.
bool UpwellProxy::GetProductVersion(const wchar_t* path, DWORD* high, DWORD* low) {
  CFileVersionInfo info;
  if (!info.Open(path)) return false;
  if (high) *high = info.GetProductVersionMS();
  if (low) *low = info.GetProductVersionLS();
  return true;
}

// Files copied before a failing one stay in the target.
bool UpwellProxy::CopyUpdaterFiles(const wchar_t* sourceFolder, const wchar_t* targetFolder) {
  for (const wchar_t* name : kUpdaterFiles) {
    std::wstring source = std::wstring(sourceFolder) + name, target = std::wstring(targetFolder) + name;
    if (!CopyFileW(source.c_str(), target.c_str(), FALSE)) return false;
  }
  return true;
}

int UpwellProxy::PrepareUpdater() {
  wchar_t appData[MAX_PATH] = {};
  if (!GetProfileSpecialFolder(CSIDL_APPDATA, appData)) return 0;
  updaterFolder_ = std::wstring(appData) + kPrivateTail;
  CreateFolderPath(updaterFolder_.c_str());

  CRegKey key;
  if (!key.Open(HKEY_LOCAL_MACHINE, ProfileMachineKey(kUpdaterKey))) return 0;
  // A value that does not end within 520 bytes counts as unreadable: the
  // private copy is then used as it is.
  wchar_t installed[260] = {};
  // sizeof gives the buffer in bytes, 260 * 2 = 520, which is the limit named above.
  bool readable = key.QueryString(kUpdaterPathValue, installed, sizeof(installed));
  key.Close();
  // Returns 1 even when no private copy exists yet; Run then goes on with whatever the folder
  // holds.
  if (!readable) return 1;

  std::wstring source(installed);
  // An empty value becomes "\" here.
  if (source.empty() || source.back() != L'\\') source += L'\\';
  std::wstring privateUpw = updaterFolder_ + kUpdaterFiles[0];
  // Without a private UPW.exe the files are copied without comparing versions.
  if (!FileExists(privateUpw.c_str())) return CopyUpdaterFiles(source.c_str(), updaterFolder_.c_str()) ? 1 : 0;

  DWORD installedHigh = 0, installedLow = 0, privateHigh = 0, privateLow = 0;
  GetProductVersion((source + kUpdaterFiles[0]).c_str(), &installedHigh, &installedLow);
  GetProductVersion(privateUpw.c_str(), &privateHigh, &privateLow);
  unsigned long long installedVersion = (static_cast<unsigned long long>(installedHigh) << 32) | installedLow;
  unsigned long long privateVersion = (static_cast<unsigned long long>(privateHigh) << 32) | privateLow;
  // Equal versions keep the private copy as it is, files changed only there included.
  if (privateVersion >= installedVersion) return 1;
  return CopyUpdaterFiles(source.c_str(), updaterFolder_.c_str()) ? 1 : 0;
}

// Each part starts with a space, and the product name is added without quotes. Modules follow "/p
// " as name, ':' and comma-separated files, then ';'. For example, " /l chs /t P /p m:a,b;n;".
std::wstring UpwellProxy::BuildCommandLine() const {
  std::wstring line;
  if (language_ == 0) line += L" /l chs";
  if (language_ == 1) line += L" /l enu";
  if (background_) line += L" /b";
  line += L" /t " + productName_;
  line += L" /p ";
  for (const CModule& module : modules_) {
    line += module.name;
    for (size_t i = 0; i < module.files.size(); ++i) line += (i == 0 ? L":" : L",") + module.files[i];
    line += L";";
  }
  return line;
}

int UpwellProxy::Run() {
  if (!PrepareUpdater()) return 0;
  std::wstring line = BuildCommandLine();

  if (background_) {
    // Patchprobe.dll is loaded from the private folder; a missing DLL or export falls through to
    // starting UPW.exe.
    HMODULE probe = LoadLibraryW((updaterFolder_ + kUpdaterFiles[3]).c_str());
    if (probe) {
      auto check = reinterpret_cast<CheckUpdateFunction>(GetProcAddress(probe, "CheckUpdate"));
      if (check) {
        // The result is returned unchanged, even 0, and the DLL is freed first.
        int result = check(line.c_str());
        FreeLibrary(probe);
        return result;
      }
      FreeLibrary(probe);
    }
  }

  std::wstring program = updaterFolder_ + kUpdaterFiles[0];
  HINSTANCE started = ShellExecuteW(nullptr, L"Open", program.c_str(), line.c_str(), nullptr, SW_SHOW);
  // ShellExecuteW reports success with a value greater than 32.
  return reinterpret_cast<INT_PTR>(started) > 32 ? 1 : 0;
}
