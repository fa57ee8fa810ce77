// PSFileToLUMX in-process on the newer-Windows road: the tray stand-in
// started from the install tree, the engines' stand-ins, the waits on an
// injected sleep and the result opening through the shell seam.
#include <gtest/gtest.h>
#include <shlobj.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "DriveTree.h"
#include "Drivepane.h"
#include "exchange_folder.h"
#include "test_support.h"

using dptest::CDriveTree;
using testsupport::Narrow;

namespace {

// The Chinese start and busy texts that every start row carries when the language is CHS, compared
// against the narrowed tray log.
const char kStartZh[] = "开始处理文件...";
const char kBusyZh[] = "处理中...";

// One tray record cut down to its job id and a bracketed row, so tests can compare whole records
// as single strings.
struct TrayRow {
  int jobId;
  std::string row;  // "[status,percent,documentText,resultText,statusText,detailText]"
};

// The records the tray stand-in logged; every one must be a 2096-byte
// whole-chain record sent with dwData 0x10001.
std::vector<TrayRow> WholeChainRows(const CDriveTree& tree) {
  std::vector<TrayRow> rows;
  for (const auto& line : testsupport::StandinLog(tree.Logs(), L"ZelTavikTray")) {
    // Every WM_COPYDATA line must begin with the expected dwData and size; such a line carries no
    // fields and is skipped.
    if (line.rfind("WM_COPYDATA", 0) == 0) {
      EXPECT_EQ(line.find("WM_COPYDATA dwData=0x10001 size=2096 "), 0u) << line;
      continue;
    }
    if (line.rfind("record ", 0) != 0) continue;
    // Field names in the order they appear on a record line; the parse below relies on that order.
    const char* names[] = {"jobId", "percent", "wholeChain", "status", "documentText", "resultText", "statusText",
                           "detailText"};
    std::string values[8];
    // Each value runs from just after "name=" to the next " name=", or to the end of the line for
    // the last field, so texts may hold spaces. For "record jobId=7 percent=33 ...", field 0
    // starts after "jobId=" and ends at " percent=", giving "7".
    for (int i = 0; i < 8; ++i) {
      size_t a = line.find(std::string(i ? " " : "") + names[i] + "=");
      // The extra 1 for later fields skips the space that their search string begins with.
      size_t from = a + strlen(names[i]) + (i ? 2 : 1);
      size_t b = i < 7 ? line.find(std::string(" ") + names[i + 1] + "=", from) : line.size();
      values[i] = line.substr(from, b - from);
    }
    // Every record on this road must be whole-chain.
    EXPECT_EQ(values[2], "1") << line;
    // Rows list status, percent, documentText, resultText, statusText and detailText, dropping
    // jobId and wholeChain; a completion record becomes "[2,100,,,<text>, ]", its detail being a
    // single space.
    rows.push_back({std::stoi(values[0]), "[" + values[3] + "," + values[1] + "," + values[4] + "," + values[5] +
                                              "," + values[6] + "," + values[7] + "]"});
  }
  return rows;
}

// Keeps one job's rows in log order, so records of other jobs sharing the log do not disturb the
// comparison.
std::vector<std::string> RowsOf(const std::vector<TrayRow>& rows, int jobId) {
  std::vector<std::string> out;
  for (const auto& r : rows)
    if (r.jobId == jobId) out.push_back(r.row);
  return out;
}

std::wstring SysParamPath() {
  wchar_t appData[MAX_PATH] = {};
  SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, appData);
  return std::wstring(appData) + L"\\Orvent\\Zelvo Tavik\\4.0\\SysData\\SysParam.ini";
}

// Creates the settings folder (everything before the last backslash), then writes the Language key
// that GetCurLanguage is shown to read.
void SetLanguage(const wchar_t* language) {
  std::wstring path = SysParamPath();
  SHCreateDirectoryExW(nullptr, path.substr(0, path.find_last_of(L'\\')).c_str(), nullptr);
  WritePrivateProfileStringW(L"LanguageVersion", L"Language", language, path.c_str());
}

