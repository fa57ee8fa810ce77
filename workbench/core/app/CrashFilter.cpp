#include "CrashFilter.h"

// The report and dump are made by the crash reporter; until it is present
// the system's own handling goes on.
LONG WINAPI ZelvoTavikCrashFilter(EXCEPTION_POINTERS* /*exception*/) { return EXCEPTION_CONTINUE_SEARCH; }
