// Starts ZelTavikTray.exe as the workbench does, finds its window by title,
// sends it print status records and closes it.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "PrintStatusRecord.h"
#include "test_support.h"

using namespace testsupport;

namespace {

// A started process; a process that is still running at the end is ended.
class CChildProcess {
 public:
  // The program path is quoted and the arguments are appended as given, so a non-empty argument
  // string must start with a blank, as " /nowindow" does. CreateProcessW may write into its
  // command-line buffer, so a mutable string buffer is passed.
  explicit CChildProcess(const std::wstring& arguments) {
    std::wstring command = L"\"" + ProgramDir() + L"ZelTavikTray.exe\"" + arguments;
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    if (CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi_)) started_ = true;
  }
  // A zero-timeout wait that reports WAIT_TIMEOUT means the child is still running. It is then
  // ended with exit code 1 before its handles are closed, so a failed test does not leave a tray
  // window behind.
  ~CChildProcess() {
    if (!started_) return;
    if (WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(pi_.hProcess, 1);
    CloseHandle(pi_.hThread);
    CloseHandle(pi_.hProcess);
  }
  CChildProcess(const CChildProcess&) = delete;
  CChildProcess& operator=(const CChildProcess&) = delete;

  bool Started() const { return started_; }
  // Exit code, or -1 when it did not end in time.
  long Wait(DWORD ms) {
    if (WaitForSingleObject(pi_.hProcess, ms) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    GetExitCodeProcess(pi_.hProcess, &code);
    return (long)code;
  }

 private:
  PROCESS_INFORMATION pi_ = {};
  bool started_ = false;
};

// Polls for the window title every 100 ms and always tries at least once, so withinMs of 0 is a
// single lookup. The unsigned subtraction of tick counts stays correct if GetTickCount wraps.
HWND FindTray(DWORD withinMs) {
  DWORD start = GetTickCount();
  for (;;) {
    HWND hwnd = FindWindowW(nullptr, L"ZelTavikTray");
    if (hwnd || GetTickCount() - start >= withinMs) return hwnd;
    Sleep(100);
  }
}

bool Contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class TrayTest : public ::testing::Test {
 protected:
  // A window that is already open would be found by title in place of the child's window. The
  // single-instance check would also make the child end at once, so the test stops here.
  void SetUp() override {
    SetEnvironmentVariableW(L"TAVIK_STANDIN_DIR", dir_.Path().c_str());
    ASSERT_EQ(FindWindowW(nullptr, L"ZelTavikTray"), nullptr) << "a tray window is already open";
  }
  void TearDown() override { SetEnvironmentVariableW(L"TAVIK_STANDIN_DIR", nullptr); }
  std::vector<std::string> Log() { return StandinLog(dir_.Path(), L"ZelTavikTray"); }

  TempDir dir_;
};

TEST_F(TrayTest, WindowLogsStatusRecordsAndEndsOnClose) {
  CChildProcess tray(L"");
  ASSERT_TRUE(tray.Started());
  HWND hwnd = FindTray(15000);
  ASSERT_NE(hwnd, nullptr);

  // The record is zeroed so that the text fields not written here are empty terminated strings in
  // the record log line.
  PrintStatusRecord record;
  std::memset(&record, 0, sizeof record);
  record.jobId = 20005;
  record.percent = 42;
  record.status = kPrintStatusMessage;
  wcscpy(record.statusText, L"Converting");
  wcscpy(record.detailText, L"Page 3 of 9");
  // The record's size is expected to be 2096 bytes and the identifier 0x10001, as the expected log
  // line shows. Only a payload of exactly the record's size gets the jobId and text fields.
  COPYDATASTRUCT cds = {kPrintStatusCopyDataId, sizeof record, &record};
  EXPECT_EQ(SendMessageW(hwnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)), TRUE);

  char command[40] = {};
  // A 40-byte payload does not match the record size, so the tray logs only the identifier and
  // size, and still answers TRUE.
  COPYDATASTRUCT other = {0x20002, sizeof command, command};
  EXPECT_EQ(SendMessageW(hwnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&other)), TRUE);

  // The close message is posted, not sent, so the tray handles it on its own thread. The window's
  // destruction then posts quit code 0, which becomes the exit code checked below.
  PostMessageW(hwnd, WM_CLOSE, 0, 0);
  EXPECT_EQ(tray.Wait(15000), 0);
  EXPECT_EQ(FindWindowW(nullptr, L"ZelTavikTray"), nullptr);