// Polls every 50 ms and returns null once more than ms have passed; the unsigned tick difference
// stays correct across a GetTickCount wrap.
HWND WaitForTray(DWORD ms) {
  DWORD start = GetTickCount();
  for (;;) {
    HWND tray = FindWindowW(nullptr, L"ZelTavikTray");
    if (tray || GetTickCount() - start > ms) return tray;
    Sleep(50);
  }
}

class WholeChainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testsupport::RunningUnderWine()) GTEST_SKIP() << "changes the machine's registry";
    savedLanguage_ = testsupport::ReadFileBytes(SysParamPath());
    SetLanguage(L"CHS");
    ASSERT_EQ(FindWindowW(nullptr, L"ZelTavikTray"), nullptr) << "a tray window is already open";
    ASSERT_TRUE(printer::GetExchangeFolder(printer::ExchangeFolderCreation::kBothFolders, &ex_));
    tree_.SetEngine(L"ZelTavikTray.exe", L"ZelTavikTray.exe");
    // Message boxes shown by the chain are logged to the tree's logs folder, where the tests read
    // them back.
    SetEnvironmentVariableW(L"TAVIK_MESSAGEBOX_LOG", Boxes().c_str());

    drivepane::Seams& seams = drivepane::TestSeams();
    seams.newerWindows = 1;
    seams.pause = [](DWORD) {};
    // Sleeps return at once but are counted; onSleep_ gets the count, starting at 1, so a case can
    // act during a given wait.
    seams.sleep = [this](DWORD) {
      int n = ++sleeps_;
      if (onSleep_) onSleep_(n);
    };
    seams.findTray = [] { return WaitForTray(20000); };
    // Locked because the two-thread test opens results from both threads at once.
    seams.shellOpen = [this](const std::wstring& name) {
      std::lock_guard<std::mutex> hold(openedLock_);
      opened_.push_back(name);
    };
  }

  void TearDown() override {
    // Seams and the variable are reset before the skip check; everything after it runs only for
    // tests that got past SetUp.
    drivepane::TestSeams() = drivepane::Seams();
    SetEnvironmentVariableW(L"TAVIK_MESSAGEBOX_LOG", nullptr);
    if (IsSkipped()) return;
    dptest::CloseTrayProgram();  // the chain leaves it running
    // Each test loads the engines from its own install tree.
    drivepane::Engines().Release();
    // An empty saved copy means the settings file is deleted instead of restored.
    if (savedLanguage_.empty())
      DeleteFileW(SysParamPath().c_str());
    else
      testsupport::WriteFileBytes(SysParamPath(), savedLanguage_);
    // Removes every file the chain may leave behind for each id handed out by Base, including the
    // result ini.
    for (int id : used_) {
      std::wstring base = ex_ + std::to_wstring(id);
      for (const wchar_t* name : {L".ps", L".job", L".ini", L".tmp"}) DeleteFileW((base + name).c_str());
      DeleteFileW((ex_ + L"Result\\" + std::to_wstring(id) + L".ini").c_str());
    }
  }

  // Every path helper goes through here, so each id a test touches is recorded for TearDown.
  std::wstring Base(int id) {
    used_.push_back(id);
    return ex_ + std::to_wstring(id);
  }
  std::wstring PostScript(int id) { return Base(id) + L".ps"; }
  void WritePostScript(int id) { testsupport::WriteFileBytes(PostScript(id), "%!PS-Adobe-3.0\nshowpage\n"); }
  std::wstring Result(const wchar_t* name) { return tree_.Output() + name; }
  std::wstring Boxes() { return tree_.Logs() + L"boxes.txt"; }

  // Converts the document named Report.doc with mode 1 by default; the 3 and the id are passed on
  // as given.
  int32_t Run(int id, const std::wstring& result, int32_t mode = 1) {
    return drivepane::PSFileToLUMX(L"Report.doc", PostScript(id).c_str(), result.c_str(), mode, 3, id);
  }

  // The first row of every job: status 3, percent 0, the document name, the result path, and the
  // start and busy texts.
  static std::string StartRow(const std::wstring& result) {
    return std::string("[3,0,Report.doc,") + Narrow(result) + "," + kStartZh + "," + kBusyZh + "]";
  }

  CDriveTree tree_;
  std::wstring ex_;
  std::string savedLanguage_;
  // Atomic because the sleep seam runs on both threads in the two-thread test.
  std::atomic<int> sleeps_{0};
  std::function<void(int)> onSleep_;
  std::mutex openedLock_;
  std::vector<std::wstring> opened_;
  std::vector<int> used_;
};

}  // namespace

