// ProcessPSFileToX with the engine stand-ins. Engines load once per process,
// so each install-tree case runs in a fresh PrinterDriver process; the
// pre-Vista road runs for real in a copy of it set to Windows XP in Wine.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "DriveTree.h"
#include "Drivepane.h"
#include "FakeTray.h"
#include "exchange_folder.h"
#include "test_support.h"

using dptest::CDriveTree;
using testsupport::Narrow;

namespace {

std::vector<std::string> Log(const CDriveTree& tree, const wchar_t* component) {
  return testsupport::StandinLog(tree.Logs(), component);
}

// Control files are deleted only by the loop in FailuresEndWithStatusFive, so elsewhere a setting
// stays until the tree is gone.
void Control(const CDriveTree& tree, const wchar_t* component, const char* key, const char* value) {
  testsupport::SetStandinControl(tree.Logs(), component, key, value);
}

bool Contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Result logged by the driver stand-in for a job ("" when none).
std::string DriverResult(const CDriveTree& tree, unsigned id) {
  // The trailing space stops job 7 from matching a line for job 70. rfind with position 0 tests
  // only the prefix, and the first matching line wins.
  std::string prefix = "result " + std::to_string(id) + " ";
  for (const auto& line : Log(tree, L"PrinterDriver"))
    if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size());
  return "";
}

struct DriverRun {
  int exitCode = -1;
  std::vector<PrintStatusRecord> views;  // distinct states of the status view seen
  bool viewGoneAfter = false;
};

std::wstring ViewName(unsigned id) { return L"Global\\ORTBVista" + std::to_wstring(id); }

// Runs the driver stand-in and watches the job's status view meanwhile.
DriverRun RunDriver(const std::wstring& program, const std::wstring& args, unsigned watchId) {
  DriverRun run;
  std::wstring cmd = L"\"" + testsupport::ProgramDir() + program + L"\" " + args;
  // CreateProcessW may write into its command line, so it is given a writable copy with a
  // terminating null.
  std::vector<wchar_t> line(cmd.begin(), cmd.end());
  line.push_back(0);
  STARTUPINFOW si = {sizeof si};
  PROCESS_INFORMATION pi = {};
  // On failure the run keeps exitCode -1 and no views.
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return run;
  CloseHandle(pi.hThread);
  DWORD start = GetTickCount();
  while (WaitForSingleObject(pi.hProcess, 2) == WAIT_TIMEOUT) {
    // The tick difference is unsigned, so the 120 s limit holds across the counter's wrap.
    if (GetTickCount() - start > 120000) {
      TerminateProcess(pi.hProcess, 1);
      break;
    }
    HANDLE mapping = OpenFileMappingW(FILE_MAP_READ, FALSE, ViewName(watchId).c_str());
    if (!mapping) continue;
    if (void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, sizeof(PrintStatusRecord))) {
      PrintStatusRecord record;
      memcpy(&record, view, sizeof record);
      if (run.views.empty() || memcmp(&run.views.back(), &record, sizeof record) != 0) run.views.push_back(record);
      UnmapViewOfFile(view);
    }
    CloseHandle(mapping);
  }
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hProcess);
  run.exitCode = (int)code;
  HANDLE after = OpenFileMappingW(FILE_MAP_READ, FALSE, ViewName(watchId).c_str());
  run.viewGoneAfter = after == nullptr;
  if (after) CloseHandle(after);
  return run;
}

// A quoted argument; a trailing backslash is doubled so it escapes nothing.
std::wstring Quote(const std::wstring& text) {
  return L"\"" + text + (!text.empty() && text.back() == L'\\' ? L"\\" : L"") + L"\"";
}

std::wstring Args(const std::wstring& job, const std::wstring& folder, unsigned id, int mode, int pages,
                  const wchar_t* extra = L"") {
  // Argument order: job file, folder, id, mode, page count, a fixed 42 (seen as lumxParam=42 in
  // the LUMXCore log), then any extra words.
  return Quote(job) + L" " + Quote(folder) + L" " + std::to_wstring(id) + L" " + std::to_wstring(mode) + L" " +
         std::to_wstring(pages) + L" 42 " + extra;
}

