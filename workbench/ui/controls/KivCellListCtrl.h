// CKivCellListCtrl: an owner-drawn list whose cells are edited in place, as
// the merge, split and batch lists are: finding the cell under a point,
// placing an editor or a drop-down over a cell (child id editorId), the rows
// shown from a page's rows, and the end of a cell edit handed to the list.
#pragma once

#include <vector>

#include "KivInPlace.h"
#include "KivListCtrl.h"

class CKivCellListCtrl : public CKivListCtrl {
 public:
  explicit CKivCellListCtrl(UINT editorId) : editorId_(editorId) {}

  UINT GetEditorId() const { return editorId_; }
  // Grid lines, full-row selection and the given underline style
  // (LVS_EX_UNDERLINEHOT or _COLD), and the columns headed by the strings
  // of the resource library in use.
  struct Column {
    UINT heading;
    int width;
  };
  void SetUpGrid(DWORD underline, const std::vector<Column>& columns);
  int GetWindowWidth() const;
  // The row under point (client coordinates) and its column, or -1.
  int HitTestCell(POINT point, int* column) const;
  // A drop-down of names over the cell, index chosen; null when the cell
  // cannot be shown.
  CKivInPlaceList* ShowTemplateList(int row, int column, const std::vector<CString>& names, int index);

 protected:
  // Scrolls row into view and the cell's left edge into the client area;
  // false when the row cannot be shown or the column is too narrow.
  bool PlaceCell(int row, int column, int minWidth, RECT* cell);
  // An edit over cell holding the cell's text, aligned as its column.
  CKivInPlaceEdit* OpenCellEditor(int row, int column, const RECT& cell, DWORD style);
  void SelectAndFocus(int row);
  bool IsFocusedRow(int row) const;
  bool IsEditable() const;
  // Replaces the rows: the first cell, data, selection and focus, then the
  // other cells, drawn once at the end.
  struct ShownRow {
    const CString* cells;
    LPARAM data;
    bool selected;
    bool focused;
  };
  void ShowCells(const std::vector<ShownRow>& rows, int columns);
  // Selection and focus of row; 0 past the last row.
  UINT GetRowState(int row) const;

  // Ends a cell edit: text is null when it was cancelled.
  virtual void OnEndLabelEdit(int row, int column, const wchar_t* text) = 0;
  bool OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  UINT editorId_;
};
