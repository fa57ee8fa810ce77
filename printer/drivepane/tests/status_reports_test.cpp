// Status records, the language answer and the exception road, in-process.
#include <gtest/gtest.h>
#include <shlobj.h>

#include <chrono>
#include <stdexcept>
#include <string>

#include "Drivepane.h"
#include "FakeTray.h"
#include "test_support.h"

using namespace drivepane;
using dptest::CFakeTray;

namespace {

// Puts the drivepane seams into a known state for one test: newerWindows takes the given value and
// pause becomes a no-op. On destruction every seam is reset to a default Seams, so one test's
// overrides never reach the next.
class SeamScope {
 public:
  explicit SeamScope(int newer) {
    TestSeams().newerWindows = newer;
    TestSeams().pause = [](DWORD) {};
  }
  ~SeamScope() { TestSeams() = Seams(); }
};

// A view whose fields already hold distinct values (job 3, 40 percent, wholeChain 9, status 4 and
// four texts), so a test can tell a field CopyStatusToView kept from one it overwrote.
PrintStatusRecord Filled() {
  PrintStatusRecord r = {};
  r.jobId = 3;
  r.percent = 40;
  r.wholeChain = 9;
  r.status = 4;
  wcscpy(r.documentText, L"doc");
  wcscpy(r.resultText, L"res");
  wcscpy(r.statusText, L"old status");
  wcscpy(r.detailText, L"old detail");
  return r;
}

}  // namespace

// Blank or whitespace-only texts leave the old status text, and percents 0 and 101 leave the old
// 40, while 1 and 100 are taken; a text with content is copied with its spaces kept, as " x "
// shows.
TEST(CopyStatusToView, BlankTextsAndOutOfRangePercentsKeepTheOldValues) {
  struct Case {
    const wchar_t* text;
    int32_t percent;
    const wchar_t* expectText;
    int32_t expectPercent;
  } cases[] = {
      {L"", 0, L"old status", 40},
      {L"  \t ", 101, L"old status", 40},
      {L" x ", 100, L" x ", 100},
      {L"new", 1, L"new", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testsupport::Narrow(c.expectText));
    PrintStatusRecord view = Filled();
    PrintStatusRecord in = {};
    in.jobId = 8;
    in.status = 5;
    in.percent = c.percent;
    in.wholeChain = 1;
    wcscpy(in.statusText, c.text);
    wcscpy(in.detailText, c.text);
    CopyStatusToView(in, &view);
    // jobId and status are always copied from the input, but wholeChain stays the view's 9 rather
    // than the input's 1, and documentText is left alone.
    EXPECT_EQ(view.jobId, 8);
    EXPECT_EQ(view.status, 5);
    EXPECT_EQ(view.wholeChain, 9);
    EXPECT_EQ(view.percent, c.expectPercent);
    EXPECT_STREQ(view.statusText, c.expectText);
    EXPECT_STREQ(view.documentText, L"doc");
  }
}

// With newerWindows set, the report lands only in the view: the 400-character status text is cut
// to 259 characters, the null detail leaves the old detail, and the out-of-range 150 leaves the
// old 40 percent.
TEST(ReportJobStatus, NewerWindowsWritesTheViewAndCutsLongTexts) {
  SeamScope seams(1);
  CFakeTray tray;
  PrintStatusRecord view = Filled();
  std::wstring longText(400, L'a');
  ReportJobStatus(7, 4, longText.c_str(), nullptr, 150, &view);
  // The fake tray is live, so an empty log shows that this road sends nothing to it.
  EXPECT_TRUE(tray.seen.empty());
  EXPECT_EQ(std::wstring(view.statusText), std::wstring(259, L'a'));
  EXPECT_STREQ(view.detailText, L"old detail");
  EXPECT_EQ(view.percent, 40);
  ReportJobStatus(7, 4, L"x", L"y", 50, nullptr);  // no view: dropped, no crash
}

// With newerWindows 0, each of the four calls sends exactly one record to the tray, and all four
// carry the same dwData and size.
TEST(ReportJobStatus, BeforeVistaSendsRecordsToTheTray) {
  SeamScope seams(0);
  CFakeTray tray;
  ReportJobStatus(7, 4, L"s", nullptr, 0, nullptr);
  OnLumcoreMessage("engine says", 0, 7, nullptr);
  OnLumcoreMessage(nullptr, 0, 7, nullptr);
  SendTrayProgress(tray.Window(), 4, 7, 150, L"a", L"b", L"c", L"d");
  ASSERT_EQ(tray.seen.size(), 4u);
  for (const auto& s : tray.seen) {
    EXPECT_EQ(s.dwData, 0x10001u);
    EXPECT_EQ(s.size, 2096u);
  }
  // ReportJobStatus sends wholeChain 0 and turns a null detail into an empty one. OnLumcoreMessage
  // sends status 4, percent 0, an empty status text, and the engine's narrow message as a wide
  // detail, or an empty detail for null. SendTrayProgress passes wholeChain 1 and percent 150
  // through, without the range check the view road applies.
  EXPECT_EQ(tray.seen[0].record.wholeChain, 0);
  EXPECT_STREQ(tray.seen[0].record.statusText, L"s");
  EXPECT_STREQ(tray.seen[0].record.detailText, L"");
  EXPECT_EQ(tray.seen[1].record.status, 4);
  EXPECT_EQ(tray.seen[1].record.percent, 0);
  EXPECT_STREQ(tray.seen[1].record.statusText, L"");
  EXPECT_STREQ(tray.seen[1].record.detailText, L"engine says");
  EXPECT_STREQ(tray.seen[2].record.detailText, L"");
  EXPECT_EQ(tray.seen[3].record.wholeChain, 1);
  EXPECT_EQ(tray.seen[3].record.percent, 150);
  EXPECT_STREQ(tray.seen[3].record.documentText, L"a");
  EXPECT_STREQ(tray.seen[3].record.resultText, L"b");
}

