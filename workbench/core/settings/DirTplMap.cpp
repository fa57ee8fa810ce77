#include "DirTplMap.h"

#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "DataFolders.h"
#include "IniFile.h"
#include "PathConstants.h"
#include "StringIds.h"

namespace {

const wchar_t kFileHistory[] = L"FileHistory";

// The text of a string-table entry into a field of fieldChars characters.
void LoadStringInto(unsigned id, wchar_t* field, int fieldChars) {
  CString text;
  text.LoadString(id);
  lstrcpynW(field, text, fieldChars);
}

void ReplaceMissing(wchar_t* field, int fieldChars, const wchar_t* replacement) {
  if (wcscmp(field, kIniMissing) == 0) lstrcpynW(field, replacement, fieldChars);
}

// A key formed as name followed by number ("Directory12"), without a heap
// string: LoadOptions forms 40,000 of them.
class CNumberedKey {
 public:
  CNumberedKey(const wchar_t* name, int number) { swprintf(text_, 64, L"%ls%d", name, number); }
  operator const wchar_t*() const { return text_; }

 private:
  wchar_t text_[64];
};

// The reads of CIniFile over a map read in one call: texts through its
// 259-character buffer, integers and booleans as the profile functions
// read them.
class CMapReader {
 public:
  CMapReader(const CMapFile& map, const wchar_t* section) : map_(map), section_(section) {}
  void SetSection(const wchar_t* section) { section_ = section; }
  void ReadStringDefault(const wchar_t* key, wchar_t* field, const wchar_t* defaultText, int fieldChars) {
    const int chars = fieldChars < CIniFile::kReadBufferChars ? fieldChars : CIniFile::kReadBufferChars;
    const wchar_t* value;
    size_t length;
    if (!map_.Find(section_, key, &value, &length)) {
      lstrcpynW(field, defaultText, chars);
      return;
    }
    if (length > static_cast<size_t>(chars - 1)) length = chars - 1;
    wmemcpy(field, value, length);
    field[length] = L'\0';
  }
  void ReadString(const wchar_t* key, wchar_t* field, int fieldChars) {
    ReadStringDefault(key, field, kIniMissing, fieldChars);
  }
  // A path kept whole: false when it does not fit a field of kPathChars.
  bool ReadPath(const wchar_t* key, wchar_t* field, std::wstring* whole) {
    const wchar_t* value;
    size_t length;
    if (!map_.Find(section_, key, &value, &length)) {
      value = kIniMissing;
      length = wcslen(kIniMissing);
    }
    if (length >= static_cast<size_t>(kPathChars)) {
      whole->assign(value, length);
      return false;
    }
    wmemcpy(field, value, length);
    field[length] = L'\0';
    return true;
  }
  void ReadIntDefault(const wchar_t* key, int& value, int defaultValue) {
    const std::wstring text = map_.Get(section_, key, L"");
    value = text.empty() ? defaultValue : static_cast<int>(wcstol(text.c_str(), nullptr, 10));
  }
  void ReadBoolDefault(const wchar_t* key, int& flag, bool defaultValue) {
    const wchar_t* value;
    size_t length;
    if (!map_.Find(section_, key, &value, &length)) {
      value = defaultValue ? L"TRUE" : L"FALSE";
      length = wcslen(value);
    }
    // As a 259-character buffer reads it, compared without regard to case.
    if (length > static_cast<size_t>(CIniFile::kReadBufferChars - 1)) length = CIniFile::kReadBufferChars - 1;
    if (length == 4 && _wcsnicmp(value, L"TRUE", 4) == 0) flag = 1;
    else if (length == 5 && _wcsnicmp(value, L"FALSE", 5) == 0) flag = 0;
  }

