// The job monitor page in a test host: the log pane, progress, rows and
// counters, pausing and removing against the waiting list, the closing
// operations, the buttons and menu, the output chooser, and the execution
// thread's calls from a driver thread.
#include <windows.h>
#include <richedit.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cwchar>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ConverterLibrary.h"
#include "DataFolders.h"
#include "EngineCallbacks.h"
#include "ExecuteThread.h"
#include "HandleOwners.h"
#include "InfoWindowManage.h"
#include "JobProcess.h"
#include "JobQueueManage.h"
#include "KivResultDlg.h"
#include "Layout.h"
#include "ResourceHandle.h"
#include "TestQueueHost.h"
#include "UiTestSupport.h"
#include "UiThreadCall.h"
#include "test_support.h"

namespace {

// Returns the text of string resource id, so expectations follow the resource file and not fixed
// wording.
std::wstring S(UINT id) {
  CString text;
  text.LoadString(id);
  return text.Str();
}

// Formats resource string id with up to four integers, and arguments the format does not use are
// ignored. Fmt(208, 1, 2, 5) fills the first three. The result is limited to 511 characters.
std::wstring Fmt(UINT id, int a, int b = 0, int c = 0, int d = 0) {
  wchar_t text[512];
  swprintf(text, 512, S(id).c_str(), a, b, c, d);
  return text;
}

// Produces event names that differ per call and per process, so neither two tests nor two test
// programs running side by side open the same events. For example: base.monitor.4312.1, then
// base.monitor.4312.2.
std::wstring UniqueName(const wchar_t* base) {
  static int n = 0;
  return std::wstring(base) + L".monitor." + std::to_wstring(GetCurrentProcessId()) + L"." + std::to_wstring(++n);
}

// Page host whose closing flag and background bitmap each test sets directly.
class TestHost : public IMonitorPageHost {
 public:
  bool IsClosing() override { return closing; }
  HBITMAP GetBackgroundBitmap() override { return background; }
  bool closing = false;
  HBITMAP background = nullptr;
};

// The page's application side. Entries still in waiting when it is destroyed are deleted here,
// which frees jobs the tests queued and never let go. GetJobParameters returns null when
// withRecord is false.
class TestApp : public IMonitorAppSide {
 public:
  ~TestApp() {
    for (int i = 0; i < waiting.GetSize(); ++i) delete static_cast<CQueuedJob*>(waiting.GetAt(i));
  }
  CJobParameters* GetJobParameters() override { return withRecord ? &record : nullptr; }
  CKivEstimateEngine* GetEstimateEngine() override { return estimator; }
  CPtrArray* GetPendingJobs() override { return &waiting; }
  CJobListLock& GetJobListLock() override { return lock; }
  CString GetAppFolder() override { return L"C:\\Tavik\\"; }
  // Scans the waiting list under the same lock the page uses, so a check from the test thread
  // cannot race a change made from another thread.
  bool Holds(CQueuedJob* job) {
    CJobListGuard guard(lock);
    for (int i = 0; i < waiting.GetSize(); ++i)
      if (waiting.GetAt(i) == job) return true;
    return false;
  }

  bool withRecord = true;
  CJobParameters record;
  CKivEstimateEngine* estimator = nullptr;
  CPtrArray waiting;
  CJobListLock lock;
};

// Runs body on a thread of its own while this thread handles the page's messages.
void RunDriver(const std::function<void()>& body) {
  // The SendMessage calls inside body block until this thread handles them. The loop therefore
  // keeps pumping, waking at least every 10 ms, until body has finished; without the pump the
  // driver would wait for ever. The join then only collects a thread that is already done.
  std::atomic<bool> done{false};
  std::thread driver([&] {
    body();
    done = true;
  });
  while (!done) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    PumpMessages();
  }
  driver.join();
}

class MonitorPageTest : public UiTest {
 protected:
  // The event names are given before Create, and the events are opened only after it, giving the
  // test its own handles for EventSet. The page is sized 628 by 378 inside a 700 by 420 parent.
  // The record's paths are what the log pane writes for Start Job, and End Job names the output
  // with a .log extension.
  void SetUp() override {
    UiTest::SetUp();
    parent_ = CreateWindowExW(0, L"STATIC", L"host", WS_POPUP | WS_VISIBLE, 0, 0, 700, 420, nullptr, nullptr,
                              nullptr, nullptr);
    userName_ = UniqueName(L"UserJobProcess");
    autoName_ = UniqueName(L"AutoJobProcess");
    page_.SetJobEventNames(userName_.c_str(), autoName_.c_str());
    ASSERT_TRUE(page_.Create(parent_));
    SetWindowPos(page_.m_hWnd, nullptr, 0, 0, 628, 378, SWP_NOZORDER);
    page_.ShowPage(TRUE);
    userEvent_ = OpenEventW(EVENT_ALL_ACCESS, FALSE, userName_.c_str());
    autoEvent_ = OpenEventW(EVENT_ALL_ACCESS, FALSE, autoName_.c_str());
    app_.record.sourcePath[0] = 0;
    wcscpy(app_.record.sourcePath, L"C:\\in\\book.txt");
    wcscpy(app_.record.outputPath, L"C:\\out\\book.lum");
  }
  // The page window is destroyed before its parent, and the test's event handles are closed after
  // both.
  void TearDown() override {
    page_.DestroyWindow();
    DestroyWindow(parent_);
    CloseHandle(userEvent_);
    CloseHandle(autoEvent_);
    UiTest::TearDown();
  }

  // A queued entry with its row: in the waiting list, as the queue adds it.
  CQueuedJob* Queue(const wchar_t* source, std::vector<std::wstring> outputs = {L"C:\\out\\book.lum"}, int kind = 1) {
    // Targets are chained through tail, a pointer to the link still to be filled: for {a, b},
    // targetItems gets a and a's next gets b. The row is added before the entry joins app_.waiting
    // under the lock. From then on TestApp's destructor owns the entry, unless LetGo moves it to
    // finished_.
    auto* job = new CQueuedJob;
    job->kind = kind;
    job->sourceItems = new CJobSourceItem;
    wcscpy(job->sourceItems->sourcePath, source);
    CJobTargetItem** tail = &job->targetItems;
    for (const std::wstring& output : outputs) {
      *tail = new CJobTargetItem;
      wcscpy((*tail)->outputPath, output.c_str());
      tail = &(*tail)->next;
    }
    page_.AddQueueRow(job);
    CJobListGuard guard(app_.lock);
    app_.waiting.Add(job);
    return job;
  }
  // Runs job as the execution thread would, up to its end (not its let-go).
  void RunJob(CQueuedJob* job, int result) {
    // The calls come in the order the execution thread makes them. running and the current job
    // stay set for LetGo to clear, and OnJobEnd counts result 0 as success.
    job->running = 1;
    page_.SetCurrentJob(job);
    page_.OnJobStart();
    page_.FinishJobProgress(result);
    page_.OnJobEnd(result == 0);
  }
  // The execution thread lets go of a finished entry.
  void LetGo(CQueuedJob* job) {
    {
      // Under the lock, running is cleared and an entry that is not paused moves from waiting into
      // finished_, which then owns it. A paused entry stays in waiting for a later start. The
      // current job is cleared only after the lock is released.
      CJobListGuard guard(app_.lock);
      job->running = 0;
      for (int i = 0; i < app_.waiting.GetSize(); ++i) {
        if (app_.waiting.GetAt(i) != job || job->paused) continue;
        app_.waiting.RemoveAt(i);
        finished_.emplace_back(job);
        break;
      }
    }
    page_.SetCurrentJob(nullptr);
  }

