/*
 * Creates a page from its template, scales its controls when not at 96 DPI, and records each
 * ShowPage call before showing or hiding the page.
 */
#include "PlaceholderPage.h"

#include "Layout.h"

bool CPlaceholderPage::CreatePage(HWND parent, const CPageLayout& layout) {
  layout_ = layout;
  return Create(templateId_, parent);
}

BOOL CPlaceholderPage::OnInitDialog() {
  CDialog::OnInitDialog();
  // Pages move their controls by the common rule only off 96 DPI.
  if (layout_.dpi != 96) {
    for (HWND child = GetWindow(m_hWnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      int id = ::GetDlgCtrlID(child);
      // Controls with id 0 or 0xFFFF are not scaled.
      if (id > 0 && id != 0xFFFF) ScaleControl(m_hWnd, static_cast<UINT>(id), layout_.factorX, layout_.factorY, true);
    }
  }
  return TRUE;
}

void CPlaceholderPage::ShowPage(int show) {
  Record(show ? L"ShowPage 1" : L"ShowPage 0");
  ::ShowWindow(m_hWnd, show ? SW_SHOW : SW_HIDE);
}
