/*
 * Converts between UTF-16 and the ANSI code page in two passes, one to size the result and one to
 * fill it. Also parses signed decimal numbers.
 */
#include "TextConvert.h"

#include <windows.h>

char* WideToAnsi(const wchar_t* text) {
  if (!text) return nullptr;
  // Passing -1 counts the terminator, so length is the size of the whole array.
  int length = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return nullptr;
  char* out = new char[length];
  if (WideCharToMultiByte(CP_ACP, 0, text, -1, out, length, nullptr, nullptr) <= 0) {
    delete[] out;
    return nullptr;
  }
  return out;
}

wchar_t* AnsiToWide(const char* text) {
  if (!text) return nullptr;
  int length = MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, text, -1, nullptr, 0);
  if (length <= 0) return nullptr;
  wchar_t* out = new wchar_t[length];
  if (MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, text, -1, out, length) <= 0) {
    delete[] out;
    return nullptr;
  }
  return out;
}

int ParseDecimal(const wchar_t* text) {
  if (!text) return 0;
  while (*text == L' ' || *text == L'\t') ++text;
  bool negative = false;
  if (*text == L'+' || *text == L'-') negative = (*text++ == L'-');
  // Unsigned arithmetic: an overlong number wraps instead of overflowing.
  unsigned int value = 0;
  while (*text >= L'0' && *text <= L'9') value = value * 10u + static_cast<unsigned>(*text++ - L'0');
  // For "  -12x", value is 12 and the result is -12. Negating in unsigned form avoids signed
  // overflow for the most negative value.
  return static_cast<int>(negative ? 0u - value : value);
}
