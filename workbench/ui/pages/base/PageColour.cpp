/*
 * Two WM_CTLCOLOR answers. PageCtlColor returns the white stock brush for four kinds.
 * ClearCtlColor makes text transparent over the null brush for five kinds. For any other kind both
 * return null, leaving default handling.
 */
#include "PageColour.h"

HBRUSH PageCtlColor(HDC /*dc*/, HWND /*control*/, UINT kind) {
  switch (kind) {
    case CTLCOLOR_BTN:
    case CTLCOLOR_DLG:
    case CTLCOLOR_SCROLLBAR:
    case CTLCOLOR_STATIC:
      return static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    default:
      return nullptr;
  }
}

HBRUSH ClearCtlColor(HDC dc, HWND /*control*/, UINT kind) {
  switch (kind) {
    case CTLCOLOR_EDIT:
    case CTLCOLOR_BTN:
    case CTLCOLOR_DLG:
    case CTLCOLOR_SCROLLBAR:
    case CTLCOLOR_STATIC:
      // Stock brushes are shared, so the caller never deletes them.
      SetBkMode(dc, TRANSPARENT);
      return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    default:
      return nullptr;
  }
}
