// The top-level exception filter that the application object installs first
// of all (with InstallCrashFilter), so that a crash at any later moment
// reaches the crash reporter.
#pragma once

#include <windows.h>

LONG WINAPI ZelvoTavikCrashFilter(EXCEPTION_POINTERS* exception);
