// CKivAdvanceButton: the picture toggle button of the convert, merge and
// split pages. The toggle is down (1) or up (0); pressing and leaving the
// button before the release undoes the toggle.
#pragma once

#include "Controls.h"

class CKivAdvanceButton : public CBitmapButton {
 public:
  // Up, up-hover, down and down-hover bitmaps; the up bitmap is the base
  // picture and the button takes its size.
  void SetBitmaps(UINT up, UINT upHover, UINT down, UINT downHover);
  int GetToggle() const { return toggle_; }
  void SetToggle(int toggle) { toggle_ = toggle; }
  // 0 up, 1 up-hover, 2 pressed-to-down, 3 down, 4 down-hover, 5 pressed-to-up.
  int GetDrawState() const { return drawState_; }

 protected:
  void DrawItem(DRAWITEMSTRUCT* item) override;
  void OnLButtonDown(UINT flags, POINT point) override;
  void OnMouseMove(UINT flags, POINT point) override;

 private:
  CGdiBitmap up_, upHover_, down_, downHover_;
  int toggle_ = 1;
  int drawState_ = 3;
  int tracking_ = 0;
};
