/*
 * Drives the merge page's source list, whose rows carry a file name, template, first page and last
 * page cell. A double click on the focused row opens either a template drop-down or an in-place
 * edit over a page cell. When an edit ends, the typed page is corrected and the new text is passed
 * to the cell-changed callback. ShowRows and ReadSelection copy rows, selection and focus between
 * the list and a CMeldPageModel.
 */
#include "KivMeldListCtrl.h"

#include "MergePageRes.h"

#include <commctrl.h>

#include "ParamTemplates.h"

// Default lister: type 1 lists parameter templates, and any other type lists the lumx templates of
// that type. SetTemplateLister replaces it.
CKivMeldListCtrl::CKivMeldListCtrl()
    : CKivCellListCtrl(IDC_MERGE_CELL_EDITOR),
      lister_([](int type, CStringArray& names) {
        if (type == 1)
          ListParamTemplates(names);
        else
          ListLumxTemplatesByType(names, type);
      }) {}

CKivInPlaceEdit* CKivMeldListCtrl::EditPageCell(int row, int column) {
  RECT cell;
  // When PlaceCell cannot give the cell's rectangle, no editor opens and null is returned.
  if (!PlaceCell(row, column, 5, &cell)) return nullptr;
  return OpenCellEditor(row, column, cell, ES_AUTOHSCROLL);
}

void CKivMeldListCtrl::OnLButtonDblClk(UINT /*flags*/, POINT point) {
  // The control's own handling of the double click runs before the clicked cell is examined.
  Default();
  int column = 0;
  int row = HitTestCell(point, &column);
  if (row < 0) return;
  bool focused = IsFocusedRow(row);
  bool editable = IsEditable();
  // The page cells of the focused row only ever open an edit, and only when the list is editable.
  // Clicking them never changes the selection.
  if (focused && (column == 2 || column == 3)) {
    if (editable) EditPageCell(row, column);
    return;
  }
  // A click on an unfocused row, or on any other column of the focused row, only selects and
  // focuses that row. Only column 1 of the focused row reaches the template drop-down.
  if (!focused || column != 1) {
    SelectAndFocus(row);
    return;
  }
  if (!editable) return;
  // The current template is read from the first selected item. With nothing selected the text is
  // empty and no name matches.
  int selected = static_cast<int>(::SendMessageW(m_hWnd, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
  CString current = selected >= 0 ? GetItemText(selected, 1) : CString();
  CStringArray names;
  lister_(outputType_, names);
  std::vector<CString> choices;
  int index = 0;
  for (int i = 0; i < names.GetSize(); ++i) {
    choices.push_back(names[i]);
    // The last case-insensitive match wins. With no match, the first entry is preselected.
    if (names[i].CompareNoCase(current) == 0) index = i;
  }
  ShowTemplateList(row, 1, choices, index);
}

void CKivMeldListCtrl::OnEndLabelEdit(int row, int column, const wchar_t* text) {
  if (text && column != 0) {
    CString value = text;
    // Example: typing 50 as first page while the last page reads 20 stores "20".
    if (column == 2) value = CorrectPageRange(2, text, GetItemText(row, 3));
    if (column == 3) value = CorrectPageRange(3, text, GetItemText(row, 2));
    SetItemText(row, column, value);
    if (cellChanged_) cellChanged_(row, column, value);
  }
  // A null text leaves the cell unchanged, but the row is still reselected.
  SelectAndFocus(row);
}

void CKivMeldListCtrl::ShowRows(const CMeldPageModel& model) {
  std::vector<ShownRow> rows;
  for (const MeldRow& row : model.rows)
    rows.push_back({row.cells, reinterpret_cast<LPARAM>(row.record.get()), row.selected, row.focused});
  ShowCells(rows, 4);
}

void CKivMeldListCtrl::ReadSelection(CMeldPageModel& model) const {
  for (size_t i = 0; i < model.rows.size(); ++i) {
    UINT state = GetRowState(static_cast<int>(i));
    model.rows[i].selected = (state & LVIS_SELECTED) != 0;
    model.rows[i].focused = (state & LVIS_FOCUSED) != 0;
  }
}
