/*
 * Lists parameter templates by display name and keeps the [TPLFileMap] section of the template
 * map, which maps packaged template names to their files. Names come from resource strings for
 * built-in templates present in the shared data folder, and from user template files in the
 * per-user folder. A user file's GeneralInformation section can name it, and its LUMXFileType
 * decides which lists it joins. RebuildTemplateMap collects the packaged templates into entries
 * and replaces the whole section in one rewrite. GetTemplateLumxType and IsTemplateWordSacSet look
 * a name up through that section and read the mapped file.
 */
#include "ParamTemplates.h"

#include <cwchar>
#include <string>
#include <unordered_map>

#include "DataFolders.h"
#include "DirTplMap.h"
#include "IniFile.h"
#include "PathConstants.h"
#include "PathTests.h"
#include "ResourceLibrary.h"
#include "StringIds.h"
#include "TextConvert.h"

namespace {

// This section of the template map maps display names to packaged template files.
const wchar_t kMapSection[] = L"TPLFileMap";
const wchar_t kGeneral[] = L"GeneralInformation";

// A built-in packaged template: its file name is the text of fileId plus
// ".tpdx"; nameId gives the display name when the file names none.
struct CBuiltInLumx {
  unsigned fileId;
  unsigned nameId;
};

// k326 and k337 take the file and display name from one resource, while k327 and k332 have
// separate name resources.
const CBuiltInLumx k326 = {kIdsLumxTemplate, kIdsLumxTemplate};
const CBuiltInLumx k327 = {kIdsLumxTemplate327, kIdsLumxTemplate327Name};
const CBuiltInLumx k332 = {kIdsLumxTemplate332, kIdsLumxTemplate332Name};
const CBuiltInLumx k337 = {kIdsLumxTemplate337, kIdsLumxTemplate337};

CString SharedTemplateFolder() {
  wchar_t folder[kPathChars] = {};
  GetDataFolder(folder);
  return CString(folder) + L"ParamTpl\\";
}

CString UserTemplateFolder() {
  wchar_t folder[kPathChars] = {};
  GetUserDataFolder(folder);
  return CString(folder) + L"ParamTpl\\";
}

// File or folder attributes readable.
bool Exists(const CString& path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

CString ReadKey(const CString& file, const wchar_t* section, const wchar_t* key, const wchar_t* defaultText,
                int chars) {
  CIniFile ini;
  ini.Open(file);
  ini.SetSection(section);
  // The buffer holds kReadBufferChars characters; chars limits the read, for example to 9 for
  // short flags and numbers.
  wchar_t value[CIniFile::kReadBufferChars] = {};
  ini.ReadStringDefault(key, value, defaultText, chars);
  return value;
}

CString TemplateName(const CString& file, const wchar_t* defaultName) {
  return ReadKey(file, kGeneral, L"ParameterTemplateName", defaultName, CIniFile::kReadBufferChars);
}

// A missing LUMXFileType counts as 1; the read is cut at 9 characters.
int TemplateLumxType(const CString& file) {
  return ParseDecimal(ReadKey(file, kGeneral, L"LUMXFileType", L"1", 9));
}

CString BuiltInLumxPath(const CBuiltInLumx& builtIn) {
  return SharedTemplateFolder() + LoadResourceText(builtIn.fileId) + L".tpdx";
}

// Appends the display name of a present built-in packaged template.
void AddBuiltInLumx(CStringArray& names, const CBuiltInLumx& builtIn) {
  CString path = BuiltInLumxPath(builtIn);
  // An absent file adds nothing, and an empty template name is not added either.
  if (!Exists(path)) return;
  CString name = TemplateName(path, LoadResourceText(builtIn.nameId));
  if (!name.IsEmpty()) names.Add(name);
}

// The comparison ignores case, so a user template that differs from a listed name only in case is
// skipped.
bool Holds(const CStringArray& names, const CString& name) {
  for (int i = 0; i < names.GetSize(); ++i)
    if (names[i].CompareNoCase(name) == 0) return true;
  return false;
}

CString WithoutExtension(const CString& fileName) {
  // The cut is at the last dot only: "a.b.tplx" gives "a.b", and a name without a dot is kept
  // whole.
  int dot = fileName.ReverseFind(L'.');
  return dot >= 0 ? fileName.Left(dot) : fileName;
}

// Calls visit(full path, file name) for each match of pattern that carries
// ext; short-name matches (a ".tplx" file for "*.tpl") are dropped.
template <typename Visit>
void ForEachTemplateFile(const wchar_t* pattern, const wchar_t* ext, Visit visit) {
  wchar_t folder[kPathChars] = {};
  // The pattern's folder is put before each found name, because FindFirstFileW gives names only.
  SplitPath(pattern, nullptr, folder);
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(pattern, &data);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    // FindFirstFileW also matches short 8.3 names, so "*.tpl" can return "x.tplx"; the exact
    // extension test drops those.
    if (!HasExtension(data.cFileName, ext)) continue;
    visit(CString(folder) + data.cFileName, CString(data.cFileName));
  } while (FindNextFileW(find, &data));
  FindClose(find);
}

template <typename Keep>
void AddMatching(const wchar_t* pattern, CStringArray& names, const wchar_t* ext, Keep keep) {
  // Names already in the list, built-ins added earlier included, are not added again; a file that
  // names no template is listed under its file name without extension.
  ForEachTemplateFile(pattern, ext, [&](const CString& path, const CString& fileName) {
    if (!keep(TemplateLumxType(path))) return;
    CString name = TemplateName(path, WithoutExtension(fileName));
    if (name.IsEmpty() || Holds(names, name)) return;
    names.Add(name);
  });
}

// Through the map's reader under its lock: a profile-function read held the
// map open, and the map could not be replaced meanwhile.
CString MappedFile(const wchar_t* name) {
  // A null or empty name maps to no file, and the map is not read.
  if (!name || !*name) return CString();
  CString file;
  ReadDirTplMap([&](const CMapFile& map) {
    const wchar_t* value;
    size_t length;
    if (!map.Find(kMapSection, name, &value, &length)) return;
    // As the 259-character read buffer gives it.
    const size_t most = CIniFile::kReadBufferChars - 1;
    file = CString(std::wstring(value, length < most ? length : most).c_str());
  });
  return file;
}

}  // namespace

