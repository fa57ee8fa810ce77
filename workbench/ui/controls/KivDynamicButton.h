// CKivDynamicButton: the four-state picture button of the main window and
// the pages: normal, hover (pointer over it or focus on it), pressed and
// disabled, each a bitmap of the resource library.
#pragma once

#include "Controls.h"

class CKivDynamicButton : public CBitmapButton {
 public:
  // Loads the four bitmaps; a disabled id of 0 keeps the disabled bitmap
  // loaded before. The normal bitmap becomes the base picture and the
  // button takes its size.
  void SetBitmaps(UINT normal, UINT hover, UINT pressed, UINT disabled);
  // Draw state 0 when enabling, 3 when disabling; enables the window.
  virtual void EnableButton(BOOL enable);
  // 0 normal, 1 hover, 2 pressed, 3 disabled.
  int GetDrawState() const { return drawState_; }

 protected:
  void DrawItem(DRAWITEMSTRUCT* item) override;
  void OnMouseMove(UINT flags, POINT point) override;
  void OnLButtonDown(UINT flags, POINT point) override;
  void OnLButtonUp(UINT flags, POINT point) override;
  void OnSetFocus(HWND previous) override;
  void OnKillFocus(HWND next) override;

 private:
  CGdiBitmap normal_, hover_, pressed_, disabled_;
  int drawState_ = 0;
  int tracking_ = 0;
};
