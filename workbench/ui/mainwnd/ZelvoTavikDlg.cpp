#include "ZelvoTavikDlg.h"

#include "MainMenusRes.h"
#include "MainWndRes.h"
#include "PageText.h"
#include "PictureRes.h"

#include <richedit.h>
#include <shlobj.h>

#include <functional>
#include <vector>

#include "DataFolders.h"
#include "DirTplMap.h"
#include "EngineCallbacks.h"
#include "FolderOps.h"
#include "HandleOwners.h"
#include "JobHistory.h"
#include "Layout.h"
#include "PathConstants.h"
#include "QueuedJob.h"
#include "ResourceHandle.h"
#include "SmallDialogs.h"
#include "StringIds.h"
#include "UiSeams.h"
#include "UiThreadCall.h"
#include "ZelvoTavikApp.h"

namespace {

const UINT kTabId = 0xFFFF;
// Posted when the window is first shown: the start-up splash may go.
const UINT kSplashDoneMessage = WM_APP + 40;
const RECT kPageRect = {128, 80, 756, 458};
const int kTabLeft = 24, kTabRight = 126, kTabTop = 84, kTabHeight = 72, kTabStep = 74;
const COLORREF kBackgroundColour = RGB(244, 244, 244);

// Pictures of the tab labels (normal, hover, selected) by page.
const UINT kTabImages[kPageCount][3] = {
    {IDB_TAB_CONVERT_NORMAL, IDB_TAB_CONVERT_HOVER, IDB_TAB_CONVERT_SELECTED},
    {IDB_TAB_BATCH_NORMAL, IDB_TAB_BATCH_HOVER, IDB_TAB_BATCH_SELECTED},
    {IDB_TAB_MERGE_NORMAL, IDB_TAB_MERGE_HOVER, IDB_TAB_MERGE_SELECTED},
    {IDB_TAB_SPLIT_NORMAL, IDB_TAB_SPLIT_HOVER, IDB_TAB_SPLIT_SELECTED},
    {IDB_TAB_MONITOR_NORMAL, IDB_TAB_MONITOR_HOVER, IDB_TAB_MONITOR_SELECTED}};

// Buttons in binding order and their pictures (normal, hover, pressed).
const UINT kButtonIds[5] = {IDC_MAIN_MINIMIZE, IDC_MAIN_CLOSE, IDC_MAIN_JOBS, IDC_MAIN_SETTINGS, IDC_MAIN_HELP};
const UINT kButtonImages[5][3] = {
    {IDB_WINDOW_MINIMIZE_NORMAL, IDB_WINDOW_MINIMIZE_HOVER, IDB_WINDOW_MINIMIZE_PRESSED},
    {IDB_WINDOW_CLOSE_NORMAL, IDB_WINDOW_CLOSE_HOVER, IDB_WINDOW_CLOSE_PRESSED},
    {IDB_HEADER_JOBS_NORMAL, IDB_HEADER_JOBS_HOVER, IDB_HEADER_JOBS_PRESSED},
    {IDB_HEADER_SETTINGS_NORMAL, IDB_HEADER_SETTINGS_HOVER, IDB_HEADER_SETTINGS_PRESSED},
    {IDB_HEADER_HELP_NORMAL, IDB_HEADER_HELP_HOVER, IDB_HEADER_HELP_PRESSED}};

bool AppPreTranslate(MSG* message) {
  CZelvoTavikApp* app = CZelvoTavikApp::Get();
  return app && app->PreTranslateMessage(message);
}

HBITMAP LoadDib(UINT id) {
  return static_cast<HBITMAP>(
      LoadImageW(TavikGetResourceHandle(), MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
}

bool IsTrue(const wchar_t* text) { return lstrcmpiW(text, L"TRUE") == 0; }

// The saved-jobs question (mode 0 at close, 1 at start): true when its
// answer is `answer`. A remembered answer (keepKey TRUE, answerKey) is used
// without asking; a "remember" tick stores the one given.
bool AskSavedJobsQuestion(HWND owner, int mode, INT_PTR answer, const wchar_t* keepKey, const wchar_t* answerKey) {
  // [Option] of the per-user dirtpl.map, through the map's reader under its
  // lock: a read through the profile functions held the map open and kept
  // the workbench's writes from replacing it.
  bool remembered = false, stored = false;
  ReadDirTplMap([&](const CMapFile& map) {
    remembered = IsTrue(map.Get(L"Option", keepKey, L"FALSE").c_str());
    stored = IsTrue(map.Get(L"Option", answerKey, L"FALSE").c_str());
  });
  if (remembered) return stored;
  CKivSaveJobDlg question(owner, mode);
  bool given = question.DoModal() == answer;
  if (question.m_remember) {
    WriteDirTplMapValue(L"Option", keepKey, L"TRUE");
    WriteDirTplMapValue(L"Option", answerKey, given ? L"TRUE" : L"FALSE");
  }
  return given;
}

}  // namespace

void ComputeLayoutFactors(int w, int h, int bw, int bh, float* fx, float* fy) {
  *fx = w > 0 ? static_cast<float>((w - bw) * 0.75 / w) : 0.0f;
  *fy = h > 0 ? static_cast<float>((h - bh) * 0.55 / h) : 0.0f;
}

CZelvoTavikDlg::CZelvoTavikDlg(CSplashWnd* splash)
    : splash_(splash), backgroundBrush_(CreateSolidBrush(kBackgroundColour)), copyData_(progress_, *this) {}

CZelvoTavikDlg::~CZelvoTavikDlg() {
  ForgetSplash();
  if (backgroundBrush_) DeleteObject(backgroundBrush_);
}

void CZelvoTavikDlg::ForgetSplash() {
  if (!splash_) return;
  delete splash_;
  splash_ = nullptr;
  if (CZelvoTavikApp* app = CZelvoTavikApp::Get()) app->SetSplashWnd(nullptr);
}

void CZelvoTavikDlg::ForgetMainWindow() {
  // Threads that ask the application for the main window from now on get
  // none, so nothing reaches this window while it goes.
  CZelvoTavikApp* app = CZelvoTavikApp::Get();
  if (app && app->GetMainDlg() == this) app->SetMainDlg(nullptr);
}

BOOL CZelvoTavikDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  LoadLibraryW(L"riched20.dll");
  icon_ = static_cast<HICON>(
      LoadImageW(TavikGetResourceHandle(), MAKEINTRESOURCEW(IDI_ICON_PROGRAM), IMAGE_ICON, 0, 0,
                 LR_DEFAULTSIZE | LR_SHARED));
  if (icon_) SetClassLongPtrW(m_hWnd, GCLP_HICON, reinterpret_cast<LONG_PTR>(icon_));
  SetWindowLongW(m_hWnd, GWL_STYLE, GetWindowLongW(m_hWnd, GWL_STYLE) | WS_SYSMENU | WS_MINIMIZEBOX);
  for (int i = 0; i < 5; ++i) buttons_[i].SubclassDlgItem(kButtonIds[i], m_hWnd);

  CZelvoTavikApp* app = CZelvoTavikApp::Get();
  layout_.dpi = UiSeams()->GetDpi();
  background_.LoadBitmap(IDB_BACKGROUND);
  RECT made;
  ::GetClientRect(m_hWnd, &made);
  FitToBackground();
  if (app) app->SetLayoutValues(layout_.dpi, layout_.factorX, layout_.factorY);
  // The template follows the system font's base units (the DPI, and the
  // code page: 7 wide under 936 against the 9 it was laid out for), the
  // picture does not: the buttons keep their places on the picture.
  SIZE picture = background_.GetSize();
  if ((made.right != picture.cx || made.bottom != picture.cy) && made.right > 0 && made.bottom > 0 &&
      picture.cx > 0 && picture.cy > 0)
    MapChildren(m_hWnd, static_cast<double>(picture.cx) / made.right, static_cast<double>(picture.cy) / made.bottom);
  LoadButtonImages();

  ::SetWindowTextW(m_hWnd, L"Zelvo Tavik");
  // A splash window that cannot show (no picture) is not kept.
  if (splash_ && !splash_->Display(m_hWnd, 0)) ForgetSplash();
  if (app) app->InitEnvironment();
  wchar_t documents[MAX_PATH] = {};
  if (SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, documents)))
    SetCurrentDirectoryW(documents);
  if (app) app->SetMainDlg(this);

  InitLayout();
  // The converter's callbacks send the monitor its lines from now on.
  if (app) SetEngineJobMonitor(GetResultDlg());

  if (app) {
    programFolder_ = app->GetAppFolder();
    title_ = app->GetAppTitle();
  }
  RestoreJobHistory();
  ProcessCommandLine();
  if (app) app->SubmitStartJobs();

  CString suffix;
  suffix.LoadString(IDS_TITLE_SUFFIX);
  ::SetWindowTextW(m_hWnd, CString(L"Zelvo Tavik") + suffix);
  return FALSE;
}

