/*
 * Job monitor page. Each queued job is one list row carrying its CQueuedJob as item data; the
 * row's image index is also its state, read back everywhere with GetItemImage. Calls from the
 * execution thread (AddQueueRow, OnJobStart, FinishJobProgress, OnJobEnd and the closing calls)
 * run their bodies on the page's window thread through OnPageThread. Log lines and progress
 * records arrive as window messages. The counters succeeded_, failed_, paused_ and waiting_ follow
 * the row states and feed the summary line. Edits to the pending list take the application's
 * job-list lock, and while they run the queue is held by resetting the auto event.
 */
#include "KivResultDlg.h"

#include "CommonRes.h"
#include "MonitorPageRes.h"
#include "PictureRes.h"

#include <commctrl.h>
#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <cwchar>

#include "ExplorerHandOff.h"
#include "GdiPlusBitmap.h"
#include "HandleOwners.h"
#include "InfoWindowManage.h"
#include "InputFormats.h"
#include "JobFileNames.h"
#include "JobmuleProcess.h"
#include "Layout.h"
#include "PageColour.h"
#include "PathTests.h"
#include "ResourceHandle.h"
#include "UiThreadCall.h"

namespace {

// The tick timer drives the estimator once progress has started. The clock timer rewrites the
// running row's elapsed-time cell.
constexpr UINT_PTR kTickTimer = 1;
constexpr UINT_PTR kClockTimer = 2;

// Row icons in state order.
constexpr UINT kRowIcons[] = {IDB_ROW_WAITING, IDB_ROW_RUNNING, IDB_ROW_DONE, IDB_ROW_FAILED, IDB_ROW_PAUSED};

// Face name given to the log pane's default font during initialisation.
constexpr wchar_t kLogFace[] = L"\x5B8B\x4F53";

CString FileNameOf(const wchar_t* path) {
  const wchar_t* slash = wcsrchr(path, L'\\');
  return CString(slash ? slash + 1 : path);
}

// True only for a path that exists and is not a directory.
bool IsExistingFile(const wchar_t* path) {
  DWORD attributes = GetFileAttributesW(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Example: 3725 seconds gives "01:02:05". Hours are not capped at two digits, so 360000 gives
// "100:00:00", and a negative count shows as zeros.
CString ElapsedText(long long seconds) {
  if (seconds < 0) seconds = 0;
  CString text;
  text.Format(L"%02lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return text;
}

// A 32-bit picture from a PNG resource, for the image list.
HBITMAP LoadPngBitmap(UINT id) {
  CGdiPlusBitmapResource png;
  if (!png.Load(MAKEINTRESOURCEW(id), L"PNG")) return nullptr;
  return png.CreateHBitmap();
}

// StartProcess gets a writable copy of the command line. The returned thread and process handles
// go into handle owners, and the started process is not waited for.
bool ExplorerStart(const CString& application, const CString& commandLine) {
  STARTUPINFOW startup = {sizeof(startup)};
  PROCESS_INFORMATION process = {};
  std::wstring line = commandLine.Str();
  if (!UiSeams()->StartProcess(application, &line[0], nullptr, &startup, &process)) return false;
  CKernelHandle thread(process.hThread), started(process.hProcess);
  return true;
}

}  // namespace

// The help is the page's own (OpenHelp); Enter opens the chosen result from
// the Open button only.
CKivResultDlg::CKivResultDlg(IMonitorPageHost* host, IMonitorAppSide* app)
    : CKivPageDlg(IDD_MONITOR_PAGE, 0, {0, {}, {IDC_QUEUE_OPEN}}), host_(host), app_(app ? app : &appSide_) {}

// The window goes first, which also kills its timers; the two events are closed after it.
CKivResultDlg::~CKivResultDlg() {
  DestroyWindow();
  if (userEvent_) CloseHandle(userEvent_);
  if (autoEvent_) CloseHandle(autoEvent_);
}

bool CKivResultDlg::Create(HWND parent) {
  LoadRichEditLibrary();
  // The execution thread's events, opened (or made) by name.
  if (!userEvent_) userEvent_ = CreateEventW(nullptr, TRUE, FALSE, userEventName_);
  // Both events are manual-reset. The auto event starts signalled, the state that ReleaseQueue
  // restores and HoldQueue clears. The user event starts unsignalled until ResumeSelected sets it.
  if (!autoEvent_) autoEvent_ = CreateEventW(nullptr, TRUE, TRUE, autoEventName_);
  // Without a host the page is laid out with the default factors.
  CPageLayout layout;
  if (host_) {
    layout.factorX = host_->GetLayoutFactorX();
    layout.factorY = host_->GetLayoutFactorY();
  }
  return CreatePage(parent, layout);
}

// Timer ids are zeroed so the WM_DESTROY handling that follows does not kill the timers a second
// time.
bool CKivResultDlg::DestroyWindow() {
  if (!m_hWnd) return false;
  if (tickTimer_) KillTimer(m_hWnd, tickTimer_);
  if (clockTimer_) KillTimer(m_hWnd, clockTimer_);
  tickTimer_ = clockTimer_ = 0;
  return CDialog::DestroyWindow();
}

void CKivResultDlg::ShowPage(BOOL show) {
  OnPageThread([&] {
    // WM_NEXTDLGCTL with a nonzero lParam moves focus to the list itself before the page appears.
    if (show) SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(list_.m_hWnd), TRUE);
    ShowWindow(m_hWnd, show ? SW_SHOW : SW_HIDE);
  });
}

// Callers capture their locals by reference and read results back afterwards (IsCurrentJobPaused),
// so they rely on the call having run by the time this returns.
void CKivResultDlg::OnPageThread(const std::function<void()>& call) { CallOnWindowThread(m_hWnd, call); }

CString CKivResultDlg::StringOf(UINT id) {
  CString text;
  text.LoadString(id);
  return text;
}

// ---------------------------------------------------------------------------
// Initialisation

BOOL CKivResultDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  BindControls({{&list_, IDC_QUEUE_LIST}, {&progress_, IDC_QUEUE_PROGRESS}, {&log_, IDC_QUEUE_LOG},
                {&pageText_, IDC_QUEUE_PAGE_TEXT}, {&remainingText_, IDC_QUEUE_REMAINING_TEXT},
                {&summaryText_, IDC_QUEUE_SUMMARY}, {&captionText_, IDC_QUEUE_CAPTION},
                {&pauseButton_, IDC_QUEUE_PAUSE}, {&resumeButton_, IDC_QUEUE_RESUME}, {&openButton_, IDC_QUEUE_OPEN}});
  InitControls();
  // FALSE leaves focus where InitControls and ShowPage put it, instead of on the dialog's first
  // control.
  return FALSE;
}

void CKivResultDlg::InitControls() {
  FitToDpi();

  list_.AddExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_SUBITEMIMAGES | LVS_EX_FULLROWSELECT | LVS_EX_FLATSB);
  RECT listRect;
  list_.GetWindowRect(&listRect);
  int width = listRect.right - listRect.left;
  // Columns take fractions of the list's width. Example: 700 pixels gives 50, 233, 87, 116 and
  // 140.
  list_.InsertColumn(0, L"", width / 14);
  list_.InsertColumn(1, StringOf(IDS_COLUMN_FILE), width / 3);
  list_.InsertColumn(2, StringOf(IDS_COLUMN_STATE), width / 8);
  list_.InsertColumn(3, StringOf(IDS_COLUMN_TIME), width / 6);
  list_.InsertColumn(4, StringOf(IDS_COLUMN_DATE), width / 5);
  list_.SetRowHeight(16);
  if (icons_.Create(16, 16, ILC_COLOR32, 8, 8)) {
    // Icons are added in state order, so the image index set by SetRowState is the row's state.
    for (UINT id : kRowIcons) {
      CGdiObject<HBITMAP> picture(LoadPngBitmap(id));
      icons_.Add(picture);
    }
    list_.SetImageList(icons_.GetSafeHandle(), LVSIL_SMALL);
  }

