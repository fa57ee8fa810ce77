#include "install_folder.h"

#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>

namespace printer {

const wchar_t kProductKey32[] = L"SOFTWARE\\Wow6432Node\\Orvent\\Zelvo Tavik";
const wchar_t kProductKey64[] = L"SOFTWARE\\Orvent\\Zelvo Tavik";

int FindNewestVersionKey(const wchar_t* productKey, REGSAM view, wchar_t* name, size_t limit) {
  if (name == nullptr || limit == 0) return 1;
  name[0] = L'\0';
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, productKey, 0, KEY_READ | view, &key) != ERROR_SUCCESS) return 1;
  DWORD count = 0;
  if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr, nullptr,
                       nullptr, nullptr) != ERROR_SUCCESS) {
    count = 0;
  }
  std::wstring best;
  for (DWORD i = 0; i < count; ++i) {
    wchar_t sub[260];
    DWORD length = 260;
    if (RegEnumKeyExW(key, i, sub, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) continue;
    CharUpperW(sub);
    if (wcstod(sub, nullptr) < 0.001) continue;
    if (lstrcmpiW(sub, best.c_str()) > 0 && wcslen(sub) < limit) best = sub;
  }
  RegCloseKey(key);
  wcscpy(name, best.c_str());
  return 1;
}

int ReadInstallDir(const wchar_t* productKey, REGSAM view, wchar_t* buffer, DWORD byteSize) {
  const DWORD units = byteSize / sizeof(wchar_t);
  if (buffer == nullptr || units == 0) return 0;
  buffer[0] = L'\0';
  wchar_t version[256];
  FindNewestVersionKey(productKey, view, version, 256);
  if (version[0] == L'\0') return 0;
  const std::wstring path = std::wstring(productKey) + L"\\" + version + L"\\InstallInfo\\";
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ | view, &key) != ERROR_SUCCESS) return 0;
  DWORD type = 0;
  DWORD size = units * sizeof(wchar_t);
  LONG rc = RegQueryValueExW(key, L"InstallDir", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) {
    buffer[0] = L'\0';
    return 0;
  }
  // The registry does not promise a terminator; a value that fills the buffer
  // completely without one would otherwise run on into what follows it.
  DWORD length = size / sizeof(wchar_t);
  while (length > 0 && buffer[length - 1] == L'\0') --length;
  if (length >= units) {
    buffer[0] = L'\0';
    return 0;
  }
  buffer[length] = L'\0';
  return 1;
}

namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// A server's or share's name from begin up to the next backslash or the end;
// the end of the name, or null when it is none: empty, only blanks or dots,
// or with a "?" (the device and long-path prefixes "\\.\" and "\\?\") or "/".
const wchar_t* ShareNameEnd(const wchar_t* begin) {
  bool named = false;
  const wchar_t* p = begin;
  for (; *p && *p != L'\\'; ++p) {
    if (*p == L'?' || *p == L'/') return nullptr;
    if (*p != L'.' && !iswspace(*p)) named = true;
  }
  return named ? p : nullptr;
}

// A drive's folder ("C:\...") or a share's ("\\server\share..."). Anything
// else is read against the current folder or drive, which the callers
// change, or names a device rather than a folder.
bool IsFullPath(const wchar_t* path) {
  if (path[0] == L'\\' && path[1] == L'\\') {
    const wchar_t* server = ShareNameEnd(path + 2);
    return server && *server == L'\\' && ShareNameEnd(server + 1);
  }
  return iswalpha(path[0]) && path[1] == L':' && IsSeparator(path[2]);
}

}  // namespace

bool FindInstallFolder(const wchar_t* productKey, REGSAM view, DWORD byteSize, std::wstring* folder) {
  folder->clear();
  std::vector<wchar_t> buffer(byteSize / sizeof(wchar_t) + 1, L'\0');
  if (!ReadInstallDir(productKey, view, buffer.data(), byteSize) || !IsFullPath(buffer.data())) return false;
  *folder = buffer.data();
  if (folder->back() != L'\\') *folder += L'\\';
  return true;
}

}  // namespace printer
