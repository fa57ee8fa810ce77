// Probes of the platform, the Office installation and the install folder.
#pragma once

#include <windows.h>

#include "PathConstants.h"

bool IsNativeX64();  // native architecture x64 or Itanium
// False when a 32-bit Office of version 14.0, 12.0, 11.0, 9.0 or 8.0 is
// registered (its InstallRoot has a readable Path).
bool ProbeOfficeInstall();
// Word, PowerPoint and Excel sources can be printed only without an old
// 32-bit Office on 64-bit Windows; false for a null or empty path.
bool IsOfficeSourceAllowed(const wchar_t* sourcePath);

// Product version of the program's own file (or of the given file).
bool GetProgramProductVersion(DWORD* high, DWORD* low);
bool GetFileProductVersion(const wchar_t* path, DWORD* high, DWORD* low);

// Result codes of FindProgramFolder.
constexpr int kProgramFolderFound = 0;
constexpr int kProgramFolderNoInstallInfo = 61457;  // 0xF011
constexpr int kProgramFolderMissing = -1;

// The install folder, with a trailing backslash, into a 260-character buffer:
// the folder above the program's own folder when it holds bin\LUMCore.dll,
// else the install info's InstallDir.
int FindProgramFolder(wchar_t* folder);
// The same for a program at exePath.
int FindProgramFolderFor(const wchar_t* exePath, wchar_t* folder);