void ListParamTemplates(CStringArray& names) {
  CString shared = SharedTemplateFolder();
  struct {
    const wchar_t* file;
    unsigned nameId;
  } const fixed[] = {{L"Standard", kIdsStandardTemplate},
                     {L"Best", kIdsBestTemplate},
                     {L"Minimize", kIdsMinimizeTemplate},
                     {L"OCR", kIdsOcrTemplate},
                     {L"POD", kIdsPodTemplate}};
  // Built-in .tpd files are looked for under fixed file names; their display names come from
  // resources, not from the files.
  for (const auto& builtIn : fixed)
    if (Exists(shared + builtIn.file + L".tpd")) names.Add(LoadResourceText(builtIn.nameId));
  // These three are named after their display names.
  for (unsigned id : {kIdsNamedTemplate248, kIdsNamedTemplate247, kIdsNamedTemplate246}) {
    CString name = LoadResourceText(id);
    if (Exists(shared + name + L".tpd")) names.Add(name);
  }
  // User .tpl files of LUMX type 1 or 3 join the list after the built-ins.
  AddUserTemplates(UserTemplateFolder() + L"*.tpl", names, L"tpl");
}

// The order is 326, 337, 332, then user .tplx files of type 1 or 3; k327 is not listed here.
void ListLumxTemplates(CStringArray& names) {
  AddBuiltInLumx(names, k326);
  AddBuiltInLumx(names, k337);
  AddBuiltInLumx(names, k332);
  AddUserTemplates(UserTemplateFolder() + L"*.tplx", names, L"tplx");
}

