/*
 * Queue-list behaviour for the job monitor. Rows are painted by a shared row painter. A finished
 * label edit writes its text into the edited subitem and reselects the row. A double-click on
 * column 1 of a row that is already focused opens a drop-down chooser listing the file names of
 * that row's job outputs; the chooser is a combo child with the fixed id that GetChooser looks up,
 * placed over the clicked cell.
 */
#include "KivJobQueueListCtrl.h"

#include "MonitorPageRes.h"

#include "KivInPlace.h"
#include "QueuedJob.h"

namespace {

// Text after the last backslash, or the whole path when it has none.
CString FileNameOf(const wchar_t* path) {
  const wchar_t* slash = wcsrchr(path, L'\\');
  return CString(slash ? slash + 1 : path);
}

}  // namespace

HWND CKivJobQueueListCtrl::GetChooser() const { return ::GetDlgItem(m_hWnd, IDC_QUEUE_OUTPUT_CHOOSER); }

void CKivJobQueueListCtrl::DrawItem(DRAWITEMSTRUCT* item) { PaintListRow(m_hWnd, item, true); }

bool CKivJobQueueListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // Handled here so the text lands in the edited subitem. A cancelled edit (null text) or an edit
  // of column 0 changes no text, but the row is selected and focused again either way.
  if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == LVN_ENDLABELEDITW) {
    auto* info = reinterpret_cast<NMLVDISPINFOW*>(lParam);
    int row = info->item.iItem;
    if (info->item.pszText && info->item.iSubItem != 0) SetItemText(row, info->item.iSubItem, info->item.pszText);
    SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    *result = 0;
    return true;
  }
  return CKivListCtrl::OnChildNotify(message, wParam, lParam, result);
}

void CKivJobQueueListCtrl::OnLButtonDblClk(UINT flags, POINT point) {
  Default();
  int column = 0;
  int row = SubItemHitTest(point, &column);
  if (row < 0) return;
  // A first double-click only selects and focuses the row; the chooser opens on a later
  // double-click over column 1.
  if (!(GetItemState(row, LVIS_FOCUSED) & LVIS_FOCUSED) || column != 1) {
    SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    return;
  }
  if (!(GetWindowLongW(m_hWnd, GWL_STYLE) & LVS_EDITLABELS)) return;
  // shown is column 1 of the first selected row. current stays 0 when no output's file name
  // matches it (the comparison ignores case).
  int selected = GetNextItem(-1, LVNI_SELECTED);
  CString shown = selected >= 0 ? GetItemText(selected, 1) : CString();
  auto* job = reinterpret_cast<CQueuedJob*>(GetItemData(row));
  if (!job) return;
  std::vector<CString> names;
  int current = 0;
  for (CJobTargetItem* target = job->targetItems; target; target = target->next) {
    CString name = FileNameOf(target->outputPath);
    if (name.CompareNoCase(shown) == 0 && current == 0) current = static_cast<int>(names.size());
    names.push_back(name);
  }
  // A job with a single output has nothing to choose from, so no chooser opens.
  if (names.size() > 1) OpenChooser(row, column, std::move(names), current);
}

void CKivJobQueueListCtrl::OpenChooser(int row, int column, std::vector<CString> names, int selected) {
  if (!EnsureVisible(row, false)) return;
  HWND header = reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER));
  int columns = header ? static_cast<int>(::SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
  // A column missing from the header, or one 9 pixels wide or narrower, gets no chooser.
  if (column >= columns || GetColumnWidth(column) <= 9) return;
  RECT rowRect = {LVIR_BOUNDS, 0, 0, 0};
  SendMessage(LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&rowRect));
  int offset = 0;
  for (int i = 0; i < column; ++i) offset += GetColumnWidth(i);
  RECT client;
  GetClientRect(&client);
  // Example: offset 300, row left -50, client right 200. The cell starts at 250, which is off the
  // client area, so the list scrolls by 250, left becomes -300, and x comes out as 0.
  if (offset + rowRect.left < 0 || offset + rowRect.left > client.right) {
    int scroll = offset + rowRect.left;
    SendMessage(LVM_SCROLL, static_cast<WPARAM>(scroll), 0);
    rowRect.left -= scroll;
  }
  int x = rowRect.left + offset;
  SetItemState(row, 0, LVIS_SELECTED);
  int rowHeight = rowRect.bottom - rowRect.top;
  // The box reaches five row heights below the row so its drop-down has room. Its right edge is
  // cut at the client area's right edge.
  RECT cell = {x, rowRect.top, x + GetColumnWidth(column) + 1, rowRect.bottom + 5 * rowHeight};
  if (cell.right > client.right) cell.right = client.right;
  auto* chooser = new CKivInPlaceList(row, column, std::move(names), selected);
  // If the window cannot be made, the object is freed here and nothing opens.
  if (!chooser->CreateEx(0, L"COMBOBOX", L"", 0x50A00803, cell, m_hWnd, IDC_QUEUE_OUTPUT_CHOOSER)) {
    delete chooser;
    return;
  }
  // Index -1 sets the height of the selection field, which is made equal to a list row's height.
  chooser->SendMessage(CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), rowHeight);
  chooser->SendMessage(CB_SETHORIZONTALEXTENT, static_cast<WPARAM>(GetColumnWidth(column)));
}
