/*
 * Saves the queue's waiting jobs as numbered JobFile and JobTime keys of the directory-template
 * map, and reads them back in the same order. Option's JobHistoryCount tells the reader how many
 * pairs to read.
 */
#include "JobHistory.h"

#include "DataFolders.h"
#include "DirTplMap.h"
#include "FolderOps.h"
#include "IniFile.h"
#include "PathConstants.h"

namespace {

// Appends the index to the key: for example, "JobFile" and 2 give "JobFile2".
CString Numbered(const wchar_t* key, int index) {
  CString name;
  name.Format(L"%s%d", key, index);
  return name;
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
    // Numbers stay dense: skipped entries take no index, so the reader's 0 to count-1 loop finds
    // every pair.
    if (entry.running || (skipPaused && entry.paused)) continue;
    CString path;
    // When the file moves into ParamTPL, the entry takes the new path, cut to kPathChars.
    if (MoveFileToFolder(entry.jobFile, keptFolder, path)) lstrcpynW(entry.jobFile, path, kPathChars);
    ini.SetSection(L"JobHistory");
    ini.WriteString(Numbered(L"JobFile", written), entry.jobFile);
    ini.WriteString(Numbered(L"JobTime", written), entry.dateText ? entry.dateText : L"");
    ++written;
  }
  // When nothing is written, an earlier count stays in the file.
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
  ini.SetSection(L"JobHistory");
  for (int i = 0; i < count; ++i) {
    CString file, time;
    ini.ReadCString(Numbered(L"JobFile", i), file);
    ini.ReadCString(Numbered(L"JobTime", i), time);
    jobFiles.Add(file);
    jobTimes.Add(time);
  }
}
