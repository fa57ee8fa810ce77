/*
 * Reads three keep-flags from the per-user OfficeAddinParam.ini, first seeding a missing file from
 * the shared copy. Each flag is written through its output pointer only when that pointer is
 * non-null.
 */
#include "WordInfoOptions.h"

#include <cwchar>

#include "DataFolders.h"
#include "IniFile.h"
#include "PathTests.h"

namespace {

int ReadOption(CIniFile& ini, const wchar_t* key) {
  wchar_t text[9] = {};
  ini.ReadStringDefault(key, text, L"TRUE", 9);
  return wcsncmp(text, L"FALSE", 10) == 0 ? 0 : 1;
}

}  // namespace

void ReadWordInfoOptions(int* keepOutline, int* keepHyperlink, int* keepCrossRef) {
  wchar_t user[kPathChars] = {};
  GetUserDataFolder(user);
  CString path = CString(user) + L"Sysdata\\" + L"OfficeAddinParam.ini";
  // The path is opened even if the copy fails; keys then fall back to the default "TRUE", so each
  // flag reads 1.
  if (!FileExists(path)) EnsureSettingsFile(L"SysData\\OfficeAddinParam.ini", nullptr);
  CIniFile ini;
  ini.Open(path);
  ini.SetSection(L"WordInfoOption");
  int outline = ReadOption(ini, L"KeepOutline");
  int hyperlink = ReadOption(ini, L"KeepHyperlink");
  int crossRef = ReadOption(ini, L"KeepCrossRef");
  // All three keys are read either way; null pointers let a caller take only some flags.
  if (keepOutline) *keepOutline = outline;
  if (keepHyperlink) *keepHyperlink = hyperlink;
  if (keepCrossRef) *keepCrossRef = crossRef;
}
