// Calls LUMXCore.dll through its import library, as the workbench does, and
// checks its answers and call log.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "JobItems.h"
#include "LUMXCore.h"
#include "test_support.h"

using namespace testsupport;

namespace {

// Filled by OnMessage as (text, type) pairs and cleared in SetUp, so each test sees only the calls
// it made.
std::vector<std::pair<std::string, int>> g_messages;
std::vector<JobProgressRecord> g_progress;

void OUTSIDE_CALL OnMessage(const char* text, int32_t type) { g_messages.emplace_back(text, type); }
// The record is copied, so later checks read the values as they were at the call.
void OUTSIDE_CALL OnProgress(JobProgressRecord* record) { g_progress.push_back(*record); }

class LumxCoreTest : public ::testing::Test {
 protected:
  // The library is pointed at this test's temporary folder, the same one Control writes to and Log
  // reads from.
  void SetUp() override {
    g_messages.clear();
    g_progress.clear();
    SetEnvironmentVariableW(L"TAVIK_STANDIN_DIR", dir_.Path().c_str());
  }
  // A null value removes the variable, so no later test inherits a folder that is about to be
  // deleted.
  void TearDown() override { SetEnvironmentVariableW(L"TAVIK_STANDIN_DIR", nullptr); }
  void Control(const std::string& key, const std::string& value) {
    SetStandinControl(dir_.Path(), L"LUMXCore", key, value);
  }
  std::vector<std::string> Log() { return StandinLog(dir_.Path(), L"LUMXCore"); }

