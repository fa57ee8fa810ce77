#include "Layout.h"

RECT ScaleControlRect(const RECT& rect, float fx, float fy, bool resize) {
  float k = resize ? 1.0f : 0.0f;
  float w = static_cast<float>(rect.right - rect.left);
  float h = static_cast<float>(rect.bottom - rect.top);
  float l = static_cast<float>(rect.left);
  float t = static_cast<float>(rect.top);
  RECT scaled;
  scaled.left = rect.left - static_cast<int>(l * fx);
  scaled.top = rect.top - static_cast<int>(t * fy);
  scaled.right = rect.right - static_cast<int>(l * fx + k * w * fx);
  scaled.bottom = rect.bottom - static_cast<int>(t * fy + k * h * fy);
  return scaled;
}

RECT NarrowCheckBoxRect(const RECT& rect, float fx) {
  RECT narrowed = rect;
  if (fx > 0.0f && fx < 1.0f) {
    float w = static_cast<float>(rect.right - rect.left);
    narrowed.right -= static_cast<int>(w * fx * (1.0f - fx));
  }
  return narrowed;
}

namespace {

bool ControlRect(HWND page, HWND control, RECT* rect) {
  if (!control || !GetWindowRect(control, rect)) return false;
  MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(rect), 2);
  return true;
}

}  // namespace

void ScaleControl(HWND page, UINT id, float fx, float fy, bool resize) {
  HWND control = GetDlgItem(page, id);
  RECT rect;
  if (!ControlRect(page, control, &rect)) return;
  RECT scaled = ScaleControlRect(rect, fx, fy, resize);
  MoveWindow(control, scaled.left, scaled.top, scaled.right - scaled.left, scaled.bottom - scaled.top, TRUE);
}

void NarrowCheckBox(HWND page, UINT id, float fx) {
  if (!(fx > 0.0f && fx < 1.0f)) return;
  HWND control = GetDlgItem(page, id);
  RECT rect;
  if (!ControlRect(page, control, &rect)) return;
  RECT narrowed = NarrowCheckBoxRect(rect, fx);
  MoveWindow(control, narrowed.left, narrowed.top, narrowed.right - narrowed.left, narrowed.bottom - narrowed.top,
             TRUE);
  InvalidateRect(control, nullptr, TRUE);
}
