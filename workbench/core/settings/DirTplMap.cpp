#include "DirTplMap.h"

#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "DataFolders.h"
#include "HandleOwners.h"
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
bool (*g_roomForTest)(const wchar_t* path, unsigned long long bytes) = nullptr;
void (*g_duringInPlaceForTest)(const wchar_t* path) = nullptr;
#endif

// The room a test gives the file at path for bytes (all, outside tests).
bool RoomFor(const wchar_t* path, unsigned long long bytes) {
#ifdef TAVIK_TEST_HOOKS
  if (g_roomForTest && !g_roomForTest(path, bytes)) {
    SetLastError(ERROR_DISK_FULL);
    return false;
  }
#endif
  (void)path;
  (void)bytes;
  return true;
}

// The finished copy while the map is written in place: until the map is
// whole, it is the map.
CString WholeCopyOf(const CString& target) { return target + L".whole"; }

// Only a copy these writes made stands for the map: a writable file that
// starts, as every map they write does, with the UTF-16 byte-order mark.
// Anything else of that name (a folder, a read-only file, another program's
// file) is passed over: put in place, it would replace the map.
bool IsFinishedCopy(const CString& path) {
  const DWORD attributes = GetFileAttributesW(path);
  const DWORD notAFile = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_REPARSE_POINT;
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & notAFile)) return false;
  CKernelHandle file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, 0, nullptr));
  unsigned char mark[2] = {};
  DWORD read = 0;
  return file.IsValid() && ReadFile(file.Get(), mark, 2, &read, nullptr) && read == 2 && mark[0] == 0xFF &&
         mark[1] == 0xFE;
}

// No program holds the map open without leave to remove a name of it: a move
// over it may go through, and a second name made now can be removed again.
// (Most readers, the profile functions among them, give no such leave.)
bool NamesRemovable(const CString& target) {
  CKernelHandle probe(CreateFileW(target, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, 0, nullptr));
  if (probe.IsValid()) return true;
  const DWORD error = GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// The second names of the map one rewrite makes ("dirtpl.map.old<n>"), each
// just before a move so that what the move replaced can be looked at; all are
// removed when the rewrite ends, however it ends.
class CSecondNames {
 public:
  explicit CSecondNames(const CString& target) : target_(target) {}
  ~CSecondNames() {
    for (const CString& name : made_) DeleteFileW(name);
  }
  CSecondNames(const CSecondNames&) = delete;
  CSecondNames& operator=(const CSecondNames&) = delete;

  // A second name at the first free number: one left by a process that was
  // ended is removed and used, one that cannot be removed (a folder, a
  // read-only file) is passed over. Empty where the disk makes no hard links.
  CString Make() {
    for (; next_ <= kMostNames; ++next_) {
      CString name;
      name.Format(L"%s.old%d", target_.GetString(), next_);
      if (!DeleteFileW(name) && GetLastError() != ERROR_FILE_NOT_FOUND) continue;
      if (!CreateHardLinkW(name, target_, nullptr)) return CString();
      ++next_;
      made_.push_back(name);
      return name;
    }
    return CString();
  }
  // The move the last name was made for was refused: it names the live map
  // and goes (its number is used again).
  void DropLast() {
    if (!made_.empty() && DeleteFileW(made_.back())) {
      made_.pop_back();
      --next_;
    }
  }

 private:
  static const int kMostNames = 100;
  CString target_;
  int next_ = 1;
  std::vector<CString> made_;
};

// What became of writing the copy over the map.
enum class EMoved { kMoved, kInPlace, kChanged, kHeld };

// Moves from over target, when target is still as expected (null: as it may
// be). A program that holds the map open refuses the move; it is tried again
// often, so that a reader letting go between its reads is caught, until
// target has refused it for kHeldMs. With names, a second name of target is
// made just before each move; *replaced gets the one of the move that went
// through (empty when none could be made).
EMoved MoveOver(const CString& from, const CString& target, const CMapFileStamp* expected, CSecondNames* names,
                CString* replaced) {
  const DWORD start = GetTickCount();
  for (;;) {
    CMapFileStamp now;
    if (expected && (!ReadMapFileStamp(target, &now) || now != *expected)) return EMoved::kChanged;
#ifdef TAVIK_TEST_HOOKS
    if (g_beforeMoveForTest) g_beforeMoveForTest();
#endif
    // While a program holds the map so, the move is refused and a second
    // name could not be removed until it let go: none is made.
    if (NamesRemovable(target)) {
      const CString name = names && expected && expected->exists ? names->Make() : CString();
      if (MoveFileExW(from, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        if (replaced) *replaced = name;
        return EMoved::kMoved;
      }
      if (!name.IsEmpty()) names->DropLast();
    }
    if (GetTickCount() - start >= kHeldMs) return EMoved::kHeld;
    Sleep(kRefusedPauseMs);
  }
}

bool ReadWholeFile(const CString& path, std::string* bytes) {
  CKernelHandle file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, 0, nullptr));
  LARGE_INTEGER size;
  if (!file.IsValid() || !GetFileSizeEx(file.Get(), &size) || size.QuadPart >= 0x40000000) return false;
  bytes->resize(static_cast<size_t>(size.QuadPart));
  DWORD read = 0;
  return bytes->empty() || (ReadFile(file.Get(), &(*bytes)[0], static_cast<DWORD>(bytes->size()), &read, nullptr) &&
                            read == bytes->size());
}

