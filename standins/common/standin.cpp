/*
 * Gives every TavikUI, tray and updater module the same way to append call lines to
 * "<component>.log" and to read answers from "<component>.ctl". Dir picks the folder:
 * TAVIK_STANDIN_DIR when set, otherwise the folder of the module that contains this code. Each
 * Log, Control and ControlInt call opens its file anew and keeps no state, so a test can rewrite
 * the control file between calls. Appends from several processes can share a log.
 */
#include "standin.h"

#include <windows.h>

#include <shlobj.h>

#include <cstdarg>
#include <cstdio>
#include <cwchar>
#include <vector>

namespace standin {
namespace {

// Two-pass conversion: the first call measures the UTF-8 length and the second fills the buffer.
// Empty input returns early because a zero length would make the measuring call report failure.
std::string ToUtf8(const std::wstring& w) {
  if (w.empty()) return std::string();
  int n = WideCharToMultiByte(CP_UTF8, 0, w.c_str(), (int)w.size(), nullptr, 0, nullptr, nullptr);
  std::string s(n, '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.c_str(), (int)w.size(), &s[0], n, nullptr, nullptr);
  return s;
}

std::wstring FromUtf8(const std::string& s) {
  if (s.empty()) return std::wstring();
  int n = MultiByteToWideChar(CP_UTF8, 0, s.c_str(), (int)s.size(), nullptr, 0);
  std::wstring w(n, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.c_str(), (int)s.size(), &w[0], n);
  return w;
}

// The address of this function lies in the module that linked this file, so Dir resolves to that
// DLL's or program's own folder.
std::wstring PathOf(const wchar_t* component, const wchar_t* ext) {
  return Dir(reinterpret_cast<const void*>(&PathOf)) + component + ext;
}

}  // namespace

std::wstring AppDataFolder() {
  wchar_t buf[MAX_PATH];
  DWORD n = GetEnvironmentVariableW(L"TAVIK_PROFILE_ROOT", buf, MAX_PATH);
  // GetEnvironmentVariableW returns the required size when the buffer is too small, so n >=
  // MAX_PATH means the value did not fit and is ignored. Trailing backslashes are stripped, so
  // "C:\p\\" gives "C:\p\AppData".
  if (n > 0 && n < MAX_PATH) {
    std::wstring root(buf, n);
    while (!root.empty() && root.back() == L'\\') root.pop_back();
    return root + L"\\AppData";
  }
  if (!SHGetSpecialFolderPathW(nullptr, buf, CSIDL_APPDATA, FALSE)) return std::wstring();
  return buf;
}

std::wstring Dir(const void* addressInModule) {
  wchar_t buf[MAX_PATH * 2];
  DWORD n = GetEnvironmentVariableW(L"TAVIK_STANDIN_DIR", buf, MAX_PATH * 2);
  std::wstring dir;
  // The same fit check applies. A value that is too long falls back to the module's folder.
  if (n > 0 && n < MAX_PATH * 2) {
    dir.assign(buf, n);
  } else {
    HMODULE mod = nullptr;
    // The reference count is left unchanged, so the handle needs no FreeLibrary.
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       static_cast<LPCWSTR>(addressInModule), &mod);
    n = GetModuleFileNameW(mod, buf, MAX_PATH * 2);
    dir.assign(buf, n);
    // Cuts at the last slash of either kind. For example, "C:\x\TavikUI.dll" gives "C:\x", and the
    // separator is added back below.
    size_t cut = dir.find_last_of(L"\\/");
    dir = cut == std::wstring::npos ? std::wstring() : dir.substr(0, cut);
  }
  if (!dir.empty() && dir.back() != L'\\' && dir.back() != L'/') dir += L'\\';
  return dir;
}

void Log(const wchar_t* component, const std::wstring& text) {
  std::string line = ToUtf8(text) + "\n";
  // Several processes may log at once: append mode keeps each line whole.
  HANDLE h = CreateFileW(PathOf(component, L".log").c_str(), FILE_APPEND_DATA,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  // If the log cannot be opened, the line is dropped silently and the caller carries on.
  if (h == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(h, line.data(), (DWORD)line.size(), &written, nullptr);
  CloseHandle(h);
}

void Logf(const wchar_t* component, const wchar_t* format, ...) {
  va_list ap;
  va_start(ap, format);
  // Measuring the length consumes a va_list, so a copy is measured and the original is kept for
  // the formatting pass.
  va_list copy;
  va_copy(copy, ap);
  int n = _vscwprintf(format, copy);
  va_end(copy);
  // _vscwprintf counts characters without the terminator, so one more is allocated. An empty
  // result or a format error (n <= 0) logs an empty line.
  std::vector<wchar_t> buf(n > 0 ? n + 1 : 1, L'\0');
  if (n > 0) _vsnwprintf(buf.data(), buf.size(), format, ap);
  va_end(ap);
  Log(component, buf.data());
}

bool Control(const wchar_t* component, const wchar_t* key, std::wstring* value) {
  HANDLE h = CreateFileW(PathOf(component, L".ctl").c_str(), GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  std::string data;
  char chunk[4096];
  DWORD got = 0;
  while (ReadFile(h, chunk, sizeof chunk, &got, nullptr) && got > 0) data.append(chunk, got);
  CloseHandle(h);

  std::wstring text = FromUtf8(data), want = std::wstring(key) + L"=";
  bool found = false;
  size_t pos = 0;
  // Every line is scanned and later matches overwrite *value, so the last line for a key wins. A
  // trailing carriage return is removed from each line first.
  while (pos < text.size()) {
    size_t end = text.find(L'\n', pos);
    if (end == std::wstring::npos) end = text.size();
    std::wstring line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == L'\r') line.pop_back();
    // The match is on "key=" at the start of the line, so the key "nowindow" does not match
    // "nowindow.lifetimeMs=3000".
    if (line.compare(0, want.size(), want) == 0) {
      found = true;
      if (value) *value = line.substr(want.size());
    }
    pos = end + 1;
  }
  return found;
}

long ControlInt(const wchar_t* component, const wchar_t* key, long fallback) {
  std::wstring v;
  // A key that is present with an empty value counts as absent here, although Control itself
  // returns true for it.
  if (!Control(component, key, &v) || v.empty()) return fallback;
  wchar_t* end = nullptr;
  // Base 0 accepts "0x" hex and leading-zero octal. Any trailing text, as in "12abc", gives the
  // fallback instead of 12.
  long n = wcstol(v.c_str(), &end, 0);
  return (end && *end == L'\0') ? n : fallback;
}

}  // namespace standin
