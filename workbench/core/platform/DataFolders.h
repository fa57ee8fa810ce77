// Room platform: the workbench's ground floor. Text conversion, path tests,
// folder operations, waiting for files, data folders and the UI language,
// platform and Office probes, the Explorer hand-off, ending processes,
// temporary names, the resource library, the string ids and the lock guard
// (SectionGuard.h). Uses only the
// class layer and the outside-component contracts.
//
// The workbench's data folders, its temporary work folder and the UI
// language switch. Output buffers are 260 characters (kPathChars).
#pragma once

#include <windows.h>

#include "PathConstants.h"
#include "TavikString.h"

// <user application data>\Orvent\Zelvo Tavik\5.0\ (with the backslash).
void GetUserDataFolder(wchar_t* folder);
// The same under the all-users application data when the install info's
// AppDataFolder is exactly "AllUser", else the per-user data folder.
void GetDataFolder(wchar_t* folder);
// Copies relativeName from the shared into the per-user data folder when it
// is missing there (never overwriting), creating the per-user folders on the
// way; copiedPath (may be null) is set only when a copy was made.
void EnsureSettingsFile(const wchar_t* relativeName, wchar_t* copiedPath);
// True only when [LanguageVersion] Language of the per-user SysParam.ini is
// exactly "ENU"; a missing file is first copied from the shared folder.
bool IsEnglishUi();
// The same three for another version of the product's folders and install
// info ("4.0", say), with the install info read in the given registry view.
void GetUserDataFolder(wchar_t* folder, const wchar_t* version);
void GetDataFolder(wchar_t* folder, const wchar_t* version, REGSAM view);
void EnsureSettingsFile(const wchar_t* relativeName, wchar_t* copiedPath, const wchar_t* version, REGSAM view);
// %TEMP%\Tavik\ (created when missing); false when the system temporary
// folder cannot be read, then folder is unchanged.
bool GetWorkTempFolder(CString& folder);
