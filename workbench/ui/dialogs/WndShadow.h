// CWndShadow: a soft drop shadow for a window. The shadow is a layered,
// click-through popup owned by the window; it follows its owner by
// subclassing the owner's window procedure (moves, sizes, shows, hides and
// goes with it). Without UpdateLayeredWindow in the system no shadow is made.
//
// The picture is computed by RenderImage from the owner's outline: a core
// (the outline grown by the spread, or shrunk when the softness is larger),
// a fading band of the softness' width around it, and nothing where the
// owner itself stands.
#pragma once

#include <windows.h>

#include <vector>

class CWndShadow {
 public:
  // One row of a shape: the pixels from left up to (not including) right;
  // empty when left >= right.
  struct Span {
    int left;
    int right;
  };
  static constexpr int kEmptyLeft = 1 << 20;
  static constexpr int kEmptyRight = -(1 << 20);

  CWndShadow() = default;
  virtual ~CWndShadow();
  CWndShadow(const CWndShadow&) = delete;
  CWndShadow& operator=(const CWndShadow&) = delete;

  // Once per process: finds UpdateLayeredWindow and registers the class
  // "DuskyShadowWnd". False when it was done before or the function is missing.
  static bool RegisterShadowClass(HINSTANCE instance);
  void Attach(HWND owner);

  // Out of range: false and nothing changes. Ranges: spread -20..20,
  // softness 0..20, opacity 0..255, offsets -20..20 each.
  bool SetSpread(int spread);
  bool SetSoftness(unsigned softness);
  bool SetOpacity(unsigned opacity);
  bool SetOffset(int x, int y);

  void SyncVisibility(HWND owner);
  void Refresh(HWND owner);
  HWND GetShadowWindow() const { return shadow_ == reinterpret_cast<HWND>(-1) ? nullptr : shadow_; }

  // The shadow image for an owner of width x height whose shape has the
  // given span per owner row: (width + 2 spread) x (height + 2 spread)
  // premultiplied ARGB pixels, top row first.
  static std::vector<UINT32> RenderImage(int width, int height, const std::vector<Span>& ownerSpans,
                                         unsigned softness, int spread, unsigned opacity, COLORREF colour,
                                         int offsetX, int offsetY);

 private:
  enum : BYTE { kAttached = 1, kShown = 2, kOwnerVisible = 4 };
  static LRESULT CALLBACK OwnerWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  HWND Owner() const;

  HWND shadow_ = reinterpret_cast<HWND>(-1);
  WNDPROC previous_ = nullptr;
  BYTE status_ = 0;
  BYTE opacity_ = 150;
  BYTE softness_ = 5;
  signed char spread_ = 0;
  signed char offsetX_ = 5;
  signed char offsetY_ = 5;
  LPARAM lastSize_ = 0;
  bool refreshPending_ = false;
  COLORREF colour_ = 0;
};