// What became of writing the map in place.
enum class EInPlace { kWhole, kUntouched, kCut };

bool WriteBytes(HANDLE file, const char* bytes, DWORD count) {
  DWORD written = 0;
  return count == 0 || (WriteFile(file, bytes, count, &written, nullptr) && written == count);
}

// Writes the finished copy at from into the map in place, emptied first, as
// the profile functions write it: a reader that shares writing allows it.
// kUntouched when the map could not be opened so; kCut when the write ended
// part-way (a full disk) or the map does not read back as the copy: another
// program wrote it meanwhile (the profile functions, without the lock) and
// may have left it cut or with a gap of zeros.
EInPlace WriteInPlace(const CString& from, const CString& target) {
  std::string bytes;
  if (!ReadWholeFile(from, &bytes)) return EInPlace::kUntouched;
  CKernelHandle map(CreateFileW(target, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!map.IsValid() || !SetEndOfFile(map.Get())) return EInPlace::kUntouched;
  const DWORD size = static_cast<DWORD>(bytes.size());
  const DWORD room = RoomFor(target, size) ? size : size / 2;
  DWORD first = room;
#ifdef TAVIK_TEST_HOOKS
  if (g_duringInPlaceForTest) first = room / 2;
#endif
  if (!WriteBytes(map.Get(), bytes.data(), first)) return EInPlace::kCut;
#ifdef TAVIK_TEST_HOOKS
  if (g_duringInPlaceForTest) g_duringInPlaceForTest(target);
#endif
  if (!WriteBytes(map.Get(), bytes.data() + first, room - first)) return EInPlace::kCut;
  if (room != size || !FlushFileBuffers(map.Get())) return EInPlace::kCut;
  std::string back;
  return ReadWholeFile(target, &back) && back == bytes ? EInPlace::kWhole : EInPlace::kCut;
}

// Puts the finished copy work over target: moved, or when target stays held,
// written into it in place from the copy renamed to "<map>.whole", which
// stays unless the map reads back as it. kHeld when neither went through
// (work may be gone).
EMoved WriteOver(const CString& work, const CString& target, const CMapFileStamp& expected, CSecondNames* names,
                 CString* replaced) {
  const EMoved moved = MoveOver(work, target, &expected, names, replaced);
  if (moved != EMoved::kHeld) return moved;
  CMapFileStamp now;
  if (!ReadMapFileStamp(target, &now) || now != expected) return EMoved::kChanged;
  // A name that cannot be removed (a folder, a read-only file) is not taken.
  const CString whole = WholeCopyOf(target);
  if (!DeleteFileW(whole) && GetLastError() != ERROR_FILE_NOT_FOUND) return EMoved::kHeld;
  if (!MoveFileExW(work, whole, MOVEFILE_WRITE_THROUGH)) return EMoved::kHeld;
  switch (WriteInPlace(whole, target)) {
    case EInPlace::kWhole:
      DeleteFileW(whole);
      return EMoved::kInPlace;
    case EInPlace::kCut:
      return EMoved::kInPlace;
    case EInPlace::kUntouched:
      break;
  }
  DeleteFileW(whole);
  return EMoved::kHeld;
}

// A write in place that ended part-way left the map cut beside its finished
// copy: the copy is put in place. False when it could not be (it stays the
// map).
bool MendCutMap(const CString& target) {
  const CString whole = WholeCopyOf(target);
  if (!IsFinishedCopy(whole)) return true;
  if (IsReadOnlyMap(target)) return false;
  switch (MoveOver(whole, target, nullptr, nullptr, nullptr)) {
    case EMoved::kMoved:
      return true;
    case EMoved::kHeld:
      if (WriteInPlace(whole, target) != EInPlace::kWhole) return false;
      DeleteFileW(whole);
      return true;
    default:
      return false;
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
void SetMapRoomForTest(bool (*fits)(const wchar_t* path, unsigned long long bytes)) { g_roomForTest = fits; }
void SetDuringWriteInPlaceForTest(void (*hook)(const wchar_t* path)) { g_duringInPlaceForTest = hook; }
#endif

bool RewriteDirTplMap(const std::function<void(CMapFile& map)>& edit, CMapRewrite* rewrite) {
  CMapRewrite unasked;
  CMapRewrite& result = rewrite ? *rewrite : unasked;
  result.landedEdit = 0;
  result.readOnly = result.noRoom = false;
  CDirTplMapGuard guard;
  const CString target = GetDirTplMapPath();
  const CString work = target + L".new";
  if (IsReadOnlyMap(target)) {
    result.readOnly = true;
    return false;
  }
  CMapFile& map = SharedMap();
  CSecondNames names(target);
  // The map as the move must find it: as it was read, or as this process
  // wrote it when the edit is made again on what its move replaced (named by
  // replaced then).
  CMapFileStamp expected;
  CString replaced;
  int edits = 0;
  const bool whole = guard.HoldsFile() && MendCutMap(target);
  for (int attempt = 1; whole && LoadWhole(map, replaced.IsEmpty() ? target : replaced); ++attempt) {
    if (replaced.IsEmpty()) expected = map.LoadedStamp();
    edit(map);
    ++edits;
    // What was replaced is written back even when the edit finds it done.
    if (!map.IsChanged() && replaced.IsEmpty()) {
      result.landedEdit = edits;
      break;
    }
    // Only the copy is written from scratch: a disk too full for it leaves
    // the map as it was, never cut.
    CMapFileStamp copy;
    if (!map.Save(work) || !ReadMapFileStamp(work, &copy) || !RoomFor(work, copy.size)) {
      const DWORD error = GetLastError();
      result.noRoom = error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL;
      DeleteFileW(work);
      break;
    }
    // A writer outside the lock (the profile functions) that changed the map
    // since it was read keeps its change: the edit is made again on what it
    // wrote. One that changes it between the last look and the move leaves
    // its change in the second name, and the edit is made again on that.
    const EMoved moved = WriteOver(work, target, expected, &names, &replaced);
    if (moved == EMoved::kMoved || moved == EMoved::kInPlace) result.landedEdit = edits;
    CMapFileStamp before;
    const bool changedBefore =
        moved == EMoved::kMoved && !replaced.IsEmpty() && ReadMapFileStamp(replaced, &before) && before != expected;
    if (!changedBefore) replaced.Empty();
    if (moved != EMoved::kMoved) DeleteFileW(work);
    if (attempt == kWriteAttempts || (moved != EMoved::kChanged && !changedBefore)) break;
    if (changedBefore) {
      expected = copy;
      continue;
    }
    Sleep(kWritePauseMs);
  }
  if (result.landedEdit) return true;
  if (g_reportFailure && !(result.noRoom && result.quietWhenNoRoom)) g_reportFailure(target);
  return false;
}

bool WriteDirTplMapValue(const wchar_t* section, const wchar_t* key, const wchar_t* value) {
  return RewriteDirTplMap([&](CMapFile& map) { map.Set(section, key, value); });
}

void ReadDirTplMap(const std::function<void(const CMapFile& map)>& read) {
  CDirTplMapGuard guard;
  CMapFile& map = SharedMap();
  const CString target = GetDirTplMapPath(), whole = WholeCopyOf(target);
  if (guard.HoldsFile()) MendCutMap(target);
  // A map that cannot be read reads as empty.
  LoadWhole(map, IsFinishedCopy(whole) ? whole : target);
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
  // The id each call of the edit stored: the map holds that of one of them.
  std::vector<int> stored;
  CMapRewrite rewrite;
  const bool written = RewriteDirTplMap(
      [&](CMapFile& map) {
        pick(map);
        if (lastGiven && !ComesAfter(next, lastGiven))
          next = lastGiven == kFirstJobId + kJobIds - 1 ? kFirstJobId : lastGiven + 1;
        map.Set(kFileHistory, L"JobID", std::to_wstring(next).c_str());
        stored.push_back(next);
      },
      &rewrite);
  // An id that is not stored would be handed out again.
  if (!written || rewrite.landedEdit < 1 || rewrite.landedEdit > static_cast<int>(stored.size())) return -1;
  lastGiven = jobId = stored[rewrite.landedEdit - 1];
  return jobId;
}
