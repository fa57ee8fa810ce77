#include "JobHistory.h"

#include <cwchar>
#include <string>

#include "DataFolders.h"
#include "DirTplMap.h"
#include "FolderOps.h"
#include "IniFile.h"
#include "PathConstants.h"

namespace {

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

// A job file the workbench wrote lies in its work folder; any other is the
// user's own (a saved job found in a watched folder) and stays where it is.
bool IsBelow(const wchar_t* path, const CString& folder) {
  const int length = folder.GetLength();
  return length > 0 && static_cast<int>(wcslen(path)) > length &&
         CompareStringOrdinal(path, length, folder.GetString(), length, TRUE) == CSTR_EQUAL;
}

// The file lies directly in folder (given without a trailing backslash).
bool IsDirectlyIn(const wchar_t* path, const CString& folder) {
  const wchar_t* slash = wcsrchr(path, L'\\');
  const int length = folder.GetLength();
  return slash && slash - path == length &&
         CompareStringOrdinal(path, length, folder.GetString(), length, TRUE) == CSTR_EQUAL;
}

// Keeps the entry's job file in the kept folder: the workbench's own file is
// moved, the user's copied. True with the kept path in `kept`.
bool KeepJobFile(const wchar_t* jobFile, const CString& workFolder, const CString& folder, CString& kept) {
  kept = jobFile;
  // Already there (kept before and never run): decided without asking the
  // file system, which for thousands of entries took longer than the map.
  if (IsDirectlyIn(jobFile, folder)) return false;
  if (GetFileAttributesW(jobFile) == INVALID_FILE_ATTRIBUTES) return false;
  const CString target = KeptTarget(folder, jobFile);
  if (IsBelow(jobFile, workFolder)) return MoveFileToPath(jobFile, folder, target, kept);
  if (target.CompareNoCase(jobFile) == 0) return false;
  CreateFolderChain(folder);
  if (!CopyFileW(jobFile, target, TRUE)) return false;
  kept = target;
  return true;
}

}  // namespace

int SaveJobHistory(std::vector<CJobHistoryEntry>& waiting, bool skipPaused) {
  wchar_t user[kPathChars] = {};
  GetUserDataFolder(user);
  CString keptFolder = CString(user) + L"ParamTPL";
  CString workFolder;
  GetWorkTempFolder(workFolder);

  CMapSectionText history;
  int written = 0;
  for (CJobHistoryEntry& entry : waiting) {
    if (entry.running || (skipPaused && entry.paused)) continue;
    CString path;
    if (KeepJobFile(entry.jobFile, workFolder, keptFolder, path)) lstrcpynW(entry.jobFile, path, kPathChars);
    history.Add(L"JobFile", written, entry.jobFile);
    history.Add(L"JobTime", written, entry.dateText ? entry.dateText : L"");
    ++written;
  }
  // One write for the whole section: a key at a time rewrote the file twice
  // per kept job.
  if (written > 0) {
    RewriteDirTplMap([&](CMapFile& map) {
      map.ReplaceSection(L"JobHistory", history);
      map.Set(L"Option", L"JobHistoryCount", std::to_wstring(written).c_str());
    });
  }
  return written;
}

void ReadJobHistory(CStringArray& jobFiles, CStringArray& jobTimes) {
  ReadDirTplMap([&](const CMapFile& map) {
    const std::wstring countText = map.Get(L"Option", L"JobHistoryCount", L"");
    int count = countText.empty() ? 0 : static_cast<int>(wcstol(countText.c_str(), nullptr, 10));
    if (count > kMaxMapEntries) count = kMaxMapEntries;
    // As a 259-character read buffer gives them; a missing key gives
    // "pszDefault".
    auto read = [&map](const wchar_t* name, int i) {
      wchar_t key[64];
      swprintf(key, 64, L"%ls%d", name, i);
      const wchar_t* value;
      size_t length;
      if (!map.Find(L"JobHistory", key, &value, &length)) return CString(kIniMissing);
      return CString(std::wstring(value, length < 258 ? length : 258));
    };
    for (int i = 0; i < count; ++i) {
      jobFiles.Add(read(L"JobFile", i));
      jobTimes.Add(read(L"JobTime", i));
    }
  });
}