  progress_.SetRange(0, 100);
  progress_.SetStep(1);

  pauseButton_.SetBitmaps(IDB_BUTTON_PAUSE_NORMAL, IDB_BUTTON_PAUSE_HOVER, IDB_BUTTON_PAUSE_PRESSED, IDB_BUTTON_PAUSE_DISABLED);
  resumeButton_.SetBitmaps(IDB_BUTTON_RESUME_NORMAL, IDB_BUTTON_RESUME_HOVER, IDB_BUTTON_RESUME_PRESSED, IDB_BUTTON_RESUME_DISABLED);
  openButton_.SetBitmaps(IDB_BUTTON_OPEN_NORMAL, IDB_BUTTON_OPEN_HOVER, IDB_BUTTON_OPEN_PRESSED, IDB_BUTTON_OPEN_DISABLED);
  // All three buttons stay disabled until a selection lets UpdateButtons or the context menu
  // enable them.
  openButton_.EnableButton(FALSE);
  pauseButton_.EnableButton(FALSE);
  resumeButton_.EnableButton(FALSE);

  ShrinkToLayout();

  log_.SetDefaultFont(kLogFace, 180);
}

// ---------------------------------------------------------------------------
// Messages

LRESULT CKivResultDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  // Marshalled calls from other threads are served before anything else.
  if (HandleUiThreadCall(message, wParam, lParam, &result)) return result;
  switch (message) {
    case kLogLineMessage:
      return OnLogLine(static_cast<int>(wParam), reinterpret_cast<const wchar_t*>(lParam));
    case kProgressMessage:
      return OnProgress(reinterpret_cast<const JobProgressRecord*>(lParam));
    // Timers are killed here too, for a window destroyed other than through DestroyWindow; the
    // message still reaches the base class.
    case WM_DESTROY:
      if (tickTimer_) KillTimer(m_hWnd, tickTimer_);
      if (clockTimer_) KillTimer(m_hWnd, clockTimer_);
      tickTimer_ = clockTimer_ = 0;
      break;
    default:
      break;
  }
  return CKivPageDlg::WindowProc(message, wParam, lParam);
}

