// Where the workbench finds its profile: the application-data folders that
// hold its data folders, and its keys under HKEY_LOCAL_MACHINE\SOFTWARE.
// Shipping builds use the system's own. Builds with test hooks take a private
// root from the environment variable TAVIK_PROFILE_ROOT when it is set (a
// folder path), so that test programs sharing one Wine prefix never share a
// profile: <root>\AppData and <root>\ProgramData stand for the user's and all
// users' application data, and SOFTWARE\<rest> for
// SOFTWARE\Tavik Test Profiles\<root, '\' as '/'>\<rest>. Child processes
// inherit the variable, and with it the same profile.
#pragma once

#include <windows.h>

#include "TavikString.h"

// SHGetSpecialFolderPathW(nullptr, path, csidl, FALSE) for CSIDL_APPDATA and
// CSIDL_COMMON_APPDATA (no backslash at the end); path holds MAX_PATH
// characters. False when the folder cannot be named.
bool GetProfileSpecialFolder(int csidl, wchar_t* path);
// The name to open under HKEY_LOCAL_MACHINE for the key keyName
// ("SOFTWARE\..."); the same name in shipping builds.
CString ProfileMachineKey(const wchar_t* keyName);
