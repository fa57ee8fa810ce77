#include "DirTplMap.h"

#include <cwchar>

#include "DataFolders.h"
#include "IniFile.h"
#include "PathConstants.h"
#include "StringIds.h"

namespace {

const wchar_t kFileHistory[] = L"FileHistory";

void OpenMap(CIniFile& ini) { ini.Open(GetDirTplMapPath()); }

// The text of a string-table entry into a field of fieldChars characters.
void LoadStringInto(unsigned id, wchar_t* field, int fieldChars) {
  CString text;
  text.LoadString(id);
  lstrcpynW(field, text, fieldChars);
}

void ReplaceMissing(wchar_t* field, int fieldChars, const wchar_t* replacement) {
  if (wcscmp(field, kIniMissing) == 0) lstrcpynW(field, replacement, fieldChars);
}

CString Numbered(const wchar_t* key, int index) {
  CString name;
  name.Format(L"%s%d", key, index);
  return name;
}

}  // namespace

CString GetDirTplMapPath() {
  wchar_t folder[kPathChars] = {};
  GetUserDataFolder(folder);
  return CString(folder) + L"ParamTpl\\dirtpl.map";
}

void LoadFileHistory(CZelvoTavikOptions* options) {
  if (!options) return;
  CIniFile ini;
  OpenMap(ini);
  ini.SetSection(kFileHistory);
  ini.ReadString(L"Directory", options->Directory, MAX_PATH);
  ini.ReadString(L"UnbindResultDirectory", options->UnbindResultDirectory, MAX_PATH);
  ini.ReadString(L"FileName", options->FileName, MAX_PATH);
  ini.ReadString(L"ResetFontDir", options->ResetFontDir, MAX_PATH);
  ini.ReadString(L"AddFontDir", options->AddFontDir, MAX_PATH);
  ini.ReadString(L"ParamTpl", options->ParamTpl, 128);
  ini.ReadString(L"LUMXTpl", options->LUMXTpl, 128);
  ini.ReadBoolDefault(L"ConvertToLumx", options->ConvertToLumx, true);
  ini.ReadBoolDefault(L"BatchToLumx", options->BatchToLumx, true);

  if (wcscmp(options->ParamTpl, kIniMissing) == 0) LoadStringInto(kIdsStandardTemplate, options->ParamTpl, 128);
  if (wcscmp(options->LUMXTpl, kIniMissing) == 0) LoadStringInto(kIdsLumxTemplate, options->LUMXTpl, 128);
  ReplaceMissing(options->Directory, MAX_PATH, L"");
  ReplaceMissing(options->UnbindResultDirectory, MAX_PATH, L"");
  ReplaceMissing(options->FileName, MAX_PATH, L"");
  ReplaceMissing(options->ResetFontDir, MAX_PATH, L"C:\\ResetFont\\");
  ReplaceMissing(options->AddFontDir, MAX_PATH, L"C:\\AddFont\\");
}

void SaveFileHistory(const CZelvoTavikOptions* options) {
  if (!options) return;
  CIniFile ini;
  OpenMap(ini);
  ini.SetSection(kFileHistory);
  ini.WriteString(L"Directory", options->Directory);
  ini.WriteString(L"UnbindResultDirectory", options->UnbindResultDirectory);
  ini.WriteString(L"FileName", options->FileName);
  ini.WriteString(L"ResetFontDir", options->ResetFontDir);
  ini.WriteString(L"AddFontDir", options->AddFontDir);
  ini.WriteString(L"ParamTpl", options->ParamTpl);
  ini.WriteString(L"LUMXTpl", options->LUMXTpl);
  ini.WriteBool(L"ConvertToLumx", options->ConvertToLumx != 0);
  ini.WriteBool(L"BatchToLumx", options->BatchToLumx != 0);
}

CBatchSettings* LoadOptions() {
  CBatchSettings* settings = new CBatchSettings();
  CIniFile ini;
  OpenMap(ini);
  ini.SetSection(L"Option");
  int count = 0;
  ini.ReadInt(L"DirectoryCount", count);
  if (count > kMaxMapEntries) count = kMaxMapEntries;
  ini.ReadBoolDefault(L"WatchFolder", settings->WatchFolder, false);

  ini.SetSection(L"DirTemplate");
  for (int i = 0; i < count; ++i) {
    CDirTemplateItem* item = new CDirTemplateItem();
    ini.ReadString(Numbered(L"Directory", i), item->Directory, MAX_PATH);
    ini.ReadString(Numbered(L"Destination", i), item->Destination, MAX_PATH);
    ini.ReadString(Numbered(L"Template", i), item->Template, 128);
    ini.ReadBool(Numbered(L"LUMXTemplate", i), item->LUMXTemplate);
    settings->AddMapping(item);
  }

  ini.SetSection(kFileHistory);
  ini.ReadStringDefault(L"Directory", settings->Directory, L"C:\\Temp", MAX_PATH);
  ini.ReadStringDefault(L"FileName", settings->FileName, L"*.ps", MAX_PATH);
  ini.ReadStringDefault(L"ResetFontDir", settings->ResetFontDir, L"C:\\Temp", MAX_PATH);
  ini.ReadStringDefault(L"AddFontDir", settings->AddFontDir, L"C:\\Temp", MAX_PATH);
  CString standard;
  standard.LoadString(kIdsStandardTemplate);
  ini.ReadStringDefault(L"ParamTpl", settings->ParamTpl, standard, 128);
  return settings;
}

void SaveBatchSettings(const CBatchSettings* settings) {
  if (!settings) return;
  CIniFile ini;
  OpenMap(ini);
  ini.SetSection(L"Option");
  ini.WriteInt(L"DirectoryCount", settings->GetMappingCount());
  ini.WriteBool(L"WatchFolder", settings->WatchFolder != 0);
  ini.SetSection(L"DirTemplate");
  for (int i = 0; i < settings->GetMappingCount(); ++i) {
    const CDirTemplateItem* item = settings->GetMapping(i);
    ini.WriteString(Numbered(L"Directory", i), item->Directory);
    ini.WriteString(Numbered(L"Destination", i), item->Destination);
    ini.WriteString(Numbered(L"Template", i), item->Template);
    ini.WriteBool(Numbered(L"LUMXTemplate", i), item->LUMXTemplate != 0);
  }
  ini.SetSection(kFileHistory);
  ini.WriteString(L"ResetFontDir", settings->ResetFontDir);
  ini.WriteString(L"AddFontDir", settings->AddFontDir);
}

int NextJobId(int& jobId) {
  CIniFile ini;
  OpenMap(ini);
  ini.SetSection(kFileHistory);
  int last = 19999;
  ini.ReadIntDefault(L"JobID", last, 19999);
  if (last > 29998 || last < 19999) last = 19999;
  jobId = last + 1;
  ini.WriteInt(L"JobID", jobId);
  return jobId;
}
