// The real program in a prepared install tree: its main window as a user
// and other processes meet it (class, title, size, tabs, pages), a command
// line handed over at start and what the sender program delivers.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "ConvertPageRes.h"
#include "Layout.h"
#include "MainWndRes.h"
#include "MergePageRes.h"
#include "TestInstallTree.h"
#include "UiTestSupport.h"
#include "ZelvoTavikDlg.h"
#include "test_support.h"

using namespace testsupport;

namespace {

// A started program, ended at the latest when the object goes.
class CRunningProgram {
 public:
  // commandLine is handed over as it is: the program is named apart.
  CRunningProgram(const std::wstring& program, std::wstring commandLine) {
    STARTUPINFOW startup = {sizeof(startup)};
    if (!CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &info_))
      info_.hProcess = nullptr;
    else
      CloseHandle(info_.hThread);
  }
  ~CRunningProgram() {
    if (!info_.hProcess) return;
    if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(info_.hProcess, 99);
    CloseHandle(info_.hProcess);
  }
  DWORD ProcessId() const { return info_.dwProcessId; }
  bool HasEnded() { return !info_.hProcess || WaitForSingleObject(info_.hProcess, 0) == WAIT_OBJECT_0; }
  int Wait(DWORD ms) {
    if (WaitForSingleObject(info_.hProcess, ms) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    GetExitCodeProcess(info_.hProcess, &code);
    return static_cast<int>(code);
  }

 private:
  PROCESS_INFORMATION info_ = {};
};

struct CFind {
  DWORD processId;
  HWND found;
};

BOOL CALLBACK FindMain(HWND window, LPARAM context) {
  auto* find = reinterpret_cast<CFind*>(context);
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (wcscmp(name, L"Zelvo Tavik") == 0 && owner == find->processId && IsWindowVisible(window)) {
    find->found = window;
    return FALSE;
  }
  return TRUE;
}

struct CChildren {
  std::vector<HWND> windows;
};

BOOL CALLBACK CollectChild(HWND window, LPARAM context) {
  auto* children = reinterpret_cast<CChildren*>(context);
  children->windows.push_back(window);
  return TRUE;
}

// Direct children of parent.
std::vector<HWND> Children(HWND parent) {
  CChildren all;
  EnumChildWindows(parent, &CollectChild, reinterpret_cast<LPARAM>(&all));
  std::vector<HWND> direct;
  for (HWND child : all.windows)
    if (GetParent(child) == parent) direct.push_back(child);
  return direct;
}

RECT ChildRect(HWND parent, HWND child) {
  RECT rect;
  GetWindowRect(child, &rect);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// The visible page: the child dialog that holds control (1040: the merge
// page's list, 1004: the convert page's source edit).
bool PageWithControlIsVisible(HWND main, int control) {
  for (HWND child : Children(main))
    if (IsWindowVisible(child) && GetDlgItem(child, control)) return true;
  return false;
}

class MainProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    tree_.SetUiLanguage(L"ENU");
    std::wstring missing;
    ASSERT_TRUE(tree_.InstallProgram(&missing)) << Narrow(missing);
    SetEnvironmentVariableW(L"TAVIK_MESSAGEBOX_LOG", (sandbox_.standins / L"MessageBox.log").c_str());
  }

  void TearDown() override {
    for (int i = 0; i < 50; ++i) {
      HWND tray = FindWindowW(nullptr, L"ZelTavikTray");
      if (!tray) break;
      PostMessageW(tray, WM_CLOSE, 0, 0);
      Sleep(100);
    }
    SetEnvironmentVariableW(L"TAVIK_MESSAGEBOX_LOG", nullptr);
    SetEnvironmentVariableW(L"TAVIK_START_JOBS", nullptr);
  }

  static HWND WaitForMainWindow(CRunningProgram& program) {
    for (int i = 0; i < 300; ++i) {
      CFind find = {program.ProcessId(), nullptr};
      EnumWindows(&FindMain, reinterpret_cast<LPARAM>(&find));
      if (find.found) return find.found;
      if (program.HasEnded()) return nullptr;
      Sleep(100);
    }
    return nullptr;
  }

  // Runs the sender program; its exit code is the window's answer.
  static int Send(const std::vector<std::wstring>& arguments) {
    std::wstring program = ProgramDir() + L"TavikSend.exe";
    std::wstring commandLine = L"\"" + program + L"\"";
    for (const std::wstring& argument : arguments) commandLine += L" \"" + argument + L"\"";
    CRunningProgram sender(program, commandLine);
    return sender.Wait(60000);
  }