  CKivJobQueueListCtrl& List() { return page_.GetList(); }
  int Icon(int row) { return List().GetItemImage(row); }
  std::wstring Cell(int row, int column) { return List().GetItemText(row, column).Str(); }
  // Returns the text of page control id, cut at 255 characters.
  std::wstring Label(UINT id) {
    wchar_t text[256] = {};
    GetDlgItemTextW(page_.m_hWnd, static_cast<int>(id), text, 256);
    return text;
  }
  // Clears selection and focus on every row (item -1), then selects the given rows without
  // focusing any of them. An empty vector leaves nothing selected.
  void Select(std::vector<int> rows) {
    List().SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    for (int row : rows) List().SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
  }
  // Sent like a menu pick: the id alone in wParam, notification code 0 and no control handle.
  void Command(UINT id) { SendMessageW(page_.m_hWnd, WM_COMMAND, id, 0); }
  // An NM_CLICK from the list, id 1024, as a mouse click would notify the page. The tests send it
  // after Select and before reading button states.
  void Click() {
    NMITEMACTIVATE click = {};
    click.hdr.hwndFrom = List().m_hWnd;
    click.hdr.idFrom = 1024;
    click.hdr.code = NM_CLICK;
    SendMessageW(page_.m_hWnd, WM_NOTIFY, 1024, reinterpret_cast<LPARAM>(&click));
  }
  bool Enabled(UINT id) { return IsWindowEnabled(GetDlgItem(page_.m_hWnd, static_cast<int>(id))) != FALSE; }
  // The line's pointer only has to live for the call, since SendMessageW returns after the page
  // has handled it.
  void Log(int type, const wchar_t* line) {
    SendMessageW(page_.m_hWnd, kLogLineMessage, static_cast<WPARAM>(type), reinterpret_cast<LPARAM>(line));
  }
  // Sends a report the way the page receives it: size set to the record's size, jobId -1, and
  // pageReport narrowed to a byte. pageReport and pageNumber are set only by the tests that check
  // the page counter.
  void Progress(float fraction, int remaining, int pageReport = 0, unsigned pageNumber = 1) {
    JobProgressRecord record = {};
    record.size = sizeof(record);
    record.pageReport = static_cast<uint8_t>(pageReport);
    record.page = pageNumber;
    record.fraction = fraction;
    record.remaining = remaining;
    record.jobId = -1;
    SendMessageW(page_.m_hWnd, kProgressMessage, 0, reinterpret_cast<LPARAM>(&record));
  }
  // The pane's paragraphs with their colours (-1: the automatic colour).
  std::vector<std::pair<std::wstring, COLORREF>> Paragraphs() {
    // Read through the handle only: the page's own wrapper is bound to it.
    CRichEditCtrl pane;
    // Rich edit ends paragraphs with '\r', so the pieces between them are paragraphs, and each
    // colour is read at a paragraph's first character. For "ab\rc", the pieces are "ab" at 0 and
    // "c" at 3. Empty pieces and the system window-text colour both read as kAuto.
    pane.m_hWnd = GetDlgItem(page_.m_hWnd, 1054);
    std::wstring text = pane.GetText().Str();
    std::vector<std::pair<std::wstring, COLORREF>> out;
    size_t start = 0;
    for (;;) {
      size_t end = text.find(L'\r', start);
      std::wstring piece = text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
      COLORREF color = piece.empty() ? static_cast<COLORREF>(-1) : pane.GetColorAt(static_cast<int>(start));
      if (color == GetSysColor(COLOR_WINDOWTEXT)) color = static_cast<COLORREF>(-1);
      out.emplace_back(piece, color);
      if (end == std::wstring::npos) break;
      start = end + 1;
    }
    // The wrapper is detached before it leaves scope, so it never acts on the page's window.
    pane.m_hWnd = nullptr;
    return out;
  }
  // Polls without waiting. If the event is auto-reset, a true result also resets it.
  bool EventSet(HANDLE event) { return WaitForSingleObject(event, 0) == WAIT_OBJECT_0; }

  // The estimator stand-in, given to the page's application for one test.
  class CScopedEstimator {
   public:
    // app_.estimator is set only when the library loads and exports both functions; otherwise it
    // stays null and the tests' ASSERT_NE stops them. The destructor releases the engine before
    // freeing the library holding its code. It also clears app_.estimator so that nothing reaches
    // a released engine.
    explicit CScopedEstimator(TestApp& app) : app_(app), library_(LoadLibraryW(L"KivEstimateTimeAndProgress.dll")) {
      auto create = library_ ? reinterpret_cast<PFN_CreateEstimateEngine>(GetProcAddress(library_, "CreateEstimateEngine"))
                             : nullptr;
      release_ = library_ ? reinterpret_cast<PFN_ReleaseEstimateEngine>(GetProcAddress(library_, "ReleaseEstimateEngine"))
                          : nullptr;
      if (create && release_) app_.estimator = create();
    }
    ~CScopedEstimator() {
      if (app_.estimator && release_) release_(app_.estimator);
      app_.estimator = nullptr;
      if (library_) FreeLibrary(library_);
    }
    // Copying is deleted because each object owns the library handle and the engine.
    CScopedEstimator(const CScopedEstimator&) = delete;
    CScopedEstimator& operator=(const CScopedEstimator&) = delete;

   private:
    TestApp& app_;
    HMODULE library_;
    PFN_ReleaseEstimateEngine release_ = nullptr;
  };

  // host_ and app_ precede page_, which is built from their addresses, so both exist first and are
  // destroyed after it. finished_ is declared last and so is destroyed first, deleting the jobs
  // LetGo handed over.
  TestHost host_;
  TestApp app_;
  CKivResultDlg page_{&host_, &app_};
  HWND parent_ = nullptr;
  std::wstring userName_, autoName_;
  HANDLE userEvent_ = nullptr, autoEvent_ = nullptr;
  std::vector<std::unique_ptr<CQueuedJob>> finished_;
};

// The value Paragraphs reports for a paragraph in the automatic colour.
constexpr COLORREF kAuto = static_cast<COLORREF>(-1);

// Five log lines give seven paragraphs. Start Job writes four, with the source and output taken
// from app_.record. The empty type-1 line writes nothing. Warning and error lines get their
// prefixes, in blue and red. End Job writes one.
TEST_F(MonitorPageTest, LogPaneWritesTheJobLinesWithColouredWarningsAndErrors) {
  for (auto line : std::vector<std::pair<int, const wchar_t*>>{
           {0, L"Start Job"}, {2, L"w"}, {3, L"e"}, {1, L""}, {0, L"End Job"}})
    Log(line.first, line.second);
  std::vector<std::pair<std::wstring, COLORREF>> expected = {
      {S(302), kAuto},
      {S(270) + L"C:\\in\\book.txt", kAuto},
      {S(271) + L"C:\\out\\book.lum", kAuto},
      {S(272), kAuto},
      {S(297) + L"w", RGB(0, 0, 255)},
      {S(298) + L"e", RGB(255, 0, 0)},
      {S(301), kAuto}};
  EXPECT_EQ(expected, Paragraphs());

  // An error end names the job's log; a font word only clears.
  Log(3, L"End Job");
  EXPECT_EQ(S(296) + L"C:\\out\\book.log", Paragraphs().back().first);
  Log(0, L"Reset Font");
  EXPECT_EQ((std::vector<std::pair<std::wstring, COLORREF>>{{S(302), kAuto}}), Paragraphs());
}

// Without a job record, every line, Start Job included, leaves only the heading from message 302.
TEST_F(MonitorPageTest, LogPaneWithoutAJobRecordClearsOnEveryLine) {
  app_.withRecord = false;
  for (const wchar_t* line : {L"Start Job", L"text", L"End Job"}) {
    Log(3, line);
    EXPECT_EQ((std::vector<std::pair<std::wstring, COLORREF>>{{S(302), kAuto}}), Paragraphs());
  }
}

// Label 1060 is given text first, because the remaining time is written only while it has some.
// 3725 seconds split into 1, 2 and 5 for format 208, as 3600 + 120 + 5. A report at 1.0 with 0
// remaining changes neither the bar nor the label.
TEST_F(MonitorPageTest, ProgressShowsPercentRemainingTimeAndPageCounter) {
  CQueuedJob* job = Queue(L"C:\\in\\a.txt");
  page_.SetCurrentJob(job);
  page_.OnJobStart();
  HWND bar = GetDlgItem(page_.m_hWnd, 1055);
  SetDlgItemTextW(page_.m_hWnd, 1060, L"set");

  Progress(0.5f, 3725);
  EXPECT_EQ(50, SendMessageW(bar, PBM_GETPOS, 0, 0));
  EXPECT_EQ(L"50%", Cell(0, 2));
  EXPECT_EQ(Fmt(208, 1, 2, 5), Label(1062));

  // Done and without an estimate: nothing changes.
  Progress(1.0f, 0);
  EXPECT_EQ(50, SendMessageW(bar, PBM_GETPOS, 0, 0));
  EXPECT_EQ(Fmt(208, 1, 2, 5), Label(1062));

  struct Case {
    int seconds;
    std::wstring shown;
  } cases[] = {{61, Fmt(209, 1, 1)}, {60, Fmt(210, 60)}};
  // 61 seconds split into 1 and 1 for format 209, while 60 is shown whole through format 210.
  for (const Case& c : cases) {
    Progress(0.6f, c.seconds);
    EXPECT_EQ(c.shown, Label(1062)) << c.seconds;
  }
  // Without a page counter the remaining time is left alone.
  SetDlgItemTextW(page_.m_hWnd, 1060, L"");
  // The bar still moves to 70 while the time label keeps its last text.
  Progress(0.7f, 3725);
  EXPECT_EQ(Fmt(210, 60), Label(1062));
  EXPECT_EQ(70, SendMessageW(bar, PBM_GETPOS, 0, 0));

  // The page shown is one less than the page reported. Page 4 of 10 reads 3 through format 221,
  // and 3 alone through format 207 when the total is 0. A report of page 1 leaves the label as it
  // was, and so does any report while the host is closing.
  page_.SetTotalPages(10);
  Progress(0.7f, 0, 1, 4);
  EXPECT_EQ(Fmt(221, 3, 10), Label(1060));
  page_.SetTotalPages(0);
  Progress(0.7f, 0, 1, 4);
  EXPECT_EQ(Fmt(207, 3), Label(1060));
  SetDlgItemTextW(page_.m_hWnd, 1060, L"kept");
  Progress(0.7f, 0, 1, 1);
  EXPECT_EQ(L"kept", Label(1060));
  host_.closing = true;
  Progress(0.7f, 0, 1, 4);
  EXPECT_EQ(L"kept", Label(1060));
}

