// Where the suite is installed, as the printer components find it.
//
// The product key holds one subkey per installed version ("4.0", "5.0", ...);
// the newest one's "InstallInfo\InstallDir" names the install folder, which
// ends with a backslash. The 32-bit print helper reads
// kProductKey32 ("SOFTWARE\Wow6432Node\Orvent\Zelvo Tavik"); the 64-bit
// driver-side library reads kProductKey64 ("SOFTWARE\Orvent\Zelvo Tavik") in
// its own 64-bit view.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

namespace printer {

extern const wchar_t kProductKey32[];
extern const wchar_t kProductKey64[];

// Writes into `name` (room for `limit` code units) the upper-cased name of the
// subkey of HKLM\<productKey> with the greatest case-insensitive text among
// those whose decimal value is at least 0.001 and whose length is below
// `limit` (so "10.0" sorts before "4.0"). `view` is 0, KEY_WOW64_32KEY or
// KEY_WOW64_64KEY. An unreadable key leaves `name` empty. Returns 1.
int FindNewestVersionKey(const wchar_t* productKey, REGSAM view, wchar_t* name, size_t limit);

// Reads InstallDir of HKLM\<productKey>\<newest version>\InstallInfo into
// `buffer` of `byteSize` bytes, always terminated. 1 on success, else 0 (the
// buffer then holds an empty text when it has room for one).
int ReadInstallDir(const wchar_t* productKey, REGSAM view, wchar_t* buffer, DWORD byteSize);

// The install folder with a trailing backslash: ReadInstallDir into
// `byteSize` bytes. False, with `folder` empty, when it cannot be read (no
// key, no value, or a value too long for the buffer) or is no full path
// ("C:\..." or "\\server\share..."; no device or long-path prefix such as
// "\\.\" or "\\?\"): callers then load and start nothing, since an
// empty folder would turn "bin\" into the root of the current drive, and a
// relative one into a folder below whatever is current.
bool FindInstallFolder(const wchar_t* productKey, REGSAM view, DWORD byteSize, std::wstring* folder);

}  // namespace printer
