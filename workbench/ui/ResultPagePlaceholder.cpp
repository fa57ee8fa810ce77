/*
 * A child window holding one list box that records the job queue's and the execution thread's
 * events as text lines. Each row and job operation formats a line and passes it to AddLine.
 * AddLine sends it to the window, so WindowProc adds it to the list on the window's thread.
 * Message lines arriving as kMsgInfoLine go straight into the list, and progress messages only
 * raise a counter. The job set by SetCurrentJob names the running and result lines. The stop,
 * pause and count operations reach the application's execution thread and pending job array, and
 * the array is walked under the job list lock.
 */
#include "ResultPagePlaceholder.h"

#include "InfoMessages.h"
#include "ZelvoTavikApp.h"

namespace {

// A line to add, carried to the window's thread (lParam: std::wstring*).
const UINT kMsgAddLine = WM_APP + 40;
const UINT kListId = 100;

// Yields an empty string when the job or its source items are null, so lines about an unknown job
// still get their prefix.
std::wstring SourceOf(CQueuedJob* job) {
  return job && job->sourceItems ? job->sourceItems->sourcePath : L"";
}

}  // namespace

bool CResultPagePlaceholder::CreatePage(HWND parent) {
  RECT rect = {0, 0, 10, 10};
  const wchar_t* windowClass = RegisterWndClass(0, LoadCursor(nullptr, IDC_ARROW), GetSysColorBrush(COLOR_WINDOW));
  // The page window is made without WS_VISIBLE, so it stays hidden until ShowPage shows it; on
  // failure no list box is made.
  if (!CreateEx(WS_EX_CONTROLPARENT, windowClass, L"", WS_CHILD | WS_CLIPCHILDREN, rect, parent, 0)) return false;
  list_ = CreateWindowExW(WS_EX_CLIENTEDGE, L"LISTBOX", L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOINTEGRALHEIGHT,
                          0, 0, 10, 10, m_hWnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kListId)), nullptr,
                          nullptr);
  ::SendMessageW(list_, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), 0);
  // True only when the list box was made as well; the page window is left in place if the list box
  // was not.
  return list_ != nullptr;
}

void CResultPagePlaceholder::ShowPage(int show) { ::ShowWindow(m_hWnd, show ? SW_SHOW : SW_HIDE); }

void CResultPagePlaceholder::AddLine(const std::wstring& line) {
  // After the window is destroyed, the line is dropped instead of being sent.
  if (!m_hWnd || !IsWindow(m_hWnd)) return;
  // The local copy may be passed by address because SendMessage returns only after WindowProc has
  // read it on the window's thread.
  std::wstring copy = line;
  ::SendMessageW(m_hWnd, kMsgAddLine, 0, reinterpret_cast<LPARAM>(&copy));
}

std::vector<std::wstring> CResultPagePlaceholder::GetLines() const {
  std::vector<std::wstring> lines;
  int count = static_cast<int>(::SendMessageW(list_, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    int length = static_cast<int>(::SendMessageW(list_, LB_GETTEXTLEN, i, 0));
    // Holds one extra element for the terminating null that LB_GETTEXT writes; a negative length,
    // such as LB_ERR, is treated as zero.
    std::wstring text(static_cast<size_t>(length > 0 ? length : 0) + 1, L'\0');
    ::SendMessageW(list_, LB_GETTEXT, i, reinterpret_cast<LPARAM>(&text[0]));
    text.resize(static_cast<size_t>(length > 0 ? length : 0));
    lines.push_back(text);
  }
  return lines;
}

LRESULT CResultPagePlaceholder::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kMsgAddLine:
      ::SendMessageW(list_, LB_ADDSTRING, 0,
                     reinterpret_cast<LPARAM>(reinterpret_cast<std::wstring*>(lParam)->c_str()));
      return 1;
    case kMsgInfoLine:
      // lParam itself is the string pointer; a zero lParam adds nothing, and 1 is answered either
      // way.
      if (lParam) ::SendMessageW(list_, LB_ADDSTRING, 0, lParam);
      return 1;
    case kMsgProgress:
      ++progressCount_;
      return 1;
    case WM_SIZE:
      ::MoveWindow(list_, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
      return 0;
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}

void CResultPagePlaceholder::AddQueueRow(CQueuedJob* job) { AddLine(L"Queued: " + SourceOf(job)); }

void CResultPagePlaceholder::RemoveQueueRow(const wchar_t* sourcePath) {
  AddLine(std::wstring(L"Removed: ") + (sourcePath ? sourcePath : L""));
}

void CResultPagePlaceholder::SetCurrentJob(CQueuedJob* job) { current_ = job; }

void CResultPagePlaceholder::OnJobStart() { AddLine(L"Running: " + SourceOf(current_)); }

void CResultPagePlaceholder::FinishJobProgress(int result) {
  AddLine(L"Result: " + std::to_wstring(result) + L" " + SourceOf(current_));
}

void CResultPagePlaceholder::OnJobEnd(int ok) { AddLine(ok ? L"Succeeded" : L"Failed"); }

void CResultPagePlaceholder::StopRunningJob() {
  CZelvoTavikApp* app = CZelvoTavikApp::Get();
  // Stopping the running job is the execution thread's stop flag; the
  // converter's cancel callback answers it.
  if (app && app->GetExecuteThread()) app->GetExecuteThread()->RequestStop();
}

void CResultPagePlaceholder::PauseWaitingJobs() {
  CZelvoTavikApp* app = CZelvoTavikApp::Get();
  if (!app || !app->GetPendingJobs()) return;
  // The lock is held for the whole loop so the pending array cannot change while it is walked.
  CJobListGuard guard(app->GetJobListLock());
  CPtrArray* pending = app->GetPendingJobs();
  for (int i = 0; i < pending->GetSize(); ++i) {
    auto* job = static_cast<CQueuedJob*>(pending->GetAt(i));
    // Entries marked running are skipped, so the running job is never marked paused.
    if (!job->running) job->paused = 1;
  }
}

int CResultPagePlaceholder::CountPausedJobs() {
  CZelvoTavikApp* app = CZelvoTavikApp::Get();
  if (!app || !app->GetPendingJobs()) return 0;
  CJobListGuard guard(app->GetJobListLock());
  CPtrArray* pending = app->GetPendingJobs();
  int count = 0;
  for (int i = 0; i < pending->GetSize(); ++i)
    if (static_cast<CQueuedJob*>(pending->GetAt(i))->paused) ++count;
  return count;
}