// One call with mode 1 runs the chain to the end. It yields the start row, a status 4 row at 33
// percent and a completion row, takes one sleep, opens the result once, and removes the job and
// PostScript files.
TEST_F(WholeChainTest, PackagedBookFromOneCall) {
  std::wstring result = Result(L"book.lumx");
  WritePostScript(4101);
  EXPECT_EQ(Run(4101, result), 1);

  std::vector<std::string> expected = {StartRow(result), std::string("[4,33,,,") + kStartZh + "," + kBusyZh + "]",
                                       "[2,100,,,打印完成！, ]"};
  auto rows = WholeChainRows(tree_);
  EXPECT_EQ(RowsOf(rows, 4101), expected);
  EXPECT_EQ(rows.size(), expected.size()) << "the estimator's reports have no view on this road";
  EXPECT_EQ(opened_, std::vector<std::wstring>{result});
  EXPECT_TRUE(testsupport::FileExists(result));
  EXPECT_FALSE(testsupport::FileExists(Base(4101) + L".job"));
  EXPECT_FALSE(testsupport::FileExists(PostScript(4101)));
  EXPECT_EQ(sleeps_, 1) << "one check, a second after the start";

  // The job file named the exchange folder's PostScript file and the
  // conversion wrote its own records into its status view.
  std::string job = Narrow(Base(4101) + L".job");
  auto lumcore = testsupport::StandinLog(tree_.Logs(), L"lumcore");
  EXPECT_NE(std::find(lumcore.begin(), lumcore.end(), "JobFileConvert_PDF(" + job + ", " + Narrow(ex_) + "\\4101.tmp)"),
            lumcore.end());
  EXPECT_NE(std::find(lumcore.begin(), lumcore.end(), "view status=4 percent=33 statusText=开始处理PS文件... detailText="),
            lumcore.end());
  EXPECT_NE(std::find(lumcore.begin(), lumcore.end(), "SetEsTimeEngine"), lumcore.end());
  auto lumx = testsupport::StandinLog(tree_.Logs(), L"LUMXCore");
  ASSERT_EQ(lumx.size(), 2u);
  EXPECT_NE(lumx[0].find(" destination=" + Narrow(result) + " "), std::string::npos);
  EXPECT_NE(lumx[0].find(" estimator=set jobId=4101 view=set"), std::string::npos);
  EXPECT_EQ(lumx[1], "view status=4 percent=66 statusText=开始生成LUMX文件... detailText=lumcore 4101");
  // An empty box log means no message box was shown.
  EXPECT_EQ(testsupport::ReadFileBytes(Boxes()), "");
}

TEST_F(WholeChainTest, FailedConversionIsReportedAndNothingOpens) {
  testsupport::SetStandinControl(tree_.Logs(), L"LUMXCore", "ConvertFileToLUMX", "9");
  std::wstring result = Result(L"failed.lumx");
  WritePostScript(4102);
  EXPECT_EQ(Run(4102, result), 1);
  auto rows = RowsOf(WholeChainRows(tree_), 4102);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows.back(), "[2,100,,,打印失败, ]");
  EXPECT_TRUE(opened_.empty());
  EXPECT_FALSE(testsupport::FileExists(Base(4102) + L".job"));
  EXPECT_FALSE(testsupport::FileExists(PostScript(4102)));
}