HBRUSH CKivResultDlg::OnCtlColor(HDC dc, HWND child, UINT kind) {
  if (HBRUSH brush = ClearCtlColor(dc, child, kind)) return brush;
  return CDialog::OnCtlColor(dc, child, kind);
}

BOOL CKivResultDlg::OnEraseBackground(HDC dc) {
  return PaintBackground(m_hWnd, dc, RGB(255, 255, 255), host_ ? host_->GetBackgroundBitmap() : nullptr);
}

// A missing job record, "Start Job" or one of the font words resets the pane to its header. Start
// writes the job's source and output. Other non-empty lines are appended, with type 3 as a red
// error and type 2 as a blue warning. "End Job" adds the end text, plus the job log's path when
// its type is 3.
LRESULT CKivResultDlg::OnLogLine(int type, const wchar_t* lineText) {
  CString line(lineText);
  // Drops any selection so that appended text follows what is already there.
  log_.SetSel(-1, -1);
  CJobParameters* record = app_->GetJobParameters();
  const bool startJob = line == L"Start Job";
  const bool endJob = line == L"End Job";
  const bool fontWord = line == L"Reset Font" || line == L"Delete Font" || line == L"Add Font";
  if (!record || startJob || fontWord) {
    // A hidden page must not take the keyboard from the page the user types in.
    if (IsWindowVisible(m_hWnd)) log_.SetFocus();
    log_.ReplaceAll(StringOf(IDS_LOG_HEADER));
  }
  if (record && startJob) {
    log_.AppendText(L"\r\n" + StringOf(IDS_JOB_LOG_SOURCE) + record->sourcePath);
    log_.AppendText(L"\r\n" + StringOf(IDS_JOB_LOG_OUTPUT) + record->outputPath);
    log_.AppendText(L"\r\n" + StringOf(IDS_JOB_LOG_MESSAGES));
  } else if (record && !line.IsEmpty() && !endJob && !fontWord) {
    CString text = line;
    if (type == 3) text = StringOf(IDS_ERROR_PREFIX) + line;
    if (type == 2) text = StringOf(IDS_WARNING_PREFIX) + line;
    if (type == 2 || type == 3) {
      // Written in its colour at the end: no search back through a long pane.
      log_.AppendText(L"\r\n");
      log_.AppendText(text, type == 2 ? RGB(0, 0, 255) : RGB(255, 0, 0));
    } else {
      log_.AppendText(L"\r\n" + text);
    }
  } else if (record && endJob) {
    log_.AppendText(L"\r\n" + StringOf(IDS_JOB_LOG_END));
    if (type == 3) log_.AppendText(L"\r\n" + StringOf(IDS_LOG_PATH) + JobLogPathFor(record->outputPath));
  }
  // Posted, so the pane scrolls to its last line after the text above has been laid out.
  PostMessageW(log_.m_hWnd, WM_VSCROLL, SB_BOTTOM, 0);
  return 1;
}

LRESULT CKivResultDlg::OnProgress(const JobProgressRecord* sent) {
  if (!sent) return 1;
  JobProgressRecord record = {};
  // The fields read end before the writer's context pointer, whose size differs.
  memcpy(&record, sent, offsetof(JobProgressRecord, context));
  const float fraction = record.fraction;
  // Only a report with time remaining or a fraction strictly between 0 and 1 moves the bar.
  // Example: fraction 0.374 shows 37 on the bar and "37%" in the running row's state cell.
  if (record.remaining > 0 || (fraction > 0.0f && fraction < 1.0f)) {
    float percent = fraction * 100.0f;
    // The display changes only on a rise of more than 1e-5, or while nothing has been shown yet
    // for this job, so an older, smaller value never moves the bar back.
    if (percent - lastPercent_ > 0.00001f || std::fabs(lastPercent_) < 0.00001f) {
      // The first shown report of a job starts the tick timer and gives the estimator its tick
      // limit.
      if (std::fabs(lastPercent_) < 0.00001f && !tickTimer_) {
        tickTimer_ = SetTimer(m_hWnd, kTickTimer, tickMs_, nullptr);
        if (CKivEstimateEngine* estimator = app_->GetEstimateEngine()) estimator->SetTickLimit(5);
      }
      lastPercent_ = percent;
      progress_.SetPos(static_cast<int>(percent));
      int row = FindRow(currentJob_);
      if (row >= 0) {
        CString text;
        text.Format(L"%d%%", static_cast<int>(percent));
        list_.SetItemText(row, 2, text);
      }
    }
    const int seconds = record.remaining;
    // Remaining time is shown only while the page-count text has something in it. Example: 3725
    // uses the hours format (1, 2, 5), 125 the minutes format (2, 5), and 60 the seconds format,
    // since it is not above 60.
    if (seconds > 0 && GetWindowTextLengthW(pageText_.m_hWnd) > 0) {
      CString text;
      if (seconds / 3600 > 0)
        text.Format(StringOf(IDS_REMAINING_HOURS), seconds / 3600, seconds / 60 % 60, seconds % 60);
      else if (seconds > 60)
        text.Format(StringOf(IDS_REMAINING_MINUTES), seconds / 60 % 60, seconds % 60);
      else
        text.Format(StringOf(IDS_REMAINING_SECONDS), seconds);
      remainingText_.SetText(text);
    }
  }
  const bool closing = !host_ || host_->IsClosing();
  // page counts from 1, so page 8 reports 7 pages done. The text is skipped while the host closes
  // or is missing.
  if (record.pageReport && record.page > 1 && !closing) {
    CString text;
    int done = static_cast<int>(record.page - 1);
    if (totalPages_ > 0)
      text.Format(StringOf(IDS_PAGES_OF_TOTAL), done, totalPages_);
    else
      text.Format(StringOf(IDS_PAGES_DONE), done);
    pageText_.SetText(text);
  }
  return 1;
}

