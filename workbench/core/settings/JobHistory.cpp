#include "JobHistory.h"

#include <algorithm>
#include <cwchar>
#include <map>
#include <string>

#include "DataFolders.h"
#include "DirTplMap.h"
#include "FolderOps.h"
#include "IniFile.h"
#include "MapFile.h"
#include "PathConstants.h"

namespace {

// Where kept jobs' files go in one close. A file goes to <folder>\<name>, or
// to <stem>-<n><extension> when another file already has that name (a job
// kept at an earlier close), since copying over it would lose that job. The
// numbers tried for a name are remembered: a thousand saved jobs of one name
// ask the disk about each number once, not once per job. They are
// remembered by the name as it is cut to fit, so that long names cut alike
// share them too.
class CKeptNames {
 public:
  explicit CKeptNames(const CString& folder) : folder_(folder) {}
  // The path for the job file. A name too long for the 259 characters the
  // history keeps is cut before its document extension ("<name>.doc.xml"),
  // or in its stem when that is not enough. Empty when no name fits or all
  // are taken.
  CString Target(const wchar_t* jobFile) {
    CString source(jobFile);
    const int slash = source.ReverseFind(L'\\');
    const CString name = slash >= 0 ? source.Mid(slash + 1) : source;
    const int dot = name.ReverseFind(L'.');
    const CString stem = dot > 0 ? name.Left(dot) : name, extension = dot > 0 ? name.Mid(dot) : CString();
    const int innerDot = stem.ReverseFind(L'.');
    const CString base = innerDot > 0 ? stem.Left(innerDot) : stem;
    const CString inner = innerDot > 0 ? stem.Mid(innerDot) : CString();
    // The name at number n, cut to fit; empty when nothing of the stem fits.
    auto named = [&](int n) {
      CString tail;
      if (n > 0) tail.Format(L"-%d", n);
      tail += extension;
      const int room = kPathChars - 1 - folder_.GetLength() - 1 - tail.GetLength();
      if (room - inner.GetLength() >= 1) return base.Left(room - inner.GetLength()) + inner + tail;
      if (room >= 1) return stem.Left(room) + tail;
      return CString();
    };
    CString key = named(0);
    if (key.IsEmpty()) return CString();
    int& next = next_[key.MakeUpper().GetString()];
    for (int n = next; n < kMaxMapEntries; ++n) {
      const CString fitted = named(n);
      if (fitted.IsEmpty()) break;
      const CString target = folder_ + L"\\" + fitted;
      if (GetFileAttributesW(target) == INVALID_FILE_ATTRIBUTES) {
        next = n + 1;
        return target;
      }
    }
    return CString();
  }

 private:
  CString folder_;
  std::map<std::wstring, int> next_;  // upper-cased name as cut -> the number to try first
};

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

#ifdef TAVIK_TEST_HOOKS
BOOL (*g_copyForTest)(const wchar_t* from, const wchar_t* to, BOOL failIfExists) = nullptr;
#endif

BOOL CopyKeptFile(const wchar_t* from, const wchar_t* to) {
#ifdef TAVIK_TEST_HOOKS
  if (g_copyForTest) return g_copyForTest(from, to, TRUE);
#endif
  return CopyFileW(from, to, TRUE);
}

// The size of an existing file.
bool SizeOf(const wchar_t* path, unsigned long long* size) {
  CMapFileStamp stamp;
  if (!ReadMapFileStamp(path, &stamp) || !stamp.exists) return false;
  *size = stamp.size;
  return true;
}

// Copies the entry's job file into the kept folder: true with the copy's
// path in `kept`. False, with `kept` the file's own path, when there is
// nothing to copy (the file is already there, or gone) or the copy failed.
bool CopyJobFile(const wchar_t* jobFile, const CString& folder, CKeptNames& names, CString& kept) {
  kept = jobFile;
  // Already there (kept before and never run): decided without asking the
  // file system, which for thousands of entries took longer than the map.
  if (IsDirectlyIn(jobFile, folder)) return false;
  unsigned long long size = 0;
  if (!SizeOf(jobFile, &size)) return false;
  const CString target = names.Target(jobFile);
  if (target.IsEmpty()) return false;
  CreateFolderChain(folder);
  const bool copied = CopyKeptFile(jobFile, target);
  const DWORD error = GetLastError();
  if (!copied && (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS)) return false;  // not this copy
  // A copy that failed part-way (a full disk) or came out short (a part of
  // the file could not be read) would stay, fill the disk and keep nothing.
  unsigned long long copySize = 0;
  if (!copied || !SizeOf(target, &copySize) || copySize != size) {
    DeleteFileW(target);
    return false;
  }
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
  CString path;  // what the history names
  bool copied;
  bool own;      // the workbench's file: the original goes once the copy is recorded
  bool notKept;  // to be named as not kept
  bool leftOut;  // not in the history (the user's file that was not copied)
};

}  // namespace

