// Free text conversions of the EPUB library.
#pragma once

#include <cstdint>

// UTF-8 to UTF-16. Sets *out to null first; on success *out is a new
// zero-terminated array (free it with delete[]) and the result is the number
// of code units without the terminator. byteCount -1 means zero-terminated
// input. Returns -1 for null bytes, byteCount below -1, or nothing converted.
// Invalid sequences become U+FFFD.
int Utf8ToWide(const char* bytes, int byteCount, wchar_t** out);

// Skips blanks and tabs, one optional sign, then decimal digits; wraps in
// 32 bits. No digits give 0; the first non-digit ends the number.
int32_t WideToInt(const wchar_t* text);

// Decimal number with optional fraction and exponent (capped at 308 either
// way); anything after the number is ignored; no digits give 0.
double WideToDouble(const wchar_t* text);
