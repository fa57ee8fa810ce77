/*
 * Keeps a draw state for a bitmap button and paints the matching bitmap over the base picture.
 * Mouse moves capture the pointer to track hover, a button press sets the pressed state, focus
 * changes act as hover, and EnableButton sets or clears the disabled state. Each handler lets the
 * default procedure run first, then changes drawState_ and invalidates without erasing so that
 * DrawItem repaints.
 */
#include "KivDynamicButton.h"

void CKivDynamicButton::SetBitmaps(UINT normal, UINT hover, UINT pressed, UINT disabled) {
  normal_.LoadBitmap(normal);
  hover_.LoadBitmap(hover);
  pressed_.LoadBitmap(pressed);
  if (disabled != 0) disabled_.LoadBitmap(disabled);
  SetBitmap(normal_.GetSafeHandle());
  SizeToBitmap();
}

void CKivDynamicButton::EnableButton(BOOL enable) {
  // 3 is the disabled state; button-up and focus loss both leave state 3 in place.
  drawState_ = enable ? 0 : 3;
  EnableWindow(enable != FALSE);
  Invalidate(false);
}

void CKivDynamicButton::DrawItem(DRAWITEMSTRUCT* item) {
  // The base class paints the normal picture first; states 1 to 3 draw their bitmap over it, and
  // state 0 leaves it as is.
  CBitmapButton::DrawItem(item);
  switch (drawState_) {
    case 1:
      DrawOver(item, hover_.GetSafeHandle());
      break;
    case 2:
      DrawOver(item, pressed_.GetSafeHandle());
      break;
    case 3:
      DrawOver(item, disabled_.GetSafeHandle());
      break;
    default:
      break;
  }
}

namespace {

bool InsideClient(HWND window, POINT point) {
  RECT client;
  GetClientRect(window, &client);
  return PtInRect(&client, point) != FALSE;
}

}  // namespace

void CKivDynamicButton::OnMouseMove(UINT flags, POINT point) {
  Default();
  // While captured, leaving the client area from hover releases the capture and returns to normal;
  // an untracked move inside takes the capture so that the later leave can be seen.
  if (tracking_ && GetCapture() == m_hWnd) {
    if (drawState_ == 1 && !InsideClient(m_hWnd, point)) {
      tracking_ = 0;
      ReleaseCapture();
      drawState_ = 0;
      Invalidate(false);
    }
  } else if (InsideClient(m_hWnd, point)) {
    tracking_ = 1;
    SetCapture(m_hWnd);
    drawState_ = 1;
    Invalidate(false);
  }
}

void CKivDynamicButton::OnLButtonDown(UINT flags, POINT point) {
  Default();
  drawState_ = 2;
  Invalidate(false);
}

void CKivDynamicButton::OnLButtonUp(UINT flags, POINT point) {
  Default();
  if (drawState_ != 3) drawState_ = 0;
  Invalidate(false);
}

void CKivDynamicButton::OnSetFocus(HWND previous) {
  if (!tracking_) {
    tracking_ = 1;
    drawState_ = 1;
    Invalidate(false);
  }
  Default();
}

void CKivDynamicButton::OnKillFocus(HWND next) {
  if (tracking_ && drawState_ != 3) {
    tracking_ = 0;
    drawState_ = 0;
    Invalidate(false);
  }
  Default();
}