void CZelvoTavikDlg::FitToBackground() {
  RECT window;
  ::GetWindowRect(m_hWnd, &window);
  SIZE picture = background_.GetSize();
  int w = window.right - window.left, h = window.bottom - window.top;
  ComputeLayoutFactors(w, h, picture.cx, picture.cy, &layout_.factorX, &layout_.factorY);
  if (picture.cx <= 0 || picture.cy <= 0) return;
  POINT clientTop = {0, 0};
  ::ClientToScreen(m_hWnd, &clientTop);
  ::MoveWindow(m_hWnd, window.left, window.top, picture.cx, clientTop.y + picture.cy - window.top, FALSE);
  // Centred on the work area.
  RECT work;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  ::GetWindowRect(m_hWnd, &window);
  int width = window.right - window.left, height = window.bottom - window.top;
  ::SetWindowPos(m_hWnd, nullptr, work.left + (work.right - work.left - width) / 2,
                 work.top + (work.bottom - work.top - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CZelvoTavikDlg::LoadButtonImages() {
  for (int i = 0; i < 5; ++i)
    if (buttons_[i].m_hWnd) buttons_[i].SetBitmaps(kButtonImages[i][0], kButtonImages[i][1], kButtonImages[i][2], 0);
}

void CZelvoTavikDlg::InitLayout() {
  for (int i = 0; i < kPageCount; ++i) {
    RECT rect = {kTabLeft, kTabTop + i * kTabStep, kTabRight, kTabTop + i * kTabStep + kTabHeight};
    // SS_NOTIFY: the labels take their own clicks and pointer moves.
    tabs_[i].CreateEx(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_NOTIFY, rect, m_hWnd, kTabId);
  }
  split_.CreatePage(m_hWnd, layout_);
  meld_.CreatePage(m_hWnd, layout_);
  convert_.CreatePage(m_hWnd, layout_);
  batch_.CreatePage(m_hWnd, layout_);
  result_.Create(m_hWnd);
  const int width = kPageRect.right - kPageRect.left, height = kPageRect.bottom - kPageRect.top;
  for (HWND page : {split_.m_hWnd, meld_.m_hWnd, convert_.m_hWnd, batch_.m_hWnd, result_.m_hWnd})
    if (page) ::MoveWindow(page, kPageRect.left, kPageRect.top, width, height, FALSE);
  split_.ShowPage(0);
  batch_.ShowPage(0);
  meld_.ShowPage(0);
  result_.ShowPage(0);
  convert_.ShowPage(1);

  for (int i = 0; i < kPageCount; ++i) {
    CKivStatic& tab = tabs_[i];
    if (!tab.m_hWnd) continue;
    tab.SetTabIndex(i);
    LONG style = GetWindowLongW(tab.m_hWnd, GWL_STYLE);
    SetWindowLongW(tab.m_hWnd, GWL_STYLE, (style & ~SS_TYPEMASK) | SS_BITMAP | SS_REALSIZECONTROL);
    tab.SetImages(LoadDib(kTabImages[i][0]), LoadDib(kTabImages[i][1]), LoadDib(kTabImages[i][2]), nullptr, nullptr,
                  nullptr, nullptr);
  }
}

void CZelvoTavikDlg::ShowPage(int page) {
  if (page == currentPage_) return;
  SelectPage(page);
  convert_.ShowPage(page == kPageConvert);
  batch_.ShowPage(page == kPageBatch);
  meld_.ShowPage(page == kPageMerge);
  split_.ShowPage(page == kPageSplit);
  result_.ShowPage(page == kPageMonitor);
}

void CZelvoTavikDlg::ShowResultPage() {
  if (!m_hWnd) return;
  CallOnWindowThread(m_hWnd, [this] { ShowPage(kPageMonitor); });
}

void CZelvoTavikDlg::SelectPage(int page) {
  if (page == currentPage_ || page < 0 || page >= kPageCount) return;
  int old = currentPage_;
  tabs_[old].SetSelectedMark(0);
  tabs_[old].SetState(0);
  if (old + 1 < kPageCount) tabs_[old + 1].ClearAfterSelectedLook();
  if (old > 0) tabs_[old - 1].ClearBeforeSelectedLook();
  if (page == kPageConvert) convert_.FillTemplateList();
  if (page == kPageBatch) batch_.FillTemplateList();
  if (page == kPageSplit) split_.RefreshTemplateList();
  tabs_[page].SetState(2);
  if (page + 1 < kPageCount) tabs_[page + 1].SetAfterSelectedLook();
  if (page > 0) tabs_[page - 1].SetBeforeSelectedLook();
  currentPage_ = page;
}

int CZelvoTavikDlg::IsLumxOutput() {
  switch (currentPage_) {
    case kPageConvert:
      return convert_.IsLumxOutput();
    case kPageBatch:
      return batch_.IsLumxOutput();
    case kPageMerge:
      return meld_.GetOutputType() > 1 ? 1 : 0;
    case kPageSplit:
      return split_.IsLumxOutput();
    default:
      return 1;
  }
}

bool CZelvoTavikDlg::PreTranslateMessage(MSG* message) {
  if (message->message != WM_KEYDOWN) return false;
  switch (message->wParam) {
    case VK_RETURN:
      for (UINT id : kButtonIds) {
        if (message->hwnd && message->hwnd == ::GetDlgItem(m_hWnd, id)) {
          OnCommand(MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(message->hwnd));
          return true;
        }
      }
      return false;
    case VK_ESCAPE:
      return true;
    case 'L':
      if (GetKeyState(VK_CONTROL) >= 0) return false;
      OnMenuCommand(IDM_OPEN_LAST_JOB);
      return true;
    case VK_F1:
      OnMenuCommand(IDM_WEB_PAGE);
      return true;
    default:
      return false;
  }
}

bool CZelvoTavikDlg::OnCommand(WPARAM wParam, LPARAM /*lParam*/) {
  UINT id = LOWORD(wParam);
  if (id == IDC_MAIN_MINIMIZE) {
    ::ShowWindow(m_hWnd, SW_MINIMIZE);
    return true;
  }
  if (id == IDC_MAIN_CLOSE) {
    CloseCommand();
    return true;
  }
  OnMenuCommand(id);
  return true;
}

HBRUSH CZelvoTavikDlg::OnCtlColor(HDC dc, HWND child, UINT kind) {
  if (kind >= 3 && kind <= 6) {
    SetBkColor(dc, kBackgroundColour);
    return backgroundBrush_;
  }
  return CDialog::OnCtlColor(dc, child, kind);
}

void CZelvoTavikDlg::EraseBackground(HDC dc) {
  if (IsIconic(m_hWnd)) {
    SendMessageW(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    RECT client;
    GetClientRect(&client);
    int x = (client.right - GetSystemMetrics(SM_CXICON) + 1) / 2;
    int y = (client.bottom - GetSystemMetrics(SM_CYICON) + 1) / 2;
    if (icon_) DrawIcon(dc, x, y, icon_);
    return;
  }
  RECT client;
  GetClientRect(&client);
  FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  HBITMAP picture = background_.GetSafeHandle();
  if (!picture) return;
  SIZE size = background_.GetSize();
  CMemoryDC memory(dc);
  CSelection chosen(memory, picture);
  BitBlt(dc, 0, 0, size.cx, size.cy, memory, 0, 0, SRCCOPY);
}

void CZelvoTavikDlg::OnMouseMoveForTabs(WPARAM flags, LPARAM point) {
  POINT screen = {static_cast<short>(LOWORD(point)), static_cast<short>(HIWORD(point))};
  ::ClientToScreen(m_hWnd, &screen);
  for (CKivStatic& tab : tabs_) {
    RECT rect;
    if (!tab.m_hWnd) continue;
    tab.GetWindowRect(&rect);
    if (!PtInRect(&rect, screen)) continue;
    POINT local = screen;
    ::ScreenToClient(tab.m_hWnd, &local);
    tab.SendMessage(WM_MOUSEMOVE, flags, MAKELPARAM(local.x, local.y));
  }
}

LRESULT CZelvoTavikDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT called = 0;
  if (HandleUiThreadCall(message, wParam, lParam, &called)) return called;
  switch (message) {
    case WM_QUERYDRAGICON:
      return reinterpret_cast<LRESULT>(icon_);
    case WM_SHOWWINDOW:
      // The start-up splash stays until the window it stood for is drawn.
      if (wParam && splash_ && splash_->GetMode() == 0) ::PostMessageW(m_hWnd, kSplashDoneMessage, 0, 0);
      return CDialog::WindowProc(message, wParam, lParam);
    case kSplashDoneMessage:
      ::UpdateWindow(m_hWnd);
      if (splash_ && splash_->GetMode() == 0) ForgetSplash();
      return 0;
    case WM_COPYDATA: {
      auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      LRESULT result = data ? copyData_.Handle(data->dwData, data->lpData, data->cbData) : 0;
      SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, result);
      return result;
    }
    case WM_MOUSEMOVE: {
      LRESULT result = CDialog::WindowProc(message, wParam, lParam);
      OnMouseMoveForTabs(wParam, lParam);
      return result;
    }
    case WM_LBUTTONDOWN:
      // The window is dragged from anywhere on its background.
      ::PostMessageW(m_hWnd, WM_NCLBUTTONDOWN, HTCAPTION, lParam);
      return CDialog::WindowProc(message, wParam, lParam);
    case WM_HELP:
      SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, TRUE);
      return TRUE;
    case WM_ERASEBKGND:
      EraseBackground(reinterpret_cast<HDC>(wParam));
      SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, TRUE);
      return TRUE;
    case WM_DESTROY:
      // A running job talks to the job monitor: the worker threads end while
      // it still exists, then nothing may reach this window any more.
      if (CZelvoTavikApp* app = CZelvoTavikApp::Get()) app->StopWorkerThreads();
      ForgetMainWindow();
      return CDialog::WindowProc(message, wParam, lParam);
    default:
      return CDialog::WindowProc(message, wParam, lParam);
  }
}

