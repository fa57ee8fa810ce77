// ZelPrintServer's self-registration: the keys of its four classes, its
// AppID and its type library, machine-wide or for the current user.
#pragma once

#include <windows.h>

#include <string>

namespace printserver {

// The LocalServer32 command: the program's full path in quotes, so that a
// path with blanks cannot start another program.
std::wstring LocalServerCommand(const std::wstring& programPath);

// programPath is the running program's own path; it carries the type library.
HRESULT RegisterServer(const std::wstring& programPath, bool perUser);
HRESULT UnregisterServer(const std::wstring& programPath, bool perUser);

}  // namespace printserver