std::string IniValue(const std::wstring& path) {
  wchar_t value[300] = {};
  // The result is empty when the file, the section or the key is missing.
  GetPrivateProfileStringW(L"LUM Converter", L"LUMFileName", L"", value, 300, path.c_str());
  return Narrow(value);
}

// "[status,percent,statusText,detailText]" of each record the tray logged.
std::vector<std::string> TrayRecords(const CDriveTree& tree) {
  std::vector<std::string> out;
  for (const auto& line : Log(tree, L"ZelTavikTray")) {
    if (line.rfind("record ", 0) != 0) continue;
    // Takes the text from " name=" up to " next=", so keys must appear in that order. A missing
    // name gives an empty field; an empty next runs to the end of the line.
    auto field = [&](const std::string& name, const std::string& next) {
      size_t a = line.find(" " + name + "=");
      if (a == std::string::npos) return std::string();
      a += name.size() + 2;
      size_t b = next.empty() ? line.size() : line.find(" " + next + "=", a);
      return line.substr(a, b - a);
    };
    out.push_back("[" + field("status", "documentText") + "," + field("percent", "wholeChain") + "," +
                  field("statusText", "detailText") + "," + field("detailText", "") + "]");
  }
  return out;
}

struct TrayRecord {
  int jobId, wholeChain, status;
  std::string statusText, detailText;
};

// Every record the tray logged, with its job id and whole-chain flag.
std::vector<TrayRecord> TrayRecordFields(const CDriveTree& tree) {
  std::vector<TrayRecord> out;
  for (const auto& line : Log(tree, L"ZelTavikTray")) {
    if (line.rfind("record ", 0) != 0) continue;
    auto field = [&](const std::string& name, const std::string& next) {
      // Unlike TrayRecords, this expects every key to be present; std::stoi throws when a numeric
      // field does not start with a number.
      size_t a = line.find(name + "=") + name.size() + 1;
      size_t b = next.empty() ? line.size() : line.find(" " + next + "=", a);
      return line.substr(a, b - a);
    };
    out.push_back({std::stoi(field("jobId", "percent")), std::stoi(field("wholeChain", "status")),
                   std::stoi(field("status", "documentText")), field("statusText", "detailText"),
                   field("detailText", "")});
  }
  return out;
}

// Records as TrayRecords formats them; kDone, with status 2 and percent 100, is the success record
// the failure cases must never show.
const std::string kStart = "[4,33,开始处理PS文件..., ]";
const std::string kLumx = "[4,66,开始生成LUMX文件..., ]";
const std::string kDone = "[2,100,打印完成！, ]";

}  // namespace

// Fresh processes; the Vista road (Wine reports a newer Windows).
class DriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testsupport::RunningUnderWine()) GTEST_SKIP() << "changes the machine's registry";
  }
};