void CKivResultDlg::OnTimer(UINT_PTR id) {
  if (id == kTickTimer) {
    if (CKivEstimateEngine* estimator = app_->GetEstimateEngine()) estimator->Tick(1);
    return;
  }
  if (id == kClockTimer) {
    int row = FindRow(currentJob_);
    if (row >= 0) list_.SetItemText(row, 3, ElapsedText(_time64(nullptr) - startTime_));
    return;
  }
  CDialog::OnTimer(id);
}

// ---------------------------------------------------------------------------
// Operations of the queue and the execution thread

int CKivResultDlg::FindRow(CQueuedJob* job) {
  if (!job) return -1;
  for (int row = 0, rows = list_.GetItemCount(); row < rows; ++row)
    if (RowJob(row) == job) return row;
  return -1;
}

// The image index doubles as the state. A null text leaves the state cell unchanged.
void CKivResultDlg::SetRowState(int row, int state, const wchar_t* stateText) {
  list_.SetItemImage(row, state);
  if (stateText) list_.SetItemText(row, 2, stateText);
}

void CKivResultDlg::SetCurrentJob(CQueuedJob* job) {
  OnPageThread([&] { currentJob_ = job; });
}

void CKivResultDlg::SetTotalPages(int pages) {
  OnPageThread([&] { totalPages_ = pages; });
}

// The new row goes at the end with the waiting icon, and its file column holds the first target's
// file name.
void CKivResultDlg::AddQueueRow(CQueuedJob* job) {
  if (!job) return;
  OnPageThread([&] {
    int rows = list_.GetItemCount();
    int row = list_.InsertItem(rows, L"", kRowWaiting);
    if (row < 0) return;
    list_.SetItemData(row, reinterpret_cast<LPARAM>(job));
    list_.SetItemText(row, 1, job->targetItems ? FileNameOf(job->targetItems->outputPath) : CString());
    // An empty date is filled in once, on the job itself, with unpadded year-month-day numbers, so
    // the job keeps the date of its first row.
    if (!job->dateText[0]) {
      SYSTEMTIME today;
      GetLocalTime(&today);
      swprintf(job->dateText, kPathChars, L"%d-%d-%d", today.wYear, today.wMonth, today.wDay);
    }
    list_.SetItemText(row, 4, job->dateText);
    // A first row needs no scrolling; later rows are scrolled into view.
    if (rows > 0) list_.EnsureVisible(row, false);
    ++waiting_;
    RefreshSummary();
  });
}

int CKivResultDlg::RemoveQueueRow(const wchar_t* sourcePath) {
  if (!sourcePath || !sourcePath[0]) return 0;
  // Returns 1 for any non-empty path, whether or not a row was removed. Path comparison ignores
  // case, and the removed row's state decides which counter drops.
  OnPageThread([&] {
    // The queue takes paused entries out as well as waiting ones, and
    // deletes the entry after this call: the row of that very entry goes,
    // the one no longer in the waiting list when several share the path.
    int found = -1;
    for (int row = 0, rows = list_.GetItemCount(); row < rows; ++row) {
      CQueuedJob* job = RowJob(row);
      int state = list_.GetItemImage(row);
      if ((state != kRowWaiting && state != kRowPaused) || !job || !job->sourceItems) continue;
      if (_wcsicmp(job->sourceItems->sourcePath, sourcePath) != 0) continue;
      if (found < 0) found = row;
      if (!IsQueued(job)) {
        found = row;
        break;
      }
    }
    if (found < 0) return;
    int state = list_.GetItemImage(found);
    list_.DeleteItem(found);
    RepaintList();
    if (state == kRowWaiting && waiting_ > 0) --waiting_;
    if (state == kRowPaused && paused_ > 0) --paused_;
    RefreshSummary();
    UpdateButtons();
  });
  return 1;
}

void CKivResultDlg::RepaintList() {
  // A row's outline and icon reach past the rectangle the list repaints
  // when the row goes: the whole list is drawn again.
  ::InvalidateRect(list_.m_hWnd, nullptr, TRUE);
}

