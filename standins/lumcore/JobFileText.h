// Reading a job-parameter file as the engine stand-ins do: raw UTF-16LE
// (with or without a byte-order mark), tags taken literally, no unescaping.
#pragma once

#include <windows.h>

#include <string>

namespace standin {

// The whole file as UTF-16; empty when it cannot be read.
inline std::wstring ReadJobFileText(const char* ansiPath) {
  std::wstring text;
  if (!ansiPath) return text;
  HANDLE file = CreateFileA(ansiPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return text;
  DWORD size = GetFileSize(file, nullptr);
  if (size != INVALID_FILE_SIZE && size >= 2) {
    text.assign(size / 2, L'\0');
    DWORD read = 0;
    if (!ReadFile(file, &text[0], (size / 2) * 2, &read, nullptr)) read = 0;
    text.resize(read / 2);
    if (!text.empty() && text[0] == 0xFEFF) text.erase(0, 1);
  }
  CloseHandle(file);
  return text;
}

// Text of the first <tag>...</tag>; empty when absent.
inline std::wstring JobFileTag(const std::wstring& text, const wchar_t* tag) {
  std::wstring open = std::wstring(L"<") + tag + L">", close = std::wstring(L"</") + tag + L">";
  size_t a = text.find(open);
  if (a == std::wstring::npos) return L"";
  a += open.size();
  size_t b = text.find(close, a);
  return b == std::wstring::npos ? L"" : text.substr(a, b - a);
}

inline std::wstring FromAnsi(const char* text) {
  if (!text) return L"(null)";
  int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  std::wstring out(n > 0 ? n : 1, L'\0');
  if (n > 0) MultiByteToWideChar(CP_ACP, 0, text, -1, &out[0], n);
  out.resize(wcslen(out.c_str()));
  return out;
}

inline std::string ToAnsi(const std::wstring& text) {
  int n = WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? n : 1, '\0');
  if (n > 0) WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, &out[0], n, nullptr, nullptr);
  out.resize(strlen(out.c_str()));
  return out;
}

inline bool WriteSmallFile(const std::wstring& path, const char* bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  WriteFile(file, bytes, (DWORD)strlen(bytes), &written, nullptr);
  CloseHandle(file);
  return true;
}

// "view status=.. percent=.. statusText=.. detailText=.." of a status view
// (a PrintStatusRecord), or "view null".
inline std::wstring DescribeView(const void* view) {
  if (!view) return L"view null";
  const auto* bytes = static_cast<const unsigned char*>(view);
  const int32_t* ints = reinterpret_cast<const int32_t*>(bytes);
  const wchar_t* status = reinterpret_cast<const wchar_t*>(bytes + 1056);
  const wchar_t* detail = reinterpret_cast<const wchar_t*>(bytes + 1576);
  wchar_t line[700];
  swprintf(line, 700, L"view status=%d percent=%d statusText=%.259ls detailText=%.259ls", ints[3], ints[1], status,
           detail);
  return line;
}

}  // namespace standin
