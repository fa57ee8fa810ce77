// CKivBatchDlg: the batch and watch-folder page (page 1, template 223). For
// now a placeholder page: its controls, no behaviour of its own; it records
// the main window's calls.
#pragma once

#include "PlaceholderPage.h"

constexpr UINT kBatchPageTemplate = 223;

class CKivBatchDlg : public CPlaceholderPage {
 public:
  CKivBatchDlg() : CPlaceholderPage(kBatchPageTemplate) {}

  void FillTemplateList() { Record(L"FillTemplateList"); }
  // The packaged-e-book switch.
  int IsLumxOutput() const { return m_lumx; }
  // The check state of the watch box 1094.
  int IsWatchChecked() const { return m_hWnd && IsDlgButtonChecked(m_hWnd, 1094) == BST_CHECKED ? 1 : 0; }

  int m_lumx = 1;
};