// Mode 1 with 3 pages: lumcore turns the job into 7.tmp in the exchange folder, and LUMXCore
// converts that into book.lumx beside the requested book.lum. The driver then removes 7.tmp and
// 7.ini and writes Result\7.ini naming the LUMX file. The last view state carries LUMXCore's
// message, and the view is gone once the process exits.
TEST_F(DriverTest, PackagedJobRunsTheEnginesAndRelaysTheResult) {
  CDriveTree tree;
  std::wstring ex = tree.Exchange();
  // The result ini is checked in Result, so that folder must exist before the run.
  CreateDirectoryW((ex + L"Result").c_str(), nullptr);
  std::wstring job = CDriveTree::WriteJob(ex, 7, tree.Output() + L"book.lum");
  Control(tree, L"LUMXCore", "ConvertFileToLUMX.message", "lumx says");
  DriverRun run = RunDriver(L"PrinterDriver.exe", Args(job, ex, 7, 1, 3, L"estimator"), 7);
  EXPECT_EQ(run.exitCode, 0);

  std::string exA = Narrow(ex);
  std::vector<std::string> expectLumcore = {
      "Constructor",
      "SetCallBackFunction(cb, fn, 0, 0)",
      "SetTempPath(" + exA + ")",
      "SetPrintersJobInfo(7, view)",
      "SetEsTimeEngine",
      "SetPSPageNum(3)",
      "JobFileConvert_PDF(" + Narrow(job) + ", " + exA + "\\7.tmp)",
      "view status=4 percent=33 statusText=开始处理PS文件... detailText=",
      "end 0",
      "Destructor"};
  EXPECT_EQ(Log(tree, L"lumcore"), expectLumcore);
  EXPECT_EQ(Log(tree, L"Parsifex"), std::vector<std::string>{"PARSER_GetDestFileName(" + Narrow(job) + ")"});
  std::string book = Narrow(tree.Output()) + "book.lumx";
  std::vector<std::string> expectLumx = {
      "ConvertFileToLUMX pdf=" + exA + "\\7.tmp destination=" + book + " second=second.dat lumxParam=42 "
      "reserved=0,0,0,0 folder=" + exA + " message=set estimator=set jobId=7 view=set",
      "view status=4 percent=66 statusText=开始生成LUMX文件... detailText=lumcore 7"};
  EXPECT_EQ(Log(tree, L"LUMXCore"), expectLumx);

  std::vector<std::string> steps;
  // Only slots 0, 1 and 3 are compared, and lines for other slots are ignored. The expected order
  // is a three-step weight plan, a 10 s split, the end of a step, then new weights for the LUMX
  // stage.
  for (const auto& line : Log(tree, L"KivEstimateTimeAndProgress"))
    if (line.rfind("slot 0 ", 0) == 0 || line.rfind("slot 1 ", 0) == 0 || line.rfind("slot 3 ", 0) == 0)
      steps.push_back(line);
  EXPECT_EQ(steps, (std::vector<std::string>{"slot 1 SetStepWeights 3 0,1,1", "slot 3 SplitStep 1 10",
                                             "slot 0 EndStep 1", "slot 1 SetStepWeights 2 50,10"}));

  ASSERT_FALSE(run.views.empty());
  const PrintStatusRecord& last = run.views.back();
  EXPECT_EQ(last.jobId, 7);
  EXPECT_EQ(last.status, 2);
  EXPECT_EQ(last.percent, 100);
  EXPECT_STREQ(last.statusText, L"打印完成！");
  EXPECT_STREQ(last.detailText, L"lumx says");
  EXPECT_TRUE(run.viewGoneAfter);

  EXPECT_FALSE(testsupport::FileExists(ex + L"7.tmp"));
  EXPECT_FALSE(testsupport::FileExists(ex + L"7.ini"));
  EXPECT_TRUE(testsupport::FileExists(tree.Output() + L"book.lumx"));
  EXPECT_EQ(IniValue(ex + L"Result\\7.ini"), book);
}

TEST_F(DriverTest, OlderEbookModeConvertsDirectly) {
  CDriveTree tree;
  std::wstring ex = tree.Exchange();
  CreateDirectoryW((ex + L"Result").c_str(), nullptr);
  std::wstring job = CDriveTree::WriteJob(ex, 9, tree.Output() + L"old.lum");
  // Mode 2 with 0 pages calls JobFileConvert directly: no estimator and no LUMXCore, and the
  // result ini names the .lum itself.
  DriverRun run = RunDriver(L"PrinterDriver.exe", Args(job, ex, 9, 2, 0), 9);
  EXPECT_EQ(run.exitCode, 0);
  auto log = Log(tree, L"lumcore");
  EXPECT_TRUE(Contains(log, "JobFileConvert(" + Narrow(job) + ")"));
  EXPECT_FALSE(Contains(log, "SetEsTimeEngine"));
  EXPECT_TRUE(Log(tree, L"LUMXCore").empty());
  EXPECT_EQ(IniValue(ex + L"Result\\9.ini"), Narrow(tree.Output()) + "old.lum");
  EXPECT_FALSE(testsupport::FileExists(ex + L"9.ini"));
}