// The pending list is read under the job-list lock; a null list counts as not queued.
bool CKivResultDlg::IsQueued(CQueuedJob* job) {
  CJobListGuard guard(app_->GetJobListLock());
  CPtrArray* waiting = app_->GetPendingJobs();
  for (int i = 0; waiting && i < waiting->GetSize(); ++i)
    if (waiting->GetAt(i) == job) return true;
  return false;
}

// Assumes the starting job was counted as waiting, so waiting_ drops by one. Redraw is off while
// every row's selection changes; then only the running row is repainted at once.
void CKivResultDlg::OnJobStart() {
  OnPageThread([&] {
    // A report that came while no job ran showed nothing of this job: its
    // first report is shown and starts the tick anew.
    lastPercent_ = 0.0f;
    if (tickTimer_) KillTimer(m_hWnd, tickTimer_);
    tickTimer_ = 0;
    clockTimer_ = SetTimer(m_hWnd, kClockTimer, clockMs_, nullptr);
    startTime_ = _time64(nullptr);
    ::SendMessageW(list_.m_hWnd, WM_SETREDRAW, FALSE, 0);
    for (int row = 0, rows = list_.GetItemCount(); row < rows; ++row) {
      if (currentJob_ && RowJob(row) == currentJob_) {
        SetRowState(row, kRowRunning, L"");
        list_.SetItemText(row, 3, L"00:00:00");
        list_.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
      } else {
        list_.SetItemState(row, 0, LVIS_SELECTED);
      }
    }
    ::SendMessageW(list_.m_hWnd, WM_SETREDRAW, TRUE, 0);
    int row = FindRow(currentJob_);
    if (row >= 0) {
      list_.RedrawItems(row, row);
      list_.UpdateWindow();
    }
    if (waiting_ > 0) --waiting_;
    RefreshSummary();
    UpdateButtons();
  });
}

// The state cell gets 100%, or the paused or failed text; the row icon is left for OnJobEnd.
// Timers stop and lastPercent_ returns to 0, so the next job's first report starts the tick again.
void CKivResultDlg::FinishJobProgress(int result) {
  OnPageThread([&] {
    if (!host_ || host_->IsClosing()) return;
    pageText_.SetText(L"");
    int row = FindRow(currentJob_);
    if (result != 0) {
      if (row >= 0) list_.SetItemText(row, 2, StringOf(currentJob_->paused ? IDS_PAUSED : IDS_FAILED));
      progress_.SetPos(0);
    } else {
      if (row >= 0) list_.SetItemText(row, 2, L"100%");
      progress_.SetPos(100);
    }
    remainingText_.SetText(L"");
    lastPercent_ = 0.0f;
    if (tickTimer_) KillTimer(m_hWnd, tickTimer_);
    if (clockTimer_) KillTimer(m_hWnd, clockTimer_);
    tickTimer_ = clockTimer_ = 0;
  });
}

void CKivResultDlg::OnJobEnd(int ok) {
  OnPageThread([&] {
    if (currentJob_ && currentJob_->paused) {
      // Stopped, it waits to run again; one that succeeded all the same has
      // ended: it is done, and no longer kept to run again.
      if (!ok) return;
      // A paused job that ended with ok is unpaused and leaves the paused count before it is
      // counted as a success. One that failed returned above, keeping its row, icon and counters.
      MarkPaused(currentJob_, 0);
      if (paused_ > 0) --paused_;
      int row = FindRow(currentJob_);
      if (row >= 0) list_.SetItemText(row, 2, L"100%");
    }
    if (ok)
      ++succeeded_;
    else
      ++failed_;
    RefreshSummary();
    int row = FindRow(currentJob_);
    if (row >= 0) {
      list_.EnsureVisible(row, false);
      list_.SetFocus();
      SetRowState(row, ok ? kRowDone : kRowFailed, nullptr);
      list_.RedrawItems(row, row);
      list_.UpdateWindow();
    }
    UpdateButtons();
  });
}

void CKivResultDlg::ResetProgress() {
  OnPageThread([&] { progress_.SetPos(0); });
}

void CKivResultDlg::ClearStatusText() {
  OnPageThread([&] { pageText_.SetText(L""); });
}

bool CKivResultDlg::IsCurrentJobPaused() {
  bool paused = false;
  OnPageThread([&] { paused = currentJob_ && currentJob_->paused; });
  return paused;
}

// ---------------------------------------------------------------------------
// Rows, counters and buttons

bool CKivResultDlg::IsStoppable(int row) {
  CQueuedJob* job = RowJob(row);
  return job && list_.GetItemImage(row) == kRowRunning && job->targetItems && job->sourceItems &&
         HasExtension(job->targetItems->outputPath, L"lumx") && !IsPrintedOfficeType(job->sourceItems->sourcePath) &&
         job->kind == 1;
}

// Waiting rows can always be paused; running rows only when they can be stopped.
bool CKivResultDlg::CanPause(int row) {
  if (!RowJob(row)) return false;
  int state = list_.GetItemImage(row);
  return state == kRowWaiting || (state == kRowRunning && IsStoppable(row));
}

