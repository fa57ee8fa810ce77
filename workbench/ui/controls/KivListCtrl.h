// CKivListCtrl: what the owner-drawn lists of the pages share: a fixed row
// height (measured again when it is set), the built-in label editor refused
// (the lists open their own cell editors, KivInPlace.h), scrolling that
// first takes the focus so that an open cell editor ends, and one row
// painter.
#pragma once

#include "Controls.h"

// Paints one row of an owner-drawn report list: per column a cell outlined in
// RGB 192, 192, 192 and filled with the window colour (highlight colours for
// a selected row), the text in "Arial" 14 (English) or "宋体" 12, inset 4
// pixels left and 1 pixel top and bottom, vertically centred; the row's icon
// from the small-icon list when withIcons is set and the row has one. Rows
// above the first one shown are not drawn.
void PaintListRow(HWND list, const DRAWITEMSTRUCT* item, bool withIcons);

class CKivListCtrl : public CListCtrl {
 public:
  // Stores the height and has the list measure its rows again.
  void SetRowHeight(int height);
  int GetRowHeight() const { return rowHeight_; }

 protected:
  void DrawItem(DRAWITEMSTRUCT* item) override;
  void MeasureItem(MEASUREITEMSTRUCT* item) override;
  bool OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void OnHScroll(UINT code, UINT position, HWND scrollBar) override;
  void OnVScroll(UINT code, UINT position, HWND scrollBar) override;

 private:
  int rowHeight_ = 0;
};
