/*
 * In builds with TAVIK_TEST_HOOKS, reads the whole settings file beside the running program as
 * UTF-8, splits it into lines and sets one environment variable per NAME=value line; in other
 * builds ApplyTestSettings is empty.
 */
#include "TestHooks.h"

#include <windows.h>

#include <string>

namespace printserver {

#ifdef TAVIK_TEST_HOOKS
void ApplyTestSettings() {
  wchar_t path[MAX_PATH * 2];
  DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH * 2);
  if (n == 0 || n >= MAX_PATH * 2) return;
  std::wstring file(path, n);
  // If the path had no backslash, find_last_of gives npos and npos + 1 wraps to 0, leaving just
  // the file name.
  file = file.substr(0, file.find_last_of(L'\\') + 1) + L"ZelPrintServer.testenv";
  HANDLE h = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  std::string bytes;
  char chunk[4096];
  DWORD got = 0;
  while (ReadFile(h, chunk, sizeof chunk, &got, nullptr) && got > 0) bytes.append(chunk, got);
  CloseHandle(h);
  int units = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring text(units, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), &text[0], units);
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find(L'\n', pos);
    if (end == std::wstring::npos) end = text.size();
    std::wstring line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == L'\r') line.pop_back();
    size_t eq = line.find(L'=');
    // Lines without '=' or with an empty name are skipped; "A=b=c" sets A to "b=c", and a later
    // line for the same name overwrites an earlier one.
    if (eq != std::wstring::npos && eq > 0)
      SetEnvironmentVariableW(line.substr(0, eq).c_str(), line.substr(eq + 1).c_str());
    pos = end + 1;
  }
}
#else
void ApplyTestSettings() {}
#endif

}  // namespace printserver