TEST(ReportJobStatus, HungTrayDoesNotStallTheReport) {
  if (!testsupport::RunningUnderWine()) GTEST_SKIP();
  SeamScope seams(0);
  testsupport::TempDir dir;
  SetEnvironmentVariableW(L"TAVIK_STANDIN_DIR", dir.Path().c_str());
  testsupport::SetStandinControl(dir.Path(), L"ZelTavikTray", "answerDelayMs", "30000");
  std::wstring cmd = L"\"" + testsupport::ProgramDir() + L"ZelTavikTray.exe\"";
  std::vector<wchar_t> line(cmd.begin(), cmd.end());
  line.push_back(0);
  STARTUPINFOW si = {sizeof si};
  PROCESS_INFORMATION pi = {};
  ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  HWND tray = nullptr;
  // Polls for the tray window up to 150 times, 100 ms apart, so for about 15 s.
  for (int i = 0; i < 150 && !tray; ++i, Sleep(100)) tray = FindWindowW(nullptr, L"ZelTavikTray");
  ASSERT_NE(tray, nullptr);
  auto start = std::chrono::steady_clock::now();
  ReportJobStatus(7, 4, L"first", L" ", 10, nullptr);
  auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count();
  // The tray takes 30 s to answer; the report gives up after its 5 s.
  EXPECT_LT(seconds, 20);
  TerminateProcess(pi.hProcess, 0);
  WaitForSingleObject(pi.hProcess, 10000);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  SetEnvironmentVariableW(L"TAVIK_STANDIN_DIR", nullptr);
}

TEST(ProcessPSFileToX, ExceptionInTheConversionFailsTheJob) {
  // Throws on its first call, before any engine is touched.
  class CThrowingEstimator : public CKivEstimateEngine {
   public:
    void EndStep(int32_t) override {}
    void SetStepWeights(int32_t, const float*) override { throw std::runtime_error("estimator broke"); }
    void Restart() override {}
    void SplitStep(int32_t, const float*) override {}
    void BeginStep(int32_t) override {}
    void SetStepFraction(float) override {}
    void Recalibrate(int32_t, int32_t) override {}
    void UnmarkStep() override {}
    void Report() override {}
    void SetTickLimit(int32_t) override {}
    void Tick(int32_t) override {}
    void SetReportCallback(EstimateReportCallback) override {}
    void SetMonotonic(int32_t) override {}
    void Stop() override {}
    void InsertSteps(int32_t, const float*) override {}
  } estimator;
  SeamScope seams(0);
  CFakeTray tray;
  EXPECT_EQ(ProcessPSFileToX(L"C:\\none\\7.Job", L"C:\\none\\", 7, 1, 3, 0, &estimator), -1);
  // Three records reach the tray. The second carries status 5 and the exception's message as its
  // detail, and the third, also status 5, carries the failure text ending in -1, which is the
  // value the call returns.
  ASSERT_EQ(tray.seen.size(), 3u);
  EXPECT_EQ(tray.seen[1].record.status, 5);
  EXPECT_STREQ(tray.seen[1].record.statusText, L"转换异常！");
  EXPECT_STREQ(tray.seen[1].record.detailText, L"estimator broke");
  EXPECT_EQ(tray.seen[2].record.status, 5);
  EXPECT_STREQ(tray.seen[2].record.detailText, L"打印过程出现错误，结果文件生成失败。错误ID: -1");
}

// Only the exact upper-case CHS gives 1; ENU and lower-case chs give 2, and a missing settings
// file also gives 1.
TEST(GetCurLanguage, OnlyExactChsIsChinese) {
  if (!testsupport::RunningUnderWine()) GTEST_SKIP();
  wchar_t appData[MAX_PATH] = {};
  ASSERT_TRUE(SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, appData)));
  std::wstring folder = std::wstring(appData) + L"\\Orvent\\Zelvo Tavik\\4.0\\SysData\\";
  std::wstring ini = folder + L"SysParam.ini";
  std::string saved = testsupport::ReadFileBytes(ini);
  // existed is kept apart from the saved bytes, so the end writes the file back only if it was
  // there before and otherwise leaves it deleted.
  bool existed = testsupport::FileExists(ini);
  SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
  struct Case {
    const wchar_t* language;  // null: no file
    int32_t expected;
  } cases[] = {{L"CHS", 1}, {L"ENU", 2}, {L"chs", 2}, {nullptr, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language ? testsupport::Narrow(c.language) : "no file");
    DeleteFileW(ini.c_str());
    if (c.language) WritePrivateProfileStringW(L"LanguageVersion", L"Language", c.language, ini.c_str());
    EXPECT_EQ(GetCurLanguage(), c.expected);
  }
  DeleteFileW(ini.c_str());
  if (existed) testsupport::WriteFileBytes(ini, saved);
}
