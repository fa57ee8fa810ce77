// Layout rules that the pages share when the screen is not at 96 DPI. The
// factors fx and fy come from the main window; every product is truncated
// toward zero.
#pragma once

#include <windows.h>

// The control-scaling rule: with (l, t, r, b), width w and height h,
// l' = l - int(l*fx), t' = t - int(t*fy), r' = r - int(l*fx + k*w*fx),
// b' = b - int(t*fy + k*h*fy); k = 1 moves and shrinks, k = 0 only moves.
RECT ScaleControlRect(const RECT& rect, float fx, float fy, bool resize);
// Check-box narrowing: for 0 < fx < 1 the right edge moves left by
// int(w*fx*(1 - fx)); other factors change nothing.
RECT NarrowCheckBoxRect(const RECT& rect, float fx);

// The same applied to control id of page (rectangles in the page's client
// coordinates); the control is moved, and repainted after narrowing.
void ScaleControl(HWND page, UINT id, float fx, float fy, bool resize);
void NarrowCheckBox(HWND page, UINT id, float fx);
