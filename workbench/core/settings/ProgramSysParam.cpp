/*
 * Opens the install folder's SysParam.ini afresh on each call to read one switch from it.
 */
#include "ProgramSysParam.h"

#include "IniFile.h"

bool IsModifyAutoPrintFileNameSet(const wchar_t* programFolder) {
  if (!programFolder || !*programFolder) return false;
  CIniFile ini;
  // The folder must end in a backslash, because the relative path is joined to it as is.
  ini.Open(CString(programFolder) + L"SysData\\SysParam.ini");
  ini.SetSection(L"Others");
  int modify = 0;
  ini.ReadBoolDefault(L"ModifyAutoPrintFileName", modify, false);
  return modify != 0;
}
