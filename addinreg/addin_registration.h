// Registration of the suite's Office add-in with the system's COM
// registration tool.
//
// Addinreg starts the tool from the system folder by its full path (never
// through the search path, so no program of the same name in the install or
// current folder can stand in for it) on the add-in library named by its full
// path in quotes, hidden, and waits a bounded time. The outcome of the
// registration is not examined: the tool reports it itself.
#pragma once

#include <windows.h>

#include <string>

namespace addinreg {

// File name of the add-in library; it lies in Addinreg's own folder.
extern const wchar_t kAddinLibraryName[];
// How long Addinreg waits for the tool; one still running then is left running.
constexpr DWORD kRegistrationWaitMs = 10000;

// Folder of the running program, ending with a backslash; empty when it
// cannot be determined.
std::wstring OwnFolder();

// Full path of "regsvr32.exe" in the system folder; empty when the system
// folder cannot be determined.
std::wstring RegistrationToolPath();

// Full path of the add-in library in `folder` (which ends with a backslash):
// the folder in its short form when the system gives one, else as given.
std::wstring AddinLibraryPath(const std::wstring& folder);

// The tool's command line: the tool and the library, each quoted, no switch.
std::wstring RegistrationCommandLine(const std::wstring& toolPath, const std::wstring& libraryPath);

// Starts the tool hidden on the library and waits for it at most
// kRegistrationWaitMs. Returns 1 when the tool was started, 0 when not.
int RunRegistration(const std::wstring& toolPath, const std::wstring& libraryPath);

}  // namespace addinreg