// A report that comes while no job runs must not hold the next job's bar:
// the job's own first report shows, and starts the estimator's tick anew.
TEST_F(MonitorPageTest, AReportWithNoJobRunningLeavesTheNextJobsBarFree) {
  // The estimator library writes its calls to files under TAVIK_STANDIN_DIR, set for this test,
  // and tickLimits counts one exact line among them. The report before any job already gives one
  // such line. The job's first report must set the bar to 20 and give a second line; its next
  // report must give no third.
  testsupport::TempDir logs;
  testsupport::ScopedVariable standins(L"TAVIK_STANDIN_DIR", logs.Path().c_str());
  CScopedEstimator estimator(app_);
  ASSERT_NE(nullptr, app_.estimator);
  auto tickLimits = [&] {
    int count = 0;
    for (const std::string& line : testsupport::StandinLog(logs.Path(), L"KivEstimateTimeAndProgress"))
      count += line == "slot 9 SetTickLimit 5";
    return count;
  };
  HWND bar = GetDlgItem(page_.m_hWnd, 1055);

  Progress(0.7f, 10);
  EXPECT_EQ(1, tickLimits());
  CQueuedJob* job = Queue(L"C:\\in\\a.txt");
  job->running = 1;
  page_.SetCurrentJob(job);
  page_.OnJobStart();
  Progress(0.2f, 10);
  EXPECT_EQ(20, SendMessageW(bar, PBM_GETPOS, 0, 0));
  EXPECT_EQ(L"20%", Cell(0, 2));
  EXPECT_EQ(2, tickLimits());
  Progress(0.3f, 10);
  EXPECT_EQ(30, SendMessageW(bar, PBM_GETPOS, 0, 0));
  EXPECT_EQ(2, tickLimits());
  // The job is ended and let go, so it is not left current for the fixture's teardown.
  page_.FinishJobProgress(0);
  page_.OnJobEnd(1);
  LetGo(job);
}

// Column 1 holds the first output's file name, and column 4 holds the entry's dateText. Starting
// the job sets icon 1 and a zero clock, and ending it with success sets icon 2 and updates counter
// label 1057. RemoveQueueRow returns 0 for an empty path and 1 for any other, even one without a
// row. It matches paths regardless of case, and removing b's row drops the last counter figure
// from 1 to 0.
TEST_F(MonitorPageTest, RowsCountAndRemoveByFirstSource) {
  CQueuedJob* first = Queue(L"C:\\in\\a.txt");
  Queue(L"C:\\in\\b.txt");
  EXPECT_EQ(L"book.lum", Cell(0, 1));
  EXPECT_FALSE(Cell(0, 4).empty());
  EXPECT_EQ(std::wstring(first->dateText), Cell(0, 4));
  page_.SetCurrentJob(first);
  page_.OnJobStart();
  EXPECT_EQ(1, Icon(0));
  EXPECT_EQ(L"00:00:00", Cell(0, 3));
  page_.OnJobEnd(1);
  EXPECT_EQ(2, Icon(0));
  EXPECT_EQ(Fmt(194, 1, 0, 0, 1), Label(1057));

  EXPECT_EQ(0, page_.RemoveQueueRow(L""));
  EXPECT_EQ(1, page_.RemoveQueueRow(L"C:\\in\\none.txt"));
  EXPECT_EQ(2, List().GetItemCount());
  EXPECT_EQ(1, page_.RemoveQueueRow(L"c:\\IN\\B.TXT"));
  EXPECT_EQ(1, List().GetItemCount());
  EXPECT_EQ(Fmt(194, 1, 0, 0, 0), Label(1057));
}


// The queue takes paused entries out too (a watched file deleted): their
// rows go with them, the paused count follows, and of two paused rows of one
// source the row of the entry taken out goes.
TEST_F(MonitorPageTest, RowsOfPausedEntriesTheQueueTakesOutGoWithThem) {
  // Both p.txt entries are paused together with command 1086, leaving w.txt as the one waiting
  // entry. takeOut passes the same differently-cased path for both entries. The page therefore has
  // to drop the row of the entry gone from the waiting list, not the first row whose path matches:
  // after second goes, row 0 still carries first.
  CQueuedJob* first = Queue(L"C:\\in\\p.txt");
  CQueuedJob* second = Queue(L"C:\\in\\p.txt");
  Queue(L"C:\\in\\w.txt");
  Select({0, 1});
  Command(1086);
  ASSERT_EQ(2, page_.GetPaused());
  ASSERT_EQ(1, page_.GetWaiting());
  // As the queue's removal does: out of the list, the row, then the entry.
  auto takeOut = [&](CQueuedJob* job) {
    {
      CJobListGuard guard(app_.lock);
      for (int i = 0; i < app_.waiting.GetSize(); ++i)
        if (app_.waiting.GetAt(i) == job) app_.waiting.RemoveAt(i);
    }
    page_.GetJobMonitor()->RemoveQueueRow(L"c:\\IN\\P.TXT");
    delete job;
  };
  takeOut(second);
  ASSERT_EQ(2, List().GetItemCount());
  EXPECT_EQ(first, reinterpret_cast<CQueuedJob*>(List().GetItemData(0)));
  EXPECT_EQ(1, page_.GetPaused());
  takeOut(first);
  ASSERT_EQ(1, List().GetItemCount());
  EXPECT_EQ(0, page_.GetPaused());
  EXPECT_EQ(1, page_.GetWaiting());
  EXPECT_EQ(Fmt(194, 0, 0, 0, 1), Label(1057));
  // Nothing left points at a deleted entry: the remaining row's menu and
  // commands work on the waiting one.
  Select({0});
  // Click makes the page read the remaining row again. Command 1086 being enabled shows it reads
  // the live w.txt entry.
  Click();
  EXPECT_TRUE(Enabled(1086));
}

// The pixels of window as the screen shows them.
std::vector<UINT32> Capture(HWND window) {
  // Copying from the screen DC captures whatever lies over the window, too. The bitmap is
  // deselected before GetDIBits, which needs it outside any DC. The negative height asks for
  // top-down rows, so pixel (x, y) sits at y * width + x.
  RECT rect;
  GetWindowRect(window, &rect);
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
  SelectObject(memory, old);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  std::vector<UINT32> pixels(static_cast<size_t>(width) * height);
  GetDIBits(memory, bitmap, 0, height, pixels.data(), &info, DIB_RGB_COLORS);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return pixels;
}