void ListLumxTemplatesByType(CStringArray& names, int type) {
  // Type 2 lists 326 and 337 and type 4 lists 332; any other type lists only user files.
  if (type == 2) {
    AddBuiltInLumx(names, k326);
    AddBuiltInLumx(names, k337);
  } else if (type == 4) {
    AddBuiltInLumx(names, k332);
  }
  AddUserTemplatesOfType(UserTemplateFolder() + L"*.tplx", names, L"tplx", type);
}

void AddUserTemplates(const wchar_t* pattern, CStringArray& names, const wchar_t* ext) {
  // A LUMXFileType of 1 or 3 qualifies.
  AddMatching(pattern, names, ext, [](int lumxType) { return lumxType == 1 || lumxType == 3; });
}

void AddUserTemplatesOfType(const wchar_t* pattern, CStringArray& names, const wchar_t* ext, int type) {
  // A file qualifies when its LUMXFileType is one less than the type asked for: type 2 lists files
  // of type 1, type 4 those of type 3.
  AddMatching(pattern, names, ext, [type](int lumxType) { return lumxType == type - 1; });
}

// index is the name's position, compared ignoring case, in the list ListLumxTemplatesByType builds
// for the same type; it is -1, with false, when the name is absent.
bool FindTemplateIndex(const wchar_t* name, int type, int& index) {
  CStringArray names;
  ListLumxTemplatesByType(names, type);
  for (int i = 0; i < names.GetSize(); ++i) {
    if (names[i].CompareNoCase(name) == 0) {
      index = i;
      return true;
    }
  }
  index = -1;
  return false;
}

void RebuildTemplateMap() {
  // Collected first and written in one call; a later file of a name replaces
  // the earlier one in its place, as a key written again would.
  CMapEntries entries;
  // Maps each name, upper-cased as MapKey compares keys, to its place in entries.
  std::unordered_map<std::wstring, size_t> places;
  auto add = [&](const CString& name, const CString& path) {
    if (name.IsEmpty()) return;
    const std::wstring key = MapKey(name.GetString());
    auto found = places.find(key);
    // A repeated name keeps its first position but takes the later path.
    if (found != places.end()) {
      entries[found->second].second = path.GetString();
      return;
    }
    places.emplace(key, entries.size());
    entries.emplace_back(name.GetString(), path.GetString());
  };
  // All four built-ins are mapped, k327 included, before the user files, so a user file with a
  // built-in's name replaces that path.
  for (const CBuiltInLumx* builtIn : {&k326, &k327, &k332, &k337}) {
    CString path = BuiltInLumxPath(*builtIn);
    if (Exists(path)) add(TemplateName(path, LoadResourceText(builtIn->nameId)), path);
  }
  // User .tplx files of any LUMX type are mapped, under the name they give or else their file name
  // without extension.
  ForEachTemplateFile(UserTemplateFolder() + L"*.tplx", L"tplx", [&](const CString& path, const CString& fileName) {
    add(TemplateName(path, WithoutExtension(fileName)), path);
  });
  // The whole section is replaced: names of removed templates go too.
  RewriteDirTplMap([&](CMapFile& map) { map.ReplaceSection(kMapSection, entries); });
}

// A name with no mapped file counts as type 1, the same as a file without LUMXFileType.
int GetTemplateLumxType(const wchar_t* name) {
  CString file = MappedFile(name);
  if (file.IsEmpty()) return 1;
  return TemplateLumxType(file);
}

bool IsTemplateWordSacSet(const wchar_t* name) {
  CString file = MappedFile(name);
  if (file.IsEmpty()) return false;
  // Only the exact text TRUE counts: CString == compares case-sensitively, so "true" gives false.
  return ReadKey(file, L"NormalInformation", L"WORDSac", L"FALSE", 9) == L"TRUE";
}
