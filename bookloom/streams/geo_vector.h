// Vectors and points of doubles and their integer companion. Vectors are
// row vectors; angles are in radians and lie in (-pi, pi].
#pragma once

#include <cmath>
#include <cstdint>

#include "geo_math.h"

struct CGeoIntPoint {
  int32_t x = 0, y = 0;
  CGeoIntPoint() = default;
  CGeoIntPoint(int32_t ax, int32_t ay) : x(ax), y(ay) {}
  bool operator==(const CGeoIntPoint& o) const { return x == o.x && y == o.y; }
  bool operator!=(const CGeoIntPoint& o) const { return !(*this == o); }
};

// x in the low half, y in the high half.
inline uint64_t GeoPack(CGeoIntPoint p) { return uint64_t(uint32_t(p.x)) | (uint64_t(uint32_t(p.y)) << 32); }
inline CGeoIntPoint GeoUnpack(uint64_t v) { return CGeoIntPoint(GeoWrap(uint32_t(v)), GeoWrap(uint32_t(v >> 32))); }

// What vectors and points share; T is the derived type.
template <class T>
struct CGeoPair {
  double x = 0, y = 0;

  CGeoPair() = default;
  CGeoPair(double ax, double ay) : x(ax), y(ay) {}

  void Clear() { x = y = 0; }
  void Set(double ax, double ay) { x = ax, y = ay; }
  void SetInt(int32_t ax, int32_t ay) { x = ax, y = ay; }
  CGeoIntPoint Round() const { return CGeoIntPoint(GeoRound(x), GeoRound(y)); }
  uint64_t RoundPacked() const { return GeoPack(Round()); }
  double Length() const { return std::sqrt(x * x + y * y); }
  double Angle() const { return x == 0 && y == 0 ? 0 : std::atan2(y, x); }
  T& operator+=(const T& o) { return x += o.x, y += o.y, Self(); }
  T& operator-=(const T& o) { return x -= o.x, y -= o.y, Self(); }
  T& operator*=(double s) { return x *= s, y *= s, Self(); }
  // Nothing when s is 0.
  T& DivideBy(double s) {
    if (s != 0) x /= s, y /= s;
    return Self();
  }
  T operator-() const { return T(-x, -y); }
  bool IsZero() const { return x == 0 && y == 0; }
  bool IsWithin(double t) const { return std::fabs(x) <= t && std::fabs(y) <= t; }
  bool operator==(const T& o) const { return x == o.x && y == o.y; }
  bool operator!=(const T& o) const { return !(*this == o); }

  static T FromPolar(double radius, double angle) { return T(radius * std::cos(angle), radius * std::sin(angle)); }
  static T ScaleComponents(const T& v, double a, double b) { return T(v.x * a, v.y * b); }
  // angle(b) - angle(a) brought into (-pi, pi]; 0 when either is zero.
  static double AngleBetween(const T& a, const T& b) {
    if (a.IsZero() || b.IsZero()) return 0;
    return Fold(b.Angle() - a.Angle());
  }
  static double AngleBetween(const T& a, const T& b, double t) {
    if (a.IsWithin(t) || b.IsWithin(t)) return 0;
    return Fold(b.Angle() - a.Angle());
  }
  static void RoundArray(int n, const T* from, CGeoIntPoint* to) {
    for (int i = 0; i < n; ++i) to[i] = from[i].Round();
  }
  static void FromIntArray(int n, const CGeoIntPoint* from, T* to) {
    for (int i = 0; i < n; ++i) to[i] = T(from[i].x, from[i].y);
  }
  static double Fold(double a) {
    if (a <= -kGeoPi) return a + 2 * kGeoPi;
    if (a > kGeoPi) return a - 2 * kGeoPi;
    return a;
  }

 private:
  T& Self() { return static_cast<T&>(*this); }
};

struct CGeoVector : CGeoPair<CGeoVector> {
  using CGeoPair::CGeoPair;

  CGeoVector operator+(const CGeoVector& o) const { return CGeoVector(x + o.x, y + o.y); }
  CGeoVector operator-(const CGeoVector& o) const { return CGeoVector(x - o.x, y - o.y); }
  CGeoVector operator*(double s) const { return CGeoVector(x * s, y * s); }
  // Multiplies by 1 / s, unguarded.
  CGeoVector operator/(double s) const { return *this * (1 / s); }