TEST_F(WholeChainTest, RefusalsBeforeTheConversion) {
  int starts = 0;
  // Cases run in order and nothing undoes a case's setUp, so later cases keep earlier changes.
  // Only the third reaches startProcess, which counts the start and reports success while the tray
  // is never found, costing 30 sleeps.
  struct Case {
    const char* name;
    std::function<void()> setUp;
    int32_t mode;
    int32_t result;
    int sleeps;
    bool box;
  } cases[] = {
      {"mode 2", [] {}, 2, -150, 0, false},
      {"no tray program", [&] { tree_.SetEngine(L"ZelTavikTray.exe", nullptr); }, 1, -151, 0, true},
      {"tray window never shows",
       [&] {
         drivepane::TestSeams().startProcess = [&](const std::wstring& program) {
           EXPECT_EQ(program, tree_.Bin() + L"ZelTavikTray.exe");
           ++starts;
           return true;
         };
         drivepane::TestSeams().findTray = [] { return HWND(nullptr); };
       },
       1, -151, 30, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeleteFileW(Boxes().c_str());
    sleeps_ = 0;
    c.setUp();
    WritePostScript(4103);
    EXPECT_EQ(Run(4103, Result(L"never.lumx"), c.mode), c.result);
    EXPECT_EQ(sleeps_, c.sleeps);
    EXPECT_EQ(testsupport::ReadFileBytes(Boxes()),
              c.box ? "flags=0x40 caption=LUM Converter text=启动Zelvo Tavik Tray失败！\n" : "");
    // In every case the PostScript file stays, no job file is written, and no tray program logs
    // anything.
    EXPECT_TRUE(testsupport::StandinLog(tree_.Logs(), L"ZelTavikTray").empty()) << "no tray program ran";
    EXPECT_TRUE(testsupport::FileExists(PostScript(4103)));
    EXPECT_FALSE(testsupport::FileExists(Base(4103) + L".job"));
  }
  EXPECT_EQ(starts, 1);
}

TEST_F(WholeChainTest, UnreadableInstallFolderLoadsAndStartsNothing) {
  tree_.MakeInstallDirUnreadable();
  dptest::CPlantedDriveRoot planted(tree_);
  std::vector<std::wstring> started;
  drivepane::TestSeams().startProcess = [&](const std::wstring& program) {
    started.push_back(program);
    return false;
  };
  EXPECT_EQ(drivepane::StartTrayProcess(), nullptr);

  drivepane::CPSToLUMX engines;
  std::wstring job = CDriveTree::WriteJob(tree_.Exchange(), 4104, tree_.Output() + L"never.lum");
  wchar_t destination[260] = {}, second[260] = {};
  EXPECT_EQ(engines.ConvertJobToLum(job.c_str(), tree_.Exchange().c_str(), 4104, 0, nullptr, nullptr),
            ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(engines.QueryJobDestination(job.c_str(), destination, second), drivepane::kResultParsifexMissing);
  EXPECT_EQ(engines.ConvertPdfToLumx(L"x.pdf", Result(L"never.lumx").c_str(), 0, tree_.Exchange().c_str(), 4104,
                                     nullptr, nullptr, L""),
            drivepane::kResultLumxCoreMissing);
  engines.Release();

  EXPECT_TRUE(started.empty()) << Narrow(started.empty() ? L"" : started[0]);
  for (const wchar_t* engine : {L"lumcore", L"Parsifex", L"LUMXCore"})
    EXPECT_TRUE(testsupport::StandinLog(tree_.Logs(), engine).empty()) << Narrow(engine) << " ran";
}

TEST_F(WholeChainTest, PostScriptFileIsAwaitedWithinBounds) {
  HANDLE held = INVALID_HANDLE_VALUE;
  auto hold = [&](int id) {
    WritePostScript(id);
    // Share mode 0 keeps the file locked against the chain until release closes the handle.
    held = CreateFileW(PostScript(id).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
  };
  auto release = [&] {
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    held = INVALID_HANDLE_VALUE;
  };
  // A file that never appears costs 180 sleeps and one held locked costs 1800; both return -3 with
  // only the start row logged and no job file. A file written on the sixth sleep, or released on
  // the third, lets the call go on and return 1.
  struct Case {
    const char* name;
    int id;
    std::function<void()> before;
    std::function<void(int)> onSleep;
    int sleeps;
    int32_t result;
  } cases[] = {
      {"never created", 4111, [] {}, nullptr, 180, -3},
      {"created after 5 s", 4112, [] {}, [&](int n) { if (n == 6) WritePostScript(4112); }, 6, 1},
      {"held locked", 4113, [&] { hold(4113); }, nullptr, 1800, -3},
      {"let go after 3 s", 4114, [&] { hold(4114); }, [&](int n) { if (n == 3) release(); }, 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sleeps_ = 0;
    c.before();
    onSleep_ = c.onSleep;
    EXPECT_EQ(Run(c.id, Result(L"waited.lumx")), c.result);
    onSleep_ = nullptr;
    EXPECT_EQ(sleeps_, c.sleeps);
    auto rows = RowsOf(WholeChainRows(tree_), c.id);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back(), c.result == 1 ? "[2,100,,,打印完成！, ]" : StartRow(Result(L"waited.lumx")));
    if (c.result != 1) {
      EXPECT_FALSE(testsupport::FileExists(Base(c.id) + L".job")) << "no job file written";
    }
    release();
    // Only the file that stayed locked through the call is left behind; the others were removed by
    // the chain or never existed.
    EXPECT_EQ(testsupport::FileExists(PostScript(c.id)), c.name == std::string("held locked"));
  }
}

// ENU and an unknown value both give the English texts and only CHS gives Chinese. The result path
// is replaced by R once so the expected strings need no folder, and each case uses a new id so
// earlier rows stay out.
TEST_F(WholeChainTest, LanguageSettingChoosesTheTexts) {
  const std::string english = "[3,0,Report.doc,R,Start processing the file...,Processing...]|"
                              "[4,33,,,Start processing the file...,Processing...]|[2,100,,,Print completed!, ]";
  const std::string chinese = std::string("[3,0,Report.doc,R,") + kStartZh + "," + kBusyZh + "]|[4,33,,," +
                              kStartZh + "," + kBusyZh + "]|[2,100,,,打印完成！, ]";
  struct Case {
    const wchar_t* language;
    const std::string& expected;
  } cases[] = {{L"ENU", english}, {L"xyz", english}, {L"CHS", chinese}};
  int id = 4121;
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.language));
    SetLanguage(c.language);
    std::wstring result = Result(L"lang.lumx");
    WritePostScript(id);
    EXPECT_EQ(Run(id, result), 1);
    std::string joined;
    for (const auto& row : RowsOf(WholeChainRows(tree_), id)) joined += (joined.empty() ? "" : "|") + row;
    size_t at = joined.find(Narrow(result));
    if (at != std::string::npos) joined.replace(at, Narrow(result).size(), "R");
    EXPECT_EQ(joined, c.expected);
    ++id;
  }
}

