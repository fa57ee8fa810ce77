#include "KivMeldListCtrl.h"

#include <commctrl.h>

#include "ParamTemplates.h"

CKivMeldListCtrl::CKivMeldListCtrl()
    : lister_([](int type, CStringArray& names) {
        if (type == 1)
          ListParamTemplates(names);
        else
          ListLumxTemplatesByType(names, type);
      }) {}

int CKivMeldListCtrl::HitTestCell(POINT point, int* column) const {
  if (column) *column = 0;
  LONG style = GetWindowLongW(m_hWnd, GWL_STYLE);
  if ((style & LVS_TYPEMASK) != LVS_REPORT) {
    LVHITTESTINFO hit = {};
    hit.pt = point;
    return static_cast<int>(::SendMessageW(m_hWnd, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  }
  int top = static_cast<int>(::SendMessageW(m_hWnd, LVM_GETTOPINDEX, 0, 0));
  int bottom = top + static_cast<int>(::SendMessageW(m_hWnd, LVM_GETCOUNTPERPAGE, 0, 0));
  int count = GetItemCount();
  if (bottom > count) bottom = count;
  int columns = GetColumnCount();
  for (int row = top; row <= bottom && row < count; ++row) {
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

bool CKivMeldListCtrl::PlaceCell(int row, int column, int minWidth, RECT* cell) {
  if (!::SendMessageW(m_hWnd, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE)) return false;
  if (column < 0 || column >= GetColumnCount() || GetColumnWidth(column) < minWidth) return false;
  int offset = 0;
  for (int c = 0; c < column; ++c) offset += GetColumnWidth(c);
  LVITEMW state = {};
  state.stateMask = LVIS_SELECTED;
  ::SendMessageW(m_hWnd, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state));
  RECT bounds = {LVIR_BOUNDS, 0, 0, 0};
  ::SendMessageW(m_hWnd, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&bounds));
  RECT client;
  GetClientRect(&client);
  int left = bounds.left + offset;
  if (left < 0 || left > client.right) {
    ::SendMessageW(m_hWnd, LVM_SCROLL, static_cast<WPARAM>(left), 0);
    bounds.left -= left;
  }
  cell->left = bounds.left + offset;
  cell->right = cell->left + GetColumnWidth(column) + 1;
  if (cell->right > client.right) cell->right = client.right;
  cell->top = bounds.top;
  cell->bottom = bounds.bottom;
  return true;
}

CKivInPlaceEdit* CKivMeldListCtrl::EditPageCell(int row, int column) {
  RECT cell;
  if (!PlaceCell(row, column, 5, &cell)) return nullptr;
  LVCOLUMNW format = {};
  format.mask = LVCF_FMT;
  ::SendMessageW(m_hWnd, LVM_GETCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&format));
  DWORD align = ES_LEFT;
  if ((format.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT) align = ES_RIGHT;
  if ((format.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_CENTER) align = ES_CENTER;
  CString text = GetItemText(row, column);
  auto* editor = new CKivInPlaceEdit(row, column, text);
  if (!editor->CreateEx(0, L"EDIT", L"", align | WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, cell, m_hWnd,
                        kInPlaceEditorId)) {
    delete editor;
    return nullptr;
  }
  return editor;
}

CKivInPlaceList* CKivMeldListCtrl::ShowTemplateList(int row, int column, const std::vector<CString>& names,
                                                    int index) {
  RECT cell;
  if (!PlaceCell(row, column, 10, &cell)) return nullptr;
  cell.bottom += 5 * GetRowHeight();
  auto* editor = new CKivInPlaceList(row, column, names, index);
  if (!editor->CreateEx(0, L"COMBOBOX", L"",
                        WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | CBS_DISABLENOSCROLL | CBS_DROPDOWNLIST, cell,
                        m_hWnd, kInPlaceEditorId)) {
    delete editor;
    return nullptr;
  }
  editor->SendMessage(CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), GetRowHeight());
  editor->SendMessage(CB_SETHORIZONTALEXTENT, static_cast<WPARAM>(GetColumnWidth(column)), 0);
  return editor;
}

void CKivMeldListCtrl::OnLButtonDblClk(UINT /*flags*/, POINT point) {
  Default();
  int column = 0;
  int row = HitTestCell(point, &column);
  if (row < 0) return;
  bool focused = (::SendMessageW(m_hWnd, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_FOCUSED) & LVIS_FOCUSED) != 0;
  bool editable = (GetWindowLongW(m_hWnd, GWL_STYLE) & LVS_EDITLABELS) != 0;
  if (focused && (column == 2 || column == 3)) {
    if (editable) EditPageCell(row, column);
    return;
  }
  if (!focused || column != 1) {
    LVITEMW state = {};
    state.state = state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    ::SendMessageW(m_hWnd, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state));
    return;
  }
  if (!editable) return;
  int selected = static_cast<int>(::SendMessageW(m_hWnd, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
  CString current = selected >= 0 ? GetItemText(selected, 1) : CString();
  CStringArray names;
  lister_(outputType_, names);
  std::vector<CString> choices;
  int index = 0;
  for (int i = 0; i < names.GetSize(); ++i) {
    choices.push_back(names[i]);
    if (names[i].CompareNoCase(current) == 0) index = i;
  }
  ShowTemplateList(row, 1, choices, index);
}

void CKivMeldListCtrl::OnEndLabelEdit(int row, int column, const wchar_t* text) {
  if (text && column != 0) {
    CString value = text;
    if (column == 2) value = CorrectPageRange(2, text, GetItemText(row, 3));
    if (column == 3) value = CorrectPageRange(3, text, GetItemText(row, 2));
    SetItemText(row, column, value);
    if (cellChanged_) cellChanged_(row, column, value);
  }
  LVITEMW state = {};
  state.state = state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  ::SendMessageW(m_hWnd, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state));
}

bool CKivMeldListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == LVN_ENDLABELEDITW) {
    auto* info = reinterpret_cast<NMLVDISPINFOW*>(lParam);
    OnEndLabelEdit(info->item.iItem, info->item.iSubItem, info->item.pszText);
    *result = 0;
    return true;
  }
  return CKivListCtrl::OnChildNotify(message, wParam, lParam, result);
}