  static double Dot(const CGeoVector& a, const CGeoVector& b) { return a.x * b.x + a.y * b.y; }
  static double Cross(const CGeoVector& a, const CGeoVector& b) { return a.x * b.y - a.y * b.x; }
  // dot(u, v) / dot(v, v); 0 when v is zero.
  static double ProjectionFactor(const CGeoVector& u, const CGeoVector& v);
  static CGeoVector Projection(const CGeoVector& u, const CGeoVector& v);
  static CGeoVector Rejection(const CGeoVector& u, const CGeoVector& v);
  // Fills the requested results; 0 (factor 0, projection zero, rejection u) when v is zero, else 1.
  static int Project(const CGeoVector& u, const CGeoVector& v, double* factor, CGeoVector* projection,
                     CGeoVector* rejection);
  CGeoVector Unit() const;
  static CGeoVector WithLength(const CGeoVector& v, double length) { return v.Unit() * length; }
  static CGeoVector WithLengthOf(const CGeoVector& v, const CGeoVector& other) {
    return WithLength(v, other.Length());
  }
  static CGeoVector Rotate(const CGeoVector& v, double angle);
  // n quarter turns counter-clockwise (negative n clockwise).
  static CGeoVector QuarterTurns(const CGeoVector& v, int n);
  // v mirrored across the line of d.
  static CGeoVector Mirror(const CGeoVector& v, const CGeoVector& d);
  // Solves w = s a + t b; 0 (s = t = 0) when a and b are parallel, else 1.
  static int Split(const CGeoVector& w, const CGeoVector& a, const CGeoVector& b, double* s, double* t);
  static int Split(const CGeoVector& w, const CGeoVector& a, const CGeoVector& b, CGeoVector* sa, CGeoVector* tb);
};

struct CGeoPoint : CGeoPair<CGeoPoint> {
  using CGeoPair::CGeoPair;

  void Offset(double dx, double dy) { x += dx, y += dy; }
  CGeoVector operator-(const CGeoPoint& q) const { return CGeoVector(x - q.x, y - q.y); }
  CGeoPoint operator+(const CGeoVector& v) const { return CGeoPoint(x + v.x, y + v.y); }
  CGeoPoint operator-(const CGeoVector& v) const { return CGeoPoint(x - v.x, y - v.y); }
  using CGeoPair::operator-;

  static double Distance(const CGeoPoint& p, const CGeoPoint& q) { return (p - q).Length(); }
  static CGeoPoint Midpoint(const CGeoPoint& p, const CGeoPoint& q) {
    return CGeoPoint((p.x + q.x) * 0.5, (p.y + q.y) * 0.5);
  }
  // (0, 0) for n <= 0.
  static CGeoPoint Centroid(int n, const CGeoPoint* points);
  // (0, 0) for n <= 0; the first point when the weights sum to 0.
  static CGeoPoint WeightedCentroid(int n, const CGeoPoint* points, const double* weights);
  static CGeoPoint Reflect(const CGeoPoint& p, const CGeoPoint& q) { return q - (p - q); }
  static CGeoPoint Interpolate(const CGeoPoint& p, const CGeoPoint& q, double t) { return p + (q - p) * t; }
  // p + (q - p) b / (a + b); p when a + b = 0.
  static CGeoPoint WeightedPair(const CGeoPoint& p, double a, const CGeoPoint& q, double b);
};

// Integer points as vectors: arithmetic wraps.
inline CGeoIntPoint GeoIntMidpoint(CGeoIntPoint p, CGeoIntPoint q) {
  return CGeoIntPoint(GeoIntAverage(p.x, q.x), GeoIntAverage(p.y, q.y));
}
// p - q packed (x low, y high).
inline uint64_t GeoIntDifference(CGeoIntPoint p, CGeoIntPoint q) {
  return GeoPack(CGeoIntPoint(GeoIntSub(p.x, q.x), GeoIntSub(p.y, q.y)));
}
inline CGeoIntPoint GeoIntReflect(CGeoIntPoint p, CGeoIntPoint q) {
  return CGeoIntPoint(GeoIntSub(q.x, GeoIntSub(p.x, q.x)), GeoIntSub(q.y, GeoIntSub(p.y, q.y)));
}
// The length + 0.5, truncated.
inline int32_t GeoIntRoundedLength(CGeoIntPoint p) {
  return GeoTruncate(CGeoVector(p.x, p.y).Length() + 0.5);
}
inline double GeoIntAngle(CGeoIntPoint p) { return CGeoVector(p.x, p.y).Angle(); }
inline double GeoIntAngleBetween(CGeoIntPoint a, CGeoIntPoint b) {
  return CGeoVector::AngleBetween(CGeoVector(a.x, a.y), CGeoVector(b.x, b.y));
}
