#include "KivUnbindListCtrl.h"

#include <commctrl.h>

#include <vector>

#include "UnbindRanges.h"

int CKivUnbindListCtrl::HitTestCell(POINT point, int* column) const {
  if (column) *column = 0;
  int count = GetItemCount();
  int columns = GetColumnCount();
  for (int row = 0; row < count; ++row) {
    RECT bounds = {LVIR_BOUNDS, 0, 0, 0};
    ::SendMessageW(m_hWnd, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&bounds));
    if (!PtInRect(&bounds, point)) continue;
    int left = bounds.left;
    for (int c = 0; c < columns; ++c) {
      int width = GetColumnWidth(c);
      if (point.x >= left && point.x <= left + width) {
        if (column) *column = c;
        return row;
      }
      left += width;
    }
    return row;
  }
  return -1;
}

CKivInPlaceEdit* CKivUnbindListCtrl::EditPageCell(int row, int column) {
  if (!::SendMessageW(m_hWnd, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE)) return nullptr;
  if (column < 0 || column >= GetColumnCount() || GetColumnWidth(column) <= 4) return nullptr;
  int offset = 0;
  for (int c = 0; c < column; ++c) offset += GetColumnWidth(c);
  RECT bounds = {LVIR_BOUNDS, 0, 0, 0};
  ::SendMessageW(m_hWnd, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&bounds));
  RECT client;
  GetClientRect(&client);
  int left = bounds.left + offset;
  if (left < 0 || left > client.right) {
    ::SendMessageW(m_hWnd, LVM_SCROLL, static_cast<WPARAM>(left), 0);
    bounds.left -= left;
  }
  LVITEMW state = {};
  state.stateMask = LVIS_SELECTED;
  ::SendMessageW(m_hWnd, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state));
  RECT cell;
  cell.left = bounds.left + offset + 4;
  cell.right = cell.left + GetColumnWidth(column) - 3;
  if (cell.right > client.right) cell.right = client.right;
  cell.top = bounds.top;
  cell.bottom = bounds.top + (GetRowHeight() > 0 ? GetRowHeight() : bounds.bottom - bounds.top);
  LVCOLUMNW format = {};
  format.mask = LVCF_FMT;
  ::SendMessageW(m_hWnd, LVM_GETCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&format));
  DWORD align = ES_LEFT;
  if ((format.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT) align = ES_RIGHT;
  if ((format.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_CENTER) align = ES_CENTER;
  auto* editor = new CKivInPlaceEdit(row, column, GetItemText(row, column));
  if (!editor->CreateEx(0, L"EDIT", L"", align | WS_CHILD | WS_VISIBLE | WS_BORDER, cell, m_hWnd,
                        kUnbindEditorId)) {
    delete editor;
    return nullptr;
  }
  return editor;
}

void CKivUnbindListCtrl::OnLButtonDblClk(UINT /*flags*/, POINT point) {
  Default();
  int column = 0;
  int row = HitTestCell(point, &column);
  if (row < 0) return;
  bool focused = (::SendMessageW(m_hWnd, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_FOCUSED) & LVIS_FOCUSED) != 0;
  bool editable = (GetWindowLongW(m_hWnd, GWL_STYLE) & LVS_EDITLABELS) != 0;
  if (focused && column > 0 && editable) EditPageCell(row, column);
}

void CKivUnbindListCtrl::OnEndLabelEdit(int row, int column, const wchar_t* text) {
  if (text && (column == 1 || column == 2) && row >= 0 && row < GetItemCount()) {
    std::vector<PageCells> cells;
    for (int i = 0; i < GetItemCount(); ++i) cells.push_back({GetItemText(i, 1), GetItemText(i, 2)});
    if (column == 1)
      CorrectFirstPageEdit(cells, row, text);
    else
      CorrectLastPageEdit(cells, row, text);
    for (int i = 0; i < GetItemCount(); ++i) {
      if (GetItemText(i, 1) != cells[i].first) SetItemText(i, 1, cells[i].first);
      if (GetItemText(i, 2) != cells[i].last) SetItemText(i, 2, cells[i].last);
    }
    if (rangesChanged_) rangesChanged_();
  }
  LVITEMW state = {};
  state.state = state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  ::SendMessageW(m_hWnd, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state));
}

bool CKivUnbindListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == LVN_ENDLABELEDITW) {
    auto* info = reinterpret_cast<NMLVDISPINFOW*>(lParam);
    OnEndLabelEdit(info->item.iItem, info->item.iSubItem, info->item.pszText);
    *result = 0;
    return true;
  }
  return CKivListCtrl::OnChildNotify(message, wParam, lParam, result);
}

void CKivUnbindListCtrl::ShowRows(const CSplitPageModel& model) {
  ::SendMessageW(m_hWnd, WM_SETREDRAW, FALSE, 0);
  ::SendMessageW(m_hWnd, LVM_DELETEALLITEMS, 0, 0);
  for (size_t i = 0; i < model.rows.size(); ++i) {
    const SplitRow& row = model.rows[i];
    LVITEMW item = {};
    item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE;
    item.iItem = static_cast<int>(i);
    item.pszText = const_cast<wchar_t*>(row.cells[0].GetString());
    item.lParam = reinterpret_cast<LPARAM>(row.path.get());
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = (row.selected ? LVIS_SELECTED : 0) | (row.focused ? LVIS_FOCUSED : 0);
    int at = static_cast<int>(::SendMessageW(m_hWnd, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    for (int c = 1; c < 3; ++c) SetItemText(at, c, row.cells[c]);
  }
  ::SendMessageW(m_hWnd, WM_SETREDRAW, TRUE, 0);
  Invalidate(false);
}

void CKivUnbindListCtrl::ReadRows(CSplitPageModel& model) const {
  int count = GetItemCount();
  for (size_t i = 0; i < model.rows.size() && static_cast<int>(i) < count; ++i) {
    int row = static_cast<int>(i);
    UINT state = static_cast<UINT>(
        ::SendMessageW(m_hWnd, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_SELECTED | LVIS_FOCUSED));
    model.rows[i].selected = (state & LVIS_SELECTED) != 0;
    model.rows[i].focused = (state & LVIS_FOCUSED) != 0;
    model.rows[i].cells[1] = GetItemText(row, 1);
    model.rows[i].cells[2] = GetItemText(row, 2);
  }
}
