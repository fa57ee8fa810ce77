/*
 * Finds the shared data folder on each call and reads one switch from its SysParam.ini, keeping
 * nothing between calls.
 */
#include "SharedSysParam.h"

#include "DataFolders.h"
#include "IniFile.h"
#include "PathConstants.h"

bool IsPrintLumxSet() {
  wchar_t folder[kPathChars] = {};
  GetDataFolder(folder);
  CIniFile ini;
  ini.Open(CString(folder) + L"SysData\\SysParam.ini");
  ini.SetSection(L"Others");
  int printLumx = 0;
  ini.ReadBoolDefault(L"PrintLUMX", printLumx, false);
  return printLumx != 0;
}
