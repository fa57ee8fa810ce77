// Room update: the update check. The updater proxy and the main window's
// update command; uses platform (data folders, the UI language, the
// version-resource reader) and nothing above it.
//
// UpwellProxy: starts the suite's updater for the workbench. The updater is
// installed once per machine in the folder named by HKLM "Software\Orvent\Zelvo
// Upwell" value "Path"; the proxy keeps a private copy in "<user application
// data>\Orvent\Zelvo Upwell\", refreshes it when the installed UPW.exe has a
// higher product version, and then starts UPW.exe with a command line that
// names the language, the product and its modules, or, in background mode,
// hands that command line to Patchprobe.dll's CheckUpdate.
//
// No operation shows a message; Run returns 0 whenever no updater started.
// The operations reach one another through the virtual slots, in this order.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "OutsideCall.h"

// Patchprobe.dll's export: takes the command line, its result becomes Run's.
typedef int(OUTSIDE_CALL* CheckUpdateFunction)(const wchar_t* commandLine);

class UpwellProxy {
 public:
  UpwellProxy() = default;
  virtual ~UpwellProxy() = default;
  UpwellProxy(const UpwellProxy&) = delete;
  UpwellProxy& operator=(const UpwellProxy&) = delete;

  // 0 Chinese (" /l chs"), 1 English (" /l enu"), any other: no language.
  virtual void SetLanguage(int language);
  // Non-zero: Patchprobe's CheckUpdate is tried before UPW.exe.
  virtual void SetBackground(int background);
  virtual void SetProductName(const wchar_t* name);
  // Ignores an empty name and a name already listed (exact comparison).
  virtual void AddModule(const wchar_t* module);
  // Adds the module when needed; ignores an empty module or file name and a
  // file already listed under the module.
  virtual void AddModuleFile(const wchar_t* module, const wchar_t* file);
  // PrepareUpdater, then CheckUpdate's result or 1 when UPW.exe started; 0 on
  // any failure.
  virtual int Run();
  // Makes the private folder and refreshes the copy; 0 when the folder or
  // the updater key cannot be had, or a needed copy failed.
  virtual int PrepareUpdater();
  // The four updater files from source to target (both ending in a
  // backslash), overwriting; stops at the first failure.
  virtual bool CopyUpdaterFiles(const wchar_t* sourceFolder, const wchar_t* targetFolder);
  // Product version words of the file's version resource; false without one.
  virtual bool GetProductVersion(const wchar_t* path, DWORD* high, DWORD* low);
  // Creates every missing level of the folder; true when it exists after.
  virtual bool CreateFolderPath(const wchar_t* folder);

  // The private updater folder (with its backslash) once PrepareUpdater ran.
  const std::wstring& GetUpdaterFolder() const { return updaterFolder_; }
  // The command line Run hands over.
  std::wstring BuildCommandLine() const;

 private:
  struct CModule {
    std::wstring name;
    std::vector<std::wstring> files;
  };
  CModule* FindModule(const wchar_t* name);

  int language_ = 0;
  int background_ = 0;
  std::wstring productName_ = L"Zelvo Product";
  std::wstring updaterFolder_;
  std::vector<CModule> modules_;
};

// Names of the updater's files, in the order they are copied.
extern const wchar_t* const kUpdaterFiles[4];
// HKEY_LOCAL_MACHINE key of the installed updater and its folder value.
constexpr wchar_t kUpdaterKey[] = L"Software\\Orvent\\Zelvo Upwell";
constexpr wchar_t kUpdaterPathValue[] = L"Path";
