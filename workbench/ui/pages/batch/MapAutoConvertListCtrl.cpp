/*
 * Provides the pair list control of the batch page. It keeps a type per row in types_ parallel to
 * the rows, and the owner keeps that order by calling SetRowType after each append and
 * RemoveRowType at each delete. Double-clicking the template cell of the focused row opens an
 * in-place list filled by the owner's lister_ callback. A finished edit is written to the cell and
 * reported through chosen_.
 */
#include "MapAutoConvertListCtrl.h"

#include <commctrl.h>

void CMapAutoConvertListCtrl::SetRowType(KIVLUMXTYPE type) {
  // Only appends; with no rows nothing is stored.
  if (GetItemCount() == 0) return;
  types_.push_back(type);
}

void CMapAutoConvertListCtrl::RemoveRowType(int index) {
  if (index >= 0 && index < static_cast<int>(types_.size())) types_.erase(types_.begin() + index);
}

int CMapAutoConvertListCtrl::GetRowType(int row) const {
  // A row without a stored type gives 0.
  return row >= 0 && row < static_cast<int>(types_.size()) ? types_[static_cast<size_t>(row)] : 0;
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
    // There is no break, so the last name that matches ignoring case is selected, and row 0 when
    // none does.
    if (names[i].CompareNoCase(current) == 0) index = i;
  }
  return ShowTemplateList(row, 2, choices, index);
}

void CMapAutoConvertListCtrl::OnLButtonDblClk(UINT /*flags*/, POINT point) {
  // Default lets the list handle the click first.
  Default();
  if (pageEnabled_ && !pageEnabled_()) return;
  int column = 0;
  int row = HitTestCell(point, &column);
  if (row < 0) return;
  // The first double-click on another row or column only selects and focuses it.
  if (!IsFocusedRow(row) || column != 2) {
    SelectAndFocus(row);
    return;
  }
  if (!IsEditable()) return;
  OpenTemplateChooser(row);
}

void CMapAutoConvertListCtrl::OnEndLabelEdit(int row, int column, const wchar_t* text) {
  // A null text or column 0 leaves the row unchanged, but the row is still selected and focused.
  if (text && column != 0) {
    SetItemText(row, column, text);
    if (chosen_) chosen_(row);
  }
  SelectAndFocus(row);
}
