// Room crash: the crash reporter. When an exception escapes every handler,
// the filter writes "ERRORLOG.TXT" and "CRASH.DMP" into "<user application
// data>\Orvent\Zelvo Tavik\5.0\faultnote\" and starts the suite's reporter
// program ("faultnote.exe", or "faultnoteen.exe" on an English UI) from the
// program's own folder. Uses platform (program version, UI language, the
// version-resource reader) and nothing above it.
//
// Only the first exception writes a report. A thread that faults while
// another one writes waits for that report and then takes its outcome, so
// the process never ends half-way through the report.
#pragma once

#include <windows.h>

// Installs filter as the process's unhandled-exception filter, and a
// terminate handler that raises 0xE06D7363 so that an uncaught C++ exception
// reaches the filter too.
void InstallCrashFilter(LPTOP_LEVEL_EXCEPTION_FILTER filter);

// The filter: WriteCrashReport with the handler name "Default".
LONG WINAPI CrashReportFilter(EXCEPTION_POINTERS* exception);

// Writes the report and starts the reporter. 1 (EXCEPTION_EXECUTE_HANDLER):
// the reporter runs, the process may end; 0: the exception goes on to the
// system (a later exception, no crash folder or log, a debugger attached, or
// no reporter).
LONG WriteCrashReport(EXCEPTION_POINTERS* exception, const wchar_t* handlerName);

// The crash folder, with its backslash; empty when the shell cannot name it.
void GetCrashFolder(wchar_t* folder);

// Asked in place of IsDebuggerPresent; null restores it.
void SetDebuggerProbe(bool (*probe)());
// Makes the next exception write a report again, for a process that lived on
// after one (tests that call WriteCrashReport themselves).
void RearmCrashReport();
