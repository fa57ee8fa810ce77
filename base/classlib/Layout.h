// Layout rules that the windows share when the screen is not at 96 DPI.
#pragma once

#include <windows.h>

// Lays out a window made from a dialog template at the screen's DPI as the
// same template lies at 96 DPI: every direct child moves and sizes by the
// ratio of the dialog font's base units at 96 DPI to those now, and takes
// that font at its 96-DPI size. The pages then keep the places their frame's
// picture was drawn for, whatever the DPI; nothing changes at 96 DPI.
void FitChildrenTo96Dpi(HWND dialog);
// Every direct child of window moved and sized by rx and ry.
void MapChildren(HWND window, double rx, double ry);
