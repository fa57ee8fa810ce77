// A known install and profile for workbench tests.
//
// Construction gives:
//  - an install folder (Root(), a fresh temporary folder) holding
//    bin\LUMCore.dll and bin\ZelTavikTray.exe (placeholders), an empty
//    PlugIns folder and SysData\SysParam.ini ([Others] ModifyAutoPrintFileName=FALSE);
//  - the install-info key HKLM\SOFTWARE\Orvent\Zelvo Tavik\5.0\InstallInfo
//    (32-bit view) with InstallDir = Root() and AppDataFolder = "AllUser";
//  - an empty per-user data folder <user application data>\Orvent\Zelvo
//    Tavik\5.0\ with its ParamTPL\ and Sysdata\ subfolders, or, for a
//    fresh profile, no per-user data folder at all;
//  - the shared data folder under the all-users application data with
//    SysData\SysParam.ini ([LanguageVersion] Language=CHS, [Others]
//    PrintLUMX=FALSE);
//  - no 32-bit Office registration of versions 8.0 to 14.0.
// Destruction removes all of it again.
//
// These are system-wide names: every test program that uses the tree runs
// under the ctest RESOURCE_LOCK "ZelvoTavikProfile".
#pragma once

#include <windows.h>

#include <string>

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
  std::wstring userData_;
  std::wstring sharedData_;
};

// Creates every missing folder of path (a folder path or a file's folder).
void CreateFoldersFor(const std::wstring& filePath);

}  // namespace wbtest