void CKivResultDlg::RefreshSummary() {
  CString text;
  // The format receives succeeded, failed, paused and waiting, in that order.
  text.Format(StringOf(IDS_QUEUE_SUMMARY), succeeded_, failed_, paused_, waiting_);
  summaryText_.SetText(text);
}

// Open needs any selected done row, and resume needs every selected row paused. Pause is judged on
// the last selected row alone.
void CKivResultDlg::UpdateButtons() {
  bool anyDone = false, allPaused = true;
  int selected = 0, last = -1;
  for (int row = list_.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = list_.GetNextItem(row, LVNI_SELECTED)) {
    int state = list_.GetItemImage(row);
    anyDone = anyDone || state == kRowDone;
    allPaused = allPaused && state == kRowPaused;
    ++selected;
    last = row;
  }
  openButton_.EnableButton(anyDone);
  pauseButton_.EnableButton(selected > 0 && CanPause(last));
  resumeButton_.EnableButton(selected > 0 && allPaused);
}

// Column 1 may show any output the chooser picked, so the target is found by its file name,
// ignoring case. Empty when no target matches.
CString CKivResultDlg::ResultPath(int row) {
  CQueuedJob* job = RowJob(row);
  if (!job) return CString();
  CString shown = list_.GetItemText(row, 1);
  for (CJobTargetItem* target = job->targetItems; target; target = target->next)
    if (FileNameOf(target->outputPath).CompareNoCase(shown) == 0) return CString(target->outputPath);
  return CString();
}

// A job no longer in the pending list is left untouched.
void CKivResultDlg::MarkPaused(CQueuedJob* job, int paused) {
  CJobListGuard guard(app_->GetJobListLock());
  CPtrArray* waiting = app_->GetPendingJobs();
  for (int i = 0; waiting && i < waiting->GetSize(); ++i) {
    if (waiting->GetAt(i) != job) continue;
    job->paused = paused;
    // The execution thread clears the running flag itself once it lets go
    // of its entry; until then the queue must not take the entry away.
    if (paused && !IsHeld(job)) job->running = 0;
    return;
  }
}

// The row always goes, but only waiting and paused rows change the counters and the pending list.
// The job is freed only when it is still pending and not running; its job file is deleted only
// when it lies in the work folder.
void CKivResultDlg::DeleteRow(int row) {
  CQueuedJob* job = RowJob(row);
  int state = list_.GetItemImage(row);
  list_.DeleteItem(row);
  if (state != kRowWaiting && state != kRowPaused) return;
  if (state == kRowWaiting && waiting_ > 0) --waiting_;
  if (state == kRowPaused && paused_ > 0) --paused_;
  if (!job) return;
  CQueuedJob* removed = nullptr;
  {
    CJobListGuard guard(app_->GetJobListLock());
    CPtrArray* waiting = app_->GetPendingJobs();
    for (int i = 0; waiting && i < waiting->GetSize(); ++i) {
      if (waiting->GetAt(i) == job && !job->running) {
        waiting->RemoveAt(i);
        removed = job;
        break;
      }
    }
  }
  if (!removed) return;
  if (removed->jobFile[0] && IsInWorkFolder(removed->jobFile)) DeleteFileW(removed->jobFile);
  delete removed;
}

// Holds nest. Example: the close holds (1), then PauseSelected holds (2) and releases back to 1,
// so the auto event stays reset until the close releases too.
void CKivResultDlg::HoldQueue() {
  ++holds_;
  if (autoEvent_) ResetEvent(autoEvent_);
}

void CKivResultDlg::ReleaseQueue() {
  // An edit inside a longer hold (the close's) leaves the queue held.
  if (holds_ > 0 && --holds_ > 0) return;
  if (autoEvent_) SetEvent(autoEvent_);
}

// ---------------------------------------------------------------------------
// User commands

bool CKivResultDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Buttons and context-menu items share handlers. Resume has only its button id here.
  switch (LOWORD(wParam)) {
    case IDC_QUEUE_OPEN:
    case IDM_QUEUE_OPEN:
      OpenResult();
      break;
    case IDC_QUEUE_PAUSE:
    case IDM_QUEUE_PAUSE:
      PauseSelected();
      break;
    case IDC_QUEUE_RESUME:
      ResumeSelected();
      break;
    case IDM_QUEUE_REMOVE:
      RemoveSelected();
      break;
    case IDM_QUEUE_CLEAR:
      ClearList();
      break;
    case IDM_QUEUE_SHOW_RESULT:
      ShowResultInExplorer();
      break;
    case IDM_QUEUE_SHOW_SOURCE:
      ShowSourceInExplorer();
      break;
    default:
      return false;
  }
  return true;
}

bool CKivResultDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  if (header->idFrom != IDC_QUEUE_LIST) return false;
  // A right-click opens the context menu; a plain click updates the buttons for the new selection.
  if (header->code == NM_RCLICK) {
    ShowContextMenu();
    *result = 0;
    return true;
  }
  if (header->code == NM_CLICK) {
    UpdateButtons();
    *result = 0;
    return true;
  }
  return false;
}

