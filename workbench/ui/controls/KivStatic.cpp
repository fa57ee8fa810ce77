/*
 * Holds seven owned bitmaps and picks one to show from the state (0 normal, 1 hover, 2 selected)
 * and two neighbour flags. afterLook_ and beforeLook_ swap the normal and hover pictures for their
 * variants, falling back to the plain ones when those are null. Mouse moves capture the pointer to
 * track hover. A click on an unselected tab asks the page switcher for the page of the tab index,
 * and SetState sets the state from outside.
 */
#include "KivStatic.h"

CKivStatic::~CKivStatic() {
  for (HBITMAP image : images_)
    if (image) DeleteObject(image);
}

void CKivStatic::SetImages(HBITMAP normal, HBITMAP hover, HBITMAP selected, HBITMAP afterNormal,
                           HBITMAP afterHover, HBITMAP beforeNormal, HBITMAP beforeHover) {
  HBITMAP given[kImages] = {normal, hover, selected, afterNormal, afterHover, beforeNormal, beforeHover};
  for (int i = 0; i < kImages; ++i) {
    // A picture that is given again is kept rather than deleted; any other previous picture is
    // freed.
    if (images_[i] && images_[i] != given[i]) DeleteObject(images_[i]);
    images_[i] = given[i];
  }
  if (tabIndex_ == 0) {
    // The first tab's page is the one shown at start.
    Show(images_[kSelected]);
    state_ = 2;
    selectedShown_ = 1;
  } else if (tabIndex_ == 1) {
    // Tab 1 starts with the after-selected look, as the neighbour of tab 0, which starts selected.
    afterLook_ = 1;
    Show(NormalImage());
  } else {
    Show(NormalImage());
  }
}

HBITMAP CKivStatic::NormalImage() const {
  if (afterLook_) return images_[kAfterNormal] ? images_[kAfterNormal] : images_[kNormal];
  if (beforeLook_) return images_[kBeforeNormal] ? images_[kBeforeNormal] : images_[kNormal];
  return images_[kNormal];
}

HBITMAP CKivStatic::HoverImage() const {
  if (afterLook_) return images_[kAfterHover] ? images_[kAfterHover] : images_[kHover];
  if (beforeLook_) return images_[kBeforeHover] ? images_[kBeforeHover] : images_[kHover];
  return images_[kHover];
}

void CKivStatic::Show(HBITMAP image) {
  shown_ = image;
  if (m_hWnd) SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(image));
}

void CKivStatic::SetState(int state) {
  // Repeating the current state does nothing, not even a repaint.
  if (state == state_) return;
  if (state == 0) {
    Show(NormalImage());
  } else if (state == 1) {
    Show(HoverImage());
  } else if (state == 2) {
    Show(images_[kSelected]);
    selectedShown_ = 1;
  }
  state_ = state;
  Invalidate(true);
}

void CKivStatic::ShowNormalAndRepaint() {
  Show(NormalImage());
  Invalidate(true);
}

void CKivStatic::SetAfterSelectedLook() {
  afterLook_ = 1;
  beforeLook_ = 0;
  ShowNormalAndRepaint();
}

void CKivStatic::ClearAfterSelectedLook() {
  afterLook_ = 0;
  ShowNormalAndRepaint();
}

void CKivStatic::SetBeforeSelectedLook() {
  beforeLook_ = 1;
  afterLook_ = 0;
  ShowNormalAndRepaint();
}

void CKivStatic::ClearBeforeSelectedLook() {
  beforeLook_ = 0;
  ShowNormalAndRepaint();
}

void CKivStatic::OnMouseMove(UINT flags, POINT point) {
  Default();
  if (tracking_ && GetCapture() == m_hWnd) {
    RECT client;
    GetClientRect(&client);
    // Staying inside the client area keeps the capture.
    if (PtInRect(&client, point)) return;
    tracking_ = 0;
    ReleaseCapture();
    if (state_ != 2) {
      state_ = 0;
      ShowNormalAndRepaint();
    }
    return;
  }
  // A move without capture starts tracking; a selected tab keeps its picture.
  tracking_ = 1;
  SetCapture(m_hWnd);
  if (state_ != 2) {
    state_ = 1;
    Show(HoverImage());
    Invalidate(true);
  }
}

void CKivStatic::OnLButtonDown(UINT flags, POINT point) {
  Default();
  if (state_ == 2) return;
  // A switcher set with SetPageSwitcher wins; otherwise the parent's wrapper is used when it
  // implements IPageSwitcher. Tab indexes outside 0 to 4 do nothing.
  IPageSwitcher* switcher = switcher_ ? switcher_ : dynamic_cast<IPageSwitcher*>(CWnd::FromHandle(GetParent()));
  if (!switcher) return;
  switch (tabIndex_) {
    case 0:
      switcher->ShowConvertPage();
      break;
    case 1:
      switcher->ShowBatchPage();
      break;
    case 2:
      switcher->ShowMergePage();
      break;
    case 3:
      switcher->ShowSplitPage();
      break;
    case 4:
      switcher->ShowResultPage();
      break;
    default:
      break;
  }
}
