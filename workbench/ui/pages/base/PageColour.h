// The colour handler that the pages share: buttons, the dialog background,
// scroll bars and statics are drawn on white; other controls keep the
// system's colours.
#pragma once

#include <windows.h>

// kind: CTLCOLOR_* (the message less WM_CTLCOLORMSGBOX). The white stock
// brush, or null for the default handling.
HBRUSH PageCtlColor(HDC dc, HWND control, UINT kind);

// The job monitor's: edits, buttons, the dialog, scroll bars and statics are
// drawn straight on the page's background (the null brush, transparent
// text); null for the default handling of the others.
HBRUSH ClearCtlColor(HDC dc, HWND control, UINT kind);
