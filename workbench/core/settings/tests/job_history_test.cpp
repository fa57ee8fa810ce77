#include <gtest/gtest.h>

#include <string>
#include <vector>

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
    std::wstring path = jobs_ / name;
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
  std::wstring Kept(const wchar_t* name) const { return tree_.UserDataFolder() + L"ParamTPL\\" + name; }
  std::wstring MapPath() const { return tree_.UserDataFolder() + L"ParamTpl\\dirtpl.map"; }

  CTestInstallTree tree_;
  testsupport::TempDir jobs_;
  std::vector<Entry> entries_;
};

TEST_F(JobHistoryTest, KeptJobsAreMovedAndRestoredInOrder) {
  Add(L"run.xml", "running", 1, 0);
  Add(L"a.xml", "a", 0, 1);
  Add(L"b.xml", "b", 0, 0);
  std::vector<CJobHistoryEntry> view = View();
  EXPECT_EQ(SaveJobHistory(view, false), 2);

  EXPECT_STREQ(entries_[0].jobFile, (jobs_ / L"run.xml").c_str());  // the running job stays
  EXPECT_STREQ(entries_[1].jobFile, Kept(L"a.xml").c_str());
  EXPECT_STREQ(entries_[2].jobFile, Kept(L"b.xml").c_str());
  EXPECT_EQ(ReadFileBytes(Kept(L"a.xml")), "a");
  EXPECT_FALSE(FileExists(jobs_ / L"a.xml"));
  EXPECT_TRUE(FileExists(jobs_ / L"run.xml"));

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
  EXPECT_TRUE(FileExists(jobs_ / L"a.xml"));
}

TEST_F(JobHistoryTest, JobThatCannotBeMovedKeepsItsOldPath) {
  Add(L"a.xml", "a", 0, 0);
  Add(L"b.xml", "b", 0, 0);
  // b.xml held open without sharing cannot be copied.
  HANDLE held = CreateFileW((jobs_ / L"b.xml").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  std::vector<CJobHistoryEntry> view = View();
  EXPECT_EQ(SaveJobHistory(view, false), 2);
  CloseHandle(held);

  EXPECT_STREQ(entries_[0].jobFile, Kept(L"a.xml").c_str());
  EXPECT_STREQ(entries_[1].jobFile, (jobs_ / L"b.xml").c_str());
  EXPECT_EQ(ReadFileBytes(jobs_ / L"b.xml"), "b");
  CStringArray files, times;
  ReadJobHistory(files, times);
  ASSERT_EQ(files.GetSize(), 2);
  EXPECT_EQ(files[1], (jobs_ / L"b.xml").c_str());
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
