// A known install and a private profile for workbench tests.
//
// Construction gives:
//  - a private profile root, Root() + "Profile", named in TAVIK_PROFILE_ROOT
//    while the tree lives (the product's test builds and the processes the
//    test starts find their data folders and machine keys through it, see
//    ProfileRoot.h);
//  - an install folder (Root(), a fresh temporary folder) holding
//    bin\LUMCore.dll and bin\ZelTavikTray.exe (placeholders), an empty
//    PlugIns folder and SysData\SysParam.ini ([Others] ModifyAutoPrintFileName=FALSE);
//  - the install-info key SOFTWARE\Orvent\Zelvo Tavik\5.0\InstallInfo
//    of the private profile (32-bit view) with InstallDir = Root() and AppDataFolder = "AllUser";
//  - an empty per-user data folder <user application data>\Orvent\Zelvo
//    Tavik\5.0\ with its ParamTPL\ and Sysdata\ subfolders, or, for a
//    fresh profile, no per-user data folder at all;
//  - the shared data folder under the all-users application data with
//    SysData\SysParam.ini ([LanguageVersion] Language=CHS, [Others]
//    PrintLUMX=FALSE);
//  - no 32-bit Office registration of versions 8.0 to 14.0.
// Destruction removes all of it again and restores TAVIK_PROFILE_ROOT.
//
// Nothing of it is shared: test programs using trees run side by side. One
// tree at a time per process (the variable is process-wide).
#pragma once

#include <windows.h>

#include <string>

#include "test_support.h"

namespace wbtest {

class CTestInstallTree {
 public:
  explicit CTestInstallTree(bool freshProfile = false);
  ~CTestInstallTree();
  CTestInstallTree(const CTestInstallTree&) = delete;
  CTestInstallTree& operator=(const CTestInstallTree&) = delete;

  const std::wstring& Root() const { return root_; }           // with a trailing backslash
  std::wstring BinDir() const { return root_ + L"bin\\"; }
  std::wstring ProgramPath() const { return BinDir() + L"ZelvoTavik.exe"; }
  const std::wstring& UserDataFolder() const { return userData_; }      // with a trailing backslash
  const std::wstring& SharedDataFolder() const { return sharedData_; }  // all-users one, with a backslash

  // Copies the workbench program and the stand-ins it loads or starts
  // (converter, estimator, e-book engine, tray program, template dialogs, job
  // runner, resource libraries) from the test program's folder into BinDir();
  // false at the first that fails, named in *failed.
  bool InstallProgram(std::wstring* failed) const;

  // Install info values (32-bit view); a null value removes it.
  void SetInstallInfo(const wchar_t* name, const wchar_t* value);
  void RemoveInstallInfoKey();
  // HKLM\SOFTWARE\Wow6432Node\Microsoft\Office\<version>\Common\InstallRoot Path.
  void SetOffice32InstallRoot(const wchar_t* version, const wchar_t* path);
  void RemoveOffice32();

  // Writes [LanguageVersion] Language of the per-user SysParam.ini.
  void SetUiLanguage(const wchar_t* language);

  // Files relative to the folders above; folders on the way are created.
  void WriteUserFile(const std::wstring& relative, const std::string& bytes) const;
  void WriteSharedFile(const std::wstring& relative, const std::string& bytes) const;
  void WriteInstallFile(const std::wstring& relative, const std::string& bytes) const;

 private:
  std::wstring root_;
  std::wstring profileRoot_;
  testsupport::ScopedVariable profileVariable_;  // before the folders it names
  std::wstring userData_;
  std::wstring sharedData_;
};

// Creates every missing folder of path (a folder path or a file's folder).
void CreateFoldersFor(const std::wstring& filePath);

}  // namespace wbtest