  static std::wstring Text(UINT id) {
    HMODULE texts = LoadLibraryExW((ProgramDir() + L"LexpackEN.dll").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    wchar_t buffer[512] = {};
    LoadStringW(texts, id, buffer, 512);
    FreeLibrary(texts);
    return buffer;
  }

  wbtest::CTestInstallTree tree_;
  StandinSandbox sandbox_;
};

TEST_F(MainProgram, WindowTabsPagesAndAMeldCommandLine) {
  CRunningProgram program(tree_.ProgramPath(), L"Meld 8 C:\\a.pdf ");
  HWND window = WaitForMainWindow(program);
  ASSERT_NE(nullptr, window);

  wchar_t title[128] = {};
  GetWindowTextW(window, title, 128);
  EXPECT_EQ(L"Zelvo Tavik" + Text(314), std::wstring(title));
  RECT frame;
  GetWindowRect(window, &frame);
  EXPECT_EQ(783, frame.right - frame.left);
  EXPECT_EQ(500, frame.bottom - frame.top);

  std::vector<RECT> tabs;
  for (HWND child : Children(window)) {
    wchar_t name[32] = {};
    GetClassNameW(child, name, 32);
    if (lstrcmpiW(name, L"Static") == 0 && GetDlgCtrlID(child) == 0xFFFF) tabs.push_back(ChildRect(window, child));
  }
  ASSERT_EQ(5u, tabs.size());
  std::sort(tabs.begin(), tabs.end(), [](const RECT& a, const RECT& b) { return a.top < b.top; });
  for (size_t i = 0; i < tabs.size(); ++i) {
    EXPECT_EQ(24, tabs[i].left);
    EXPECT_EQ(126, tabs[i].right);
    EXPECT_EQ(84 + 74 * static_cast<int>(i), tabs[i].top);
    EXPECT_EQ(72, tabs[i].bottom - tabs[i].top);
  }
  // The command line showed the merge page.
  EXPECT_TRUE(PageWithControlIsVisible(window, IDC_MERGE_LIST));
  EXPECT_FALSE(PageWithControlIsVisible(window, IDC_CONVERT_SOURCE));

  // A click on the convert tab brings its page back.
  POINT inTab = {tabs[0].left + 10, tabs[0].top + 10};
  HWND convertTab = ChildWindowFromPoint(window, inTab);
  SendMessageW(convertTab, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
  SendMessageW(convertTab, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
  EXPECT_TRUE(PageWithControlIsVisible(window, IDC_CONVERT_SOURCE));

  // The sender reaches the running window.
  EXPECT_EQ(1, Send({L"line", L"Meld 4 C:\\b "}));
  EXPECT_TRUE(PageWithControlIsVisible(window, IDC_MERGE_LIST));
  EXPECT_EQ(0, Send({L"line", L""}));
  for (const std::vector<std::wstring>& hostile :
       {std::vector<std::wstring>{L"raw", L"0x10001", L"100"}, {L"raw", L"0x20002", L"39"},
        {L"raw", L"0x20001", L"12"}}) {
    EXPECT_EQ(1, Send(hostile)) << Narrow(hostile[1]);
  }
  EXPECT_EQ(1, Send({L"estimator", L"2", L"-1", L"0.2", L"0.3", L"0.1"}));
  EXPECT_EQ(1, Send({L"status", L"12345", L"0", L"1"}));
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((sandbox_.temp.Path() + L"Tavik\\Message.ini").c_str()))
      << "a status of another job is not noted";

  PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDC_MAIN_CLOSE, BN_CLICKED), 0);
  EXPECT_EQ(0, program.Wait(30000));
  EXPECT_EQ("", ReadFileBytes(sandbox_.standins / L"MessageBox.log"));
}

// The program's visible top-level windows, shadows left out: what a person sees.
struct CShown {
  DWORD processId;
  std::vector<HWND> windows;
};

BOOL CALLBACK CollectShown(HWND window, LPARAM context) {
  auto* shown = reinterpret_cast<CShown*>(context);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  if (owner == shown->processId && IsWindowVisible(window) && wcscmp(name, L"DuskyShadowWnd") != 0 &&
      wcscmp(name, L"#32768") != 0)
    shown->windows.push_back(window);
  return TRUE;
}

