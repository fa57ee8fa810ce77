#include "JobHistory.h"

#include "DataFolders.h"
#include "DirTplMap.h"
#include "FolderOps.h"
#include "IniFile.h"
#include "PathConstants.h"

namespace {

CString Numbered(const wchar_t* key, int index) {
  CString name;
  name.Format(L"%s%d", key, index);
  return name;
}

// Where a kept job's file goes: <folder>\<name>, or <stem>-<n><extension>
// when another file already has that name (a job kept at an earlier close),
// since copying over it would lose that job.
CString KeptTarget(const CString& folder, const wchar_t* jobFile) {
  CString source(jobFile);
  int slash = source.ReverseFind(L'\\');
  CString name = slash >= 0 ? source.Mid(slash + 1) : source;
  CString target = folder + L"\\" + name;
  if (target.CompareNoCase(source) == 0 || GetFileAttributesW(target) == INVALID_FILE_ATTRIBUTES) return target;
  int dot = name.ReverseFind(L'.');
  CString stem = dot > 0 ? name.Left(dot) : name, extension = dot > 0 ? name.Mid(dot) : CString();
  for (int n = 1; n < kMaxMapEntries; ++n) {
    CString numbered;
    numbered.Format(L"%s\\%s-%d%s", folder.GetString(), stem.GetString(), n, extension.GetString());
    if (GetFileAttributesW(numbered) == INVALID_FILE_ATTRIBUTES) return numbered;
  }
  return target;
}

}  // namespace

int SaveJobHistory(std::vector<CJobHistoryEntry>& waiting, bool skipPaused) {
  wchar_t user[kPathChars] = {};
  GetUserDataFolder(user);
  CString keptFolder = CString(user) + L"ParamTPL";

  CIniFile ini;
  ini.Open(GetDirTplMapPath());
  int written = 0;
  for (CJobHistoryEntry& entry : waiting) {
    if (entry.running || (skipPaused && entry.paused)) continue;
    CString path;
    if (MoveFileToPath(entry.jobFile, keptFolder, KeptTarget(keptFolder, entry.jobFile), path))
      lstrcpynW(entry.jobFile, path, kPathChars);
    ini.SetSection(L"JobHistory");
    ini.WriteString(Numbered(L"JobFile", written), entry.jobFile);
    ini.WriteString(Numbered(L"JobTime", written), entry.dateText ? entry.dateText : L"");
    ++written;
  }
  if (written > 0) {
    ini.SetSection(L"Option");
    ini.WriteInt(L"JobHistoryCount", written);
  }
  return written;
}

void ReadJobHistory(CStringArray& jobFiles, CStringArray& jobTimes) {
  CIniFile ini;
  ini.Open(GetDirTplMapPath());
  ini.SetSection(L"Option");
  int count = 0;
  ini.ReadInt(L"JobHistoryCount", count);
  if (count > kMaxMapEntries) count = kMaxMapEntries;
  ini.SetSection(L"JobHistory");
  for (int i = 0; i < count; ++i) {
    CString file, time;
    ini.ReadCString(Numbered(L"JobFile", i), file);
    ini.ReadCString(Numbered(L"JobTime", i), time);
    jobFiles.Add(file);
    jobTimes.Add(time);
  }
}