void CKivMeldListCtrl::ShowRows(const CMeldPageModel& model) {
  ::SendMessageW(m_hWnd, WM_SETREDRAW, FALSE, 0);
  ::SendMessageW(m_hWnd, LVM_DELETEALLITEMS, 0, 0);
  for (size_t i = 0; i < model.rows.size(); ++i) {
    const MeldRow& row = model.rows[i];
    LVITEMW item = {};
    item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE;
    item.iItem = static_cast<int>(i);
    item.pszText = const_cast<wchar_t*>(row.cells[0].GetString());
    item.lParam = reinterpret_cast<LPARAM>(row.record.get());
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = (row.selected ? LVIS_SELECTED : 0) | (row.focused ? LVIS_FOCUSED : 0);
    int at = static_cast<int>(::SendMessageW(m_hWnd, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    for (int c = 1; c < 4; ++c) SetItemText(at, c, row.cells[c]);
  }
  ::SendMessageW(m_hWnd, WM_SETREDRAW, TRUE, 0);
  Invalidate(false);
}

void CKivMeldListCtrl::ReadSelection(CMeldPageModel& model) const {
  int count = GetItemCount();
  for (size_t i = 0; i < model.rows.size(); ++i) {
    int row = static_cast<int>(i);
    UINT state = row < count ? static_cast<UINT>(::SendMessageW(m_hWnd, LVM_GETITEMSTATE, static_cast<WPARAM>(row),
                                                                LVIS_SELECTED | LVIS_FOCUSED))
                             : 0;
    model.rows[i].selected = (state & LVIS_SELECTED) != 0;
    model.rows[i].focused = (state & LVIS_FOCUSED) != 0;
  }
}