std::vector<HWND> ShownWindows(DWORD processId) {
  CShown shown = {processId, {}};
  EnumWindows(&CollectShown, reinterpret_cast<LPARAM>(&shown));
  return shown.windows;
}

// The window of class "Zelvo Tavik" of the process, shown or not yet.
HWND MainClassWindow(DWORD processId) {
  for (HWND window = FindWindowW(L"Zelvo Tavik", nullptr); window;
       window = FindWindowExW(nullptr, window, L"Zelvo Tavik", nullptr)) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == processId) return window;
  }
  return nullptr;
}

// From the start on, something of the program is on the screen: the splash
// window stays until the main window shows. A sender started with the
// program, as other programs pass documents, is answered within seconds as
// soon as the window shows, and what it passed is done.
TEST_F(MainProgram, StartUpShowsNoGapAndAnswersASenderAtOnce) {
  CRunningProgram program(tree_.ProgramPath(), L"");
  std::atomic<int> sent{-1};
  std::atomic<DWORD> answer{0};
  std::thread sender([&] {
    // Sent once the window shows, as the splash goes: how long the start
    // before it takes is the machine's, not the window's.
    HWND window = nullptr;
    for (int i = 0; i < 6000 && !(window && IsWindowVisible(window)) && !program.HasEnded(); ++i) {
      window = MainClassWindow(program.ProcessId());
      if (!(window && IsWindowVisible(window))) Sleep(5);
    }
    if (!window) return;
    std::wstring line = L"Meld 8 C:\\a.pdf ";
    COPYDATASTRUCT copy = {0, static_cast<DWORD>((line.size() + 1) * sizeof(wchar_t)), &line[0]};
    DWORD_PTR result = 0;
    sent = SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy),
                               SMTO_NORMAL | SMTO_ABORTIFHUNG, 2000, &result) != 0;
    answer = static_cast<DWORD>(result);
  });
  bool anySeen = false, gap = false;
  HWND window = nullptr;
  for (int i = 0; i < 3000 && !window && !program.HasEnded(); ++i) {
    std::vector<HWND> shown = ShownWindows(program.ProcessId());
    for (HWND one : shown) {
      wchar_t name[64] = {};
      GetClassNameW(one, name, 64);
      if (wcscmp(name, L"Zelvo Tavik") == 0) window = one;
    }
    if (anySeen && shown.empty()) gap = true;
    anySeen = anySeen || !shown.empty();
    if (!window) Sleep(5);
  }
  sender.join();
  ASSERT_NE(nullptr, window);
  EXPECT_FALSE(gap) << "nothing of the program on the screen between the splash and the main window";
  EXPECT_EQ(1, sent.load()) << "the window did not answer within 2 s";
  EXPECT_EQ(1u, answer.load());
  // The splash goes once the main window is up; the sender's line was done.
  for (int i = 0; i < 100 && ShownWindows(program.ProcessId()).size() > 1; ++i) Sleep(50);
  EXPECT_EQ(1u, ShownWindows(program.ProcessId()).size());
  EXPECT_TRUE(PageWithControlIsVisible(window, IDC_MERGE_LIST));

  PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDC_MAIN_CLOSE, BN_CLICKED), 0);
  EXPECT_EQ(0, program.Wait(30000));
}