// Clear list leaves nothing of the rows behind: the list as drawn after the
// command is the list as a fresh paint draws it. The display is shared with
// other test programs, whose windows may pass over the list between the two
// captures; pieces left by Clear are there on every try, so a clean try
// settles it.
TEST_F(MonitorPageTest, ClearListLeavesNoPiecesOfItsRows) {
  size_t differing = 0;
  // Each try queues, runs and lets go three jobs, leaving three done rows with row 0 selected. The
  // parent is repainted in full before command 32800 clears the list, so the rows really were
  // drawn. The comparison masks off each pixel's top byte, which carries no colour in a 32-bit
  // DIB. There are at most four tries, and differing keeps the last try's count.
  for (int attempt = 0; attempt < 4; ++attempt) {
    for (const wchar_t* source : {L"C:\\in\\a.txt", L"C:\\in\\b.txt", L"C:\\in\\c.txt"}) {
      CQueuedJob* job = Queue(source);
      RunJob(job, 0);
      LetGo(job);
    }
    Select({0});
    RedrawWindow(parent_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    PumpMessages();
    Command(32800);
    ASSERT_EQ(0, List().GetItemCount());
    PumpMessages();
    UpdateWindow(List().m_hWnd);
    std::vector<UINT32> afterClear = Capture(List().m_hWnd);
    RedrawWindow(List().m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
    PumpMessages();
    std::vector<UINT32> fresh = Capture(List().m_hWnd);
    differing = 0;
    for (size_t i = 0; i < fresh.size(); ++i) differing += (fresh[i] & 0xFFFFFF) != (afterClear[i] & 0xFFFFFF);
    if (differing == 0) break;
  }
  EXPECT_EQ(0u, differing);
}

// A copy of the sleeper under the job runner's name, running until ended.
class Jobmule {
 public:
  // The sleeper is copied into a temporary folder as jobmule.exe and started. If the copy or the
  // start fails, process_ stays null, which the tests check with ASSERT_NE. The 300 ms pause gives
  // the process time to be running before the test goes on. The destructor ends the process if it
  // still runs and waits up to 5 seconds for it.
  Jobmule() {
    path_ = dir_ / L"jobmule.exe";
    if (!testsupport::CopyInto(testsupport::ProgramDir() + L"wb_sleeper.exe", path_)) return;
    STARTUPINFOW startup = {sizeof(startup)};
    PROCESS_INFORMATION process = {};
    std::wstring line = L"\"" + path_ + L"\"";
    if (!CreateProcessW(path_.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
      return;
    CloseHandle(process.hThread);
    process_ = process.hProcess;
    Sleep(300);
  }
  ~Jobmule() {
    if (!process_) return;
    TerminateProcess(process_, 0);
    WaitForSingleObject(process_, 5000);
    CloseHandle(process_);
  }
  HANDLE Process() const { return process_; }

 private:
  testsupport::TempDir dir_;
  std::wstring path_;
  HANDLE process_ = nullptr;
};

// A running job with a .lumx output. Command 1086, enabled after Click, ends the jobmule process
// within 10 seconds and marks the row paused with icon 4 and text 227. The later failed end leaves
// the row and the counters as they are: no success, no failure, one paused. LetGo keeps the paused
// entry in the waiting list, where TestApp frees it.
TEST_F(MonitorPageTest, PausingARunningPackagedConversionEndsTheRunnerAndKeepsTheCounters) {
  Jobmule runner;
  ASSERT_NE(nullptr, runner.Process());
  CQueuedJob* job = Queue(L"C:\\in\\a.txt", {L"C:\\out\\a.lumx"});
  job->running = 1;
  page_.SetCurrentJob(job);
  page_.OnJobStart();
  Select({0});
  Click();
  EXPECT_TRUE(Enabled(1086));
  Command(1086);
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(runner.Process(), 10000));
  EXPECT_EQ(4, Icon(0));
  EXPECT_EQ(S(227), Cell(0, 2));
  EXPECT_EQ(1, job->paused);
  EXPECT_TRUE(page_.IsCurrentJobPaused());

  page_.FinishJobProgress(1);
  page_.OnJobEnd(0);
  EXPECT_EQ(4, Icon(0));
  EXPECT_EQ(S(227), Cell(0, 2));
  EXPECT_EQ(0, page_.GetSucceeded());
  EXPECT_EQ(0, page_.GetFailed());
  EXPECT_EQ(1, page_.GetPaused());
  LetGo(job);
}

// Command 1086 is enabled for a running job only in the first case: kind 1, a .txt source and a
// .lumx output, with the extension matched regardless of case. A .doc source, a .lum output or
// kind 2 each turn it off. Each case's job is ended and let go before the next case starts.
TEST_F(MonitorPageTest, OnlyPackagedConversionsOfNonOfficeSourcesPauseWhileRunning) {
  struct Case {
    const wchar_t* source;
    const wchar_t* output;
    int kind;
    bool pausable;
  } cases[] = {
      {L"C:\\in\\a.txt", L"C:\\out\\a.LUMX", 1, true},
      {L"C:\\in\\a.doc", L"C:\\out\\a.lumx", 1, false},
      {L"C:\\in\\a.txt", L"C:\\out\\a.lum", 1, false},
      {L"C:\\in\\a.txt", L"C:\\out\\a.lumx", 2, false},
  };
  for (const Case& c : cases) {
    CQueuedJob* job = Queue(c.source, {c.output}, c.kind);
    int row = List().GetItemCount() - 1;
    job->running = 1;
    page_.SetCurrentJob(job);
    page_.OnJobStart();
    Select({row});
    Click();
    EXPECT_EQ(c.pausable, Enabled(1086)) << testsupport::Narrow(c.source) << " " << testsupport::Narrow(c.output);
    page_.FinishJobProgress(0);
    page_.OnJobEnd(1);
    LetGo(job);
  }
}

TEST_F(MonitorPageTest, RemoveAndClearSkipRunningRowsAndDeleteWaitingJobs) {
  // Remove selected over {running, done, done}.
  CQueuedJob* done1 = Queue(L"C:\\in\\d1.txt");
  // Rows 0 and 1 are done and let go, and row 2 runs. Command 32798 over all three leaves only the
  // running row, with icon 1, and sets the auto event.
  CQueuedJob* done2 = Queue(L"C:\\in\\d2.txt");
  RunJob(done1, 0);
  LetGo(done1);
  RunJob(done2, 0);
  LetGo(done2);
  CQueuedJob* running = Queue(L"C:\\in\\r.txt");
  running->running = 1;
  page_.SetCurrentJob(running);
  page_.OnJobStart();
  Select({0, 1, 2});
  Command(32798);
  ASSERT_EQ(1, List().GetItemCount());
  EXPECT_EQ(1, Icon(0));
  EXPECT_TRUE(EventSet(autoEvent_));

  // A removed waiting job leaves the list; only a job file of the work folder goes.
  CString work;
  // Two waiting entries get job files: one inside the folder GetWorkTempFolder gives, one
  // elsewhere. Removing rows 1 and 2 deletes the first file, keeps the second, and leaves the
  // waiting list holding only the running entry.
  ASSERT_TRUE(GetWorkTempFolder(work));
  CreateDirectoryW(work, nullptr);
  testsupport::TempDir elsewhere;
  std::wstring ownFile = work.Str() + L"monitor-test-job.xml", userFile = elsewhere / L"job.xml";
  for (const std::wstring& file : {ownFile, userFile}) ASSERT_TRUE(testsupport::WriteFileBytes(file, "<job/>"));
  CQueuedJob* waiting1 = Queue(L"C:\\in\\w1.txt");
  CQueuedJob* waiting2 = Queue(L"C:\\in\\w2.txt");
  wcscpy(waiting1->jobFile, ownFile.c_str());
  wcscpy(waiting2->jobFile, userFile.c_str());
  Select({1, 2});
  Command(32798);
  EXPECT_EQ(1, List().GetItemCount());
  EXPECT_EQ(0, app_.waiting.GetSize() - 1);  // only the running entry is left
  EXPECT_FALSE(testsupport::FileExists(ownFile));
  EXPECT_TRUE(testsupport::FileExists(userFile));
  EXPECT_EQ(0, page_.GetWaiting());

  // Clear list over {waiting, running, done}: the running row stays.
  page_.FinishJobProgress(0);
  // The running job is ended and let go, and its row is deleted from the list control directly,
  // without the page, before the three entries for the Clear case are queued.
  page_.OnJobEnd(1);
  LetGo(running);
  List().DeleteItem(0);
  CQueuedJob* waiting = Queue(L"C:\\in\\w.txt");
  CQueuedJob* now = Queue(L"C:\\in\\n.txt");
  CQueuedJob* done = Queue(L"C:\\in\\d.txt");
  RunJob(done, 0);
  LetGo(done);
  now->running = 1;
  page_.SetCurrentJob(now);
  page_.OnJobStart();
  // Clear list takes the waiting entry out of the waiting list as well as its row, and it sets the
  // auto event.
  Command(32800);
  ASSERT_EQ(1, List().GetItemCount());
  EXPECT_EQ(now, reinterpret_cast<CQueuedJob*>(List().GetItemData(0)));
  EXPECT_FALSE(app_.Holds(waiting));
  EXPECT_TRUE(EventSet(autoEvent_));
  page_.FinishJobProgress(0);
  page_.OnJobEnd(1);
  LetGo(now);
}

// Pausing the running .lumx job sets icon 4 but leaves running at 1. Command 1087 on it changes
// nothing: icon 4 and paused stay. After the failed end and LetGo, running is 0, and the entry,
// still paused, stays in the waiting list with its source. Only then does 32798 remove both row
// and entry, bringing the paused count to 0.
TEST_F(MonitorPageTest, ARowPausedWhileRunningStaysUntilTheExecutionThreadLetsGo) {
  Jobmule runner;
  CQueuedJob* job = Queue(L"C:\\in\\a.txt", {L"C:\\out\\a.lumx"});
  job->running = 1;
  page_.SetCurrentJob(job);
  page_.OnJobStart();
  Select({0});
  Command(1086);
  ASSERT_EQ(4, Icon(0));
  // Still the execution thread's: the queue's removal skips it too.
  EXPECT_EQ(1, job->running);
  // Both commands run with the row selected, and each must leave the row and the entry in place.
  for (UINT command : {32798u, 32800u}) {
    Select({0});
    Command(command);
    ASSERT_EQ(1, List().GetItemCount());
    EXPECT_TRUE(app_.Holds(job));
  }
  // Resumed now, it would be moved on as if it had run.
  Select({0});
  Command(1087);
  EXPECT_EQ(4, Icon(0));
  EXPECT_EQ(1, job->paused);
  page_.FinishJobProgress(1);
  page_.OnJobEnd(0);
  LetGo(job);
  EXPECT_EQ(0, job->running);
  EXPECT_EQ(std::wstring(L"C:\\in\\a.txt"), job->sourceItems->sourcePath);
  EXPECT_TRUE(app_.Holds(job));
  Select({0});
  Command(32798);
  EXPECT_EQ(0, List().GetItemCount());
  EXPECT_EQ(0, page_.GetPaused());
  EXPECT_EQ(0, app_.waiting.GetSize());
}

// Stopping the running job with a .lum output returns 0. For the running .lumx job, the stop
// returns 1, its process ends, and its row, row 1, shows icon 4 while running stays 1.
// PauseWaitingJobs then pauses the other two entries, making three paused in all, and sets the
// auto event.
TEST_F(MonitorPageTest, ClosingStopsTheRunningJobAndPausesTheWaitingOnes) {
  Jobmule runner;
  CQueuedJob* lum = Queue(L"C:\\in\\a.txt");
  EXPECT_EQ(0, [&] {
    lum->running = 1;
    page_.SetCurrentJob(lum);
    page_.OnJobStart();
    return page_.StopRunningJob();
  }());
  page_.FinishJobProgress(0);
  page_.OnJobEnd(1);
  LetGo(lum);

  CQueuedJob* packaged = Queue(L"C:\\in\\b.txt", {L"C:\\out\\b.lumx"});
  Queue(L"C:\\in\\c.txt");
  Queue(L"C:\\in\\d.txt");
  packaged->running = 1;
  page_.SetCurrentJob(packaged);
  page_.OnJobStart();
  // Nothing here plays the execution thread: the stop waits for its let-go
  // no longer than it is told.
  page_.SetLetGoWait(200);
  EXPECT_EQ(1, page_.StopRunningJob());
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(runner.Process(), 10000));
  EXPECT_EQ(4, Icon(1));
  EXPECT_EQ(1, packaged->running) << "still the execution thread's";
  EXPECT_EQ(2, page_.PauseWaitingJobs());
  EXPECT_EQ(3, page_.CountPausedJobs());
  EXPECT_EQ(Fmt(194, 1, 0, 3, 0), Label(1057));
  EXPECT_TRUE(EventSet(autoEvent_));
  page_.FinishJobProgress(1);
  page_.OnJobEnd(0);
  LetGo(packaged);
}

// The close stops the running job and decides on it once the execution
// thread has let go of it: kept for the next start (paused, no longer
// running), or, when its run succeeded all the same, ended and not run again.
TEST_F(MonitorPageTest, AJobStoppedAtCloseIsKeptUnlessItSucceededAllTheSame) {
  // With result 1, the entry stays paused in the waiting list with icon 4. With result 0, it
  // counts as one success with icon 2 and no pause.
  const struct {
    int result;
    int icon, succeeded, paused;
    bool waits;  // still in the waiting list, paused
  } cases[] = {{1, 4, 0, 1, true}, {0, 2, 1, 0, false}};
  // closing is set for both cases, so the stop runs as it does during a close.
  host_.closing = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.result);
    Jobmule runner;
    ASSERT_NE(nullptr, runner.Process());
    while (List().GetItemCount() > 0) List().DeleteItem(0);
    // The previous case's rows are removed from the list control directly, so row 0 is this case's
    // row. The counters are read first, so each case checks only its own differences.
    const int succeeded = page_.GetSucceeded(), paused = page_.GetPaused();
    CQueuedJob* job = Queue(L"C:\\in\\a.txt", {L"C:\\out\\a.lumx"});
    job->running = 1;
    page_.SetCurrentJob(job);
    page_.OnJobStart();
    // The execution thread: its runner ends, and so does the job.
    std::atomic<bool> done{false};
    // Acts as the execution thread: it waits for the runner's process to end, which the stop
    // causes, then ends the job and lets it go. It captures by reference, so it must be joined
    // before this loop turn's locals go.
    std::thread executor([&] {
      WaitForSingleObject(runner.Process(), 10000);
      page_.FinishJobProgress(c.result);
      page_.OnJobEnd(c.result == 0);
      LetGo(job);
      done = true;
    });
    ASSERT_EQ(1, page_.StopRunningJob());
    // What the close reads right after the stop.
    const int running = job->running, jobPaused = job->paused, counted = page_.CountPausedJobs();
    // running, read just before this, is 0 in both cases, so StopRunningJob returned only after
    // LetGo had run on the executor thread. These values are taken before the pump loop, so they
    // are what the stop left behind.
    const bool waits = app_.Holds(job);
    while (!done) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
      PumpMessages();
    }
    executor.join();
    EXPECT_EQ(0, running);
    EXPECT_EQ(c.waits ? 1 : 0, jobPaused);
    EXPECT_EQ(c.paused, counted);
    EXPECT_EQ(c.waits, waits);
    EXPECT_EQ(c.icon, Icon(0));
    EXPECT_EQ(c.succeeded, page_.GetSucceeded() - succeeded);
    EXPECT_EQ(c.paused, page_.GetPaused() - paused);
  }
}

