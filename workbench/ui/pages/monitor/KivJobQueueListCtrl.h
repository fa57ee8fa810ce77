// CKivJobQueueListCtrl: the job monitor's queue list. An owner-drawn report
// list (CKivListCtrl) whose rows carry their CQueuedJob as item data and
// their state as icon; a double-click on the focused row's output column
// opens a chooser over the job's outputs (control id 3001), whose choice
// becomes the cell's text.
#pragma once

#include <vector>

#include "KivListCtrl.h"

class CKivJobQueueListCtrl : public CKivListCtrl {
 public:
  // The open output chooser, or null.
  HWND GetChooser() const;

 protected:
  void DrawItem(DRAWITEMSTRUCT* item) override;
  bool OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void OnLButtonDblClk(UINT flags, POINT point) override;

 private:
  void OpenChooser(int row, int column, std::vector<CString> names, int selected);
};