TEST_F(DriverTest, TwoThreadsNeverOverlapAndKeepTheFirstTemporaryPath) {
  CDriveTree tree;
  std::wstring ex = tree.Exchange(), ex2 = tree.Output();
  std::wstring job7 = CDriveTree::WriteJob(ex, 7, tree.Output() + L"a.lum");
  std::wstring job8 = CDriveTree::WriteJob(ex2, 8, tree.Output() + L"b.lum");
  // Each conversion is slowed to 400 ms, so two unsynchronised threads would interleave their
  // JobFileConvert_PDF and end lines.
  Control(tree, L"lumcore", "convertMs", "400");
  // The extra words make the driver run job 8 on a second thread, with ex2 as its folder.
  std::wstring extra = L"second " + Quote(job8) + L" 8 " + Quote(ex2);
  DriverRun run = RunDriver(L"PrinterDriver.exe", Args(job7, ex, 7, 1, 3, extra.c_str()), 7);
  EXPECT_EQ(DriverResult(tree, 7), "0");
  EXPECT_EQ(DriverResult(tree, 8), "0");

  auto log = Log(tree, L"lumcore");
  // Both jobs share a single lumcore instance.
  EXPECT_EQ(std::count(log.begin(), log.end(), "Constructor"), 1);
  EXPECT_FALSE(Contains(log, "SetEsTimeEngine"));
  std::vector<std::string> converts;
  std::string tempPath;
  for (const auto& line : log) {
    if (line.rfind("SetTempPath(", 0) == 0) tempPath = line;
    if (line.rfind("JobFileConvert_PDF(", 0) == 0 || line.rfind("end ", 0) == 0) converts.push_back(line);
  }
  // Start and end lines must alternate, so entries 1 and 3 have to be ends.
  ASSERT_EQ(converts.size(), 4u);
  EXPECT_EQ(converts[1].substr(0, 4), "end ");
  EXPECT_EQ(converts[3].substr(0, 4), "end ");
  // The first job to reach lumcore set the temporary path; the second job's
  // PDF still goes where its own call says.
  bool jobSevenFirst = converts[0].find("7.Job") != std::string::npos;
  EXPECT_EQ(tempPath, "SetTempPath(" + Narrow(jobSevenFirst ? ex : ex2) + ")");
  // Neither job asks for the estimator on this road.
  EXPECT_TRUE(Log(tree, L"KivEstimateTimeAndProgress").empty());
}

TEST_F(DriverTest, WholeChainFromTwoThreadsWithLateAndLockedFiles) {
  CDriveTree tree;
  // Installs the real tray program, which the driver can start and whose records the test reads.
  tree.SetEngine(L"ZelTavikTray.exe", L"ZelTavikTray.exe");
  // A tray window left by another run would take the records this test reads.
  ASSERT_EQ(FindWindowW(nullptr, L"ZelTavikTray"), nullptr) << "a tray window is already open";
  // Results in a folder that does not exist: nothing is written, no viewer starts.
  std::wstring missing = tree.Root() + L"missing\\";
  // Each job is given a name, an id, an output path and a file condition (late or locked for 2500
  // ms). Both outputs sit in a missing folder.
  std::wstring args = L"wholechain parallel DocA 51 " + Quote(missing + L"a.lumx") + L" late:2500 DocB 52 " +
                      Quote(missing + L"b.lumx") + L" locked:2500";
  DriverRun run = RunDriver(L"PrinterDriver.exe", args, 51);
  // Closes the tray program after the run, so later FindWindowW checks find no window.
  dptest::CloseTrayProgram();
  EXPECT_EQ(run.exitCode, 1);
  auto driver = Log(tree, L"PrinterDriver");
  EXPECT_TRUE(Contains(driver, "wholechain 51 1"));
  EXPECT_TRUE(Contains(driver, "wholechain 52 1"));
  for (int id : {51, 52}) {
    SCOPED_TRACE(id);
    std::vector<int> statuses;
    for (const auto& r : TrayRecordFields(tree))
      if (r.jobId == id) {
        EXPECT_EQ(r.wholeChain, 1);
        statuses.push_back(r.status);
      }
    // Each job must show exactly statuses 3, 4 and 2 in this order, all flagged as whole-chain.
    EXPECT_EQ(statuses, (std::vector<int>{3, 4, 2}));
  }
  std::wstring ex;
  ASSERT_TRUE(printer::GetExchangeFolder(printer::ExchangeFolderCreation::kLastFolderOnly, &ex));
  // Both jobs' .ps and .job files must be removed from the exchange folder.
  for (const wchar_t* name : {L"51.ps", L"52.ps", L"51.job", L"52.job"})
    EXPECT_FALSE(testsupport::FileExists(ex + name)) << Narrow(name);
}

