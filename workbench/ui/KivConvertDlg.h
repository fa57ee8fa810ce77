// CKivConvertDlg: the convert page (page 0, template 156). For now a
// placeholder page: its controls, no behaviour of its own; it records the
// main window's calls.
#pragma once

#include "PlaceholderPage.h"

constexpr UINT kConvertPageTemplate = 156;

class CKivConvertDlg : public CPlaceholderPage {
 public:
  CKivConvertDlg() : CPlaceholderPage(kConvertPageTemplate) {}

  void FillTemplateList() { Record(L"FillTemplateList"); }
  void ApplyCommandLine(const wchar_t* commandLine) { Record(std::wstring(L"ApplyCommandLine ") + commandLine); }
  // The packaged-e-book switch.
  int IsLumxOutput() const { return m_lumx; }

  int m_lumx = 1;
};