  TempDir dir_;
};

// Copies at most 259 characters into a zero-filled record; longer texts are cut. The zeroing also
// leaves next null, so a single item ends its list.
lumx::SourceItem Source(const wchar_t* path, const wchar_t* tpl, const wchar_t* third, int first, int last) {
  lumx::SourceItem item = {};
  wcsncpy(item.path, path, 259);
  wcsncpy(item.templateText, tpl, 259);
  wcsncpy(item.thirdPath, third, 259);
  item.firstPage = first;
  item.lastPage = last;
  return item;
}

// Two sources linked through next and one target. The log must list the job line, the sources in
// list order, the target, and then the written file.
TEST_F(LumxCoreTest, MergeRecordIsLoggedReportedAndWritten) {
  lumx::SourceItem second = Source(L"C:\\w\\u19B.tmp", L"Default", L"", 1, -1);
  lumx::SourceItem first = Source(L"C:\\w\\u19A.tmp", L"Default", L"C:\\w\\xml1.tmp", 1, -1);
  first.next = &second;
  std::wstring output = dir_ / L"merged.lumx";
  lumx::TargetItem target = {};
  wcsncpy(target.path, output.c_str(), 259);
  target.firstPage = 1;
  target.lastPage = -1;

  LumxConvertJob job = {};
  job.kind = kLumxJobMerge;
  job.sourceItems = &first;
  job.targetItems = &target;
  wcscpy(job.coverPath, L"C:\\c.jpg");
  wcscpy(job.mergePath, L"C:\\w\\u19C.tmp");
  wcscpy(job.workFolder, L"C:\\w\\");
  job.messageCallback = OnMessage;
  job.progressCallback = OnProgress;
  job.jobId = 20007;
  // The handle value 0x1001 comes back in the log as the decimal 4097.
  job.templateHandle = reinterpret_cast<LumTemplateHandle>(0x1001);
  // These two keys make the library send exactly one message, of type 2, during the call.
  Control("ConvertJobToLUMX.message", "Building book");
  Control("ConvertJobToLUMX.messageType", "2");

  EXPECT_EQ(ConvertJobToLUMX(&job), 0);

  EXPECT_EQ(Log(), (std::vector<std::string>{
                       "ConvertJobToLUMX kind=1 cover=C:\\c.jpg extraFlag=0 merge=C:\\w\\u19C.tmp workFolder=C:\\w\\ "
                       "reservedText= jobId=20007 message=set progress=set estimator=null templateHandle=4097",
                       "source path=C:\\w\\u19A.tmp template=Default third=C:\\w\\xml1.tmp pages=1..-1",
                       "source path=C:\\w\\u19B.tmp template=Default third= pages=1..-1",
                       "target path=" + Narrow(output) + " pages=1..-1", "wrote " + Narrow(output)}));
  ASSERT_EQ(g_messages.size(), 1u);
  EXPECT_EQ(g_messages[0], std::make_pair(std::string("Building book"), 2));
  ASSERT_EQ(g_progress.size(), 1u);
  // One progress report is expected: the record carries its own size, the job's id and a fraction
  // of 1.0.
  EXPECT_EQ(g_progress[0].size, (int32_t)sizeof(JobProgressRecord));
  EXPECT_EQ(g_progress[0].jobId, 20007);
  EXPECT_FLOAT_EQ(g_progress[0].fraction, 1.0f);
  EXPECT_TRUE(FileExists(output));
}

// A control value of 9 for the export becomes its return code, and no output may be written. The
// null call adds its own log line and returns -1.
TEST_F(LumxCoreTest, FailedConversionWritesNothing) {
  std::wstring output = dir_ / L"split-1.lumx";
  lumx::TargetItem target = {};
  wcsncpy(target.path, output.c_str(), 259);
  LumxConvertJob job = {};
  job.kind = kLumxJobSplit;
  job.extraFlag = 1;
  job.targetItems = &target;
  Control("ConvertJobToLUMX", "9");

  EXPECT_EQ(ConvertJobToLUMX(&job), 9);
  EXPECT_FALSE(FileExists(output));
  EXPECT_EQ(ConvertJobToLUMX(nullptr), -1);
  auto log = Log();
  // Three lines: the job line, the one target line (there are no sources), and the null call's
  // line.
  ASSERT_EQ(log.size(), 3u);
  // rfind at position 0 checks only that the line begins with this text.
  EXPECT_EQ(log[0].rfind("ConvertJobToLUMX kind=2 cover= extraFlag=1 ", 0), 0u);
  EXPECT_EQ(log[2], "ConvertJobToLUMX null");
}

// Each export answers its default value until its key is set in the control file, then answers 37.
// The keys differ, so setting one does not change the result of the next case.
TEST_F(LumxCoreTest, ResultsComeFromTheControlFile) {
  struct Case {
    std::function<int32_t()> call;
    const char* key;
    int32_t byDefault;
    const char* logLine;
  } cases[] = {
      {[] { return InitLUMXCoreDLL(); }, "InitLUMXCoreDLL", 0, "InitLUMXCoreDLL"},
      {[] { return DestroyLUMXCoreDLL(); }, "DestroyLUMXCoreDLL", 0, "DestroyLUMXCoreDLL"},
      {[] { return GetPageCount(L"C:\\b\\a.pdf"); }, "GetPageCount", 1, "GetPageCount C:\\b\\a.pdf"},
      {[] { return GetLUMXType(L"C:\\b\\a.lumx"); }, "GetLUMXType", 2, "GetLUMXType C:\\b\\a.lumx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(c.call(), c.byDefault);
    // back() is the line the call just added.
    EXPECT_EQ(Log().back(), c.logLine);
    Control(c.key, "37");
    EXPECT_EQ(c.call(), 37);
  }
}

}  // namespace

namespace {

// A key that adds the file name beats the plain key. It matches on the name whatever the folder,
// or with none; other names fall back to 4.
TEST_F(LumxCoreTest, PackagedTypeAnswersPerFileName) {
  Control("GetLUMXType", "4");
  Control("GetLUMXType.b.lumx", "3");
  EXPECT_EQ(GetLUMXType(L"C:\\x\\b.lumx"), 3);
  EXPECT_EQ(GetLUMXType(L"C:\\x\\a.lumx"), 4);
  EXPECT_EQ(GetLUMXType(L"b.lumx"), 3);
}

}  // namespace
