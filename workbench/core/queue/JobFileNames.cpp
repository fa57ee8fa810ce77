#include "JobFileNames.h"

#include <windows.h>

#include <cwchar>
#include <map>
#include <set>
#include <string>

#include "DataFolders.h"
#include "PathTests.h"

namespace {

const int kLastJobFileNumber = 9999;

// Stem of a file name: the text before its last dot (all of it without one).
std::wstring StemOf(const std::wstring& fileName) {
  size_t dot = fileName.rfind(L'.');
  return dot == std::wstring::npos ? fileName : fileName.substr(0, dot);
}

std::wstring FileNameOf(const wchar_t* path) {
  std::wstring text(path ? path : L"");
  size_t slash = text.find_last_of(L"\\/");
  return slash == std::wstring::npos ? text : text.substr(slash + 1);
}

// The names in the job-file folder, so that queuing a document neither lists
// the folder nor asks it for a name that is not there: both cost a walk of
// the whole folder on some file systems, and the folder may hold thousands of
// job files. Built by one listing when a folder is first asked about; the
// names this process hands out join it, and a name it holds is checked on the
// disk before it counts, so job files deleted meanwhile drop out. A name
// handed out counts without the disk until its caller has written the file
// (Release): two threads queuing report.doc at once get two names. Only the
// running instance writes the folder.
//
// Per name it remembers the number after the last one handed out, so the
// k-th document of one name (scan.ps in k folders) starts there instead of
// probing the k-1 taken names before it. Numbers freed below it are found
// again once the numbers above run out; a name handed out and given up
// unwritten is handed out again at once.
class CJobFileIndex {
 public:
  CJobFileIndex() { InitializeCriticalSection(&section_); }
  CJobFileIndex(const CJobFileIndex&) = delete;
  CJobFileIndex& operator=(const CJobFileIndex&) = delete;

  // A job file whose name less its last two extensions is `stem` (exact).
  int HasStem(const std::wstring& folder, const std::wstring& stem) {
    EnterCriticalSection(&section_);
    Use(folder);
    int exists = 0;
    auto found = byStem_.find(stem);
    if (found != byStem_.end()) {
      std::set<std::wstring>& keys = found->second;
      // StillThere may take the key in hand out of the set, never another.
      for (auto key = keys.begin(); key != keys.end();) {
        const std::wstring name = *key++;
        if (StillThere(folder, name)) {
          exists = 1;
          break;
        }
      }
    }
    LeaveCriticalSection(&section_);
    return exists;
  }

  // The first free one of "<fileName>.xml", "<fileName>-1.xml", ... from the
  // number remembered for the name, taken (case ignored) and held until
  // Release whether or not its file exists. False when all are taken.
  bool ReserveNext(const std::wstring& folder, const std::wstring& fileName, std::wstring* name) {
    EnterCriticalSection(&section_);
    Use(folder);
    const std::wstring base = Key(fileName);
    int& next = nextNumber_[base];
    bool found = false;
    for (int start : {next, 0}) {
      for (int n = start; n <= kLastJobFileNumber && !found; ++n) {
        *name = n == 0 ? fileName + L".xml" : fileName + L"-" + std::to_wstring(n) + L".xml";
        if (Take(folder, *name)) {
          reserved_[Key(*name)] = {base, n};
          next = n + 1;
          found = true;
        }
      }
      if (found || start == 0) break;
    }
    if (!found) name->clear();
    LeaveCriticalSection(&section_);
    return found;
  }

  void Release(const std::wstring& name) {
    EnterCriticalSection(&section_);
    auto held = reserved_.find(Key(name));
    if (held != reserved_.end()) {
      // The next document of the name starts at this number again: given up
      // unwritten, it is free; written, one probe of the disk passes it. No
      // probe here, so documents named apart never ask the disk.
      int& next = nextNumber_[held->second.first];
      if (held->second.second < next) next = held->second.second;
      reserved_.erase(held);
    }
    LeaveCriticalSection(&section_);
  }

