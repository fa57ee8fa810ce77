// Fixed names of the workbench's install info, data folders and settings.
#pragma once

#include <windows.h>

// Buffers of paths hold at most this many wide characters with the terminator.
constexpr int kPathChars = MAX_PATH;  // 260
// Most entries a count in dirtpl.map may announce: a damaged count must not
// make start-up read keys for ever (job ids span 10000 values).
constexpr int kMaxMapEntries = 10000;

// HKEY_LOCAL_MACHINE, 32-bit registry view (the workbench is a 32-bit program).
constexpr wchar_t kInstallInfoKey[] = L"SOFTWARE\\Orvent\\Zelvo Tavik\\5.0\\InstallInfo";
constexpr REGSAM kInstallInfoView = KEY_WOW64_32KEY;
constexpr wchar_t kAppDataFolderValue[] = L"AppDataFolder";
constexpr wchar_t kInstallDirValue[] = L"InstallDir";

// Appended to the user's (or all users') application-data folder.
constexpr wchar_t kDataFolderTail[] = L"\\Orvent\\Zelvo Tavik\\5.0\\";
constexpr wchar_t kSysParamFile[] = L"Sysdata\\SysParam.ini";
constexpr wchar_t kWorkTempTail[] = L"Tavik\\";
constexpr wchar_t kEngineProbeFile[] = L"bin\\LUMCore.dll";
