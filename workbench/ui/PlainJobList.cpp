/*
 * Shows queued jobs as rows in one list box and job output lines in a second list box beneath it.
 * Every public operation is sent as kOperationMessage to the list's own window and carried out in
 * WindowProc through Carry, so rows change on the window's thread whichever thread calls. rows_
 * keeps the same order as the row list box's items, so a row's index in rows_ is also its item
 * index. The current job is held as a pointer and matched to its row by that pointer at each
 * lookup.
 */
#include "PlainJobList.h"

#include <cwchar>

#include "JobProgressRecord.h"
#include "TavikString.h"

namespace {

// The list's own message: wParam the operation, lParam its argument.
const UINT kOperationMessage = WM_APP + 0x41;
// wParam is the line type and lParam the text; a null text adds nothing.
const UINT kLineMessage = WM_USER + 1;
// lParam is a JobProgressRecord whose fraction sets the current row's percent.
const UINT kProgressMessage = WM_USER + 2;

enum Operation {
  kAddRow,
  kRemoveRow,
  kSetCurrent,
  kJobStart,
  kFinishProgress,
  kJobEnd,
  kResetProgress,
  // Answered by WindowProc itself rather than passed to Carry.
  kIsPaused,
};

const unsigned kIdsWarningPrefix = 297;
const unsigned kIdsErrorPrefix = 298;

const wchar_t* StateText(int state) {
  static const wchar_t* const texts[] = {L"Waiting", L"Running", L"Succeeded", L"Failed", L"Paused"};
  return texts[state];
}

std::wstring FileName(const wchar_t* path) {
  const wchar_t* slash = wcsrchr(path, L'\\');
  return slash ? slash + 1 : path;
}

}  // namespace

CPlainJobList::~CPlainJobList() = default;

