/*
 * Connects the split result list to CSplitPageModel. ShowRows pushes the model's rows into the
 * list: three cells, the row's path pointer as item data, selection and focus. ReadRows copies
 * selection, focus and the two page cells back. A double click on a page cell of the focused row
 * opens an in-place edit. When the edit ends, all rows' first and last cells are corrected
 * together, and only the cells that differ are rewritten.
 */
#include "KivUnbindListCtrl.h"

#include <commctrl.h>

#include <vector>

#include "UnbindRanges.h"

CKivInPlaceEdit* CKivUnbindListCtrl::EditPageCell(int row, int column) {
  RECT cell;
  if (!PlaceCell(row, column, 5, &cell)) return nullptr;
  // Inset from the grid line, one row high.
  cell.left += 4;
  cell.bottom = cell.top + (GetRowHeight() > 0 ? GetRowHeight() : cell.bottom - cell.top);
  return OpenCellEditor(row, column, cell, 0);
}

void CKivUnbindListCtrl::OnLButtonDblClk(UINT /*flags*/, POINT point) {
  Default();
  int column = 0;
  int row = HitTestCell(point, &column);
  if (row < 0) return;
  if (IsFocusedRow(row) && column > 0 && IsEditable()) EditPageCell(row, column);
}

void CKivUnbindListCtrl::OnEndLabelEdit(int row, int column, const wchar_t* text) {
  // Column 0, the file name, is never corrected; a null text or an out-of-range row changes
  // nothing but still re-selects the row.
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
  SelectAndFocus(row);
}

void CKivUnbindListCtrl::ShowRows(const CSplitPageModel& model) {
  std::vector<ShownRow> rows;
  for (const SplitRow& row : model.rows)
    rows.push_back({row.cells, reinterpret_cast<LPARAM>(row.path.get()), row.selected, row.focused});
  ShowCells(rows, 3);
}

void CKivUnbindListCtrl::ReadRows(CSplitPageModel& model) const {
  int count = GetItemCount();
  // Stops at the shorter of the model and the list, so rows present on only one side are left
  // untouched.
  for (size_t i = 0; i < model.rows.size() && static_cast<int>(i) < count; ++i) {
    int row = static_cast<int>(i);
    UINT state = GetRowState(row);
    model.rows[i].selected = (state & LVIS_SELECTED) != 0;
    model.rows[i].focused = (state & LVIS_FOCUSED) != 0;
    model.rows[i].cells[1] = GetItemText(row, 1);
    model.rows[i].cells[2] = GetItemText(row, 2);
  }
}
