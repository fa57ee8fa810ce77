#include "MapAutoConvertListCtrl.h"

#include <commctrl.h>

void CMapAutoConvertListCtrl::SetRowType(KIVLUMXTYPE type) {
  if (GetItemCount() == 0) return;
  types_.push_back(type);
}

void CMapAutoConvertListCtrl::RemoveRowType(int index) {
  if (index >= 0 && index < static_cast<int>(types_.size())) types_.erase(types_.begin() + index);
}

int CMapAutoConvertListCtrl::GetRowType(int row) const {
  return row >= 0 && row < static_cast<int>(types_.size()) ? types_[static_cast<size_t>(row)] : 0;
}

void CMapAutoConvertListCtrl::SelectAndFocus(int row) {
  LVITEMW state = {};
  state.state = state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  ::SendMessageW(m_hWnd, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state));
}

CKivInPlaceList* CMapAutoConvertListCtrl::OpenTemplateChooser(int row) {
  CStringArray names;
  // A row without a stored type is taken as packaged.
  if (lister_) lister_(GetRowType(row) == KIVLUMX_LUM ? 0 : 1, names);
  CString current = GetItemText(row, 2);
  std::vector<CString> choices;
  int index = 0;
  for (int i = 0; i < names.GetSize(); ++i) {
    choices.push_back(names[i]);
    if (names[i].CompareNoCase(current) == 0) index = i;
  }
  CKivInPlaceList* chooser = ShowTemplateList(row, 2, choices, index);
  if (chooser) ::SetWindowLongPtrW(*chooser, GWLP_ID, kTemplateChooserId);
  return chooser;
}

void CMapAutoConvertListCtrl::OnLButtonDblClk(UINT /*flags*/, POINT point) {
  Default();
  if (pageEnabled_ && !pageEnabled_()) return;
  int column = 0;
  int row = HitTestCell(point, &column);
  if (row < 0) return;
  bool focused = (::SendMessageW(m_hWnd, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_FOCUSED) & LVIS_FOCUSED) != 0;
  if (!focused || column != 2) {
    SelectAndFocus(row);
    return;
  }
  if (!(GetWindowLongW(m_hWnd, GWL_STYLE) & LVS_EDITLABELS)) return;
  OpenTemplateChooser(row);
}

bool CMapAutoConvertListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == LVN_ENDLABELEDITW) {
    auto* info = reinterpret_cast<NMLVDISPINFOW*>(lParam);
    int row = info->item.iItem;
    if (info->item.pszText && info->item.iSubItem != 0) {
      SetItemText(row, info->item.iSubItem, info->item.pszText);
      if (chosen_) chosen_(row);
    }
    SelectAndFocus(row);
    *result = 0;
    return true;
  }
  return CKivMeldListCtrl::OnChildNotify(message, wParam, lParam, result);
}