// Each selected done row is opened on its own. A missing result file gives one warning per row.
void CKivResultDlg::OpenResult() {
  for (int row = list_.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = list_.GetNextItem(row, LVNI_SELECTED)) {
    if (list_.GetItemImage(row) != kRowDone) continue;
    CString path = ResultPath(row);
    if (path.IsEmpty()) continue;
    if (IsExistingFile(path))
      UiSeams()->Execute(m_hWnd, L"open", path, nullptr, nullptr, SW_SHOWNORMAL);
    else
      UiSeams()->ShowMessageBox(m_hWnd, StringOf(IDS_RESULT_MISSING), StringOf(IDS_WARNING), MB_ICONEXCLAMATION);
  }
  UpdateButtons();
}

void CKivResultDlg::PauseSelected() {
  HoldQueue();
  for (int row = list_.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = list_.GetNextItem(row, LVNI_SELECTED)) {
    // A stoppable running row has its jobmule processes ended before it is marked paused.
    if (IsStoppable(row)) KillJobmuleProcesses();
    if (!CanPause(row)) continue;
    int state = list_.GetItemImage(row);
    MarkPaused(RowJob(row), 1);
    SetRowState(row, kRowPaused, StringOf(IDS_PAUSED));
    // Only a waiting row leaves the waiting count; a running row just joins the paused count.
    if (state == kRowWaiting && waiting_ > 0) --waiting_;
    ++paused_;
  }
  RefreshSummary();
  UpdateButtons();
  ReleaseQueue();
}

void CKivResultDlg::ResumeSelected() {
  HoldQueue();
  for (int row = list_.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = list_.GetNextItem(row, LVNI_SELECTED)) {
    // An entry still in the execution thread's hands would be moved to the
    // finished list as if it had run.
    if (list_.GetItemImage(row) != kRowPaused || IsHeld(RowJob(row))) continue;
    MarkPaused(RowJob(row), 0);
    SetRowState(row, kRowWaiting, L"");
    if (paused_ > 0) --paused_;
    ++waiting_;
  }
  RefreshSummary();
  ReleaseQueue();
  // Set after the hold is released, so the woken execution thread finds the resumed entries
  // already waiting.
  if (userEvent_) SetEvent(userEvent_);
  UpdateButtons();
}

void CKivResultDlg::RemoveSelected() {
  HoldQueue();
  for (;;) {
    // The search restarts from the top after each deletion because deleting shifts the indexes. It
    // ends when only running or held rows remain selected.
    int row = list_.GetNextItem(-1, LVNI_SELECTED);
    while (row >= 0 && (list_.GetItemImage(row) == kRowRunning || IsHeld(RowJob(row))))
      row = list_.GetNextItem(row, LVNI_SELECTED);
    if (row < 0) break;
    DeleteRow(row);
  }
  RepaintList();
  RefreshSummary();
  UpdateButtons();
  ReleaseQueue();
}

void CKivResultDlg::ClearList() {
  HoldQueue();
  // The index moves on only past a skipped row; after a deletion the next row slides into the same
  // index.
  for (int row = 0; row < list_.GetItemCount();) {
    if (list_.GetItemImage(row) == kRowRunning || IsHeld(RowJob(row))) {
      ++row;
      continue;
    }
    DeleteRow(row);
  }
  RepaintList();
  RefreshSummary();
  UpdateButtons();
  ReleaseQueue();
}

void CKivResultDlg::ShowResultInExplorer() {
  for (int row = list_.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = list_.GetNextItem(row, LVNI_SELECTED)) {
    if (list_.GetItemImage(row) != kRowDone) continue;
    CString path = ResultPath(row);
    if (!path.IsEmpty()) ShowInExplorer(path, ExplorerStart);
  }
  UpdateButtons();
}

void CKivResultDlg::ShowSourceInExplorer() {
  for (int row = list_.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = list_.GetNextItem(row, LVNI_SELECTED)) {
    CQueuedJob* job = RowJob(row);
    // Every source item of the job is shown, not just the first.
    for (CJobSourceItem* source = job ? job->sourceItems : nullptr; source; source = source->next)
      ShowInExplorer(source->sourcePath, ExplorerStart);
  }
  UpdateButtons();
}