void Press(bool click) {
  INPUT input[2] = {};
  input[0].type = input[1].type = click ? INPUT_MOUSE : INPUT_KEYBOARD;
  if (click) {
    input[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    input[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  } else {
    input[0].ki.wVk = input[1].ki.wVk = 'A';
    input[1].ki.dwFlags = KEYEVENTF_KEYUP;
  }
  SendInput(2, input, sizeof(INPUT));
}

// Input goes to the foreground window of the shared display, which other
// test programs' windows may take: make `window` the one just before input.
void BringToFront(HWND window) {
  for (int i = 0; i < 20 && GetForegroundWindow() != window; ++i) {
    SetForegroundWindow(window);
    Sleep(50);
  }
}

// The About window goes at the first click on it, or the first key, and
// the main window then takes the next click at once.
TEST_F(MainProgram, AboutWindowGoesAtTheFirstClickOrKey) {
  CRunningProgram program(tree_.ProgramPath(), L"");
  HWND window = WaitForMainWindow(program);
  ASSERT_NE(nullptr, window);
  for (int i = 0; i < 100 && ShownWindows(program.ProcessId()).size() > 1; ++i) Sleep(50);
  for (bool click : {true, false}) {
    SCOPED_TRACE(click ? "click" : "key");
    PostMessageW(window, WM_COMMAND, MAKEWPARAM(32808, BN_CLICKED), 0);
    HWND about = nullptr;
    for (int i = 0; i < 100 && !about; ++i) {
      for (HWND one : ShownWindows(program.ProcessId()))
        if (one != window) about = one;
      if (!about) Sleep(50);
    }
    ASSERT_NE(nullptr, about);
    RECT rect;
    GetWindowRect(about, &rect);
    SetCursorPos((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    Sleep(200);
    BringToFront(about);
    Press(click);
    bool gone = false;
    for (int i = 0; i < 20 && !gone; ++i) {
      gone = !IsWindow(about);
      if (!gone) Sleep(50);
    }
    EXPECT_TRUE(gone);
    if (!gone) {
      Press(click);
      for (int i = 0; i < 100 && IsWindow(about); ++i) Sleep(50);
    }
  }
  // The help button opens its menu at the next click.
  RECT help;
  GetWindowRect(GetDlgItem(window, IDC_MAIN_HELP), &help);
  SetCursorPos((help.left + help.right) / 2, (help.top + help.bottom) / 2);
  Sleep(200);
  BringToFront(window);
  Press(true);
  HWND menu = nullptr;
  for (int i = 0; i < 40 && !(menu = FindWindowW(L"#32768", nullptr)); ++i) Sleep(50);
  EXPECT_NE(nullptr, menu);
  if (menu) PostMessageW(window, WM_CANCELMODE, 0, 0);
  for (int i = 0; i < 40 && IsWindowVisible(menu); ++i) Sleep(50);

  PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDC_MAIN_CLOSE, BN_CLICKED), 0);
  EXPECT_EQ(0, program.Wait(30000));
}

TEST_F(MainProgram, JobRunnerResultReachesTheJobThroughTheWindow) {
  TempDir documents;
  std::wstring sample = documents / L"sample.ps", packaged = documents / L"sample.lumx";
  ASSERT_TRUE(WriteFileBytes(sample, "%!PS\nshowpage\n"));
  SetEnvironmentVariableW(L"TAVIK_START_JOBS", (sample + L"|" + packaged).c_str());
  // The job runner reports its end with code 7, and Message.ini says success.
  ASSERT_TRUE(WriteFileBytes(sandbox_.standins / L"Jobmule.ctl", "records=11:7:\r\nsuccess=1\r\n"));

  CRunningProgram program(tree_.ProgramPath(), L"");
  HWND window = WaitForMainWindow(program);
  ASSERT_NE(nullptr, window);
  SYSTEMTIME now;
  GetLocalTime(&now);
  wchar_t name[32];
  wsprintfW(name, L"%04u%02u%02u.log", now.wYear, now.wMonth, now.wDay);
  std::wstring dayLogPath = tree_.UserDataFolder() + L"log\\" + name;
  std::string dayLog;
  for (int i = 0; i < 600; ++i) {
    dayLog = ReadFileBytes(dayLogPath);
    if (dayLog.find("Output: " + Narrow(packaged)) != std::string::npos) break;
    Sleep(100);
  }
  PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDC_MAIN_CLOSE, BN_CLICKED), 0);
  EXPECT_EQ(0, program.Wait(30000));

  dayLog = ReadFileBytes(dayLogPath);
  size_t end = dayLog.find("Output: " + Narrow(packaged));
  ASSERT_NE(std::string::npos, end) << dayLog;
  EXPECT_NE(std::string::npos, dayLog.find(" Conversion failed after ", end)) << dayLog;
  EXPECT_NE(std::string::npos, dayLog.find("Succeeded: 0, failed: 1")) << dayLog;
  // The runner's code became the job's error message.
  wchar_t message[256];
  wsprintfW(message, Text(158).c_str(), 7);
  std::string jobLog = ReadFileBytes(documents / L"sample.log");
  EXPECT_NE(std::string::npos, jobLog.find(Narrow(message))) << jobLog;
}