// The close holds the queue for good: the edits it makes inside that hold
// do not let the execution thread go on.
TEST_F(MonitorPageTest, EditsInsideALongerHoldLeaveTheQueueHeld) {
  // HoldQueue comes first. Then a stop with nothing running, a pause of the one waiting entry, and
  // command 1087 on it all leave the auto event unset, and only ReleaseQueue sets it.
  Queue(L"C:\\in\\a.txt");
  page_.HoldQueue();
  page_.StopRunningJob();
  EXPECT_EQ(1, page_.PauseWaitingJobs());
  Select({0});
  Command(1087);
  EXPECT_FALSE(EventSet(autoEvent_));
  page_.ReleaseQueue();
  EXPECT_TRUE(EventSet(autoEvent_));
}

// The rows, in order: 0 is done with its result on disk, 1 is done with its result missing, 2 is
// waiting, and 3 is paused by command 1086. Each case selects rows, clicks, and reads controls
// 1020, 1086 and 1087. The mixed selection of a waiting and a paused row enables none of them.
TEST_F(MonitorPageTest, ButtonsAndMenuFollowTheSelection) {
  testsupport::TempDir dir;
  std::wstring result = dir / L"done.lum";
  ASSERT_TRUE(testsupport::WriteFileBytes(result, "book"));
  std::wstring source = dir / L"src.txt";
  ASSERT_TRUE(testsupport::WriteFileBytes(source, "text"));
  CQueuedJob* done = Queue(source.c_str(), {result});
  CQueuedJob* missing = Queue(L"C:\\in\\m.txt", {L"C:\\out\\gone.lum"});
  RunJob(done, 0);
  LetGo(done);
  RunJob(missing, 0);
  LetGo(missing);
  CQueuedJob* waiting = Queue(L"C:\\in\\w.txt");
  CQueuedJob* paused = Queue(L"C:\\in\\p.txt");
  Select({3});
  Command(1086);
  ASSERT_EQ(4, Icon(3));
  (void)waiting;
  (void)paused;

  struct Case {
    std::vector<int> rows;
    bool open, pause, resume;
  } cases[] = {
      {{}, false, false, false},
      {{0}, true, false, false},
      {{2}, false, true, false},
      {{3}, false, false, true},
      {{0, 2}, true, true, false},
      {{2, 3}, false, false, false},
  };
  for (const Case& c : cases) {
    Select(c.rows);
    Click();
    std::string what = ::testing::PrintToString(c.rows);
    EXPECT_EQ(c.open, Enabled(1020)) << what;
    EXPECT_EQ(c.pause, Enabled(1086)) << what;
    EXPECT_EQ(c.resume, Enabled(1087)) << what;
  }

  // The menu: open and show result need a result on disk.
  struct MenuCase {
    std::vector<int> rows;
    std::vector<std::pair<UINT, bool>> items;
  } menus[] = {
      {{0}, {{32796, true}, {32843, false}, {32798, true}, {32800, true}, {32839, true}, {32840, true}}},
      {{1}, {{32796, false}, {32839, false}, {32840, false}}},
      {{2}, {{32843, true}, {32798, true}}},
  };
  // Each listed id must be shown with the given enabled state, and ids not listed are not checked.
  // Every right-click answers the menu with 0, so no command runs.
  for (const MenuCase& m : menus) {
    Select(m.rows);
    seams_.menuAnswers.push_back(0);
    NMITEMACTIVATE click = {};
    click.hdr.hwndFrom = List().m_hWnd;
    click.hdr.idFrom = 1024;
    click.hdr.code = NM_RCLICK;
    SendMessageW(page_.m_hWnd, WM_NOTIFY, 1024, reinterpret_cast<LPARAM>(&click));
    ASSERT_FALSE(seams_.menuCalls.empty());
    for (auto item : m.items) {
      bool seen = false;
      for (const auto& shown : seams_.menuCalls.back().items) {
        if (shown.id != item.first) continue;
        seen = true;
        EXPECT_EQ(item.second, shown.enabled) << item.first << " " << ::testing::PrintToString(m.rows);
      }
      EXPECT_TRUE(seen) << item.first;
    }
  }

  // Resume wakes the execution thread; every edit leaves the queue free.
  ResetEvent(userEvent_);
  // The user event is reset first, so its being set afterwards comes from the resume. Command 1087
  // on row 3 sets icon 0, clears paused, and sets both events.
  Select({3});
  Command(1087);
  EXPECT_EQ(0, Icon(3));
  EXPECT_EQ(0, paused->paused);
  EXPECT_TRUE(EventSet(userEvent_));
  EXPECT_TRUE(EventSet(autoEvent_));

  // A result that is gone: a warning, nothing opened.
  Select({1});
  // The warning's text, caption and exclamation icon are read from the record the scripted message
  // box keeps.
  seams_.boxAnswers.push_back(IDOK);
  Command(1020);
  ASSERT_EQ(1u, seams_.boxes.size());
  EXPECT_EQ(S(193), seams_.boxes[0].text);
  EXPECT_EQ(S(255), seams_.boxes[0].caption);
  EXPECT_TRUE(seams_.boxes[0].flags & MB_ICONEXCLAMATION);

  // F1: context 27, then 1 when that fails.
  MSG key = {page_.m_hWnd, WM_KEYDOWN, VK_F1, 0};
  // The key goes through PreTranslateMessage, and the help file is looked for under the folder
  // GetAppFolder returns.
  page_.PreTranslateMessage(&key);
  ASSERT_EQ(2u, seams_.helpCalls.size());
  EXPECT_EQ(L"C:\\Tavik\\HELP\\ZelTavikHelp.chm", seams_.helpCalls[0].file);
  EXPECT_EQ(27u, seams_.helpCalls[0].data);
  EXPECT_EQ(1u, seams_.helpCalls[1].data);
}