void CKivResultDlg::ShowContextMenu() {
  HMENU menu = LoadMenuW(TavikGetResourceHandle(), MAKEINTRESOURCEW(IDR_QUEUE_MENU));
  if (!menu) return;
  HMENU popup = GetSubMenu(menu, 0);
  // Unlike UpdateButtons, Open here also needs the result file to exist. Remove needs any selected
  // row that is not running, and Clear needs any row at all. The buttons are set to match the
  // menu.
  bool resolves = false, notRunning = false, sourceExists = false, allPaused = true;
  int selected = 0, last = -1;
  for (int row = list_.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = list_.GetNextItem(row, LVNI_SELECTED)) {
    int state = list_.GetItemImage(row);
    if (state == kRowDone) {
      CString path = ResultPath(row);
      resolves = resolves || (!path.IsEmpty() && IsExistingFile(path));
    }
    notRunning = notRunning || state != kRowRunning;
    CQueuedJob* job = RowJob(row);
    sourceExists = sourceExists || (job && job->sourceItems && IsExistingFile(job->sourceItems->sourcePath));
    allPaused = allPaused && state == kRowPaused;
    ++selected;
    last = row;
  }
  const bool canPause = selected > 0 && CanPause(last);
  auto enable = [popup](UINT id, bool on) { EnableMenuItem(popup, id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED)); };
  enable(IDM_QUEUE_OPEN, resolves);
  enable(IDM_QUEUE_REMOVE, notRunning);
  enable(IDM_QUEUE_CLEAR, list_.GetItemCount() > 0);
  enable(IDM_QUEUE_PAUSE, canPause);
  enable(IDM_QUEUE_SHOW_RESULT, resolves);
  enable(IDM_QUEUE_SHOW_SOURCE, sourceExists);
  openButton_.EnableButton(resolves);
  pauseButton_.EnableButton(canPause);
  resumeButton_.EnableButton(selected > 0 && allPaused);
  POINT cursor;
  GetCursorPos(&cursor);
  UINT command = UiSeams()->TrackMenu(popup, TPM_LEFTALIGN, cursor.x, cursor.y, m_hWnd);
  // The menu is destroyed before the chosen command runs through OnCommand; zero means nothing was
  // chosen.
  DestroyMenu(menu);
  if (command) OnCommand(command, 0);
}

void CKivResultDlg::OpenHelp() {
  CString file = app_->GetAppFolder() + L"HELP\\ZelTavikHelp.chm";
  // If the first context cannot be opened, the help falls back to context 1.
  if (!UiSeams()->OpenHelp(m_hWnd, file, kHtmlHelpContext, 27)) UiSeams()->OpenHelp(m_hWnd, file, kHtmlHelpContext, 1);
}

// ---------------------------------------------------------------------------
// Closing

int CKivResultDlg::StopRunningJob() {
  int stopped = 0;
  OnPageThread([&] {
    HoldQueue();
    pageText_.SetText(L"");
    remainingText_.SetText(L"");
    progress_.SetPos(0);
    CQueuedJob* job = nullptr;
    // Only the first stoppable row is stopped; it moves from running to the paused count, so
    // waiting_ is unchanged. Returns 1 when a row was stopped.
    for (int row = 0, rows = list_.GetItemCount(); row < rows; ++row) {
      if (!IsStoppable(row)) continue;
      KillJobmuleProcesses();
      job = RowJob(row);
      MarkPaused(job, 1);
      SetRowState(row, kRowPaused, StringOf(IDS_PAUSED));
      ++paused_;
      stopped = 1;
      break;
    }
    // The stopped entry stays the execution thread's, and counts as running,
    // until the thread lets go of it: the close decides on it only then.
    if (job && IsHeld(job)) WaitForLetGo(job);
    ReleaseQueue();
  });
  return stopped;
}

void CKivResultDlg::WaitForLetGo(CQueuedJob* job) {
  // Only the calls sent from other threads are taken meanwhile: the
  // execution thread reports the run's end through them, and no click can
  // start anything new while the close waits.
  const DWORD start = GetTickCount();
  // The wait is bounded by letGoWaitMs_, in rounds of at most 50 ms. Example: with 2000 and 1980
  // already waited, the last round lasts 20 ms. The unsigned subtraction still holds across a
  // tick-count wrap.
  while (IsHeld(job)) {
    const DWORD waited = GetTickCount() - start;
    if (waited >= letGoWaitMs_) return;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, std::min<DWORD>(letGoWaitMs_ - waited, 50), QS_SENDMESSAGE);
    MSG message;
    // PeekMessageW delivers the pending sent messages without taking posted ones off the queue.
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
}

// With a null only, every waiting row is paused; otherwise just the waiting rows whose job is in
// the list. Returns how many rows were paused.
int CKivResultDlg::PauseWaitingJobs(const std::vector<CQueuedJob*>* only) {
  int found = 0;
  OnPageThread([&] {
    HoldQueue();
    for (int row = 0, rows = list_.GetItemCount(); row < rows; ++row) {
      if (list_.GetItemImage(row) != kRowWaiting) continue;
      if (only && std::find(only->begin(), only->end(), RowJob(row)) == only->end()) continue;
      ++found;
      MarkPaused(RowJob(row), 1);
      SetRowState(row, kRowPaused, StringOf(IDS_PAUSED));
      if (waiting_ > 0) --waiting_;
      ++paused_;
      progress_.SetPos(0);
    }
    RefreshSummary();
    ReleaseQueue();
  });
  return found;
}

int CKivResultDlg::CountPausedJobs() {
  int count = 0;
  OnPageThread([&] {
    for (int row = 0, rows = list_.GetItemCount(); row < rows; ++row)
      if (list_.GetItemImage(row) == kRowPaused) ++count;
  });
  return count;
}
