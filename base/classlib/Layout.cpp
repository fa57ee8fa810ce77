/*
 * Rescales windows made from dialog templates so their children lie as at 96 DPI.
 * FitChildrenTo96Dpi reads the dialog's font and gets a copy with its height scaled to 96 DPI from
 * a process-wide cache. It measures the dialog base units of both fonts, moves every direct child
 * by their ratio through MapChildren, and then hands the 96-DPI font to the dialog and its
 * children. The cached fonts are deleted only when the cache itself is destroyed, since controls
 * keep using them.
 */
#include "Layout.h"

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "HandleOwners.h"

namespace {

bool ControlRect(HWND page, HWND control, RECT* rect) {
  if (!control || !GetWindowRect(control, rect)) return false;
  // Turns the screen rectangle into the page's client coordinates; the two points are its left-top
  // and right-bottom corners.
  MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(rect), 2);
  return true;
}

// The 96-DPI fonts handed to controls: they live as long as the program.
class CFontStore {
 public:
  ~CFontStore() {
    for (auto& entry : fonts_) DeleteObject(entry.second);
  }
  HFONT Get(const LOGFONTW& description) {
    // Fonts equal in face, height, weight, italic and character set share one handle, so opening
    // the same dialog again creates no new font.
    auto key = std::make_tuple(std::wstring(description.lfFaceName), description.lfHeight, description.lfWeight,
                               description.lfItalic, description.lfCharSet);
    auto found = fonts_.find(key);
    if (found != fonts_.end()) return found->second;
    HFONT font = CreateFontIndirectW(&description);
    if (font) fonts_[key] = font;
    return font;
  }

 private:
  std::map<std::tuple<std::wstring, LONG, LONG, BYTE, BYTE>, HFONT> fonts_;
};

CFontStore& Fonts() {
  static CFontStore store;
  return store;
}

// The dialog base units of font, as the dialog manager measures them.
SIZE BaseUnits(HFONT font) {
  SIZE units = {0, 0};
  CClientDC dc(nullptr);
  CSelection selected(dc, font);
  TEXTMETRICW metrics = {};
  SIZE extent = {};
  static const wchar_t kAlphabet[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  if (GetTextMetricsW(dc, &metrics) && GetTextExtentPoint32W(dc, kAlphabet, 52, &extent)) {
    // The 52 letters measure twice the average width; adding one and halving rounds it: an extent
    // of 390 gives 390/26 = 15, then 8.
    units.cx = (extent.cx / 26 + 1) / 2;
    units.cy = metrics.tmHeight;
  }
  return units;
}

int ScreenDpi() {
  CClientDC dc(nullptr);
  return GetDeviceCaps(dc, LOGPIXELSY);
}

std::vector<HWND> DirectChildren(HWND window) {
  std::vector<HWND> children;
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    children.push_back(child);
  return children;
}

// Rounds half away from zero: 7 at ratio 1.25 gives 9.25, then 9; -7 gives -9.
int Scaled(int value, double ratio) { return static_cast<int>(value * ratio + (value < 0 ? -0.5 : 0.5)); }

}  // namespace

void MapChildren(HWND window, double rx, double ry) {
  for (HWND child : DirectChildren(window)) {
    RECT rect;
    if (!ControlRect(window, child, &rect)) continue;
    int left = Scaled(rect.left, rx), top = Scaled(rect.top, ry);
    // Both edges are scaled and the size is taken as their difference, so controls that touched
    // before still touch.
    MoveWindow(child, left, top, Scaled(rect.right, rx) - left, Scaled(rect.bottom, ry) - top, TRUE);
  }
}

void FitChildrenTo96Dpi(HWND dialog) {
  const int dpi = ScreenDpi();
  if (dpi == 96 || dpi <= 0) return;
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
  if (!font) font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  LOGFONTW description = {};
  if (!GetObjectW(font, sizeof(description), &description)) return;
  // MulDiv rounds: a height of -16 at 120 DPI becomes -13.
  description.lfHeight = MulDiv(description.lfHeight, 96, dpi);
  description.lfWidth = 0;
  HFONT font96 = Fonts().Get(description);
  if (!font96) return;
  SIZE now = BaseUnits(font), at96 = BaseUnits(font96);
  // A failed measurement yields zero units, which would make a ratio of zero or a division by
  // zero.
  if (now.cx <= 0 || now.cy <= 0 || at96.cx <= 0 || at96.cy <= 0) return;
  MapChildren(dialog, static_cast<double>(at96.cx) / now.cx, static_cast<double>(at96.cy) / now.cy);
  // The old font was measured before this, so the ratios compare it with the 96-DPI font; the
  // dialog itself is not redrawn here.
  SendMessageW(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(font96), FALSE);
  for (HWND child : DirectChildren(dialog)) SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font96), TRUE);
}