// The job has two outputs, one.lum then two.pdf, both on disk. A double-click near the left of row
// 0's output cell opens the chooser with both entries, the first selected. Picking entry 1,
// confirming with CBN_SELENDOK under id 3001 and pressing Return makes the cell show two.pdf.
// Command 1020 then opens that file.
TEST_F(MonitorPageTest, OutputChooserSwitchesTheResultThatOpens) {
  testsupport::TempDir dir;
  std::wstring first = dir / L"one.lum", second = dir / L"two.pdf";
  for (const std::wstring& file : {first, second}) ASSERT_TRUE(testsupport::WriteFileBytes(file, "x"));
  CQueuedJob* job = Queue(L"C:\\in\\a.txt", {first, second});
  RunJob(job, 0);
  LetGo(job);
  List().SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  RECT cell = {};
  ASSERT_TRUE(List().GetSubItemRect(0, 1, LVIR_BOUNDS, &cell));
  SendMessageW(List().m_hWnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(cell.left + 5, (cell.top + cell.bottom) / 2));
  HWND chooser = List().GetChooser();
  ASSERT_NE(nullptr, chooser);
  EXPECT_EQ(2, SendMessageW(chooser, CB_GETCOUNT, 0, 0));
  EXPECT_EQ(0, SendMessageW(chooser, CB_GETCURSEL, 0, 0));
  SendMessageW(chooser, CB_SETCURSEL, 1, 0);
  SendMessageW(List().m_hWnd, WM_COMMAND, MAKEWPARAM(3001, CBN_SELENDOK), reinterpret_cast<LPARAM>(chooser));
  SendMessageW(chooser, WM_CHAR, VK_RETURN, 1);
  PumpMessages();
  EXPECT_EQ(L"two.pdf", Cell(0, 1));

  // Records each shell call as its verb and file. 33 is returned because ShellExecute results
  // above 32 mean success. The seams go back to the fixture's seams_ right after the command.
  struct Opener : ScriptedSeams {
    std::vector<std::wstring> opened;
    HINSTANCE Execute(HWND, const wchar_t* verb, const wchar_t* file, const wchar_t*, const wchar_t*, int) override {
      opened.push_back(std::wstring(verb) + L" " + file);
      return reinterpret_cast<HINSTANCE>(33);
    }
  } opener;
  TavikSetUiSeams(&opener);
  Select({0});
  Command(1020);
  TavikSetUiSeams(&seams_);
  ASSERT_EQ(1u, opener.opened.size());
  EXPECT_EQ(L"open " + second, opener.opened[0]);
}

// Both timers run every 40 ms. The driver thread makes the job's calls, with log lines and
// progress sent as messages, while RunDriver pumps here. The 1.3 seconds in between give the clock
// cell and the estimator time to tick, and exactly one tick-limit line is written. After the job,
// 20 rounds of 20 ms pumping must add no tick lines and leave the clock cell unchanged, and the
// row ends with icon 2.
TEST_F(MonitorPageTest, DriverThreadRunsTheClockAndTheEstimatorTicksOnlyDuringTheJob) {
  testsupport::TempDir logs;
  SetEnvironmentVariableW(L"TAVIK_STANDIN_DIR", logs.Path().c_str());
  CScopedEstimator estimator(app_);
  ASSERT_NE(nullptr, app_.estimator);
  page_.SetTimerIntervals(40, 40);
  CQueuedJob* job = Queue(L"C:\\in\\a.txt");
  HWND page = page_.m_hWnd;
  std::wstring clock;
  RunDriver([&] {
    job->running = 1;
    page_.SetCurrentJob(job);
    SendMessageW(page, kLogLineMessage, 0, reinterpret_cast<LPARAM>(L"Start Job"));
    page_.OnJobStart();
    JobProgressRecord record = {};
    record.fraction = 0.25f;
    record.remaining = 10;
    SendMessageW(page, kProgressMessage, 0, reinterpret_cast<LPARAM>(&record));
    Sleep(1300);
    SendMessageW(page, kLogLineMessage, 0, reinterpret_cast<LPARAM>(L"End Job"));
    page_.FinishJobProgress(0);
    page_.OnJobEnd(1);
  });
  EXPECT_NE(L"00:00:00", Cell(0, 3));
  // Counts every line starting with "slot 10"; rfind with position 0 looks only at the start of
  // the line.
  auto ticks = [&] {
    int count = 0;
    for (const std::string& line : testsupport::StandinLog(logs.Path(), L"KivEstimateTimeAndProgress"))
      if (line.rfind("slot 10", 0) == 0) ++count;
    return count;
  };
  std::vector<std::string> log = testsupport::StandinLog(logs.Path(), L"KivEstimateTimeAndProgress");
  int limits = 0;
  for (const std::string& line : log) limits += line == "slot 9 SetTickLimit 5";
  EXPECT_EQ(1, limits);
  int during = ticks();
  EXPECT_GT(during, 0);
  std::wstring shown = Cell(0, 3);
  for (int i = 0; i < 20; ++i) {
    Sleep(20);
    PumpMessages();
  }
  EXPECT_EQ(during, ticks());
  EXPECT_EQ(shown, Cell(0, 3));
  EXPECT_EQ(2, Icon(0));
  LetGo(job);
  SetEnvironmentVariableW(L"TAVIK_STANDIN_DIR", nullptr);
}

// With a null window, CallOnWindowThread returns false without running the callback. For a live
// window called from its own thread, it runs the callback there at once. Once the window is
// destroyed, a call from another thread returns false without running the callback, and the join
// shows it does not block.
TEST(UiThreadCallTest, RunsOnTheWindowsThreadAndSkipsAGoneWindow) {
  HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  EXPECT_FALSE(CallOnWindowThread(nullptr, [] { FAIL(); }));
  DWORD ranOn = 0;
  EXPECT_TRUE(CallOnWindowThread(window, [&] { ranOn = GetCurrentThreadId(); }));
  EXPECT_EQ(GetCurrentThreadId(), ranOn);
  DestroyWindow(window);
  bool ran = false;
  std::thread([&] { EXPECT_FALSE(CallOnWindowThread(window, [&] { ran = true; })); }).join();
  EXPECT_FALSE(ran);
}

