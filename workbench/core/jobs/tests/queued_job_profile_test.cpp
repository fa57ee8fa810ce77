// Queue entries in the job history, and the Word information options: both
// read or write the per-user profile of the test install tree.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "JobHistory.h"
#include "QueuedJob.h"
#include "TestInstallTree.h"
#include "WordInfoOptions.h"
#include "test_support.h"

using wbtest::CTestInstallTree;

namespace {

TEST(QueuedJobHistoryTest, EntriesSeeTheirMovedJobFiles) {
  CTestInstallTree tree;
  testsupport::TempDir jobs;
  std::vector<std::unique_ptr<CQueuedJob>> waiting;
  for (const wchar_t* name : {L"run.xml", L"paused.xml", L"kept.xml"}) {
    waiting.emplace_back(new CQueuedJob());
    testsupport::WriteFileBytes(jobs / name, "job");
    lstrcpynW(waiting.back()->jobFile, (jobs / name).c_str(), kPathChars);
    lstrcpynW(waiting.back()->dateText, L"2026-12-13", kPathChars);
  }
  waiting[0]->running = 1;
  waiting[1]->paused = 1;

  std::vector<CJobHistoryEntry> view;
  for (auto& job : waiting) view.push_back(JobHistoryEntryOf(*job));
  EXPECT_EQ(SaveJobHistory(view, true), 1);

  EXPECT_STREQ(waiting[0]->jobFile, (jobs / L"run.xml").c_str());
  EXPECT_STREQ(waiting[1]->jobFile, (jobs / L"paused.xml").c_str());
  EXPECT_STREQ(waiting[2]->jobFile, (tree.UserDataFolder() + L"ParamTPL\\kept.xml").c_str());
  CStringArray files, times;
  ReadJobHistory(files, times);
  ASSERT_EQ(files.GetSize(), 1);
  EXPECT_EQ(files[0], waiting[2]->jobFile);
  EXPECT_EQ(times[0], L"2026-12-13");
}

struct WordInfoCase {
  const char* name;
  const char* userFile;    // null: none
  const char* sharedFile;  // null: none
  int outline, hyperlink, crossRef;
};

TEST(WordInfoOptionsTest, OnlyAnExactFalseTurnsAnOptionOff) {
  const WordInfoCase cases[] = {
      {"no file anywhere", nullptr, nullptr, 1, 1, 1},
      {"user file", "[WordInfoOption]\r\nKeepOutline=FALSE\r\nKeepHyperlink=TRUE\r\nKeepCrossRef=FALSE\r\n", nullptr,
       0, 1, 0},
      {"case matters", "[WordInfoOption]\r\nKeepOutline=false\r\nKeepHyperlink=FALSEX\r\nKeepCrossRef=No\r\n",
       nullptr, 1, 1, 1},
      {"shared default copied", nullptr, "[WordInfoOption]\r\nKeepHyperlink=FALSE\r\n", 1, 0, 1},
      {"user file wins", "[WordInfoOption]\r\nKeepCrossRef=FALSE\r\n", "[WordInfoOption]\r\nKeepOutline=FALSE\r\n",
       1, 1, 0},
  };
  for (const WordInfoCase& c : cases) {
    SCOPED_TRACE(c.name);
    CTestInstallTree tree;
    if (c.userFile) tree.WriteUserFile(L"Sysdata\\OfficeAddinParam.ini", c.userFile);
    if (c.sharedFile) tree.WriteSharedFile(L"SysData\\OfficeAddinParam.ini", c.sharedFile);
    int outline = -1, hyperlink = -1, crossRef = -1;
    ReadWordInfoOptions(&outline, &hyperlink, &crossRef);
    EXPECT_EQ(outline, c.outline);
    EXPECT_EQ(hyperlink, c.hyperlink);
    EXPECT_EQ(crossRef, c.crossRef);
    if (c.sharedFile && !c.userFile) {
      EXPECT_TRUE(testsupport::FileExists(tree.UserDataFolder() + L"Sysdata\\OfficeAddinParam.ini"));
    }
  }
}

}  // namespace
