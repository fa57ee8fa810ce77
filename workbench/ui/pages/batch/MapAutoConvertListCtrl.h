// CMapAutoConvertListCtrl: the batch page's list of folder pairs (control
// 1050): source folder, output folder and template per row, drawn by the
// shared row painter, with the row's template kind (1 older format, 2
// packaged e-books). A double click on the template cell of the focused row
// opens a drop-down of that kind's templates (id 3001); the choice is
// written into the cell and reported to the page.
#pragma once

#include <functional>
#include <vector>

#include "KivCellListCtrl.h"
#include "TavikContainers.h"
#include "BatchPageRes.h"

enum KIVLUMXTYPE { KIVLUMX_LUM = 1, KIVLUMX_LUMX = 2 };

class CMapAutoConvertListCtrl : public CKivCellListCtrl {
 public:
  CMapAutoConvertListCtrl() : CKivCellListCtrl(IDC_BATCH_TEMPLATE_CHOOSER) {}

  // Appends the type of the row just added; nothing while the list is empty.
  void SetRowType(KIVLUMXTYPE type);
  void RemoveRowType(int index);
  void ClearRowTypes() { types_.clear(); }
  // The stored type of row, 0 when it has none.
  int GetRowType(int row) const;

  // Lists the templates of the older format (packaged 0) or of packaged
  // e-books.
  void SetLister(std::function<void(int packaged, CStringArray& names)> lister) { lister_ = std::move(lister); }
  // Whether the page takes input; the chooser stays shut while it does not.
  void SetPageEnabled(std::function<bool()> enabled) { pageEnabled_ = std::move(enabled); }
  // Told of a chosen template: row, with the row's three texts current.
  void SetTemplateChosen(std::function<void(int row)> chosen) { chosen_ = std::move(chosen); }

  // The chooser over column 2 of row; null when it cannot be shown.
  CKivInPlaceList* OpenTemplateChooser(int row);

 protected:
  void OnLButtonDblClk(UINT flags, POINT point) override;
  void OnEndLabelEdit(int row, int column, const wchar_t* text) override;

 private:

  std::vector<KIVLUMXTYPE> types_;
  std::function<void(int, CStringArray&)> lister_;
  std::function<bool()> pageEnabled_;
  std::function<void(int)> chosen_;
};