void CZelvoTavikDlg::CloseCommand() {
  // A close under way has its one question: a close asked for meanwhile (a
  // click, or the one each command line lets through) adds nothing.
  if (closing_) return;
  // No job starts once the close is asked for: one accepted meanwhile waits
  // with the others for what the close decides.
  if (!closeAsked_) result_.HoldQueue();
  closeAsked_ = true;
  // A command line's overwrite prompt has no owner, so this window takes the
  // click while it is up: the close comes once the prompt is answered.
  if (commandLineRuns_ > 0) return;
  closing_ = 1;
  CZelvoTavikApp* app = CZelvoTavikApp::Get();
  bool historyNotWritten = false;
  if (app && app->HasPendingJobs()) {
    // Redraw is switched on the job list alone: switched back on, a window
    // becomes visible, and the monitor page may be hidden.
    HWND list = result_.GetList().m_hWnd;
    if (list) ::SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    result_.StopRunningJob();
    result_.PauseWaitingJobs();
    if (list) {
      ::SendMessageW(list, WM_SETREDRAW, TRUE, 0);
      ::InvalidateRect(list, nullptr, TRUE);
    }
    if (result_.CountPausedJobs() > 0) {
      bool drop = AskSavedJobsQuestion(m_hWnd, 0, IDOK, L"KeepIgnoreSkipOperation", L"IgnoreSkip");
      CJobListGuard guard(app->GetJobListLock());
      std::vector<CJobHistoryEntry> entries;
      CPtrArray* pending = app->GetPendingJobs();
      for (int i = 0; pending && i < pending->GetSize(); ++i)
        entries.push_back(JobHistoryEntryOf(*static_cast<CQueuedJob*>(pending->GetAt(i))));
      CStringArray notKept;
      historyNotWritten = SaveJobHistory(entries, drop, &notKept) < 0;
      for (int i = 0; i < notKept.GetSize(); ++i) app->LeaveJobFile(notKept[i]);
    }
  }
  // The jobs not kept are not restored at the next start: the user hears of
  // it while the window is still up.
  if (historyNotWritten)
    UiSeams()->ShowMessageBox(m_hWnd, pageui::Text(kIdsHistoryNotWritten), MessageTitle(), MB_ICONEXCLAMATION);
  EndDialog(IDCANCEL);
}

