/*
 * Sets a label's text and has the parent repaint, with erasing, the area under the label.
 */
#include "TranStatic.h"

void CTranStatic::SetText(const wchar_t* text) {
  SetWindowText(text);
  HWND parent = GetParent();
  if (!parent) return;
  RECT area;
  GetWindowRect(&area);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&area), 2);
  InvalidateRect(parent, &area, TRUE);
}
