/*
 * Draws one of four bitmaps over the base button picture, chosen by drawState_. Presses and mouse
 * moves change drawState_ and toggle_, and mouse capture reveals when the pointer leaves the
 * button.
 */
#include "KivAdvanceButton.h"

void CKivAdvanceButton::SetBitmaps(UINT up, UINT upHover, UINT down, UINT downHover) {
  up_.LoadBitmap(up);
  upHover_.LoadBitmap(upHover);
  down_.LoadBitmap(down);
  downHover_.LoadBitmap(downHover);
  SetBitmap(up_.GetSafeHandle());
  SizeToBitmap();
}

void CKivAdvanceButton::DrawItem(DRAWITEMSTRUCT* item) {
  CBitmapButton::DrawItem(item);
  // States 1 and 5 share the up-hover picture and states 2 and 4 share down-hover; any other value
  // draws only the base picture.
  switch (drawState_) {
    case 0:
      DrawOver(item, up_.GetSafeHandle());
      break;
    case 1:
    case 5:
      DrawOver(item, upHover_.GetSafeHandle());
      break;
    case 2:
    case 4:
      DrawOver(item, downHover_.GetSafeHandle());
      break;
    case 3:
      DrawOver(item, down_.GetSafeHandle());
      break;
    default:
      break;
  }
}

void CKivAdvanceButton::OnLButtonDown(UINT flags, POINT point) {
  Default();
  // A press flips the toggle at once: from down (1) the state becomes 5 and the toggle 0; from up,
  // the state becomes 2 and the toggle 1.
  drawState_ = toggle_ == 1 ? 5 : 2;
  toggle_ = toggle_ == 1 ? 0 : 1;
  Invalidate(false);
}

void CKivAdvanceButton::OnMouseMove(UINT flags, POINT point) {
  Default();
  // The first move, or any move after capture was lost, starts tracking, captures the mouse, and
  // shows the hover picture for the current toggle.
  if (!tracking_ || GetCapture() != m_hWnd) {
    tracking_ = 1;
    SetCapture(m_hWnd);
    drawState_ = toggle_ == 1 ? 4 : 1;
    Invalidate(false);
    return;
  }
  RECT client;
  GetClientRect(&client);
  // Inside the client area nothing changes; the capture keeps moves arriving after the pointer
  // leaves, which is when the state settles.
  if (PtInRect(&client, point)) return;
  tracking_ = 0;
  ReleaseCapture();
  if (toggle_ == 1) {
    if (drawState_ == 2) {
      // Pressed to down and left before the release: back up.
      toggle_ = 0;
      drawState_ = 0;
    } else {
      drawState_ = 3;
    }
  } else {
    // Pressed from down (state 5) and left before release: the toggle returns to 1 and the picture
    // to down.
    if (drawState_ == 5) {
      toggle_ = 1;
      drawState_ = 3;
    } else {
      drawState_ = 0;
    }
  }
  Invalidate(false);
}