void CZelvoTavikDlg::RestoreJobHistory() {
  CZelvoTavikApp* app = CZelvoTavikApp::Get();
  if (!app) return;
  CStringArray jobFiles, jobTimes;
  ReadJobHistory(jobFiles, jobTimes);
  CString work;
  if (GetWorkTempFolder(work) && work.GetLength() > 0 && work.GetString()[work.GetLength() - 1] == L'\\')
    work = work.Left(work.GetLength() - 1);
  // The kept jobs wait for the answer, whatever wakes the execution thread
  // meanwhile (a command line from another program, its wait's time-out).
  result_.HoldQueue();
  for (int i = 0; i < jobFiles.GetSize(); ++i) {
    const CString& file = jobFiles[i];
    if (GetFileAttributesW(file) == INVALID_FILE_ATTRIBUTES) continue;
    // Only a file the workbench kept is moved; any other (the user's own
    // saved job, named by an older history) is queued where it lies, as a
    // file that cannot be moved is: the clean-up after its job leaves it.
    CString moved = file;
    bool wasMoved = IsKeptJobFile(file) && MoveFileToFolder(file, work, moved);
    // The work folder is emptied at stop: a job that cannot be queued goes
    // back where it was kept, so it is not lost.
    if (!app->AddJobFile(moved, jobTimes[i]) && wasMoved) MoveFileW(moved, file);
  }
  if (!app->HasPendingJobs()) {
    result_.ReleaseQueue();
    return;
  }
  std::vector<CQueuedJob*> kept;
  {
    CJobListGuard guard(app->GetJobListLock());
    CPtrArray* pending = app->GetPendingJobs();
    for (int i = 0; pending && i < pending->GetSize(); ++i) kept.push_back(static_cast<CQueuedJob*>(pending->GetAt(i)));
  }
  // Skipping pauses the kept jobs only: a job sent while the question was
  // up was asked for now.
  if (AskSavedJobsQuestion(m_hWnd, 1, IDCANCEL, L"KeepSkipStartJobOperation", L"SkipStartJob"))
    result_.PauseWaitingJobs(&kept);
  result_.ReleaseQueue();
  app->SetUserJobEvent();
}

