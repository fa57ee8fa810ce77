#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DataFolders.h"
#include "DirTplMap.h"
#include "JobHistory.h"
#include "PathConstants.h"
#include "TestInstallTree.h"
#include "test_support.h"

using testsupport::FileExists;
using testsupport::ReadFileBytes;
using wbtest::CTestInstallTree;

namespace {

// A waiting-list entry as the queue holds it: its own job-file buffer.
struct Entry {
  wchar_t jobFile[MAX_PATH];
  std::wstring date;
  int running;
  int paused;
};

class JobHistoryTest : public ::testing::Test {
 protected:
  void Add(const std::wstring& name, const char* content, int running, int paused) {
    Entry entry = {};
    std::wstring path = Own(name);
    testsupport::WriteFileBytes(path, content);
    wcscpy(entry.jobFile, path.c_str());
    entry.date = L"2026-12-" + std::to_wstring(entries_.size() + 1);
    entry.running = running;
    entry.paused = paused;
    entries_.push_back(entry);
  }
  std::vector<CJobHistoryEntry> View() {
    std::vector<CJobHistoryEntry> view;
    for (Entry& e : entries_) view.push_back({e.jobFile, e.date.c_str(), e.running, e.paused});
    return view;
  }
  // Job files the workbench wrote lie in its work folder.
  static std::wstring Own(const std::wstring& name) {
    CString work;
    GetWorkTempFolder(work);
    CreateDirectoryW(work + L"JobXML", nullptr);
    return std::wstring(work.GetString()) + L"JobXML\\" + name;
  }
  std::wstring Kept(const wchar_t* name) const { return tree_.UserDataFolder() + L"ParamTPL\\" + name; }
  std::wstring MapPath() const { return tree_.UserDataFolder() + L"ParamTpl\\dirtpl.map"; }

  void TearDown() override {
    for (const Entry& e : entries_) DeleteFileW(e.jobFile);
  }