// Two threads each run four conversions under their own id. Every call must return 1, and each id
// must get exactly three rows per round, starting and ending as a single call would. Every result
// must also be opened once.
TEST_F(WholeChainTest, TwoThreadsAtOnceEachGetTheirOwnRecords) {
  const int rounds = 4;
  std::atomic<int> ones{0};
  auto caller = [&](int id, const wchar_t* name) {
    for (int round = 0; round < rounds; ++round) {
      testsupport::WriteFileBytes(ex_ + std::to_wstring(id) + L".ps", "%!PS-Adobe-3.0\nshowpage\n");
      std::wstring ps = ex_ + std::to_wstring(id) + L".ps";
      if (drivepane::PSFileToLUMX(L"Report.doc", ps.c_str(), Result(name).c_str(), 1, 1, id) == 1) ++ones;
    }
  };
  // Registered here before the threads start, because the threads build paths directly instead of
  // through Base, so used_ is never appended to from two threads.
  used_.push_back(4131);
  used_.push_back(4132);
  std::thread first(caller, 4131, L"first.lumx");
  std::thread second(caller, 4132, L"second.lumx");
  first.join();
  second.join();
  EXPECT_EQ(ones, 2 * rounds);

  auto rows = WholeChainRows(tree_);
  for (int id : {4131, 4132}) {
    SCOPED_TRACE(id);
    auto own = RowsOf(rows, id);
    ASSERT_EQ(own.size(), 3u * rounds);
    for (int round = 0; round < rounds; ++round) {
      EXPECT_EQ(own[3 * round].rfind("[3,0,Report.doc,", 0), 0u);
      EXPECT_EQ(own[3 * round + 2], "[2,100,,,打印完成！, ]");
    }
  }
  EXPECT_EQ(opened_.size(), 2u * rounds);
}