// A remembered "keep" asks nothing at the close: the packaged conversion
// running in the job runner is stopped and kept as when the question is
// answered, and the next start runs it again.
TEST_F(MainProgram, TheConversionRunningAtACloseWithARememberedKeepIsKeptForTheNextStart) {
  TempDir documents;
  std::wstring sample = documents / L"sample.ps", packaged = documents / L"sample.lumx";
  ASSERT_TRUE(WriteFileBytes(sample, "%!PS\nshowpage\n"));
  const std::wstring map = tree_.UserDataFolder() + L"ParamTpl\\dirtpl.map";
  WritePrivateProfileStringW(L"Option", L"KeepIgnoreSkipOperation", L"TRUE", map.c_str());
  WritePrivateProfileStringW(L"Option", L"IgnoreSkip", L"FALSE", map.c_str());
  WritePrivateProfileStringW(L"Option", L"KeepSkipStartJobOperation", L"TRUE", map.c_str());
  WritePrivateProfileStringW(L"Option", L"SkipStartJob", L"FALSE", map.c_str());
  auto option = [&](const wchar_t* section, const wchar_t* key) {
    wchar_t value[300] = {};
    GetPrivateProfileStringW(section, key, L"<none>", value, 300, map.c_str());
    return std::wstring(value);
  };
  SYSTEMTIME now;
  GetLocalTime(&now);
  wchar_t name[32];
  wsprintfW(name, L"%04u%02u%02u.log", now.wYear, now.wMonth, now.wDay);
  const std::wstring dayLogPath = tree_.UserDataFolder() + L"log\\" + name;
  // The day-log entries of the packaged job that ended with verdict.
  auto ended = [&](const char* verdict) {
    std::string dayLog = ReadFileBytes(dayLogPath);
    size_t count = 0;
    for (size_t at = dayLog.find("Output: " + Narrow(packaged)); at != std::string::npos;
         at = dayLog.find("Output: " + Narrow(packaged), at + 1)) {
      size_t entryEnd = dayLog.find("\r\n\r\n", at);
      if (dayLog.substr(at, entryEnd - at).find(verdict) != std::string::npos) ++count;
    }
    return count;
  };

  {
    SetEnvironmentVariableW(L"TAVIK_START_JOBS", (sample + L"|" + packaged).c_str());
    ASSERT_TRUE(WriteFileBytes(sandbox_.standins / L"Jobmule.ctl", "wait=1\r\n"));
    CRunningProgram program(tree_.ProgramPath(), L"");
    HWND window = WaitForMainWindow(program);
    ASSERT_NE(nullptr, window);
    auto runnerWaits = [&] {
      for (const std::string& line : StandinLog(sandbox_.standins.Path(), L"Jobmule"))
        if (line == "waiting") return true;
      return false;
    };
    for (int i = 0; i < 600 && !runnerWaits(); ++i) Sleep(100);
    ASSERT_TRUE(runnerWaits());
    PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDC_MAIN_CLOSE, BN_CLICKED), 0);
    EXPECT_EQ(0, program.Wait(30000)) << "no question is left on screen";
    SetEnvironmentVariableW(L"TAVIK_START_JOBS", nullptr);
  }
  EXPECT_EQ(1u, ended(" Conversion failed after ")) << ReadFileBytes(dayLogPath);
  EXPECT_EQ(L"1", option(L"Option", L"JobHistoryCount"));
  const std::wstring kept = option(L"JobHistory", L"JobFile0");
  EXPECT_TRUE(GetFileAttributesW(kept.c_str()) != INVALID_FILE_ATTRIBUTES) << Narrow(kept);

  // The next start queues it again, and the runner now finishes it.
  ASSERT_TRUE(WriteFileBytes(sandbox_.standins / L"Jobmule.ctl", "success=1\r\n"));
  CRunningProgram program(tree_.ProgramPath(), L"");
  HWND window = WaitForMainWindow(program);
  ASSERT_NE(nullptr, window);
  for (int i = 0; i < 600 && ended(" Conversion succeeded in ") == 0; ++i) Sleep(100);
  PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDC_MAIN_CLOSE, BN_CLICKED), 0);
  EXPECT_EQ(0, program.Wait(30000));
  EXPECT_EQ(1u, ended(" Conversion succeeded in ")) << ReadFileBytes(dayLogPath);
  EXPECT_EQ(1u, ended(" Conversion failed after "));
}

BOOL CALLBACK FindAny(HWND window, LPARAM context) {
  auto* find = reinterpret_cast<CFind*>(context);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner != find->processId) return TRUE;
  find->found = window;
  return FALSE;
}

// True once process has a top-level window.
bool HasWindow(DWORD processId) {
  CFind find = {processId, nullptr};
  EnumWindows(&FindAny, reinterpret_cast<LPARAM>(&find));
  return find.found != nullptr;
}