 private:
  static std::wstring Key(const std::wstring& name) {
    CString upper(name.c_str());
    return upper.MakeUpper().GetString();
  }
  void Insert(const std::wstring& name) {
    const std::wstring key = Key(name);
    names_[key] = name;
    byStem_[StemOf(StemOf(name))].insert(key);
  }
  // Takes the name unless the index holds it and its file (or reservation)
  // is still there.
  bool Take(const std::wstring& folder, const std::wstring& name) {
    const std::wstring key = Key(name);
    if (names_.count(key) != 0 && StillThere(folder, key)) return false;
    Insert(name);
    return true;
  }
  bool StillThere(const std::wstring& folder, const std::wstring& key) {
    auto found = names_.find(key);
    if (found == names_.end()) return false;
    if (reserved_.count(key) != 0) return true;
    if (GetFileAttributesW((folder + found->second).c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    byStem_[StemOf(StemOf(found->second))].erase(key);
    names_.erase(found);
    return false;
  }
  void Use(const std::wstring& folder) {
    if (folder == folder_) return;
    folder_ = folder;
    names_.clear();
    byStem_.clear();
    reserved_.clear();
    nextNumber_.clear();
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"*.xml").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) Insert(found.cFileName);
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }

  CRITICAL_SECTION section_;
  std::wstring folder_;
  std::map<std::wstring, std::wstring> names_;             // upper-cased name -> name
  std::map<std::wstring, std::set<std::wstring>> byStem_;  // stem -> upper-cased names
  // Upper-cased names handed out, not yet written -> their upper-cased file
  // name and number.
  std::map<std::wstring, std::pair<std::wstring, int>> reserved_;
  std::map<std::wstring, int> nextNumber_;  // upper-cased file name -> number to try first
};

CJobFileIndex& JobFileIndex() {
  static CJobFileIndex* index = new CJobFileIndex;
  return *index;
}

}  // namespace

bool GetJobFileFolder(CString& folder) {
  CString work;
  if (!GetWorkTempFolder(work)) return false;
  folder = work + L"JobXML\\";
  if (!IsDirectory(folder)) CreateDirectoryW(folder, nullptr);
  return true;
}

void MakeJobFilePath(const wchar_t* name, wchar_t* out) {
  out[0] = L'\0';
  CString folderText;
  if (!GetJobFileFolder(folderText)) return;
  const std::wstring folder = folderText.GetString();
  std::wstring candidate;
  // The test and the taking are one step: no other thread gets the name.
  if (!JobFileIndex().ReserveNext(folder, FileNameOf(name), &candidate)) return;
  if (folder.size() + candidate.size() >= kPathChars) {
    JobFileIndex().Release(candidate);
    return;
  }
  wcscpy(out, (folder + candidate).c_str());
}

void ReleaseJobFileName(const wchar_t* path) {
  if (path && path[0]) JobFileIndex().Release(FileNameOf(path));
}

int JobFileExists(const wchar_t* source) {
  CString folder;
  if (!source || !GetJobFileFolder(folder)) return 0;
  return JobFileIndex().HasStem(folder.GetString(), StemOf(FileNameOf(source)));
}

int ProbeJobFiles(const wchar_t* source, wchar_t* out) {
  out[0] = L'\0';
  CString folder;
  if (!source || !GetJobFileFolder(folder)) return 0;
  const int exists = JobFileIndex().HasStem(folder.GetString(), StemOf(FileNameOf(source)));
  MakeJobFilePath(source, out);
  return exists;
}

CString AnsiSafeFileName(const wchar_t* name) {
  std::wstring text(name ? name : L"");
  std::wstring safe;
  for (size_t i = 0; i < text.size(); ++i) {
    int units = (IS_HIGH_SURROGATE(text[i]) && i + 1 < text.size() && IS_LOW_SURROGATE(text[i + 1])) ? 2 : 1;
    BOOL usedDefault = FALSE;
    char buffer[8];
    int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, &text[i], units, buffer, sizeof buffer, nullptr,
                                &usedDefault);
    if (n <= 0 || usedDefault) {
      safe += L'_';
    } else {
      safe.append(text, i, units);
    }
    i += units - 1;
  }
  return CString(safe);
}

bool IsInWorkFolder(const wchar_t* path) {
  CString work;
  if (!path || !GetWorkTempFolder(work)) return false;
  const int length = work.GetLength();
  return static_cast<int>(wcslen(path)) > length &&
         CompareStringOrdinal(path, length, work.GetString(), length, TRUE) == CSTR_EQUAL;
}
