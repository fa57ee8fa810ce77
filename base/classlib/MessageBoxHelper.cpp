#include "MessageBoxHelper.h"

#include <string>

#include "UiSeams.h"

#ifdef TAVIK_TEST_HOOKS
// Test builds only: the program tests answer message boxes through the
// environment, so no test waits on a dialog. Shipping builds always show them.
namespace {

std::wstring EnvironmentText(const wchar_t* name) {
  wchar_t value[1024];
  DWORD length = GetEnvironmentVariableW(name, value, 1024);
  return (length > 0 && length < 1024) ? std::wstring(value, length) : std::wstring();
}

std::string Utf8(const std::wstring& text) {
  int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? n : 0, '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &out[0], n, nullptr, nullptr);
  return out;
}

// A decimal answer with an optional sign; anything after the digits is ignored.
int ParseAnswer(const wchar_t* text) {
  while (*text == L' ' || *text == L'\t') ++text;
  bool negative = false;
  if (*text == L'+' || *text == L'-') negative = (*text++ == L'-');
  // Unsigned arithmetic: an overlong number wraps instead of overflowing.
  unsigned int value = 0;
  while (*text >= L'0' && *text <= L'9') value = value * 10u + static_cast<unsigned>(*text++ - L'0');
  return static_cast<int>(negative ? 0u - value : value);
}

// The box as a line of the file named by TAVIK_MESSAGEBOX_LOG; false when
// no file is named.
bool RecordInstead(const wchar_t* text, const wchar_t* caption, UINT flags, int* answer) {
  std::wstring path = EnvironmentText(L"TAVIK_MESSAGEBOX_LOG");
  if (path.empty()) return false;
  wchar_t flagText[16];
  wsprintfW(flagText, L"0x%x", flags);
  std::string line = Utf8(std::wstring(L"flags=") + flagText + L" caption=" + (caption ? caption : L"") +
                          L" text=" + (text ? text : L"")) +
                     "\n";
  HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    DWORD written = 0;
    WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    CloseHandle(file);
  }
  std::wstring value = EnvironmentText(L"TAVIK_MESSAGEBOX_ANSWER");
  *answer = value.empty() ? IDOK : ParseAnswer(value.c_str());
  return true;
}

}  // namespace
#endif

// The real seam (see UiSeams.h for the others).
int IUiSeams::ShowMessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT flags) {
#ifdef TAVIK_TEST_HOOKS
  int answer = IDOK;
  if (RecordInstead(text, caption, flags, &answer)) return answer;
#endif
  return MessageBoxW(owner, text, caption, flags);
}

int TavikMessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT flags) {
  return UiSeams()->ShowMessageBox(owner, text, caption, flags);
}