// Five rows: done (0), failed with result 5 (1), paused by 1086 (2), running (3) and waiting (4),
// giving icons 2, 3, 4, 1, 0. app_.record points at the running job's files, so its Start Job
// heading names them. Label 1060 gets a space so that the report of page 6 of 12 writes the page
// counter.
TEST_F(MonitorPageTest, ScreenshotShowsEveryRowStateARunningBarAndAColouredLog) {
  CQueuedJob* done = Queue(L"C:\\in\\report.txt", {L"C:\\out\\report.lum"});
  CQueuedJob* failed = Queue(L"C:\\in\\scan.txt", {L"C:\\out\\scan.pdf"});
  RunJob(done, 0);
  LetGo(done);
  RunJob(failed, 5);
  LetGo(failed);
  Queue(L"C:\\in\\paused.txt", {L"C:\\out\\paused.lumx"});
  Select({2});
  Command(1086);
  CQueuedJob* running = Queue(L"C:\\in\\novel.txt", {L"C:\\out\\novel.lumx"});
  Queue(L"C:\\in\\notes.txt", {L"C:\\out\\notes.lum"});
  running->running = 1;
  wcscpy(app_.record.sourcePath, L"C:\\in\\novel.txt");
  wcscpy(app_.record.outputPath, L"C:\\out\\novel.lumx");
  page_.SetCurrentJob(running);
  Log(0, L"Start Job");
  page_.OnJobStart();
  Log(1, L"Page 1 laid out");
  Log(2, L"Font \"Song\" replaced by \"Arial\"");
  Log(3, L"Picture 4 cannot be read");
  page_.SetTotalPages(12);
  SetDlgItemTextW(page_.m_hWnd, 1060, L" ");
  Progress(0.42f, 95, 1, 6);
  // The bar spans the list; the page and time texts lie clear of both.
  auto rect = [&](int id) {
    RECT r = {};
    GetWindowRect(GetDlgItem(page_.m_hWnd, id), &r);
    return r;
  };
  // The bar is exactly as wide as the list, and neither the page label nor the time label overlaps
  // the bar or the list.
  const RECT list = rect(1024), bar = rect(1055);
  EXPECT_EQ(list.left, bar.left);
  EXPECT_EQ(list.right, bar.right);
  for (int label : {1060, 1062}) {
    RECT text = rect(label), overlap;
    EXPECT_FALSE(IntersectRect(&overlap, &text, &bar)) << label;
    EXPECT_FALSE(IntersectRect(&overlap, &text, &list)) << label;
  }
  std::vector<int> states;
  for (int row = 0; row < List().GetItemCount(); ++row) states.push_back(Icon(row));
  EXPECT_EQ((std::vector<int>{2, 3, 4, 1, 0}), states);
  RedrawWindow(parent_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  PumpMessages();
  EXPECT_TRUE(SaveScreenshot(page_.m_hWnd, L"ui-monitor"));
  page_.FinishJobProgress(0);
  page_.OnJobEnd(1);
  LetGo(running);
}

// Scrolled down, the list shows under its header what it shows at the top:
// nothing of the row above the first one shown, even a selected one.
TEST_F(MonitorPageTest, NothingOfTheRowAboveShowsUnderTheHeaderOfAScrolledList) {
  // 40 rows let the list scroll by three. The header's rectangle is mapped into the list's client
  // space, so its bottom is the first pixel row of the strip.
  for (int i = 0; i < 40; ++i) {
    std::wstring name = L"row" + std::to_wstring(i);
    Queue((L"C:\\in\\" + name + L".txt").c_str(), {L"C:\\out\\" + name + L".lum"});
  }
  HWND list = List().m_hWnd;
  RECT header, client;
  GetWindowRect(ListView_GetHeader(list), &header);
  MapWindowPoints(nullptr, list, reinterpret_cast<POINT*>(&header), 2);
  GetClientRect(list, &client);
  // The list drawn whole, header included, off the screen: its pixel rows
  // from the header's bottom to the first row's top (its outline left out).
  auto strip = [&] {
    // LVM_GETITEMRECT reads the wanted part from the rectangle's left member, so LVIR_BOUNDS goes
    // there as the first field. WM_PRINT draws the list and its header into a memory bitmap, so
    // windows above the list on screen do not matter. The strip stops short of the first shown
    // row's top.
    RECT first = {LVIR_BOUNDS};
    SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(ListView_GetTopIndex(list)),
                 reinterpret_cast<LPARAM>(&first));
    CClientDC screen(nullptr);
    CMemoryDC dc(screen);
    CGdiObject<HBITMAP> canvas(CreateCompatibleBitmap(screen, client.right, client.bottom));
    CSelection onCanvas(dc, canvas);
    SendMessageW(list, WM_PRINT, reinterpret_cast<WPARAM>(static_cast<HDC>(dc)),
                 PRF_CLIENT | PRF_CHILDREN | PRF_ERASEBKGND);
    std::vector<COLORREF> pixels;
    for (int y = header.bottom; y < first.top - 1; ++y)
      for (int x = 0; x < client.right; ++x) pixels.push_back(GetPixel(dc, x, y));
    return pixels;
  };
  List().EnsureVisible(0, false);
  ASSERT_EQ(0, ListView_GetTopIndex(list));
  Select({2});
  const std::vector<COLORREF> atTop = strip();
  ASSERT_FALSE(atTop.empty());
  // At the top, with row 2 selected, every strip pixel is the window colour. After three lines
  // down, row 2 is just above the first shown row, and the strip must stay the same.
  EXPECT_EQ(std::vector<COLORREF>(atTop.size(), GetSysColor(COLOR_WINDOW)), atTop);
  for (int line = 0; line < 3; ++line) SendMessageW(list, WM_VSCROLL, SB_LINEDOWN, 0);
  ASSERT_EQ(3, ListView_GetTopIndex(list));
  EXPECT_EQ(atTop, strip());
}

// The queue, the execution thread and the job process with the converter
// stand-in, reaching the page as they do in the program.
class EndToEndHost : public CTestQueueHost,
                     public IExecuteHost,
                     public IJobRunHost,
                     public IInfoMessageHost,
                     public IMonitorAppSide {
 public:
  // Frees the entries left in both the waiting and the finished lists.
  ~EndToEndHost() {
    for (CPtrArray* list : {&waiting, &finished})
      for (int i = 0; i < list->GetSize(); ++i) delete static_cast<CQueuedJob*>(list->GetAt(i));
  }
  CPtrArray* GetPendingJobs() override { return &waiting; }
  CJobListLock& GetJobListLock() override { return lock; }
  CConverterLibrary* GetConverter() override { return &converter; }
  CJobQueueManage* GetJobQueueManage() override { return &manager; }
  CJobParameters* GetJobParameters() override { return &record; }
  // Both monitors come from the page once page is set and are null before that. Calls made before
  // the page exists, or after page is cleared, therefore reach no page.
  IJobRunMonitor* GetJobRunMonitor() override { return page ? page->GetJobRunMonitor() : nullptr; }
  CBatchSettings* GetBatchSettings() override { return &batch; }
  IJobMonitor* GetJobMonitor() override { return page ? page->GetJobMonitor() : nullptr; }
  bool IsMovingJob() override { return moving != 0; }
  void SetUserJobEvent() override { SetEvent(userEvent); }
  void ShowJobMonitor() override {}
  CPtrArray* GetFinishedJobs() override { return &finished; }
  void SetMovingJob(bool m) override { moving = m ? 1 : 0; }
  // Runs the entry through RunQueuedJob with this host and no window.
  int RunJob(CQueuedJob* job, HWND, int n) override { return RunQueuedJob(this, nullptr, job, n); }
  CKivEstimateEngine* GetEstimateEngine() override { return nullptr; }
  CDayLog* GetDayLogWriter() override { return nullptr; }
  CInfoWindowManage* GetInfoWindowManage() override { return &messages; }
  int GetPageCount(const wchar_t*) override { return 1; }
  HWND GetSplashWindow() override { return nullptr; }
  void SetShowMessages(int) override {}
  CString GetAppFolder() override { return L"C:\\Tavik\\"; }

  CKivResultDlg* page = nullptr;
  CPtrArray waiting, finished;
  CJobListLock lock;
  CConverterLibrary converter;
  CJobQueueManage manager{this};
  CJobParameters record;
  CBatchSettings batch;
  CInfoWindowManage messages{this};
  volatile LONG moving = 0;
  HANDLE userEvent = nullptr;
};

