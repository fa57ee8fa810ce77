/*
 * Holds the degree factors and the double-to-int32 conversions that GeoRound and GeoRemainder
 * build on.
 */
#include "geo_math.h"

#include <cmath>

namespace {

const double g_degree = kGeoPi / 180;
const double g_radian = 1 / g_degree;

}  // namespace

double GeoDegreeFactor() { return g_degree; }
double GeoRadianFactor() { return g_radian; }

int32_t GeoTruncate(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return INT32_MAX;
  if (value <= -2147483648.0) return INT32_MIN;
  // The range checks above make this conversion defined.
  return int32_t(value);
}

// Adding ±0.5 and truncating rounds halves away from zero: 2.5 becomes 3.0, then 3.
int32_t GeoRound(double value) { return GeoTruncate(value >= 0 ? value + 0.5 : value - 0.5); }

double GeoRemainder(double a, double b) {
  if (b == 0) return a;
  // The quotient passes through int32, so a very large a / b saturates.
  return a - b * GeoTruncate(a / b);
}

int32_t GeoIntAverage(int32_t a, int32_t b) {
  // Arithmetic shifts floor both halves; the carry comes from two odd values.
  return GeoIntAdd(GeoIntAdd(a >> 1, b >> 1), a & b & 1);
}
