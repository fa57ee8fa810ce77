/*
 * Writes a float the way "%f" prints its exact value, without calling the C library on the common
 * path. The float is split into an integer mantissa and a power of two, the count of millionths is
 * computed exactly with round half to even, and its digits are written with the point placed six
 * from the right. Non-finite values and magnitudes of 1e12 or more go through snprintf instead.
 */
#include "fixed_format.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace plainprint {

int FormatFixed(char* out, float v) {
  // Beyond 1e12 the millionths could overflow 64 bits, so such values, like infinities and NaN,
  // take the library path.
  if (!std::isfinite(v) || std::fabs(v) >= 1e12f) {
    char text[64];
    int n = snprintf(text, sizeof text, "%f", static_cast<double>(v));
    memcpy(out, text, static_cast<size_t>(n));
    return n;
  }
  // v = mantissa * 2^exponent exactly, with a mantissa of at most 24 bits.
  uint32_t bits;
  memcpy(&bits, &v, sizeof bits);
  const int biased = static_cast<int>((bits >> 23) & 0xFF);
  uint64_t mantissa = bits & 0x7FFFFF;
  int exponent;
  if (biased == 0) {
    exponent = -149;  // subnormal
  } else {
    mantissa |= 0x800000;
    exponent = biased - 150;
  }
  // micro = round_half_even(|v| * 10^6), computed exactly.
  uint64_t micro;
  if (exponent >= 0) {
    // A non-negative exponent means an integer below 1e12, so the product stays under 2^60 and is
    // exact.
    micro = (mantissa << exponent) * 1000000u;
  } else if (exponent < -60) {
    micro = 0;  // below 2^-36: far under half a millionth
  } else {
    const uint64_t scaled = mantissa * 1000000u;  // < 2^44
    const int shift = -exponent;
    // For 0.5 the mantissa is 2^23 and the exponent -24: scaled >> 24 gives 500000 with no
    // remainder, printed as "0.500000".
    uint64_t whole = shift >= 64 ? 0 : scaled >> shift;
    uint64_t rest = scaled - (whole << shift);
    uint64_t half = uint64_t(1) << (shift - 1);
    if (rest > half || (rest == half && (whole & 1))) ++whole;
    micro = whole;
  }
  char digits[32];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + micro % 10);
    micro /= 10;
  } while (micro || n < 7);
  int len = 0;
  // signbit rather than v < 0, so -0.0 and tiny negatives that round to zero print "-0.000000" as
  // "%f" does.
  if (std::signbit(v)) out[len++] = '-';
  for (int i = n - 1; i >= 6; --i) out[len++] = digits[i];
  out[len++] = '.';
  for (int i = 5; i >= 0; --i) out[len++] = digits[i];
  return len;
}

}  // namespace plainprint