void CZelvoTavikDlg::ProcessCommandLine() {
  CZelvoTavikApp* app = CZelvoTavikApp::Get();
  CString commandLine = app ? app->GetCommandLineText() : CString(GetCommandLineW());
  if (commandLine.IsEmpty()) return;
  std::wstring text(commandLine.GetString());
  std::wstring word = text.substr(0, text.find(L' '));
  if (word == L"Convert") {
    ApplyConvertCommandLine(text.c_str());
  } else if (word == L"Meld") {
    ApplyMeldCommandLine(text.c_str());
  }
}

void CZelvoTavikDlg::RunCommandLine(const std::function<void()>& apply) {
  ++commandLineRuns_;
  apply();
  --commandLineRuns_;
  // A close asked for meanwhile runs now, after the message that carried the
  // command line: its sender need not wait for the closing question.
  if (commandLineRuns_ == 0 && closeAsked_ && !closing_)
    ::PostMessageW(m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_MAIN_CLOSE, BN_CLICKED), 0);
}

void CZelvoTavikDlg::InfoMessage(const char* text, int type) { EngineMessageCallback(text, type); }

void CZelvoTavikDlg::Progress(JobProgressRecord* record) { EngineProgressCallback(record); }

CKivEstimateEngine* CZelvoTavikDlg::GetEstimator() {
  CZelvoTavikApp* app = CZelvoTavikApp::Get();
  return app ? app->GetEstimateEngine() : nullptr;
}

