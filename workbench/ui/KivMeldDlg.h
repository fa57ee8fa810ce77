// CKivMeldDlg: the merge page (page 2, template 196). For now a placeholder
// page: its controls, no behaviour of its own; it records the main window's
// calls.
#pragma once

#include "PlaceholderPage.h"

constexpr UINT kMeldPageTemplate = 196;

class CKivMeldDlg : public CPlaceholderPage {
 public:
  CKivMeldDlg() : CPlaceholderPage(kMeldPageTemplate) {}

  void ApplyCommandLine(const wchar_t* commandLine) { Record(std::wstring(L"ApplyCommandLine ") + commandLine); }
  // The output type: values above 1 are packaged e-books.
  int GetOutputType() const { return m_outputType; }

  int m_outputType = 2;
};
