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