// The pre-Vista road for real: a copy of the driver that Wine runs as
// Windows XP, reporting to the tray stand-in.
class DriverXpTest : public DriverTest {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
    // A skipped base SetUp must not be followed by registry changes or copies.
    if (IsSkipped()) return;
    ASSERT_TRUE(testsupport::CopyInto(testsupport::ProgramDir() + L"PrinterDriver.exe",
                                      testsupport::ProgramDir() + L"PrinterDriverXP.exe"));
    HKEY key = nullptr;
    // The Wine AppDefaults key applies only to the copy's file name, so PrinterDriver.exe keeps
    // the newer Windows version.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Wine\\AppDefaults\\PrinterDriverXP.exe", 0, nullptr, 0,
                              KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const wchar_t version[] = L"winxp64";
    // sizeof version includes the terminating null, as REG_SZ expects.
    RegSetValueExW(key, L"Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(version), sizeof version);
    RegCloseKey(key);
    ASSERT_EQ(FindWindowW(nullptr, L"ZelTavikTray"), nullptr) << "a tray window is already open";
  }

  void StartTray() {
    std::wstring cmd = L"\"" + testsupport::ProgramDir() + L"ZelTavikTray.exe\"";
    std::vector<wchar_t> line(cmd.begin(), cmd.end());
    line.push_back(0);
    STARTUPINFOW si = {sizeof si};
    ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &tray_));
    CloseHandle(tray_.hThread);
    HWND window = nullptr;
    // Tries up to 150 times, 100 ms apart (about 15 s), for the tray window to appear.
    for (int i = 0; i < 150 && !window; ++i, Sleep(100)) window = FindWindowW(nullptr, L"ZelTavikTray");
    ASSERT_NE(window, nullptr);
  }

  void TearDown() override {
    // tray_ starts zeroed, so a test that never started the tray closes nothing.
    if (tray_.hProcess) {
      // Asks the tray to close first and kills it only if it is still running after 15 s.
      if (HWND window = FindWindowW(nullptr, L"ZelTavikTray")) PostMessageW(window, WM_CLOSE, 0, 0);
      if (WaitForSingleObject(tray_.hProcess, 15000) != WAIT_OBJECT_0) TerminateProcess(tray_.hProcess, 1);
      CloseHandle(tray_.hProcess);
    }
  }

  PROCESS_INFORMATION tray_ = {};
};