bool CPlainJobList::Create(HWND parent, const RECT& rect, UINT id) {
  const wchar_t* className = RegisterWndClass(0, LoadCursorW(nullptr, IDC_ARROW),
                                              reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
  if (!className || !CreateEx(0, className, L"", WS_CHILD | WS_VISIBLE, rect, parent, id)) return false;
  // The row list takes the top half and the line list the rest: a height of 301 gives 150 and 151.
  int width = rect.right - rect.left, height = rect.bottom - rect.top;
  const DWORD listStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_HSCROLL | LBS_NOINTEGRALHEIGHT;
  rowList_ = CreateWindowExW(0, L"LISTBOX", L"", listStyle, 0, 0, width, height / 2, m_hWnd, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
  lineList_ = CreateWindowExW(0, L"LISTBOX", L"", listStyle, 0, height / 2, width, height - height / 2, m_hWnd,
                              nullptr, GetModuleHandleW(nullptr), nullptr);
  HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  for (HWND list : {rowList_, lineList_}) ::SendMessageW(list, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return rowList_ && lineList_;
}

void CPlainJobList::Send(int operation, LPARAM argument) {
  HWND window = m_hWnd;
  // Nothing is sent once the window is gone.
  if (window && IsWindow(window)) ::SendMessageW(window, kOperationMessage, operation, argument);
}

void CPlainJobList::AddQueueRow(CQueuedJob* job) { Send(kAddRow, reinterpret_cast<LPARAM>(job)); }
void CPlainJobList::RemoveQueueRow(const wchar_t* sourcePath) { Send(kRemoveRow, reinterpret_cast<LPARAM>(sourcePath)); }
void CPlainJobList::SetCurrentJob(CQueuedJob* job) { Send(kSetCurrent, reinterpret_cast<LPARAM>(job)); }
void CPlainJobList::OnJobStart() { Send(kJobStart, 0); }
void CPlainJobList::FinishJobProgress(int result) { Send(kFinishProgress, result); }
void CPlainJobList::OnJobEnd(int ok) { Send(kJobEnd, ok); }
void CPlainJobList::ResetProgress() { Send(kResetProgress, 0); }
// The plain list has no status text.
void CPlainJobList::ClearStatusText() {}

bool CPlainJobList::IsCurrentJobPaused() {
  HWND window = m_hWnd;
  return window && IsWindow(window) && ::SendMessageW(window, kOperationMessage, kIsPaused, 0) != 0;
}

CPlainJobList::Row* CPlainJobList::CurrentRow() {
  // Returns null when there is no current job or when its row is gone, as after kRemoveRow.
  if (!current_) return nullptr;
  for (Row& row : rows_) {
    if (row.job == current_) return &row;
  }
  return nullptr;
}

std::wstring CPlainJobList::GetRowText(int index) const {
  if (index < 0 || index >= GetRowCount()) return std::wstring();
  const Row& row = rows_[index];
  // For example, a running row at 40% with no result reads: Running  a.doc -> a.lum  40%.
  std::wstring text = std::wstring(StateText(row.state)) + L"  " + row.source + L" -> " + row.output;
  if (row.state == kRunning) text += L"  " + std::to_wstring(row.percent) + L"%";
  if (row.hasResult) text += L"  result " + std::to_wstring(row.result);
  return text;
}

void CPlainJobList::ShowRow(int index) {
  if (!rowList_) return;
  std::wstring text = GetRowText(index);
  ::SendMessageW(rowList_, LB_DELETESTRING, index, 0);
  ::SendMessageW(rowList_, LB_INSERTSTRING, index, reinterpret_cast<LPARAM>(text.c_str()));
}

void CPlainJobList::AddLine(int type, const wchar_t* line) {
  CString prefix;
  // Type 2 gets the warning prefix and type 3 the error prefix; any other type gets no prefix.
  if (type == 2) prefix.LoadString(kIdsWarningPrefix);
  if (type == 3) prefix.LoadString(kIdsErrorPrefix);
  // lines_ keeps every line even when there is no list box.
  lines_.push_back(std::wstring(prefix.GetString()) + line);
  if (!lineList_) return;
  LRESULT at = ::SendMessageW(lineList_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(lines_.back().c_str()));
  // Scrolls so that the new line is at the top.
  if (at >= 0) ::SendMessageW(lineList_, LB_SETTOPINDEX, at, 0);
}

void CPlainJobList::Carry(int operation, LPARAM argument) {
  // Operations that change a row break to the shared ShowRow, and the rest return before it. The
  // row is looked up before the switch, so kSetCurrent changes no row.
  Row* row = CurrentRow();
  switch (operation) {
    case kAddRow: {
      auto* job = reinterpret_cast<CQueuedJob*>(argument);
      if (!job) return;
      Row added = {job, job->sourceItems ? FileName(job->sourceItems->sourcePath) : std::wstring(),
                   job->targetItems ? FileName(job->targetItems->outputPath) : std::wstring(),
                   kWaiting, false, 0, 0};
      rows_.push_back(added);
      if (rowList_) {
        std::wstring text = GetRowText(GetRowCount() - 1);
        ::SendMessageW(rowList_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
      }
      return;
    }
    case kRemoveRow: {
      auto* path = reinterpret_cast<const wchar_t*>(argument);
      if (!path || !*path) return;
      for (size_t i = 0; i < rows_.size(); ++i) {
        CQueuedJob* job = rows_[i].job;
        // Only waiting rows match, compared case-insensitively by source path. Only the first
        // match is removed, together with the list item at the same index.
        if (rows_[i].state == kWaiting && job->sourceItems && _wcsicmp(job->sourceItems->sourcePath, path) == 0) {
          // current_ is cleared when its row goes, so CurrentRow stops looking for it.
          if (job == current_) current_ = nullptr;
          rows_.erase(rows_.begin() + i);
          if (rowList_) ::SendMessageW(rowList_, LB_DELETESTRING, i, 0);
          return;
        }
      }
      return;
    }
    case kSetCurrent:
      current_ = reinterpret_cast<CQueuedJob*>(argument);
      return;
    case kJobStart:
      if (!row) return;
      row->state = kRunning;
      row->percent = 0;
      row->hasResult = false;
      break;
    case kFinishProgress:
      if (!row) return;
      row->hasResult = true;
      row->result = static_cast<int>(argument);
      // A result of 0 also marks the row as 100%.
      if (argument == 0) row->percent = 100;
      break;
    case kJobEnd:
      if (!row) return;
      // A paused entry keeps its row as it is: it runs again later.
      if (current_->paused) {
        row->state = kPaused;
      } else {
        row->state = argument ? kSucceeded : kFailed;
      }
      break;
    case kResetProgress:
      if (!row) return;
      row->percent = 0;
      break;
    default:
      return;
  }
  // The row's offset in rows_ is also its list item index.
  ShowRow(static_cast<int>(row - rows_.data()));
}

LRESULT CPlainJobList::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kOperationMessage:
      if (wParam == kIsPaused) return current_ && current_->paused ? 1 : 0;
      Carry(static_cast<int>(wParam), lParam);
      return 0;
    case kLineMessage:
      if (lParam) AddLine(static_cast<int>(wParam), reinterpret_cast<const wchar_t*>(lParam));
      return 1;
    case kProgressMessage: {
      const auto* record = reinterpret_cast<const JobProgressRecord*>(lParam);
      Row* row = CurrentRow();
      // Fractions outside (0, 1] are ignored. A fraction of 0.4 gives 40%, and the cast drops any
      // part of a percent.
      if (record && row && record->fraction > 0.0f && record->fraction <= 1.0f) {
        row->percent = static_cast<int>(record->fraction * 100.0f);
        ShowRow(static_cast<int>(row - rows_.data()));
      }
      return 1;
    }
    case WM_DESTROY:
      // The list boxes are destroyed with the window; clearing the handles makes ShowRow and
      // AddLine skip them afterwards.
      rowList_ = lineList_ = nullptr;
      break;
    default:
      break;
  }
  // Every message, handled here or not, also reaches the default handling.
  return CWnd::WindowProc(message, wParam, lParam);
}