#ifdef TAVIK_TEST_HOOKS
void SetJobFileCopyForTest(BOOL (*copy)(const wchar_t* from, const wchar_t* to, BOOL failIfExists)) {
  g_copyForTest = copy;
}
#endif

bool IsKeptJobFile(const wchar_t* path) { return IsDirectlyIn(path, KeptFolder()); }

int SaveJobHistory(std::vector<CJobHistoryEntry>& waiting, bool skipPaused, CStringArray* notKept) {
  const CString keptFolder = KeptFolder();
  CString workFolder;
  GetWorkTempFolder(workFolder);

  // Copies first: a file is moved (its original deleted) only once the map
  // records where it went, so a map that cannot be written loses no job.
  std::vector<CKeptJob> kept;
  CKeptNames names(keptFolder);
  for (CJobHistoryEntry& entry : waiting) {
    if (entry.running || (skipPaused && entry.paused)) continue;
    CKeptJob job = {&entry, CString(), false, IsBelow(entry.jobFile, workFolder), false, false};
    job.copied = CopyJobFile(entry.jobFile, keptFolder, names, job.path);
    // The user's own file (a saved job from a watched folder) is never
    // recorded where it lies: the next start would take it into the work
    // folder, and the clean-up after its job would delete it. The
    // workbench's own file keeps its path in the work folder: named as not
    // kept too.
    job.notKept = !job.copied && !IsDirectlyIn(entry.jobFile, keptFolder) &&
                  GetFileAttributesW(entry.jobFile) != INVALID_FILE_ATTRIBUTES;
    job.leftOut = job.notKept && !job.own;
    kept.push_back(job);
  }
  // One write for the whole section: a key at a time rewrote the file twice
  // per kept job. The copies may take the room the map's copy needs: then
  // they are given up from the last, one at a time, until the history fits.
  CMapRewrite rewrite;
  int written = 0;
  bool recorded = false;
  for (;;) {
    CMapSectionText history;
    written = 0;
    for (const CKeptJob& job : kept) {
      if (job.leftOut) continue;
      history.Add(L"JobFile", written, job.path);
      history.Add(L"JobTime", written, job.entry->dateText ? job.entry->dateText : L"");
      ++written;
    }
    if (written == 0) break;
    auto last = std::find_if(kept.rbegin(), kept.rend(), [](const CKeptJob& job) { return job.copied; });
    // Only the last try is told to the failure report.
    rewrite.quietWhenNoRoom = last != kept.rend();
    recorded = RewriteDirTplMap(
        [&](CMapFile& map) {
          map.ReplaceSection(L"JobHistory", history);
          map.Set(L"Option", L"JobHistoryCount", std::to_wstring(written).c_str());
        },
        &rewrite);
    if (recorded || !rewrite.noRoom || last == kept.rend()) break;
    DeleteFileW(last->path);
    last->copied = false;
    last->path = last->entry->jobFile;
    last->notKept = true;
    last->leftOut = !last->own;
  }
  for (const CKeptJob& job : kept) {
    // A history that is not written keeps no job.
    const bool lost = !recorded && GetFileAttributesW(job.entry->jobFile) != INVALID_FILE_ATTRIBUTES;
    if (notKept && (job.notKept || lost)) notKept->Add(CString(job.entry->jobFile));
    if (!job.copied) continue;
    if (!recorded) {
      DeleteFileW(job.path);
      continue;
    }
    if (job.own) DeleteFileW(job.entry->jobFile);
    lstrcpynW(job.entry->jobFile, job.path, kPathChars);
  }
  if (recorded || written == 0) return written;
  return rewrite.readOnly ? 0 : -1;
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
