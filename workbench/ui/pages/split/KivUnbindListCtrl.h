// CKivUnbindListCtrl: the split page's result list (control 1024): file
// name, first page and last page per row, drawn by the shared row painter.
// A double click on a page cell of the focused row opens an edit over it;
// the typed page is corrected so that every row keeps a valid range and
// the ranges stay ascending (UnbindRanges.h).
#pragma once

#include <functional>

#include "KivInPlace.h"
#include "KivListCtrl.h"
#include "SplitPageModel.h"

constexpr UINT kUnbindEditorId = 4000;

class CKivUnbindListCtrl : public CKivListCtrl {
 public:
  // Told after a typed page changed the rows' range cells.
  void SetRangesChanged(std::function<void()> changed) { rangesChanged_ = std::move(changed); }

  // The row under point (client coordinates) and its column, or -1.
  int HitTestCell(POINT point, int* column) const;
  CKivInPlaceEdit* EditPageCell(int row, int column);

  // Shows the rows of model: texts, selection, focus and path.
  void ShowRows(const CSplitPageModel& model);
  // Copies the list's selection, focus and range cells into the model.
  void ReadRows(CSplitPageModel& model) const;

 protected:
  bool OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void OnLButtonDblClk(UINT flags, POINT point) override;

 private:
  void OnEndLabelEdit(int row, int column, const wchar_t* text);

  std::function<void()> rangesChanged_;
};
