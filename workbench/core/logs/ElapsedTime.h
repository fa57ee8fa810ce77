// The elapsed-time text of the logs, e.g. "1 h 2 min 3.5 s" with the unit
// words of strings 338 (hours), 339 (minutes) and 340 (seconds) of the
// resource library. Hours and minutes appear only when not 0; the seconds
// always, with one decimal.
#pragma once

#include <windows.h>

#include "TavikString.h"

CString FormatElapsedTime(DWORD milliseconds);
