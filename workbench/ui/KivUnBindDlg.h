// CKivUnBindDlg: the split page (page 3, template 157). For now a placeholder
// page: its controls, no behaviour of its own; it records the main window's
// calls.
#pragma once

#include "PlaceholderPage.h"

constexpr UINT kUnBindPageTemplate = 157;

class CKivUnBindDlg : public CPlaceholderPage {
 public:
  CKivUnBindDlg() : CPlaceholderPage(kUnBindPageTemplate) {}

  void RefreshTemplateList() { Record(L"RefreshTemplateList"); }
  // The packaged-e-book switch.
  int IsLumxOutput() const { return m_lumx; }

  int m_lumx = 1;
};
