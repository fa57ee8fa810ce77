// An install tree for Drivepane's engines: a temporary install folder whose
// bin\ holds copies of the engine stand-ins, registered as the newest version
// under the product key in the 64-bit registry view, and job files to feed it.
#pragma once

#include <windows.h>
#include <tlhelp32.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace dptest {

class CDriveTree {
 public:
  CDriveTree() {
    CreateDirectoryW((root_.Path() + L"bin").c_str(), nullptr);
    CreateDirectoryW(Exchange().c_str(), nullptr);
    CreateDirectoryW(Output().c_str(), nullptr);
    CreateDirectoryW(Logs().c_str(), nullptr);
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_WRITE | KEY_WOW64_64KEY, nullptr, &key,
                        nullptr) == ERROR_SUCCESS) {
      const std::wstring& dir = root_.Path();
      RegSetValueExW(key, L"InstallDir", 0, REG_SZ, reinterpret_cast<const BYTE*>(dir.c_str()),
                     (DWORD)((dir.size() + 1) * sizeof(wchar_t)));
      RegCloseKey(key);
    }
    SetEngine(L"lumcore.dll", L"lumcore.dll");
    SetEngine(L"Parsifex.dll", L"Parsifex.dll");
    SetEngine(L"LUMXCore.dll", L"LUMXCore.dll");
    SetEnvironmentVariableW(L"TAVIK_STANDIN_DIR", Logs().c_str());
  }
  ~CDriveTree() {
    SetEnvironmentVariableW(L"TAVIK_STANDIN_DIR", nullptr);
    HKEY parent = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Orvent\\Zelvo Tavik", 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY,
                      &parent) == ERROR_SUCCESS) {
      RegDeleteTreeW(parent, L"99.0");
      RegCloseKey(parent);
    }
  }
  CDriveTree(const CDriveTree&) = delete;
  CDriveTree& operator=(const CDriveTree&) = delete;

  const std::wstring& Root() const { return root_.Path(); }
  std::wstring Bin() const { return root_.Path() + L"bin\\"; }
  std::wstring Exchange() const { return root_.Path() + L"ex\\"; }
  std::wstring Output() const { return root_.Path() + L"out\\"; }
  std::wstring Logs() const { return root_.Path() + L"logs\\"; }

  // Copies a built stand-in into bin\ under name; a null build removes it.
  void SetEngine(const wchar_t* name, const wchar_t* build) const {
    DeleteFileW((Bin() + name).c_str());
    if (build) testsupport::CopyInto(testsupport::ProgramDir() + build, Bin() + name);
  }

  // Writes "<folder><id>.Job" (UTF-16LE with a byte-order mark) naming
  // "<folder><id>.ps", which is written too. Returns the job file's path.
  static std::wstring WriteJob(const std::wstring& folder, unsigned id, const std::wstring& lumFile) {
    std::wstring ps = folder + std::to_wstring(id) + L".ps";
    testsupport::WriteFileBytes(ps, "%!PS-Adobe-3.0\n");
    std::wstring text = L"\xFEFF<?xml version = \"1.0\" ?>\n<!DOCTYPE PS2LUMPARAMETER [ ]>\n<Convert>\n<LUMItem>\n"
                        L"<LUMFile>" + lumFile + L"</LUMFile>\n<PSFile>" + ps +
                        L"</PSFile>\n<PageNumberStart>1</PageNumberStart>\n<PageNumberEnd>3</PageNumberEnd>\n"
                        L"</LUMItem>\n<PSItem>\n<PSFile>" + ps +
                        L"</PSFile>\n<JobParameter>Default</JobParameter>\n</PSItem>\n</Convert>\n";
    std::wstring job = folder + std::to_wstring(id) + L".Job";
    testsupport::WriteFileBytes(job, std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2));
    return job;
  }

  // An InstallDir too long for the 520-byte read: the install folder is
  // then unknown.
  void MakeInstallDirUnreadable() const {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, KEY_WRITE | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS) return;
    std::wstring dir = root_.Path() + std::wstring(300, L'x') + L"\\";
    RegSetValueExW(key, L"InstallDir", 0, REG_SZ, reinterpret_cast<const BYTE*>(dir.c_str()),
                   (DWORD)((dir.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
  }

  static constexpr const wchar_t* kKey = L"SOFTWARE\\Orvent\\Zelvo Tavik\\99.0\\InstallInfo";

 private:
  testsupport::TempDir root_;
};

// Engine stand-ins planted in "\bin\" at the root of the tree's drive, which
// is made the current drive: what a lookup that lost the install folder would
// reach. Everything planted goes again at the end.
class CPlantedDriveRoot {
 public:
  explicit CPlantedDriveRoot(const CDriveTree& tree) {
    GetCurrentDirectoryW(MAX_PATH, saved_);
    SetCurrentDirectoryW(tree.Root().c_str());
    bin_ = tree.Root().substr(0, 3) + L"bin\\";
    created_ = CreateDirectoryW(bin_.c_str(), nullptr) != FALSE;
    for (const wchar_t* name : {L"lumcore.dll", L"Parsifex.dll", L"LUMXCore.dll", L"TavikUI.dll", L"ZelTavikTray.exe"}) {
      if (testsupport::FileExists(bin_ + name)) continue;  // not ours to replace or remove
      testsupport::CopyInto(testsupport::ProgramDir() + name, bin_ + name);
      planted_.push_back(bin_ + name);
    }
  }
  ~CPlantedDriveRoot() {
    SetCurrentDirectoryW(saved_);
    for (const std::wstring& file : planted_) DeleteFileW(file.c_str());
    if (created_) RemoveDirectoryW(bin_.c_str());
  }
  CPlantedDriveRoot(const CPlantedDriveRoot&) = delete;
  CPlantedDriveRoot& operator=(const CPlantedDriveRoot&) = delete;

  const std::wstring& Bin() const { return bin_; }

 private:
  wchar_t saved_[MAX_PATH] = {};
  std::wstring bin_;
  bool created_ = false;
  std::vector<std::wstring> planted_;
};

// Ends every tray program process and waits for it: the one that owns the
// window is closed, late second starts end on their own. A start that is still
// on its way must not outlive the test and take the window for the next one.
inline void CloseTrayProgram() {
  std::vector<HANDLE> trays;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot != INVALID_HANDLE_VALUE) {
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
      if (_wcsicmp(entry.szExeFile, L"ZelTavikTray.exe") != 0) continue;
      if (HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, entry.th32ProcessID))
        trays.push_back(process);
    }
    CloseHandle(snapshot);
  }
  for (HANDLE process : trays) {
    DWORD start = GetTickCount();
    while (WaitForSingleObject(process, 100) == WAIT_TIMEOUT) {
      if (GetTickCount() - start > 15000) {
        TerminateProcess(process, 1);
        break;
      }
      if (HWND tray = FindWindowW(nullptr, L"ZelTavikTray")) PostMessageW(tray, WM_CLOSE, 0, 0);
    }
    CloseHandle(process);
  }
}

}  // namespace dptest
