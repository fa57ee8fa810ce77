// CKivStatic: a tab label of the main window. It shows one of seven
// pictures by state and by its neighbour's selection, and a click switches
// the main window to the page of its tab index.
#pragma once

#include "Controls.h"

// The main window's page operations that the tab labels call.
class IPageSwitcher {
 public:
  virtual void ShowConvertPage() = 0;
  virtual void ShowBatchPage() = 0;
  virtual void ShowMergePage() = 0;
  virtual void ShowSplitPage() = 0;
  virtual void ShowResultPage() = 0;

 protected:
  ~IPageSwitcher() = default;
};

class CKivStatic : public CStatic {
 public:
  ~CKivStatic() override;

  void SetTabIndex(int index) { tabIndex_ = index; }
  void SetSelectedMark(int shown) { selectedShown_ = shown; }
  // Takes ownership of the seven pictures (any may be null): normal, hover,
  // selected, after-selected normal and hover, before-selected normal and hover.
  void SetImages(HBITMAP normal, HBITMAP hover, HBITMAP selected, HBITMAP afterNormal, HBITMAP afterHover,
                 HBITMAP beforeNormal, HBITMAP beforeHover);
  // 0 normal, 1 hover, 2 selected.
  void SetState(int state);
  int GetState() const { return state_; }
  void SetAfterSelectedLook();
  void ClearAfterSelectedLook();
  void SetBeforeSelectedLook();
  void ClearBeforeSelectedLook();
  // The page switcher asked on a click; by default the parent window's wrapper.
  void SetPageSwitcher(IPageSwitcher* switcher) { switcher_ = switcher; }
  HBITMAP GetShownImage() const { return shown_; }

 protected:
  void OnMouseMove(UINT flags, POINT point) override;
  void OnLButtonDown(UINT flags, POINT point) override;

 private:
  enum { kNormal, kHover, kSelected, kAfterNormal, kAfterHover, kBeforeNormal, kBeforeHover, kImages };
  HBITMAP NormalImage() const;
  HBITMAP HoverImage() const;
  void Show(HBITMAP image);
  void ShowNormalAndRepaint();

  HBITMAP images_[kImages] = {};
  HBITMAP shown_ = nullptr;
  IPageSwitcher* switcher_ = nullptr;
  int tabIndex_ = 0;
  int state_ = 0;
  int tracking_ = 0;
  int selectedShown_ = 0;
  int afterLook_ = 0;
  int beforeLook_ = 0;
};
