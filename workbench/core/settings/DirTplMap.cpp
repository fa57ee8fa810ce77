#include "DirTplMap.h"

#include <cwchar>
#include <string>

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

// A rewrite of the map at stop goes to a copy beside it, which then replaces
// the file: a process ended half-way leaves the old file or the new one,
// never one cut short.
class CMapRewrite {
 public:
  CMapRewrite() : target_(GetDirTplMapPath()), work_(target_ + L".new") {}
  CMapRewrite(const CMapRewrite&) = delete;
  CMapRewrite& operator=(const CMapRewrite&) = delete;

  // False when the map keeps its contents (read-only file).
  bool Begin() {
    DWORD attributes = GetFileAttributesW(target_);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) return false;
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      DeleteFileW(work_);  // left by an earlier run that ended half-way
    } else if (!CopyFileW(target_, work_, FALSE)) {
      work_ = target_;  // no room beside it: write in place as before
    }
    return true;
  }
  const CString& Path() const { return work_; }
  void Commit() {
    if (work_ == target_) return;
    if (!MoveFileExW(work_, target_, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) DeleteFileW(work_);
  }

 private:
  CString target_;
  CString work_;
};

void AppendLine(std::wstring& section, const CString& key, const wchar_t* value) {
  section.append(key.GetString());
  section.push_back(L'=');
  section.append(value);
  section.push_back(L'\0');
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
  CMapRewrite rewrite;
  if (!rewrite.Begin()) return;
  CIniFile ini;
  ini.Open(rewrite.Path());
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
  rewrite.Commit();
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

  // A damaged count must not make up mappings: they end at the first
  // missing Directory<i>.
  ini.SetSection(L"DirTemplate");
  for (int i = 0; i < count; ++i) {
    CDirTemplateItem* item = new CDirTemplateItem();
    ini.ReadString(Numbered(L"Directory", i), item->Directory, MAX_PATH);
    if (wcscmp(item->Directory, kIniMissing) == 0) {
      delete item;
      break;
    }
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
  CMapRewrite rewrite;
  if (!rewrite.Begin()) return;
  CIniFile ini;
  ini.Open(rewrite.Path());
  ini.SetSection(L"Option");
  ini.WriteInt(L"DirectoryCount", settings->GetMappingCount());
  ini.WriteBool(L"WatchFolder", settings->WatchFolder != 0);

  // One section write: a key at a time rewrites the whole file per key.
  std::wstring section;
  for (int i = 0; i < settings->GetMappingCount(); ++i) {
    const CDirTemplateItem* item = settings->GetMapping(i);
    AppendLine(section, Numbered(L"Directory", i), item->Directory);
    AppendLine(section, Numbered(L"Destination", i), item->Destination);
    AppendLine(section, Numbered(L"Template", i), item->Template);
    AppendLine(section, Numbered(L"LUMXTemplate", i), item->LUMXTemplate ? L"TRUE" : L"FALSE");
  }
  section.push_back(L'\0');
  WritePrivateProfileSectionW(L"DirTemplate", section.c_str(), rewrite.Path());

  ini.SetSection(kFileHistory);
  ini.WriteString(L"ResetFontDir", settings->ResetFontDir);
  ini.WriteString(L"AddFontDir", settings->AddFontDir);
  rewrite.Commit();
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
