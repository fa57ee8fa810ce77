// Scalar rules shared by the geometry kit (geo_vector.h, geo_matrix.h,
// geo_rect.h): rounding to 32-bit integers, the remainder, the degree
// factors and integer arithmetic that wraps in two's complement.
#pragma once

#include <cstdint>

const double kGeoPi = 3.141592653589793;

// pi / 180, computed once; and its reciprocal.
double GeoDegreeFactor();
double GeoRadianFactor();

// Halves round away from zero (2.5 gives 3, -2.5 gives -3). Values beyond
// the int32 range give its nearest end; NaN gives 0.
int32_t GeoRound(double value);
// Truncation towards zero into int32 with the same limits.
int32_t GeoTruncate(double value);
// a - b * trunc(a / b), the quotient truncated through int32; a when b = 0.
double GeoRemainder(double a, double b);

// Integer arithmetic overflows silently: results wrap in two's complement.
inline int32_t GeoWrap(uint32_t v) { return int32_t(v); }
inline int32_t GeoIntAdd(int32_t a, int32_t b) { return GeoWrap(uint32_t(a) + uint32_t(b)); }
inline int32_t GeoIntSub(int32_t a, int32_t b) { return GeoWrap(uint32_t(a) - uint32_t(b)); }
inline int32_t GeoIntMul(int32_t a, int32_t b) { return GeoWrap(uint32_t(a) * uint32_t(b)); }
// a c + b d and a d - b c.
inline int32_t GeoIntDot(int32_t a, int32_t b, int32_t c, int32_t d) {
  return GeoIntAdd(GeoIntMul(a, c), GeoIntMul(b, d));
}
inline int32_t GeoIntCross(int32_t a, int32_t b, int32_t c, int32_t d) {
  return GeoIntSub(GeoIntMul(a, d), GeoIntMul(b, c));
}
// floor((a + b) / 2) without overflow.
int32_t GeoIntAverage(int32_t a, int32_t b);