TEST_F(DriverXpTest, RecordsGoToTheTrayWindow) {
  CDriveTree tree;
  StartTray();
  std::wstring ex;
  ASSERT_TRUE(printer::GetExchangeFolder(printer::ExchangeFolderCreation::kLastFolderOnly, &ex));
  // The e-book's folder does not exist, so no viewer is started for it.
  std::wstring job = CDriveTree::WriteJob(tree.Exchange(), 7, tree.Root() + L"missing\\book.lum");
  Control(tree, L"lumcore", "messages", "hello|world");
  Control(tree, L"LUMXCore", "ConvertFileToLUMX.message", "lumx says");
  DriverRun run = RunDriver(L"PrinterDriverXP.exe", Args(job, ex, 7, 1, 3), 7);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(run.views.empty() || run.views.back().status == 0) << "nothing goes into the view before Vista";
  // The start record arrives twice, lumcore's two messages follow as detail with percent 0, then
  // the LUMX start record, LUMXCore's message and the done record.
  std::vector<std::string> expected = {kStart,          kStart, "[4,0,,hello]", "[4,0,,world]", kLumx,
                                       "[4,0,,lumx says]", kDone};
  EXPECT_EQ(TrayRecords(tree), expected);
  for (const auto& line : Log(tree, L"ZelTavikTray")) {
    if (line.rfind("WM_COPYDATA", 0) == 0) {
      // Every record arrives by WM_COPYDATA with the same dwData and a 2096-byte payload.
      EXPECT_EQ(line.find("WM_COPYDATA dwData=0x10001 size=2096 "), 0u);
    }
    if (line.rfind("record", 0) == 0) {
      EXPECT_NE(line.find(" wholeChain=0 "), std::string::npos);
    }
  }
  EXPECT_FALSE(testsupport::FileExists(ex + L"7.ini"));
  // This run leaves no 7.ini in the exchange folder or in Result.
  EXPECT_FALSE(testsupport::FileExists(ex + L"Result\\7.ini"));
}