  CTestInstallTree tree_;
  testsupport::TempDir users_;
  std::vector<Entry> entries_;
};

TEST_F(JobHistoryTest, KeptJobsAreMovedAndRestoredInOrder) {
  Add(L"run.xml", "running", 1, 0);
  Add(L"a.xml", "a", 0, 1);
  Add(L"b.xml", "b", 0, 0);
  std::vector<CJobHistoryEntry> view = View();
  EXPECT_EQ(SaveJobHistory(view, false), 2);

  EXPECT_STREQ(entries_[0].jobFile, (Own(L"run.xml")).c_str());  // the running job stays
  EXPECT_STREQ(entries_[1].jobFile, Kept(L"a.xml").c_str());
  EXPECT_STREQ(entries_[2].jobFile, Kept(L"b.xml").c_str());
  EXPECT_EQ(ReadFileBytes(Kept(L"a.xml")), "a");
  EXPECT_FALSE(FileExists(Own(L"a.xml")));
  EXPECT_TRUE(FileExists(Own(L"run.xml")));

  CStringArray files, times;
  ReadJobHistory(files, times);
  ASSERT_EQ(files.GetSize(), 2);
  EXPECT_EQ(files[0], Kept(L"a.xml").c_str());
  EXPECT_EQ(files[1], Kept(L"b.xml").c_str());
  EXPECT_EQ(times[0], L"2026-12-2");
  EXPECT_EQ(times[1], L"2026-12-3");
}

TEST_F(JobHistoryTest, SkippingOnlyPausedJobsWritesNothing) {
  tree_.WriteUserFile(L"ParamTpl\\dirtpl.map", "[Option]\r\nJobHistoryCount=3\r\n");
  Add(L"a.xml", "a", 0, 1);
  Add(L"b.xml", "b", 0, 1);
  std::vector<CJobHistoryEntry> view = View();
  EXPECT_EQ(SaveJobHistory(view, true), 0);
  EXPECT_EQ(ReadFileBytes(MapPath()), "[Option]\r\nJobHistoryCount=3\r\n");
  EXPECT_TRUE(FileExists(Own(L"a.xml")));
}

TEST_F(JobHistoryTest, JobThatCannotBeMovedKeepsItsOldPath) {
  Add(L"a.xml", "a", 0, 0);
  Add(L"b.xml", "b", 0, 0);
  // b.xml held open without sharing cannot be copied.
  HANDLE held = CreateFileW((Own(L"b.xml")).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  std::vector<CJobHistoryEntry> view = View();
  EXPECT_EQ(SaveJobHistory(view, false), 2);
  CloseHandle(held);

  EXPECT_STREQ(entries_[0].jobFile, Kept(L"a.xml").c_str());
  EXPECT_STREQ(entries_[1].jobFile, (Own(L"b.xml")).c_str());
  EXPECT_EQ(ReadFileBytes(Own(L"b.xml")), "b");
  CStringArray files, times;
  ReadJobHistory(files, times);
  ASSERT_EQ(files.GetSize(), 2);
  EXPECT_EQ(files[1], (Own(L"b.xml")).c_str());
}

TEST_F(JobHistoryTest, JobKeptEarlierIsNotOverwrittenByOneOfTheSameName) {
  // A job kept at the last close, queued again, and a new job for the same source.
  tree_.WriteUserFile(L"ParamTPL\\a.doc.xml", "earlier");
  Entry restored = {};
  wcscpy(restored.jobFile, Kept(L"a.doc.xml").c_str());
  restored.date = L"2026-12-0";
  entries_.push_back(restored);
  Add(L"a.doc.xml", "new", 0, 0);
  std::vector<CJobHistoryEntry> view = View();
  EXPECT_EQ(SaveJobHistory(view, false), 2);

  EXPECT_STREQ(entries_[0].jobFile, Kept(L"a.doc.xml").c_str());
  EXPECT_STREQ(entries_[1].jobFile, Kept(L"a.doc-1.xml").c_str());
  EXPECT_EQ(ReadFileBytes(Kept(L"a.doc.xml")), "earlier");
  EXPECT_EQ(ReadFileBytes(Kept(L"a.doc-1.xml")), "new");
}

// A saved job found in a watched folder is the user's own file: it stays
// where it is, and the history keeps a copy of it.
TEST_F(JobHistoryTest, UsersSavedJobStaysWhereItWasAndACopyIsKept) {
  const std::wstring users = users_ / L"report.job";
  ASSERT_TRUE(testsupport::WriteFileBytes(users, "saved by the user"));
  Entry entry = {};
  wcscpy(entry.jobFile, users.c_str());
  entry.date = L"2026-12-1";
  entries_.push_back(entry);
  Add(L"own.xml", "own", 0, 0);
  std::vector<CJobHistoryEntry> view = View();
  EXPECT_EQ(SaveJobHistory(view, false), 2);

  EXPECT_EQ(ReadFileBytes(users), "saved by the user");
  EXPECT_STREQ(entries_[0].jobFile, Kept(L"report.job").c_str());
  EXPECT_EQ(ReadFileBytes(Kept(L"report.job")), "saved by the user");
  EXPECT_FALSE(FileExists(Own(L"own.xml")));  // the workbench's own file is moved
  CStringArray files, times;
  ReadJobHistory(files, times);
  ASSERT_EQ(files.GetSize(), 2);
  EXPECT_EQ(files[0], Kept(L"report.job").c_str());
  DeleteFileW(Kept(L"report.job").c_str());
}

// The files were moved into the kept folder but the map recorded none: the
// jobs were lost at the next start.
TEST_F(JobHistoryTest, AReadOnlyMapMovesNothing) {
  tree_.WriteUserFile(L"ParamTpl\\dirtpl.map", "[Option]\r\nJobHistoryCount=0\r\n");
  SetFileAttributesW(MapPath().c_str(), FILE_ATTRIBUTE_READONLY);
  Add(L"a.xml", "a", 0, 0);
  Add(L"b.xml", "b", 0, 0);
  std::vector<CJobHistoryEntry> view = View();
  const int written = SaveJobHistory(view, false);
  SetFileAttributesW(MapPath().c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(written, 0);
  for (const wchar_t* name : {L"a.xml", L"b.xml"}) {
    EXPECT_TRUE(FileExists(Own(name)));
    EXPECT_FALSE(FileExists(Kept(name)));
  }
  EXPECT_STREQ(entries_[0].jobFile, Own(L"a.xml").c_str());
  EXPECT_EQ(ReadFileBytes(MapPath()), "[Option]\r\nJobHistoryCount=0\r\n");
}

// A full disk at close: the user's saved job could not be copied and the
// history named the file itself, which the next start took into the work
// folder and its clean-up deleted.
TEST_F(JobHistoryTest, AUsersJobThatCannotBeCopiedIsLeftOutAndNamed) {
  const std::wstring users = users_ / L"mine.job";
  ASSERT_TRUE(testsupport::WriteFileBytes(users, "saved by the user"));
  Entry entry = {};
  wcscpy(entry.jobFile, users.c_str());
  entries_.push_back(entry);
  Add(L"own.xml", "own", 0, 0);
  // Held without sharing, as a copy that fails for want of room.
  HANDLE held = CreateFileW(users.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  std::vector<CJobHistoryEntry> view = View();
  CStringArray notKept;
  EXPECT_EQ(SaveJobHistory(view, false, &notKept), 1);
  CloseHandle(held);

  ASSERT_EQ(notKept.GetSize(), 1);
  EXPECT_EQ(notKept[0], users.c_str());
  EXPECT_STREQ(entries_[0].jobFile, users.c_str());
  EXPECT_EQ(ReadFileBytes(users), "saved by the user");
  CStringArray files, times;
  ReadJobHistory(files, times);
  ASSERT_EQ(files.GetSize(), 1);
  EXPECT_EQ(files[0], Kept(L"own.xml").c_str());
  entries_.erase(entries_.begin());  // the user's file is not the test's to delete
}

TEST_F(JobHistoryTest, AKeptPathOf259CharactersReadsBackWhole) {
  std::wstring path = L"D:\\gone\\";
  path += std::wstring(259 - path.size() - 4, L'j') + L".xml";
  ASSERT_EQ(path.size(), 259u);
  Entry entry = {};
  wcscpy(entry.jobFile, path.c_str());
  entries_.push_back(entry);
  std::vector<CJobHistoryEntry> view = View();
  EXPECT_EQ(SaveJobHistory(view, false), 1);
  CStringArray files, times;
  ReadJobHistory(files, times);
  ASSERT_EQ(files.GetSize(), 1);
  EXPECT_EQ(std::wstring(files[0].GetString()), path);
}

// A job file whose name fits the work folder but whose kept path is 260 or
// 261 characters: the map recorded the whole path, the history read it back
// cut, the original was deleted and the job was lost at the next start.
TEST_F(JobHistoryTest, AKeptPathTooLongForTheHistoryIsCutInItsStem) {
  const std::wstring kept = Kept(L"");
  for (size_t length : {260u, 261u}) {
    const std::wstring name = std::wstring(length - kept.size() - 8, L'n') + L".doc.xml";
    ASSERT_EQ((kept + name).size(), length);
    ASSERT_LT(Own(name).size(), 260u);
    entries_.clear();
    Add(name, "long", 0, 0);
    std::vector<CJobHistoryEntry> view = View();
    CStringArray notKept;
    EXPECT_EQ(SaveJobHistory(view, false, &notKept), 1) << length;
    EXPECT_EQ(notKept.GetSize(), 0) << length;

    CStringArray files, times;
    ReadJobHistory(files, times);
    ASSERT_EQ(files.GetSize(), 1) << length;
    const std::wstring read = files[0].GetString();
    EXPECT_EQ(read, std::wstring(entries_[0].jobFile)) << length;
    EXPECT_LE(read.size(), 259u) << length;
    EXPECT_EQ(read.substr(read.size() - 8), L".doc.xml") << length;
    EXPECT_EQ(ReadFileBytes(read), "long") << length;
    EXPECT_FALSE(FileExists(Own(name))) << length;
    DeleteFileW(read.c_str());
  }
}

// Saved jobs of one name from many watched folders: each gets the next free
// number, earlier kept files of the name stay as they are.
TEST_F(JobHistoryTest, JobsOfOneNameTakeTheFreeNumbersInOrder) {
  tree_.WriteUserFile(L"ParamTPL\\job.xml", "kept 0");
  tree_.WriteUserFile(L"ParamTPL\\job-2.xml", "kept 2");
  std::vector<std::wstring> users;
  for (int i = 0; i < 4; ++i) {
    const std::wstring folder = users_ / std::to_wstring(i);
    CreateDirectoryW(folder.c_str(), nullptr);
    users.push_back(folder + L"\\job.xml");
    ASSERT_TRUE(testsupport::WriteFileBytes(users.back(), "user " + std::to_string(i)));
    Entry entry = {};
    wcscpy(entry.jobFile, users.back().c_str());
    entries_.push_back(entry);
  }
  std::vector<CJobHistoryEntry> view = View();
  EXPECT_EQ(SaveJobHistory(view, false), 4);
  const wchar_t* names[] = {L"job-1.xml", L"job-3.xml", L"job-4.xml", L"job-5.xml"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_STREQ(entries_[i].jobFile, Kept(names[i]).c_str());
    EXPECT_EQ(ReadFileBytes(Kept(names[i])), "user " + std::to_string(i));
    DeleteFileW(Kept(names[i]).c_str());
  }
  EXPECT_EQ(ReadFileBytes(Kept(L"job.xml")), "kept 0");
  EXPECT_EQ(ReadFileBytes(Kept(L"job-2.xml")), "kept 2");
  entries_.clear();  // the users' files are not the test's to delete
}

// Copies like CopyFileW, but a file named "big.xml" gets only its first half
// into the copy: then the copy fails as on a full disk, or (g_short) ends as
// though it had all, as when a part of the file could not be read.
bool g_short = false;
BOOL CopyingHalfOfBig(const wchar_t* from, const wchar_t* to, BOOL failIfExists) {
  if (!wcsstr(from, L"\\big.xml")) return CopyFileW(from, to, failIfExists);
  const std::string content = ReadFileBytes(from);
  testsupport::WriteFileBytes(to, content.substr(0, content.size() / 2));
  SetLastError(ERROR_DISK_FULL);
  return g_short;
}

// A copy into the kept folder that failed part-way (a full disk) stayed
// there for good, and the job it was for was named nowhere.
TEST_F(JobHistoryTest, ACopyThatFailsPartWayLeavesNothingAndItsJobIsNamed) {
  for (bool endsAsWhole : {false, true}) {
    entries_.clear();
    Add(L"big.xml", "", 0, 0);
    Add(L"small.xml", "small", 0, 0);
    const std::string content(400 * 1024, 'j');
    ASSERT_TRUE(testsupport::WriteFileBytes(Own(L"big.xml"), content));
    g_short = endsAsWhole;
    SetJobFileCopyForTest(&CopyingHalfOfBig);
    std::vector<CJobHistoryEntry> view = View();
    CStringArray notKept;
    const int written = SaveJobHistory(view, false, &notKept);
    SetJobFileCopyForTest(nullptr);

    EXPECT_EQ(written, 2) << endsAsWhole;
    EXPECT_FALSE(FileExists(Kept(L"big.xml"))) << endsAsWhole;
    EXPECT_EQ(ReadFileBytes(Own(L"big.xml")), content) << endsAsWhole;
    ASSERT_EQ(notKept.GetSize(), 1) << endsAsWhole;
    EXPECT_EQ(std::wstring(notKept[0].GetString()), Own(L"big.xml")) << endsAsWhole;
    EXPECT_EQ(ReadFileBytes(Kept(L"small.xml")), "small") << endsAsWhole;
    DeleteFileW(Kept(L"small.xml").c_str());
    DeleteFileW(Own(L"big.xml").c_str());
  }
}

// A small disk that holds the per-user data folder's "ParamTpl" (the kept
// jobs' files and the map) and has room for g_diskBytes: a copy or a map
// that does not fit gets what room is left and fails as on a full disk.
std::wstring g_disk;
unsigned long long g_diskBytes = 0;

unsigned long long UsedBesides(const wchar_t* path) {
  const wchar_t* name = wcsrchr(path, L'\\') + 1;
  unsigned long long used = 0;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((g_disk + L"*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return 0;
  do {
    // Second names of a file take no room of their own.
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && lstrcmpiW(found.cFileName, name) != 0 &&
        !wcsstr(found.cFileName, L".old"))
      used += (static_cast<unsigned long long>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return used;
}

BOOL CopyingOntoTheSmallDisk(const wchar_t* from, const wchar_t* to, BOOL failIfExists) {
  const std::string content = ReadFileBytes(from);
  const unsigned long long used = UsedBesides(to);
  if (used + content.size() <= g_diskBytes) return CopyFileW(from, to, failIfExists);
  testsupport::WriteFileBytes(to, content.substr(0, used < g_diskBytes ? g_diskBytes - used : 0));
  SetLastError(ERROR_DISK_FULL);
  return FALSE;
}

bool MapOntoTheSmallDisk(const wchar_t* path, unsigned long long bytes) {
  return UsedBesides(path) + bytes <= g_diskBytes;
}

int g_mapFailures = 0;
void CountMapFailure(const wchar_t*) { ++g_mapFailures; }

// 15 jobs of 20 KB with room for 12 and a little: the copies took the room
// the map's copy needed, the history could not be written and every copy
// was removed, so no job was kept. With room for one job and less than the
// map, none can be kept: the history gives up once, told, naming every job.
TEST_F(JobHistoryTest, ANearlyFullDiskKeepsAsManyJobsAsFit) {
  const int kJobs = 15;
  const unsigned long long kJobBytes = 20 * 1024;
  for (unsigned long long room : {12 * kJobBytes + 5 * 1024, kJobBytes}) {
    SCOPED_TRACE(room);
    std::string text = "[DirTemplate]\r\n";
    for (int i = 0; i < 600; ++i)
      text += "Directory" + std::to_string(i) + "=D:\\watched\\department " + std::to_string(i) + "\r\n";
    tree_.WriteUserFile(L"ParamTpl\\dirtpl.map", text);
    entries_.clear();
    for (int i = 0; i < kJobs; ++i) Add(L"job" + std::to_wstring(i) + L".xml", "", 0, 0);
    for (int i = 0; i < kJobs; ++i)
      testsupport::WriteFileBytes(Own(L"job" + std::to_wstring(i) + L".xml"),
                                  std::string(kJobBytes, static_cast<char>('a' + i)));
    g_disk = Kept(L"");
    const unsigned long long mapBefore = ReadFileBytes(MapPath()).size();
    g_diskBytes = mapBefore + room;
    SetJobFileCopyForTest(&CopyingOntoTheSmallDisk);
    SetMapRoomForTest(&MapOntoTheSmallDisk);
    g_mapFailures = 0;
    SetDirTplMapFailureReport(&CountMapFailure);
    std::vector<CJobHistoryEntry> view = View();
    CStringArray notKept;
    const int written = SaveJobHistory(view, false, &notKept);
    SetDirTplMapFailureReport(nullptr);
    SetMapRoomForTest(nullptr);
    SetJobFileCopyForTest(nullptr);

    // The jobs kept are the first ones, as many as fit beside the old map
    // and the map's copy; the others keep their own paths and are named. A
    // map that was written in the end is not told as failed.
    const unsigned long long mapAfter = ReadFileBytes(MapPath()).size();
    const bool none = mapAfter == mapBefore;
    const int fit = none ? 0 : static_cast<int>((g_diskBytes - mapBefore - mapAfter) / kJobBytes);
    EXPECT_EQ(written, none ? -1 : kJobs);
    EXPECT_EQ(g_mapFailures, none ? 1 : 0);
    EXPECT_EQ(none, room == kJobBytes);
    if (!none) {
      EXPECT_GT(fit, 0);
    }
    CStringArray files, times;
    ReadJobHistory(files, times);
    ASSERT_EQ(files.GetSize(), none ? 0 : kJobs);
    ASSERT_EQ(notKept.GetSize(), kJobs - fit);
    for (int i = 0; i < kJobs; ++i) {
      const std::wstring name = L"job" + std::to_wstring(i) + L".xml";
      const std::wstring path = i < fit ? Kept(name.c_str()) : Own(name);
      EXPECT_EQ(std::wstring(entries_[i].jobFile), path) << i;
      if (!none) {
        EXPECT_EQ(std::wstring(files[i].GetString()), path) << i;
      }
      EXPECT_EQ(ReadFileBytes(path), std::string(kJobBytes, static_cast<char>('a' + i))) << i;
      if (i < fit) {
        EXPECT_FALSE(FileExists(Own(name))) << i;
      } else {
        EXPECT_FALSE(FileExists(Kept(name.c_str()))) << i;
        EXPECT_EQ(std::wstring(notKept[i - fit].GetString()), path) << i;
      }
      DeleteFileW(Kept(name.c_str()).c_str());
      DeleteFileW(Own(name).c_str());
    }
  }
}

// The map cannot be written (its copy cannot be made): no job is kept, and
// the day log named only the map, not the jobs lost with it.
TEST_F(JobHistoryTest, AHistoryThatCannotBeWrittenNamesEveryJob) {
  tree_.WriteUserFile(L"ParamTpl\\dirtpl.map", "[Option]\r\nJobHistoryCount=0\r\n");
  ASSERT_TRUE(CreateDirectoryW((MapPath() + L".new").c_str(), nullptr));
  const std::wstring users = users_ / L"mine.job";
  ASSERT_TRUE(testsupport::WriteFileBytes(users, "saved by the user"));
  Add(L"a.xml", "a", 0, 0);
  Entry entry = {};
  wcscpy(entry.jobFile, users.c_str());
  entries_.push_back(entry);
  std::vector<CJobHistoryEntry> view = View();
  CStringArray notKept;
  const int written = SaveJobHistory(view, false, &notKept);
  RemoveDirectoryW((MapPath() + L".new").c_str());

  EXPECT_EQ(written, -1);
  ASSERT_EQ(notKept.GetSize(), 2);
  EXPECT_EQ(std::wstring(notKept[0].GetString()), Own(L"a.xml"));
  EXPECT_EQ(std::wstring(notKept[1].GetString()), users);
  EXPECT_FALSE(FileExists(Kept(L"a.xml")));
  EXPECT_FALSE(FileExists(Kept(L"mine.job")));
  EXPECT_EQ(ReadFileBytes(Own(L"a.xml")), "a");
  entries_.pop_back();
}

// Closing with thousands of kept jobs once took two rewrites of the map per
// job; the section is now written and read in one call each.
TEST_F(JobHistoryTest, TenThousandKeptJobsRoundTrip) {
  std::vector<std::wstring> paths, dates;
  std::vector<CJobHistoryEntry> view;
  for (int i = 0; i < kMaxMapEntries; ++i) {
    // Files that are gone keep their paths.
    paths.push_back(L"D:\\gone\\job" + std::to_wstring(i) + L".xml");
    dates.push_back(L"2026-12-14 10:" + std::to_wstring(i));
  }
  std::vector<std::vector<wchar_t>> buffers;
  for (const std::wstring& path : paths) buffers.emplace_back(path.c_str(), path.c_str() + path.size() + 1);
  for (int i = 0; i < kMaxMapEntries; ++i) view.push_back({buffers[i].data(), dates[i].c_str(), 0, 0});
  EXPECT_EQ(SaveJobHistory(view, false), kMaxMapEntries);

  CStringArray files, times;
  ReadJobHistory(files, times);
  ASSERT_EQ(files.GetSize(), kMaxMapEntries);
  for (int i : {0, 1, 4999, kMaxMapEntries - 1}) {
    EXPECT_EQ(files[i], paths[i].c_str());
    EXPECT_EQ(times[i], dates[i].c_str());
  }
}

TEST_F(JobHistoryTest, MissingKeysReadAsTheMarker) {
  tree_.WriteUserFile(L"ParamTpl\\dirtpl.map", "[Option]\r\nJobHistoryCount=1\r\n");
  CStringArray files, times;
  ReadJobHistory(files, times);
  ASSERT_EQ(files.GetSize(), 1);
  EXPECT_EQ(files[0], L"pszDefault");
  EXPECT_EQ(times[0], L"pszDefault");
}

TEST_F(JobHistoryTest, DamagedCountIsBounded) {
  tree_.WriteUserFile(L"ParamTpl\\dirtpl.map", "[Option]\r\nJobHistoryCount=2000000000\r\n");
  CStringArray files, times;
  ReadJobHistory(files, times);
  EXPECT_EQ(files.GetSize(), kMaxMapEntries);
}

}  // namespace