int CZelvoTavikDlg::GetCurrentJobId() {
  CZelvoTavikApp* app = CZelvoTavikApp::Get();
  // Without an application no job runs: no id matches.
  return app ? app->GetCurrentJobId() : -1;
}

bool CZelvoTavikDlg::GetWorkFolder(CString& folder) { return GetWorkTempFolder(folder); }

CString CZelvoTavikDlg::GetRunnerErrorFormat() {
  CString format;
  format.LoadString(IDS_RUNNER_FAILED);
  return format;
}

void CZelvoTavikDlg::ApplyConvertCommandLine(const wchar_t* commandLine) {
  RunCommandLine([&] { convert_.ApplyCommandLine(commandLine); });
}

void CZelvoTavikDlg::ApplyMeldCommandLine(const wchar_t* commandLine) {
  RunCommandLine([&] {
    ShowMergePage();
    meld_.ApplyCommandLine(commandLine);
  });
}

void RunMainWindow(ISplashWindow* /*splash*/) {
  CZelvoTavikApp* app = CZelvoTavikApp::Get();
  // No switch turns the start-up splash window off.
  auto* splash = new CSplashWnd;
  splash->SetEnabled(1);
  if (app) app->SetSplashWnd(splash);
  CZelvoTavikDlg dialog(splash);
  dialog.DoModal(TavikGetResourceHandle(), IDD_MAIN_WINDOW, nullptr, &AppPreTranslate);
  if (app) app->SetMainDlg(nullptr);
}