// TMP and TEMP point at a fresh folder for the test and are restored at the end; an empty saved
// value unsets the variable again. The Tavik and Tavik\JobXML folders are made under that folder
// before anything runs.
TEST_F(MonitorPageTest, ASubmittedJobRunsThroughTheConverterAndEndsDone) {
  testsupport::TempDir standins, temp, data;
  std::vector<std::pair<std::wstring, std::wstring>> saved;
  for (const wchar_t* name : {L"TMP", L"TEMP"}) {
    wchar_t value[MAX_PATH] = {};
    GetEnvironmentVariableW(name, value, MAX_PATH);
    saved.emplace_back(name, value);
    SetEnvironmentVariableW(name, temp.Path().c_str());
  }
  SetEnvironmentVariableW(L"TAVIK_STANDIN_DIR", standins.Path().c_str());
  CreateDirectoryW((temp / L"Tavik").c_str(), nullptr);
  CreateDirectoryW((temp / L"Tavik\\JobXML").c_str(), nullptr);
  // The job process keeps a copy of each job file in the profile's template folder.
  wchar_t userData[MAX_PATH] = {};
  GetUserDataFolder(userData);
  SHCreateDirectoryExW(nullptr, (std::wstring(userData) + L"ParamTPL").c_str(), nullptr);

  // The page is created first. Then host.page is set, the converter is loaded, and the engine's
  // message manager and job monitor are pointed at host.messages and the page. Only after that
  // does the execution thread start with the page's event names. The user event is opened from the
  // same name, for SetUserJobEvent.
  EndToEndHost host;
  CKivResultDlg page(&host_, &host);
  std::wstring userName = UniqueName(L"UserJobProcess"), autoName = UniqueName(L"AutoJobProcess");
  page.SetJobEventNames(userName.c_str(), autoName.c_str());
  ASSERT_TRUE(page.Create(parent_));
  host.page = &page;
  ASSERT_TRUE(host.converter.Load());
  SetEngineMessageManager(&host.messages);
  SetEngineJobMonitor(page.m_hWnd);
  CExecuteThread thread(&host, userName.c_str(), autoName.c_str());
  host.userEvent = OpenEventW(EVENT_ALL_ACCESS, FALSE, userName.c_str());
  thread.Start();

  std::wstring source = data / L"book.ps", output = data / L"book.lum";
  ASSERT_TRUE(testsupport::WriteFileBytes(source, std::string(3000, 'p')));
  // One conversion of book.ps into book.lum, described four ways: as a LUM job with one PS item,
  // as a PS job with template Default, and as the source and target items the row reads. SubmitJob
  // returns 1 for it.
  CJobDescription d = {};
  d.lumJobs = new CLumJob;
  SetRecordText(d.lumJobs->outputPath, output.c_str());
  d.lumJobs->items = new CPsFileItem;
  SetRecordText(d.lumJobs->items->path, source.c_str());
  d.psJobs = new CPsJob;
  SetRecordText(d.psJobs->sourcePath, source.c_str());
  SetRecordText(d.psJobs->templateName, L"Default");
  d.sourceItems = new CJobSourceItem;
  wcscpy(d.sourceItems->sourcePath, source.c_str());
  wcscpy(d.sourceItems->templateText, L"Default");
  d.targetItems = new CJobTargetItem;
  wcscpy(d.targetItems->outputPath, output.c_str());
  d.kind = kJobKindConvert;
  ASSERT_EQ(1, host.manager.SubmitJob(d));

  CListCtrl& list = page.GetList();
  // Pumps in 10 ms steps, up to 2000 rounds, until one row shows kRowDone. On failure, the pane's
  // text is printed to show how the job went.
  for (int waited = 0; waited < 20000 && !(list.GetItemCount() == 1 && list.GetItemImage(0) == kRowDone); waited += 10) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    PumpMessages();
  }
  EXPECT_EQ(1, list.GetItemCount());
  EXPECT_EQ(kRowDone, list.GetItemImage(0)) << [&] {
    CRichEditCtrl pane;
    pane.m_hWnd = GetDlgItem(page.m_hWnd, 1054);
    std::string text = testsupport::Narrow(pane.GetText().Str());
    pane.m_hWnd = nullptr;
    return text;
  }();
  EXPECT_EQ(L"100%", list.GetItemText(0, 2).Str());
  EXPECT_EQ(1, page.GetSucceeded());

  // The thread moves the entry and lets go of it (a call to the page) before it waits again.
  auto finished = [&] {
    CJobListGuard guard(host.lock);
    return host.finished.GetSize() == 1;
  };
  // Waits up to 500 rounds for the entry to reach finished, then pumps 20 more rounds so the
  // thread's call to the page is handled before the thread is stopped.
  for (int waited = 0; waited < 5000 && !finished(); waited += 10) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    PumpMessages();
  }
  EXPECT_TRUE(finished());
  for (int i = 0; i < 20; ++i) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    PumpMessages();
  }
  // RequestStop comes before Stop. The pane must then hold the heading with the source path and
  // message 301.
  thread.RequestStop();
  thread.Stop();
  CRichEditCtrl pane;
  pane.m_hWnd = GetDlgItem(page.m_hWnd, 1054);
  std::wstring text = pane.GetText().Str();
  pane.m_hWnd = nullptr;
  EXPECT_NE(std::wstring::npos, text.find(S(270) + source)) << testsupport::Narrow(text);
  EXPECT_NE(std::wstring::npos, text.find(S(301))) << testsupport::Narrow(text);

  // Teardown runs in reverse order. The engine's hooks are cleared before the page window goes,
  // and host.page is cleared so the host hands out no monitor of a destroyed page. Then the
  // converter is unloaded and the environment restored.
  SetEngineJobMonitor(nullptr);
  SetEngineMessageManager(nullptr);
  host.page = nullptr;
  page.DestroyWindow();
  host.converter.Unload();
  CloseHandle(host.userEvent);
  SetEnvironmentVariableW(L"TAVIK_STANDIN_DIR", nullptr);
  for (const auto& value : saved)
    SetEnvironmentVariableW(value.first.c_str(), value.second.empty() ? nullptr : value.second.c_str());
}

// Without a background bitmap, erase returns 0 and pixel (0, 0) reads white. With one, the page
// paints the part of the bitmap under it: at (128, 80) in the parent, page pixel (x, y) comes from
// bitmap pixel (128 + x, 80 + y). So (0, 0) reads the red square spanning 128 to 131 and 80 to 83,
// while (5, 5) reads bitmap (133, 85), outside the square and black.
TEST_F(MonitorPageTest, BackgroundIsThePartOfTheMainWindowsBitmapUnderThePage) {
  SetWindowPos(page_.m_hWnd, nullptr, 128, 80, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  HDC screen = GetDC(nullptr);
  HDC target = CreateCompatibleDC(screen);
  HBITMAP canvas = CreateCompatibleBitmap(screen, 700, 420);
  HGDIOBJ oldCanvas = SelectObject(target, canvas);
  auto erase = [&] { return SendMessageW(page_.m_hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(target), 0); };

  EXPECT_EQ(0, erase());
  EXPECT_EQ(RGB(255, 255, 255), GetPixel(target, 0, 0));

  // A bitmap that is red only at the page's place in the main window.
  HDC source = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 700, 420);
  host_.background = bitmap;
  HGDIOBJ oldSource = SelectObject(source, bitmap);
  RECT all = {0, 0, 700, 420}, under = {128, 80, 132, 84};
  FillRect(source, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(source, &under, red);
  // The bitmap is deselected before the erase, since it can be selected into only one DC at a
  // time.
  SelectObject(source, oldSource);
  EXPECT_EQ(1, erase());
  EXPECT_EQ(RGB(255, 0, 0), GetPixel(target, 0, 0));
  EXPECT_EQ(RGB(0, 0, 0), GetPixel(target, 5, 5));

  host_.background = nullptr;
  DeleteObject(bitmap);
  DeleteObject(red);
  DeleteDC(source);
  SelectObject(target, oldCanvas);
  DeleteObject(canvas);
  DeleteDC(target);
  ReleaseDC(nullptr, screen);
}

// Row 0 is done, with two sources and a result on disk; row 1 is waiting, and both rows are
// selected. Command 32839 gives one line for the result, and 32840 gives one for each source:
// three in all, each with /select and the quoted path. The waiting row adds none.
TEST_F(MonitorPageTest, ExplorerShowsTheResultOfADoneRowAndEverySource) {
  testsupport::TempDir dir;
  std::wstring result = dir / L"book.lum", first = dir / L"a.txt", second = dir / L"b.txt";
  for (const std::wstring& file : {result, first, second}) ASSERT_TRUE(testsupport::WriteFileBytes(file, "x"));
  CQueuedJob* done = Queue(first.c_str(), {result});
  done->sourceItems->next = new CJobSourceItem;
  wcscpy(done->sourceItems->next->sourcePath, second.c_str());
  Queue(L"C:\\in\\waiting.txt", {L"C:\\out\\waiting.lum"});
  RunJob(done, 0);
  LetGo(done);

  // Records each command line and reports success with an empty PROCESS_INFORMATION, so no process
  // starts and no handles come back to close.
  struct Starter : ScriptedSeams {
    std::vector<std::wstring> lines;
    BOOL StartProcess(const wchar_t*, wchar_t* commandLine, const wchar_t*, STARTUPINFOW*,
                      PROCESS_INFORMATION* process) override {
      lines.push_back(commandLine);
      *process = {};
      return TRUE;
    }
  } starter;
  TavikSetUiSeams(&starter);
  Select({0, 1});
  Command(32839);
  Command(32840);
  TavikSetUiSeams(&seams_);
  ASSERT_EQ(3u, starter.lines.size());
  const std::wstring expected[] = {result, first, second};
  for (size_t i = 0; i < 3; ++i)
    EXPECT_NE(std::wstring::npos, starter.lines[i].find(L"/select, \"" + expected[i] + L"\"")) << i;
}

// The scaled host reports 120 DPI and factors 0.1 and 0.2. Its page keeps every checked control
// where the fixture's page has it. The page's own size shrinks by the factors: a template 400 by
// 300 gives 400 - 40 = 360 by 300 - 60 = 240. The page made with no host has the template size.
TEST_F(MonitorPageTest, LayoutFactorsShrinkThePageAndLeaveItsControls) {
  struct ScaledHost : TestHost {
    int GetDpi() override { return 120; }
    float GetLayoutFactorX() override { return 0.1f; }
    float GetLayoutFactorY() override { return 0.2f; }
  } scaledHost;
  CKivResultDlg scaled(&scaledHost, &app_);
  scaled.SetJobEventNames(userName_.c_str(), autoName_.c_str());
  ASSERT_TRUE(scaled.Create(parent_));
  auto rectOf = [](HWND page, int id) {
    RECT rect;
    GetWindowRect(GetDlgItem(page, id), &rect);
    MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
  };
  // The fixture's page is the unscaled template.
  HWND plain = page_.m_hWnd;
  auto same = [](const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
  };
  // The controls follow the screen's DPI, not the frame's factors: at the
  // test screen's 96 DPI every one keeps its template place.
  for (int id : {1024, 1057, 1062, 1054, 1086}) EXPECT_TRUE(same(rectOf(plain, id), rectOf(scaled.m_hWnd, id))) << id;

  RECT template_ = {}, own = {};
  // A page made without factors keeps its template size.
  CKivResultDlg unscaled(nullptr, &app_);
  unscaled.SetJobEventNames(userName_.c_str(), autoName_.c_str());
  ASSERT_TRUE(unscaled.Create(parent_));
  GetWindowRect(unscaled.m_hWnd, &template_);
  GetWindowRect(scaled.m_hWnd, &own);
  int width = template_.right - template_.left, height = template_.bottom - template_.top;
  // static_cast truncates, so a width of 405 loses 40, not 40.5.
  EXPECT_EQ(width - static_cast<int>(width * 0.1f), own.right - own.left);
  EXPECT_EQ(height - static_cast<int>(height * 0.2f), own.bottom - own.top);
}

}  // namespace