  auto log = Log();
  EXPECT_TRUE(Contains(log, "window created"));
  EXPECT_TRUE(Contains(log, "WM_COPYDATA dwData=0x10001 size=2096 jobId=20005 value=42 status=4 text=Page 3 of 9"));
  EXPECT_TRUE(Contains(log, "WM_COPYDATA dwData=0x20002 size=40"));
  EXPECT_TRUE(Contains(log, "WM_CLOSE"));
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), "exit");
}

// The first instance owns a named mutex. The second start logs "already running" and returns 0
// before creating anything, so exactly one "window created" line is expected.
TEST_F(TrayTest, SecondStartEndsAtOnceAndLeavesTheFirstWindow) {
  CChildProcess first(L"");
  ASSERT_TRUE(first.Started());
  HWND hwnd = FindTray(15000);
  ASSERT_NE(hwnd, nullptr);

  CChildProcess second(L"");
  ASSERT_TRUE(second.Started());
  EXPECT_EQ(second.Wait(15000), 0);
  EXPECT_EQ(FindWindowW(nullptr, L"ZelTavikTray"), hwnd);
  EXPECT_TRUE(IsWindow(hwnd));
  // A zero wait returning -1 shows the first process is still running after the second has ended.
  EXPECT_EQ(first.Wait(0), -1) << "the first instance still runs";
  EXPECT_TRUE(Contains(Log(), "already running"));

  PostMessageW(hwnd, WM_CLOSE, 0, 0);
  EXPECT_EQ(first.Wait(15000), 0);
  auto log = Log();
  EXPECT_EQ(std::count(log.begin(), log.end(), "window created"), 1);
}

// Two cases reach the windowless mode: the command-line switch and the "nowindow" control key. The
// lifetime key is set in both cases, so each process ends after 3 seconds instead of the default
// 30.
TEST_F(TrayTest, WindowlessVariantIsNeverFound) {
  struct Case {
    const char* name;
    const wchar_t* arguments;
    bool byControl;
  } cases[] = {{"switch", L" /nowindow", false}, {"control file", L"", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The control file and log are deleted between cases, so the control-file case's key and log
    // lines cannot affect the switch case, and each check sees one run only.
    DeleteFileW((dir_ / L"ZelTavikTray.ctl").c_str());
    DeleteFileW((dir_ / L"ZelTavikTray.log").c_str());
    if (c.byControl) SetStandinControl(dir_.Path(), L"ZelTavikTray", "nowindow", "1");
    SetStandinControl(dir_.Path(), L"ZelTavikTray", "nowindow.lifetimeMs", "3000");
    CChildProcess tray(c.arguments);
    ASSERT_TRUE(tray.Started());
    // Look only once the program runs, so a slow start cannot pass the test.
    for (int i = 0; i < 100 && !Contains(Log(), "no window"); ++i) Sleep(100);
    ASSERT_TRUE(Contains(Log(), "no window"));
    // The process is known to be running here, so a second-long search that finds nothing shows
    // that no window exists yet. The window-created check after exit confirms it never did.
    EXPECT_EQ(FindTray(1000), nullptr);
    EXPECT_EQ(tray.Wait(15000), 0);
    EXPECT_FALSE(Contains(Log(), "window created"));
  }
}

// The "start" line is written before the delay begins. Once the log is non-empty, the process is
// running, and a half-second search should still find no window under a 2-second delay.
TEST_F(TrayTest, DelayedWindowAppearsOnlyAfterTheDelay) {
  SetStandinControl(dir_.Path(), L"ZelTavikTray", "windowDelayMs", "2000");
  CChildProcess tray(L"");
  ASSERT_TRUE(tray.Started());
  for (int i = 0; i < 100 && Log().empty(); ++i) Sleep(100);
  ASSERT_FALSE(Log().empty());
  EXPECT_EQ(FindTray(500), nullptr);
  HWND hwnd = FindTray(15000);
  ASSERT_NE(hwnd, nullptr);
  PostMessageW(hwnd, WM_CLOSE, 0, 0);
  EXPECT_EQ(tray.Wait(15000), 0);
}

}  // namespace
