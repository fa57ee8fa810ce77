/*
 * A list view with helpers for editing single cells. It sets column headings and widths, hit-tests
 * a point to a row and column, works out a cell's rectangle on screen, and opens an edit box or
 * drop-down list over that cell. Editors are created with editorId_ as their id and returned to
 * the caller; a null return means placement or creation failed. ShowCells refills every row in one
 * pass with redraw off. The end of a label edit is routed to OnEndLabelEdit.
 */
#include "KivCellListCtrl.h"

#include <commctrl.h>

void CKivCellListCtrl::SetUpGrid(DWORD underline, const std::vector<Column>& columns) {
  // The existing extended styles are kept; grid lines, full-row select, flat scroll bars and the
  // caller's underline flags are added to them.
  DWORD extended = static_cast<DWORD>(::SendMessageW(m_hWnd, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
  ::SendMessageW(m_hWnd, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                 extended | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_FLATSB | underline);
  int index = 0;
  for (const Column& column : columns) {
    CString heading;
    // heading is a string resource id, loaded here into the column text.
    heading.LoadString(column.heading);
    LVCOLUMNW info = {};
    info.mask = LVCF_FMT | LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    info.fmt = LVCFMT_LEFT;
    info.cx = column.width;
    info.pszText = const_cast<wchar_t*>(heading.GetString());
    // Columns are inserted in the vector's order at indexes 0, 1, 2 and so on, each as its own
    // subitem.
    info.iSubItem = index;
    ::SendMessageW(m_hWnd, LVM_INSERTCOLUMNW, static_cast<WPARAM>(index++), reinterpret_cast<LPARAM>(&info));
  }
}

int CKivCellListCtrl::GetWindowWidth() const {
  RECT rect;
  ::GetWindowRect(m_hWnd, &rect);
  return rect.right - rect.left;
}

int CKivCellListCtrl::HitTestCell(POINT point, int* column) const {
  if (column) *column = 0;
  LONG style = GetWindowLongW(m_hWnd, GWL_STYLE);
  // Outside report view, only the item is found, by LVM_HITTEST, and the column stays 0.
  if ((style & LVS_TYPEMASK) != LVS_REPORT) {
    LVHITTESTINFO hit = {};
    hit.pt = point;
    return static_cast<int>(::SendMessageW(m_hWnd, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  }
  int top = static_cast<int>(::SendMessageW(m_hWnd, LVM_GETTOPINDEX, 0, 0));
  // Only visible rows are tested: from the top index through one page, clamped to the item count.
  // For example, top 10, 20 rows per page and 25 items test rows 10 to 24.
  int bottom = top + static_cast<int>(::SendMessageW(m_hWnd, LVM_GETCOUNTPERPAGE, 0, 0));
  int count = GetItemCount();
  if (bottom > count) bottom = count;
  int columns = GetColumnCount();
  for (int row = top; row <= bottom && row < count; ++row) {
    // LVM_GETITEMRECT reads which part to measure from left, so LVIR_BOUNDS is placed there.
    RECT bounds = {LVIR_BOUNDS, 0, 0, 0};
    ::SendMessageW(m_hWnd, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&bounds));
    if (!PtInRect(&bounds, point)) continue;
    int left = bounds.left;
    for (int c = 0; c < columns; ++c) {
      int width = GetColumnWidth(c);
      // Columns are measured by width from the row's left edge, and a point on a shared border
      // matches the left column. A point past the last column still returns the row, with column
      // 0.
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

bool CKivCellListCtrl::PlaceCell(int row, int column, int minWidth, RECT* cell) {
  // Scrolls the row into view first; false when the list view reports it could not.
  if (!::SendMessageW(m_hWnd, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE)) return false;
  // Columns out of range, or narrower than minWidth, cannot be edited.
  if (column < 0 || column >= GetColumnCount() || GetColumnWidth(column) < minWidth) return false;
  int offset = 0;
  for (int c = 0; c < column; ++c) offset += GetColumnWidth(c);
  // With state zero and LVIS_SELECTED in the mask, this clears the row's selection.
  LVITEMW state = {};
  state.stateMask = LVIS_SELECTED;
  ::SendMessageW(m_hWnd, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state));
  RECT bounds = {LVIR_BOUNDS, 0, 0, 0};
  ::SendMessageW(m_hWnd, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&bounds));
  RECT client;
  GetClientRect(&client);
  int left = bounds.left + offset;
  // A cell starting off the client area is scrolled horizontally by that amount, and the bounds
  // are shifted to match. For example, a row left of 0 with an offset of 600 and a client right of
  // 400 scrolls by 600, and the cell then starts at 0.
  if (left < 0 || left > client.right) {
    ::SendMessageW(m_hWnd, LVM_SCROLL, static_cast<WPARAM>(left), 0);
    bounds.left -= left;
  }
  cell->left = bounds.left + offset;
  // The cell is one pixel wider than its column, clipped at the client area's right edge.
  cell->right = cell->left + GetColumnWidth(column) + 1;
  if (cell->right > client.right) cell->right = client.right;
  cell->top = bounds.top;
  cell->bottom = bounds.bottom;
  return true;
}

CKivInPlaceEdit* CKivCellListCtrl::OpenCellEditor(int row, int column, const RECT& cell, DWORD style) {
  LVCOLUMNW format = {};
  format.mask = LVCF_FMT;
  ::SendMessageW(m_hWnd, LVM_GETCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&format));
  DWORD align = ES_LEFT;
  // The edit box takes the column's alignment, and left when the column is neither right nor
  // centred.
  if ((format.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT) align = ES_RIGHT;
  if ((format.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_CENTER) align = ES_CENTER;
  // The editor starts out with the cell's current text.
  auto* editor = new CKivInPlaceEdit(row, column, GetItemText(row, column));
  if (!editor->CreateEx(0, L"EDIT", L"", align | WS_CHILD | WS_VISIBLE | WS_BORDER | style, cell, m_hWnd,
                        editorId_)) {
    delete editor;
    return nullptr;
  }
  return editor;
}

CKivInPlaceList* CKivCellListCtrl::ShowTemplateList(int row, int column, const std::vector<CString>& names,
                                                    int index) {
  RECT cell;
  if (!PlaceCell(row, column, 10, &cell)) return nullptr;
  // The combo box rectangle includes its drop-down, five row heights below the cell.
  cell.bottom += 5 * GetRowHeight();
  auto* editor = new CKivInPlaceList(row, column, names, index);
  if (!editor->CreateEx(0, L"COMBOBOX", L"",
                        WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | CBS_DISABLENOSCROLL | CBS_DROPDOWNLIST, cell,
                        m_hWnd, editorId_)) {
    delete editor;
    return nullptr;
  }
  // A wParam of -1 sets the height of the selection field, so it matches a list row.
  editor->SendMessage(CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), GetRowHeight());
  editor->SendMessage(CB_SETHORIZONTALEXTENT, static_cast<WPARAM>(GetColumnWidth(column)), 0);
  return editor;
}

void CKivCellListCtrl::SelectAndFocus(int row) {
  LVITEMW state = {};
  state.state = state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  ::SendMessageW(m_hWnd, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state));
}

bool CKivCellListCtrl::IsFocusedRow(int row) const {
  return (::SendMessageW(m_hWnd, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_FOCUSED) & LVIS_FOCUSED) != 0;
}

bool CKivCellListCtrl::IsEditable() const { return (GetWindowLongW(m_hWnd, GWL_STYLE) & LVS_EDITLABELS) != 0; }

void CKivCellListCtrl::ShowCells(const std::vector<ShownRow>& rows, int columns) {
  ::SendMessageW(m_hWnd, WM_SETREDRAW, FALSE, 0);
  ::SendMessageW(m_hWnd, LVM_DELETEALLITEMS, 0, 0);
  for (size_t i = 0; i < rows.size(); ++i) {
    LVITEMW item = {};
    item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE;
    item.iItem = static_cast<int>(i);
    // The first cell becomes the item text and the rest become subitems, so each row needs at
    // least columns cells.
    item.pszText = const_cast<wchar_t*>(rows[i].cells[0].GetString());
    item.lParam = rows[i].data;
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = (rows[i].selected ? LVIS_SELECTED : 0) | (rows[i].focused ? LVIS_FOCUSED : 0);
    int at = static_cast<int>(::SendMessageW(m_hWnd, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    for (int c = 1; c < columns; ++c) SetItemText(at, c, rows[i].cells[c]);
  }
  ::SendMessageW(m_hWnd, WM_SETREDRAW, TRUE, 0);
  Invalidate(false);
}

UINT CKivCellListCtrl::GetRowState(int row) const {
  // Rows past the end give 0; otherwise only the selected and focused bits are returned.
  if (row >= GetItemCount()) return 0;
  return static_cast<UINT>(
      ::SendMessageW(m_hWnd, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_SELECTED | LVIS_FOCUSED));
}

bool CKivCellListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // Only the end of a label edit is handled here, and it answers 0; every other notification goes
  // to the base class.
  if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == LVN_ENDLABELEDITW) {
    auto* info = reinterpret_cast<NMLVDISPINFOW*>(lParam);
    OnEndLabelEdit(info->item.iItem, info->item.iSubItem, info->item.pszText);
    *result = 0;
    return true;
  }
  return CKivListCtrl::OnChildNotify(message, wParam, lParam, result);
}