// Logical pixels for the processes started while it lives (HKCU\Control
// Panel\Desktop LogPixels); the old state comes back with the object.
class CLogPixels {
 public:
  explicit CLogPixels(DWORD dpi) {
    RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE,
                    nullptr, &key_, nullptr);
    DWORD size = sizeof(old_);
    had_ = RegQueryValueExW(key_, L"LogPixels", nullptr, nullptr, reinterpret_cast<BYTE*>(&old_), &size) == 0;
    RegSetValueExW(key_, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi), sizeof(dpi));
  }
  ~CLogPixels() {
    if (had_)
      RegSetValueExW(key_, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&old_), sizeof(old_));
    else
      RegDeleteValueW(key_, L"LogPixels");
    RegCloseKey(key_);
  }

 private:
  HKEY key_ = nullptr;
  DWORD old_ = 0;
  bool had_ = false;
};

// At 96, 120 and 144 DPI the frame keeps its picture's size, and every
// control of the main window and of each page lies inside its page and
// inside the main window; a screenshot of each page at each DPI is kept.
TEST_F(MainProgram, EveryPageHoldsTogetherAt96120And144Dpi) {
  for (DWORD dpiValue : {96u, 120u, 144u}) {
    SCOPED_TRACE(dpiValue);
    CRunningProgram* started = nullptr;
    {
      // Set only until the program has its first window (the splash window),
      // which it makes after it has read the setting: other programs started
      // meanwhile see it too.
      CLogPixels dpi(dpiValue);
      started = new CRunningProgram(tree_.ProgramPath(), L"");
      for (int i = 0; i < 300 && !HasWindow(started->ProcessId()) && !started->HasEnded(); ++i) Sleep(50);
    }
    std::unique_ptr<CRunningProgram> program(started);
    HWND window = WaitForMainWindow(*program);
    ASSERT_NE(nullptr, window);
    RECT frame;
    GetWindowRect(window, &frame);
    EXPECT_EQ(783, frame.right - frame.left);
    EXPECT_EQ(500, frame.bottom - frame.top);
    RECT mainClient;
    GetClientRect(window, &mainClient);
    auto inside = [](const RECT& inner, const RECT& outer) {
      return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
             inner.bottom <= outer.bottom;
    };
    std::vector<HWND> pages;
    std::vector<RECT> tabs;
    for (HWND child : Children(window)) {
      RECT rect = ChildRect(window, child);
      wchar_t name[32] = {};
      GetClassNameW(child, name, 32);
      EXPECT_TRUE(inside(rect, mainClient)) << Narrow(name) << " " << GetDlgCtrlID(child) << " at " << rect.left
                                            << "," << rect.top << "-" << rect.right << "," << rect.bottom;
      if (wcscmp(name, L"#32770") == 0) pages.push_back(child);
      if (lstrcmpiW(name, L"Static") == 0 && GetDlgCtrlID(child) == 0xFFFF) tabs.push_back(rect);
    }
    ASSERT_EQ(5u, pages.size());
    for (HWND page : pages) {
      RECT pageClient;
      GetClientRect(page, &pageClient);
      for (HWND control : Children(page)) {
        if (!(GetWindowLongW(control, GWL_STYLE) & WS_VISIBLE)) continue;
        RECT rect = ChildRect(page, control);
        EXPECT_TRUE(inside(rect, pageClient))
            << "page with " << GetDlgCtrlID(GetWindow(page, GW_CHILD)) << ": control " << GetDlgCtrlID(control)
            << " at " << rect.left << "," << rect.top << "-" << rect.right << "," << rect.bottom << " of "
            << pageClient.right << "x" << pageClient.bottom;
      }
    }
    // Each page shown through its tab, as a person sees it.
    ASSERT_EQ(5u, tabs.size());
    std::sort(tabs.begin(), tabs.end(), [](const RECT& a, const RECT& b) { return a.top < b.top; });
    for (size_t i = 0; i < tabs.size(); ++i) {
      POINT inTab = {tabs[i].left + 10, tabs[i].top + 10};
      HWND tab = ChildWindowFromPoint(window, inTab);
      SendMessageW(tab, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
      SendMessageW(tab, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
      Sleep(300);
      std::wstring name = L"dpi" + std::to_wstring(dpiValue) + L"-page" + std::to_wstring(i + 1);
      EXPECT_TRUE(SaveScreenshot(window, name.c_str())) << Narrow(name);
    }

    PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDC_MAIN_CLOSE, BN_CLICKED), 0);
    EXPECT_EQ(0, program->Wait(30000));
  }
}

}  // namespace