TEST_F(DriverXpTest, FailuresEndWithStatusFive) {
  CDriveTree tree;
  StartTray();
  std::wstring ex = tree.Exchange();
  std::wstring job = CDriveTree::WriteJob(ex, 7, tree.Output() + L"book.lum");
  // Each failure ends with status 5 and percent 100, with the result code appended as the error
  // ID.
  auto detail = [](int code) { return "[5,100,打印出错！,打印过程出现错误，结果文件生成失败。错误ID: " + std::to_string(code) + "]"; };
  struct Case {
    const char* name;
    int mode;
    std::function<void()> setUp;
    int result;
    // Each case pairs a mode and a setup with the expected driver result. A setup may set a
    // control value, remove one engine DLL, or swap in a build that lacks an export.
    std::string mustSee;  // a record of the road, besides the final one
  } cases[] = {
      {"bad mode", 3, [] {}, -1, kStart},
      {"blank result", 1, [&] { Control(tree, L"lumcore", "result", "3501"); }, 3501, kStart},
      {"lumcore fails", 1, [&] { Control(tree, L"lumcore", "result", "7"); }, 7,
       "[4,100,转换过程出现错误，LUM文件生成失败。错误ID: 7, ]"},
      {"LUMXCore fails", 1, [&] { Control(tree, L"LUMXCore", "ConvertFileToLUMX", "9"); }, 9, kLumx},
      {"lumcore missing", 1, [&] { tree.SetEngine(L"lumcore.dll", nullptr); }, 126, kStart},
      {"lumcore lacks an export", 1, [&] { tree.SetEngine(L"lumcore.dll", L"lumcore_lacking.dll"); }, -101,
       "[4,100,LumCore.dll调用失败, ]"},
      {"lumcore lacks an export, older mode", 2, [&] { tree.SetEngine(L"lumcore.dll", L"lumcore_lacking.dll"); },
       -108, "[4,100,LumCore.dll调用失败, ]"},
      {"LUMXCore missing", 1, [&] { tree.SetEngine(L"LUMXCore.dll", nullptr); }, -119,
       "[4,100,PDFToLUMX.dll调用失败！, ]"},
      {"LUMXCore without its export", 1, [&] { tree.SetEngine(L"LUMXCore.dll", L"LUMXCore_noconvert.dll"); },
       -120, "[4,100,检测不到PDFToLUMX中的输出函数！, ]"},
      {"no temporary PDF", 1, [&] { Control(tree, L"lumcore", "noPdf", "1"); }, -117, "[4,66, ,临时数据未生成！]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removing the logs and controls keeps one case's output and failure settings out of the next
    // case.
    for (const wchar_t* name : {L"lumcore", L"LUMXCore", L"Parsifex", L"ZelTavikTray", L"PrinterDriver"}) {
      DeleteFileW((tree.Logs() + name + L".log").c_str());
      DeleteFileW((tree.Logs() + name + L".ctl").c_str());
    }
    // An earlier case may have removed or replaced a DLL, so both are restored before this case's
    // change.
    tree.SetEngine(L"lumcore.dll", L"lumcore.dll");
    tree.SetEngine(L"LUMXCore.dll", L"LUMXCore.dll");
    c.setUp();
    RunDriver(L"PrinterDriverXP.exe", Args(job, ex, 7, c.mode, 3), 7);
    EXPECT_EQ(DriverResult(tree, 7), std::to_string(c.result));
    auto records = TrayRecords(tree);
    ASSERT_FALSE(records.empty());
    // Result 3501 gets its own blank-result detail text instead of the generic one.
    EXPECT_EQ(records.back(), c.result == 3501 ? "[5,100,打印出错！,打印结果是空白文件。错误ID: 3501]" : detail(c.result));
    EXPECT_TRUE(Contains(records, c.mustSee));
    EXPECT_FALSE(Contains(records, kDone));
    // The temporary PDF is removed on every failure road.
    EXPECT_FALSE(testsupport::FileExists(ex + L"7.tmp"));
  }
}

TEST_F(DriverXpTest, MissingParsifexIsIgnored) {
  CDriveTree tree;
  StartTray();
  tree.SetEngine(L"Parsifex.dll", nullptr);
  std::wstring ex = tree.Exchange();
  std::wstring job = CDriveTree::WriteJob(ex, 7, tree.Root() + L"missing\\book.lum");
  RunDriver(L"PrinterDriverXP.exe", Args(job, ex, 7, 1, 3), 7);
  EXPECT_EQ(DriverResult(tree, 7), "0");
  auto lumx = Log(tree, L"LUMXCore");
  ASSERT_FALSE(lumx.empty());
  // Without Parsifex, the destination and second names passed to LUMXCore are empty, yet the job
  // still completes.
  EXPECT_NE(lumx[0].find(" destination= second= "), std::string::npos);
  EXPECT_EQ(TrayRecords(tree).back(), kDone);
}

TEST_F(DriverXpTest, WholeChainEstimatorReportsCarryTheFirstCallsJobId) {
  CDriveTree tree;
  tree.SetEngine(L"ZelTavikTray.exe", L"ZelTavikTray.exe");
  std::wstring missing = tree.Root() + L"missing\\";
  // Two jobs, 61 and 62, run in one whole-chain call, each with an output in a missing folder; the
  // words then and now are passed as given.
  std::wstring args = L"wholechain then DocA 61 " + Quote(missing + L"a.lumx") + L" now DocB 62 " +
                      Quote(missing + L"b.lumx") + L" now";
  RunDriver(L"PrinterDriverXP.exe", args, 61);
  dptest::CloseTrayProgram();
  auto driver = Log(tree, L"PrinterDriver");
  EXPECT_TRUE(Contains(driver, "wholechain 61 1"));
  EXPECT_TRUE(Contains(driver, "wholechain 62 1"));

  auto records = TrayRecordFields(tree);
  // The estimator's reports: status 4 without texts, on the per-job road.
  int estimatorReports = 0, duringSecondCall = 0;
  bool secondStarted = false;
  for (const auto& r : records) {
    // Job 62's status 3 record marks the point after which the second call is running.
    if (r.wholeChain == 1 && r.jobId == 62 && r.status == 3) secondStarted = true;
    // Estimator reports are recognised as status 4 records with no texts, sent per job rather than
    // whole-chain.
    if (r.wholeChain == 0 && r.status == 4 && r.statusText.empty() && r.detailText.empty()) {
      ++estimatorReports;
      // Even while job 62 runs, each estimator report carries job 61's id.
      EXPECT_EQ(r.jobId, 61);
      if (secondStarted) ++duringSecondCall;
    }
  }
  EXPECT_GE(estimatorReports, 2);
  EXPECT_GE(duringSecondCall, 1);
  std::vector<std::string> finals;
  for (const auto& r : records)
    if (r.wholeChain == 1 && r.status == 2) finals.push_back(std::to_string(r.jobId) + " " + r.statusText);
  EXPECT_EQ(finals, (std::vector<std::string>{"61 打印完成！", "62 打印完成！"}));
}

// In-process: the pre-Vista result handling through the shell seam. This is
// the only test of the program that loads the engines.
TEST(ProcessInProcess, ResultOpensOnlyLocalEbooksAndHighJobIdsAreSilent) {
  if (!testsupport::RunningUnderWine()) GTEST_SKIP() << "changes the machine's registry";
  CDriveTree tree;
  std::wstring ex;
  ASSERT_TRUE(printer::GetExchangeFolder(printer::ExchangeFolderCreation::kLastFolderOnly, &ex));
  std::vector<std::wstring> opened;
  // Setting newerWindows to 0 takes the pre-Vista road. pause becomes a no-op, and shellOpen
  // records names instead of opening them.
  drivepane::TestSeams().newerWindows = 0;
  drivepane::TestSeams().pause = [](DWORD) {};
  drivepane::TestSeams().shellOpen = [&](const std::wstring& name) { opened.push_back(name); };
  // The fake tray captures the records sent during this test.
  dptest::CFakeTray tray;
  struct Case {
    const wchar_t* lumFile;  // relative to the output folder unless absolute
    bool opens;
  } cases[] = {{L"book.lum", true},
               {L"BOOK2.LUMX", true},
               {L"tool.exe", false},
               {L"\\\\server\\share\\book.lum", false},
               {L"never-written\\book.lum", false}};
  unsigned id = 21;
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.lumFile));
    opened.clear();
    // A path starting with a backslash is used as given; any other path is joined to the output
    // folder.
    std::wstring lum = c.lumFile[0] == L'\\' ? c.lumFile : tree.Output() + c.lumFile;
    std::wstring job = CDriveTree::WriteJob(tree.Exchange(), id, lum);
    // Each case uses a new job id, starting at 21. In mode 2 the result ini in the exchange folder
    // is consumed.
    EXPECT_EQ(drivepane::ProcessPSFileToX(job.c_str(), ex.c_str(), id, 2, 0, 0, nullptr), 0);
    EXPECT_EQ(opened, c.opens ? std::vector<std::wstring>{lum} : std::vector<std::wstring>{});
    EXPECT_FALSE(testsupport::FileExists(ex + std::to_wstring(id) + L".ini"));
    ++id;
  }

  tray.seen.clear();
  opened.clear();
  // Job id 12345 takes the other path: nothing opens, no status 2 record goes out, and its ini is
  // left behind.
  std::wstring job = CDriveTree::WriteJob(tree.Exchange(), 12345, tree.Output() + L"quiet.lum");
  EXPECT_EQ(drivepane::ProcessPSFileToX(job.c_str(), ex.c_str(), 12345, 2, 0, 0, nullptr), 0);
  EXPECT_TRUE(opened.empty());
  for (const auto& s : tray.seen) EXPECT_NE(s.record.status, 2);
  EXPECT_TRUE(testsupport::FileExists(ex + L"12345.ini")) << "no result handling for the workbench's own jobs";
  DeleteFileW((ex + L"12345.ini").c_str());
  // Restores the default seams so later code in this process uses the real ones.
  drivepane::TestSeams() = drivepane::Seams();
}
