/*
 * Converts UTF-8 into a newly allocated UTF-16 array with the Windows converter, and parses
 * leading integers and decimals from wide text by hand. The two parsers share the skipping of
 * blanks and tabs and the digit test. They stop at the first character that does not fit, and null
 * or digitless input gives 0 rather than an error.
 */
#include "text_convert.h"

#include <windows.h>

int Utf8ToWide(const char* bytes, int byteCount, wchar_t** out) {
  if (out) *out = nullptr;
  if (!bytes || byteCount < -1 || !out) return -1;
  // Flags 0: the system converter replaces invalid sequences with U+FFFD
  // rather than refusing the whole text.
  int measured = MultiByteToWideChar(CP_UTF8, 0, bytes, byteCount, nullptr, 0);
  if (measured <= 0) return -1;
  // The first call only measures. The extra unit lets counted input, which carries no terminator,
  // still be terminated; for "abc" with -1, measured and converted are both 4 and 3 is returned.
  wchar_t* text = new wchar_t[measured + 1];
  *out = text;
  int converted = MultiByteToWideChar(CP_UTF8, 0, bytes, byteCount, text, measured);
  if (converted <= 0) return -1;
  text[converted] = 0;
  // Zero-terminated input counts its terminator among the converted units.
  return byteCount == -1 ? converted - 1 : converted;
}

namespace {
const wchar_t* SkipBlanks(const wchar_t* p) {
  while (*p == L' ' || *p == L'\t') ++p;
  return p;
}
bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
}  // namespace

int32_t WideToInt(const wchar_t* text) {
  if (!text) return 0;
  const wchar_t* p = SkipBlanks(text);
  bool negative = false;
  // Only one sign is taken; a second sign ends the number with no digits, giving 0.
  if (*p == L'-' || *p == L'+') negative = *p++ == L'-';
  // Unsigned arithmetic gives the 32-bit wrap without overflow.
  uint32_t value = 0;
  for (; IsDigit(*p); ++p) value = value * 10u + static_cast<uint32_t>(*p - L'0');
  // Negating in unsigned form: "-2147483648" gives 2^31, and 0 - 2^31 is again 2^31, which casts
  // to INT32_MIN.
  if (negative) value = 0u - value;
  return static_cast<int32_t>(value);
}

double WideToDouble(const wchar_t* text) {
  if (!text) return 0.0;
  const wchar_t* p = SkipBlanks(text);
  double sign = 1.0;
  if (*p == L'-' || *p == L'+') sign = *p++ == L'-' ? -1.0 : 1.0;
  double value = 0.0;
  for (; IsDigit(*p); ++p) value = value * 10.0 + (*p - L'0');
  if (*p == L'.') {
    double scale = 10.0;
    for (++p; IsDigit(*p); ++p) {
      value += (*p - L'0') / scale;
      scale *= 10.0;
    }
  }
  double result = sign * value;
  if (*p == L'e' || *p == L'E') {
    ++p;
    bool negativeExponent = false;
    if (*p == L'-' || *p == L'+') negativeExponent = *p++ == L'-';
    uint32_t exponent = 0;
    for (; IsDigit(*p); ++p) {
      // Accumulation stops once the exponent passes 1000, so a long run of digits cannot wrap; the
      // cap below limits it anyway.
      if (exponent < 1000) exponent = exponent * 10 + static_cast<uint32_t>(*p - L'0');
    }
    if (exponent > 308) exponent = 308;
    double power = 1.0;
    // The power is built in steps: 308 is six factors of 1e50 and one of 1e8, reaching 1e308
    // without a larger intermediate value.
    for (; exponent >= 50; exponent -= 50) power *= 1e50;
    for (; exponent >= 8; exponent -= 8) power *= 1e8;
    for (; exponent > 0; --exponent) power *= 10.0;
    // A negative exponent divides, so 1e-400, capped to 308, gives 1 / 1e308.
    result = negativeExponent ? result / power : result * power;
  }
  return result;
}
