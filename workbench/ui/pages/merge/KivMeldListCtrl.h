// CKivMeldListCtrl: the merge page's source list (control 1040): file name,
// template, first page and last page per row, drawn by the shared row
// painter. A double click on the focused row opens a drop-down of the
// output type's templates over the template cell, or an edit over a page
// cell; a typed page range is corrected so that it stays a valid range.
#pragma once

#include <functional>
#include <vector>

#include "KivCellListCtrl.h"
#include "MeldPageModel.h"

class CKivMeldListCtrl : public CKivCellListCtrl {
 public:
  CKivMeldListCtrl();

  void SetOutputType(int type) { outputType_ = type; }
  int GetOutputType() const { return outputType_; }
  // Lists the template names of an output type (by default the templates
  // on disk).
  void SetTemplateLister(std::function<void(int type, CStringArray& names)> lister) { lister_ = std::move(lister); }
  // Told of every corrected cell (row, column, new text).
  void SetCellChanged(std::function<void(int row, int column, const CString& text)> changed) {
    cellChanged_ = std::move(changed);
  }

  CKivInPlaceEdit* EditPageCell(int row, int column);

  // Shows the rows of model: texts, selection, focus and record.
  void ShowRows(const CMeldPageModel& model);
  // Copies the list's selection and focus into the model's rows.
  void ReadSelection(CMeldPageModel& model) const;

 protected:
  void OnLButtonDblClk(UINT flags, POINT point) override;
  void OnEndLabelEdit(int row, int column, const wchar_t* text) override;

 private:

  int outputType_ = 1;
  std::function<void(int, CStringArray&)> lister_;
  std::function<void(int, int, const CString&)> cellChanged_;
};
