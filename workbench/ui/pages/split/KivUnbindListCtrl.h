// CKivUnbindListCtrl: the split page's result list (control 1024): file
// name, first page and last page per row, drawn by the shared row painter.
// A double click on a page cell of the focused row opens an edit over it;
// the typed page is corrected so that every row keeps a valid range and
// the ranges stay ascending (UnbindRanges.h).
#pragma once

#include <functional>

#include "KivCellListCtrl.h"
#include "SplitPageModel.h"
#include "SplitPageRes.h"

class CKivUnbindListCtrl : public CKivCellListCtrl {
 public:
  CKivUnbindListCtrl() : CKivCellListCtrl(IDC_SPLIT_CELL_EDITOR) {}
  // Told after a typed page changed the rows' range cells.
  void SetRangesChanged(std::function<void()> changed) { rangesChanged_ = std::move(changed); }

  CKivInPlaceEdit* EditPageCell(int row, int column);

  // Shows the rows of model: texts, selection, focus and path.
  void ShowRows(const CSplitPageModel& model);
  // Copies the list's selection, focus and range cells into the model.
  void ReadRows(CSplitPageModel& model) const;

 protected:
  void OnLButtonDblClk(UINT flags, POINT point) override;
  void OnEndLabelEdit(int row, int column, const wchar_t* text) override;

 private:

  std::function<void()> rangesChanged_;
};