 private:
  const CMapFile& map_;
  const wchar_t* section_;
};

CRITICAL_SECTION& MapLock() {
  static CRITICAL_SECTION* lock = [] {
    CRITICAL_SECTION* created = new CRITICAL_SECTION;
    InitializeCriticalSection(created);
    return created;
  }();
  return *lock;
}

const wchar_t* Flag(int value) { return value ? L"TRUE" : L"FALSE"; }

// The one map object of the process, used under the lock only: read again
// for every call, into the same buffers.
CMapFile& SharedMap() {
  static CMapFile* map = new CMapFile;
  return *map;
}

DirTplMapFailureFn g_reportFailure = nullptr;

// How often, and how far apart, a read that another writer cut and an edit
// on a map another writer changed are tried again.
const int kReadAttempts = 20;
const int kWriteAttempts = 20;
const DWORD kReadPauseMs = 10;
const DWORD kWritePauseMs = 50;
// A move the map refuses is tried again this often, until the map has
// refused it for this long.
const DWORD kRefusedPauseMs = 2;
const DWORD kHeldMs = 1000;
// The wait for the map's lock, both locks together.
const DWORD kLockWaitMs = 10000;

// Guards of the map held by the thread that holds MapLock (read and written
// under it): a guard within another waits for nothing more.
int g_guardDepth = 0;

bool IsReadOnlyMap(const wchar_t* path) {
  const DWORD attributes = GetFileAttributesW(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

// The map as another writer left it whole. The profile functions rewrite it
// in place: for a moment it is empty or cut, or it changes while it is read.
// Such a read is taken again; a map that stays empty is empty. False when no
// whole read could be had.
bool LoadWhole(CMapFile& map, const wchar_t* path) {
  for (int attempt = 1;; ++attempt) {
    const bool read = map.Load(path);
    const bool empty = map.LoadedStamp().exists && map.LoadedStamp().size == 0;
    if (read && map.Settled() && !empty) return true;
    if (attempt == kReadAttempts) return read && map.Settled();
    Sleep(kReadPauseMs);
  }
}

#ifdef TAVIK_TEST_HOOKS
void (*g_beforeMoveForTest)() = nullptr;
#endif

// What became of the move of the written copy over the map.
enum class EMoved { kMoved, kChanged, kHeld };

// Moves work over target when target is still as expected. A program that
// holds the map open refuses the move; it is tried again often, so that a
// reader letting go between its reads is caught, until target has refused
// it for kHeldMs.
EMoved MoveOver(const CString& work, const CString& target, const CMapFileStamp& expected) {
  const DWORD start = GetTickCount();
  for (;;) {
    CMapFileStamp now;
    if (!ReadMapFileStamp(target, &now) || now != expected) return EMoved::kChanged;
#ifdef TAVIK_TEST_HOOKS
    if (g_beforeMoveForTest) g_beforeMoveForTest();
#endif
    if (MoveFileExW(work, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return EMoved::kMoved;
    if (GetTickCount() - start >= kHeldMs) return EMoved::kHeld;
    Sleep(kRefusedPauseMs);
  }
}

// What is left of the wait for the lock after waiting since started for
// another thread of this process. Nothing within another guard of this
// thread: the lock is held already, or was waited for in vain.
DWORD LockWaitLeft(DWORD started) {
  const DWORD waited = GetTickCount() - started;
  return g_guardDepth > 0 || waited >= kLockWaitMs ? 0 : kLockWaitMs - waited;
}

}  // namespace

CDirTplMapGuard::CDirTplMapGuard()
    : started_(GetTickCount()),
      guard_(MapLock()),
      fileLock_(GetDirTplMapPath(), LockWaitLeft(started_)) {
  ++g_guardDepth;
}

CDirTplMapGuard::~CDirTplMapGuard() { --g_guardDepth; }

void SetDirTplMapFailureReport(DirTplMapFailureFn report) { g_reportFailure = report; }

#ifdef TAVIK_TEST_HOOKS
void SetBeforeMapMoveForTest(void (*hook)()) { g_beforeMoveForTest = hook; }
#endif

bool RewriteDirTplMap(const std::function<void(CMapFile& map)>& edit) {
  CDirTplMapGuard guard;
  const CString target = GetDirTplMapPath();
  const CString work = target + L".new";
  if (IsReadOnlyMap(target)) return false;
  CMapFile& map = SharedMap();
  // Second names of the map, one for each move tried ("dirtpl.map.old1",
  // ...): after a move, the last holds what the move replaced. They are
  // removed once the file they name is replaced, since removing a name of
  // the live map keeps other programs from opening it for a moment.
  std::vector<CString> links;
  // The map as the move must find it: as it was read, or as this process
  // wrote it when the edit is made again on what its move replaced.
  CMapFileStamp expected;
  bool onReplaced = false;
  bool written = false;
  for (int attempt = 1; guard.HoldsFile() && LoadWhole(map, onReplaced ? links.back() : target); ++attempt) {
    if (!onReplaced) expected = map.LoadedStamp();
    edit(map);
    // What was replaced is written back even when the edit finds it done.
    if (!map.IsChanged() && !onReplaced) {
      written = true;
      break;
    }
    // Only the copy is ever written: a disk too full for it leaves the map
    // as it was, never cut.
    CMapFileStamp copy;
    if (!map.Save(work) || !ReadMapFileStamp(work, &copy)) {
      DeleteFileW(work);
      break;
    }
    // A writer outside the lock (the profile functions) that changed the map
    // since it was read keeps its change: the edit is made again on what it
    // wrote. One that changes it between the last look and the move leaves
    // its change in the second name, and the edit is made again on that.
    CString link;
    link.Format(L"%s.old%d", target.GetString(), attempt);
    DeleteFileW(link);
    const bool linked = expected.exists && CreateHardLinkW(link, target, nullptr);
    if (linked) links.push_back(link);
    const EMoved moved = MoveOver(work, target, expected);
    CMapFileStamp before;
    onReplaced = moved == EMoved::kMoved && linked && ReadMapFileStamp(link, &before) && before != expected;
    if (moved == EMoved::kMoved && !onReplaced) {
      written = true;
      break;
    }
    if (moved != EMoved::kMoved) DeleteFileW(work);
    if (moved == EMoved::kHeld || attempt == kWriteAttempts) break;
    if (onReplaced) {
      expected = copy;
      continue;
    }
    Sleep(kWritePauseMs);
  }
  for (const CString& link : links) DeleteFileW(link);
  if (written) return true;
  if (g_reportFailure) g_reportFailure(target);
  return false;
}

bool WriteDirTplMapValue(const wchar_t* section, const wchar_t* key, const wchar_t* value) {
  return RewriteDirTplMap([&](CMapFile& map) { map.Set(section, key, value); });
}

void ReadDirTplMap(const std::function<void(const CMapFile& map)>& read) {
  CDirTplMapGuard guard;
  CMapFile& map = SharedMap();
  LoadWhole(map, GetDirTplMapPath());  // a map that cannot be read reads as empty
  read(map);
}

CString GetDirTplMapPath() {
  wchar_t folder[kPathChars] = {};
  GetUserDataFolder(folder);
  return CString(folder) + L"ParamTpl\\dirtpl.map";
}

void LoadFileHistory(CZelvoTavikOptions* options) {
  if (!options) return;
  ReadDirTplMap([options](const CMapFile& map) {
    CMapReader ini(map, kFileHistory);
    ini.ReadString(L"Directory", options->Directory, MAX_PATH);
    ini.ReadString(L"UnbindResultDirectory", options->UnbindResultDirectory, MAX_PATH);
    ini.ReadString(L"FileName", options->FileName, MAX_PATH);
    ini.ReadString(L"ResetFontDir", options->ResetFontDir, MAX_PATH);
    ini.ReadString(L"AddFontDir", options->AddFontDir, MAX_PATH);
    ini.ReadString(L"ParamTpl", options->ParamTpl, 128);
    ini.ReadString(L"LUMXTpl", options->LUMXTpl, 128);
    ini.ReadBoolDefault(L"ConvertToLumx", options->ConvertToLumx, true);
    ini.ReadBoolDefault(L"BatchToLumx", options->BatchToLumx, true);
  });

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
  RewriteDirTplMap([options](CMapFile& map) {
    map.Set(kFileHistory, L"Directory", options->Directory);
    map.Set(kFileHistory, L"UnbindResultDirectory", options->UnbindResultDirectory);
    map.Set(kFileHistory, L"FileName", options->FileName);
    map.Set(kFileHistory, L"ResetFontDir", options->ResetFontDir);
    map.Set(kFileHistory, L"AddFontDir", options->AddFontDir);
    map.Set(kFileHistory, L"ParamTpl", options->ParamTpl);
    map.Set(kFileHistory, L"LUMXTpl", options->LUMXTpl);
    map.Set(kFileHistory, L"ConvertToLumx", Flag(options->ConvertToLumx));
    map.Set(kFileHistory, L"BatchToLumx", Flag(options->BatchToLumx));
  });
}

CBatchSettings* LoadOptions(CStringArray* refusedPaths) {
  CBatchSettings* settings = new CBatchSettings();
  ReadDirTplMap([&](const CMapFile& map) {
    CMapReader ini(map, L"Option");
    int count = 0;
    ini.ReadIntDefault(L"DirectoryCount", count, 0);
    if (count > kMaxMapEntries) count = kMaxMapEntries;
    ini.ReadBoolDefault(L"WatchFolder", settings->WatchFolder, false);

    // A damaged count must not make up mappings: they end at the first
    // missing Directory<i>.
    ini.SetSection(L"DirTemplate");
    for (int i = 0; i < count; ++i) {
      const CNumberedKey directory(L"Directory", i);
      if (!map.HasKey(L"DirTemplate", directory)) break;
      std::unique_ptr<CDirTemplateItem> item(new CDirTemplateItem());
      std::wstring whole;
      if (!ini.ReadPath(directory, item->Directory, &whole) ||
          !ini.ReadPath(CNumberedKey(L"Destination", i), item->Destination, &whole)) {
        if (refusedPaths) refusedPaths->Add(CString(whole.c_str()));
        continue;
      }
      ini.ReadString(CNumberedKey(L"Template", i), item->Template, 128);
      ini.ReadBoolDefault(CNumberedKey(L"LUMXTemplate", i), item->LUMXTemplate, false);
      settings->AddMapping(item.release());
    }

    ini.SetSection(kFileHistory);
    ini.ReadStringDefault(L"Directory", settings->Directory, L"C:\\Temp", MAX_PATH);
    ini.ReadStringDefault(L"FileName", settings->FileName, L"*.ps", MAX_PATH);
    ini.ReadStringDefault(L"ResetFontDir", settings->ResetFontDir, L"C:\\Temp", MAX_PATH);
    ini.ReadStringDefault(L"AddFontDir", settings->AddFontDir, L"C:\\Temp", MAX_PATH);
    CString standard;
    standard.LoadString(kIdsStandardTemplate);
    ini.ReadStringDefault(L"ParamTpl", settings->ParamTpl, standard, 128);
  });
  return settings;
}

void SaveBatchSettings(const CBatchSettings* settings) {
  if (!settings) return;
  CMapSectionText mappings;
  for (int i = 0; i < settings->GetMappingCount(); ++i) {
    const CDirTemplateItem* item = settings->GetMapping(i);
    mappings.Add(L"Directory", i, item->Directory);
    mappings.Add(L"Destination", i, item->Destination);
    mappings.Add(L"Template", i, item->Template);
    mappings.Add(L"LUMXTemplate", i, Flag(item->LUMXTemplate));
  }
  RewriteDirTplMap([&](CMapFile& map) {
    map.Set(L"Option", L"DirectoryCount", std::to_wstring(settings->GetMappingCount()).c_str());
    map.Set(L"Option", L"WatchFolder", Flag(settings->WatchFolder));
    map.ReplaceSection(L"DirTemplate", mappings);
    map.Set(kFileHistory, L"ResetFontDir", settings->ResetFontDir);
    map.Set(kFileHistory, L"AddFontDir", settings->AddFontDir);
  });
}

namespace {

const int kFirstJobId = 20000;
const int kJobIds = 10000;

// next comes after last in the round of ids (within half a round): an older
// id put back by another writer does not.
bool ComesAfter(int next, int last) {
  const int distance = ((next - last) % kJobIds + kJobIds) % kJobIds;
  return distance > 0 && distance < kJobIds / 2;
}

}  // namespace

int NextJobId(int& jobId) {
  // The read and the write are one step under the lock: two threads never
  // hand out the same id.
  CDirTplMapGuard guard;
  // The last id this process handed out from the map at that path (under
  // the lock).
  static CString* givenFrom = new CString;
  static int lastGiven = 0;
  const CString path = GetDirTplMapPath();
  if (givenFrom->CompareNoCase(path) != 0) {
    *givenFrom = path;
    lastGiven = 0;
  }
  int next = kFirstJobId;
  auto pick = [&next](const CMapFile& map) {
    CMapReader ini(map, kFileHistory);
    int last = kFirstJobId - 1;
    ini.ReadIntDefault(L"JobID", last, kFirstJobId - 1);
    if (last > kFirstJobId + kJobIds - 2 || last < kFirstJobId - 1) last = kFirstJobId - 1;
    next = last + 1;
  };
  // A read-only map is never written: every job of the run gets its id.
  if (IsReadOnlyMap(path)) {
    ReadDirTplMap(pick);
    jobId = next;
    return jobId;
  }
  bool written = RewriteDirTplMap([&](CMapFile& map) {
    pick(map);
    if (lastGiven && !ComesAfter(next, lastGiven))
      next = lastGiven == kFirstJobId + kJobIds - 1 ? kFirstJobId : lastGiven + 1;
    map.Set(kFileHistory, L"JobID", std::to_wstring(next).c_str());
  });
  // An id that is not stored would be handed out again.
  if (!written) return -1;
  lastGiven = jobId = next;
  return jobId;
}
