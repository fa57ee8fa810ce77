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

// Copies the entry's job file into the kept folder: true with the copy's
// path in `kept`. False, with `kept` the file's own path, when there is
// nothing to copy (the file is already there, or gone) or the copy failed.
bool CopyJobFile(const wchar_t* jobFile, const CString& folder, CString& kept) {
  kept = jobFile;
  // Already there (kept before and never run): decided without asking the
  // file system, which for thousands of entries took longer than the map.
  if (IsDirectlyIn(jobFile, folder)) return false;
  if (GetFileAttributesW(jobFile) == INVALID_FILE_ATTRIBUTES) return false;
  const CString target = KeptTarget(folder, jobFile);
  if (target.CompareNoCase(jobFile) == 0) return false;
  CreateFolderChain(folder);
  if (!CopyFileW(jobFile, target, TRUE)) return false;
  kept = target;
  return true;
}

// The per-user folder the kept job files go to, without a trailing backslash.
CString KeptFolder() {
  wchar_t user[kPathChars] = {};
  GetUserDataFolder(user);
  return CString(user) + L"ParamTPL";
}

// An entry as it is to be recorded.
struct CKeptJob {
  CJobHistoryEntry* entry;
  CString path;
  bool copied;
  bool own;  // the workbench's file: the original goes once the copy is recorded
};

}  // namespace

bool IsKeptJobFile(const wchar_t* path) { return IsDirectlyIn(path, KeptFolder()); }

int SaveJobHistory(std::vector<CJobHistoryEntry>& waiting, bool skipPaused, CStringArray* notKept) {
  const CString keptFolder = KeptFolder();
  CString workFolder;
  GetWorkTempFolder(workFolder);

  // Copies first: a file is moved (its original deleted) only once the map
  // records where it went, so a map that cannot be written loses no job.
  std::vector<CKeptJob> kept;
  CMapSectionText history;
  for (CJobHistoryEntry& entry : waiting) {
    if (entry.running || (skipPaused && entry.paused)) continue;
    CKeptJob job = {&entry, CString(), false, IsBelow(entry.jobFile, workFolder)};
    job.copied = CopyJobFile(entry.jobFile, keptFolder, job.path);
    // The user's own file (a saved job from a watched folder) is never
    // recorded where it lies: the next start would take it into the work
    // folder, and the clean-up after its job would delete it.
    if (!job.copied && !job.own && !IsDirectlyIn(entry.jobFile, keptFolder) &&
        GetFileAttributesW(entry.jobFile) != INVALID_FILE_ATTRIBUTES) {
      if (notKept) notKept->Add(CString(entry.jobFile));
      continue;
    }
    history.Add(L"JobFile", static_cast<int>(kept.size()), job.path);
    history.Add(L"JobTime", static_cast<int>(kept.size()), entry.dateText ? entry.dateText : L"");
    kept.push_back(job);
  }
  if (kept.empty()) return 0;
  // One write for the whole section: a key at a time rewrote the file twice
  // per kept job.
  const int written = static_cast<int>(kept.size());
  const bool recorded = RewriteDirTplMap([&](CMapFile& map) {
    map.ReplaceSection(L"JobHistory", history);
    map.Set(L"Option", L"JobHistoryCount", std::to_wstring(written).c_str());
  });
  for (const CKeptJob& job : kept) {
    if (!job.copied) continue;
    if (!recorded) {
      DeleteFileW(job.path);
      continue;
    }
    if (job.own) DeleteFileW(job.entry->jobFile);
    lstrcpynW(job.entry->jobFile, job.path, kPathChars);
  }
  return recorded ? written : 0;
}

void ReadJobHistory(CStringArray& jobFiles, CStringArray& jobTimes) {
  ReadDirTplMap([&](const CMapFile& map) {
    const std::wstring countText = map.Get(L"Option", L"JobHistoryCount", L"");
    int count = countText.empty() ? 0 : static_cast<int>(wcstol(countText.c_str(), nullptr, 10));
    if (count > kMaxMapEntries) count = kMaxMapEntries;
    // A missing key gives "pszDefault".
    auto read = [&map](const wchar_t* name, int i) {
      wchar_t key[64];
      swprintf(key, 64, L"%ls%d", name, i);
      const wchar_t* value;
      size_t length;
      if (!map.Find(L"JobHistory", key, &value, &length)) return CString(kIniMissing);
      // Whole up to the 259 characters a job file's path may have.
      const size_t most = kPathChars - 1;
      return CString(std::wstring(value, length < most ? length : most).c_str());
    };
    for (int i = 0; i < count; ++i) {
      jobFiles.Add(read(L"JobFile", i));
      jobTimes.Add(read(L"JobTime", i));
    }
  });
}
