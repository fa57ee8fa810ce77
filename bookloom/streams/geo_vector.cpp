/*
 * Double-precision vector and point operations: projection, rotation, mirroring, splitting a
 * vector along two axes, and centroids. Projection and Rejection are built on ProjectionFactor,
 * and Mirror on Projection, so the zero-divisor guard in ProjectionFactor covers all of them. The
 * centroid functions return the first point plus a mean offset from it.
 */
#include "geo_vector.h"

double CGeoVector::ProjectionFactor(const CGeoVector& u, const CGeoVector& v) {
  // If v were zero this would compute 0 / 0. Example: u = (3, 4), v = (2, 0) gives 6 / 4 = 1.5, so
  // the projection is (3, 0) and the rejection is (0, 4).
  return v.IsZero() ? 0 : Dot(u, v) / Dot(v, v);
}

CGeoVector CGeoVector::Projection(const CGeoVector& u, const CGeoVector& v) { return v * ProjectionFactor(u, v); }

CGeoVector CGeoVector::Rejection(const CGeoVector& u, const CGeoVector& v) { return u - Projection(u, v); }

int CGeoVector::Project(const CGeoVector& u, const CGeoVector& v, double* factor, CGeoVector* projection,
                        CGeoVector* rejection) {
  double f = ProjectionFactor(u, v);
  if (factor) *factor = f;
  if (projection) *projection = v * f;
  if (rejection) *rejection = u - v * f;
  // The return value only reports whether v was zero; every requested output is filled either way.
  return v.IsZero() ? 0 : 1;
}

CGeoVector CGeoVector::Unit() const {
  double length = Length();
  return length > 0 ? CGeoVector(x / length, y / length) : CGeoVector();
}

CGeoVector CGeoVector::Rotate(const CGeoVector& v, double angle) {
  double c = std::cos(angle), s = std::sin(angle);
  return CGeoVector(v.x * c - v.y * s, v.x * s + v.y * c);
}

CGeoVector CGeoVector::QuarterTurns(const CGeoVector& v, int n) {
  // In C++ the result of n % 4 keeps n's sign, so it lies in -3..3, and each negative case shares
  // a branch with the positive case a full turn away. Example: n = -1 turns (1, 0) into (0, -1).
  switch (n % 4) {
    case 1:
    case -3:
      return CGeoVector(-v.y, v.x);
    case 2:
    case -2:
      return CGeoVector(-v.x, -v.y);
    case 3:
    case -1:
      return CGeoVector(v.y, -v.x);
    default:
      return v;
  }
}

// Doubling the projection and subtracting v keeps the component along d and negates the component
// across it. A zero d gives -v.
CGeoVector CGeoVector::Mirror(const CGeoVector& v, const CGeoVector& d) { return Projection(v, d) * 2 - v; }

int CGeoVector::Split(const CGeoVector& w, const CGeoVector& a, const CGeoVector& b, double* s, double* t) {
  // This is Cramer's rule. Example: w = (3, 2), a = (1, 0), b = (0, 1) gives c = 1, s = 3, t = 2.
  // Both pointers are written unconditionally.
  double c = Cross(a, b);
  if (c == 0) {
    *s = *t = 0;
    return 0;
  }
  *s = Cross(w, b) / c;
  *t = Cross(a, w) / c;
  return 1;
}

int CGeoVector::Split(const CGeoVector& w, const CGeoVector& a, const CGeoVector& b, CGeoVector* sa, CGeoVector* tb) {
  double s, t;
  int result = Split(w, a, b, &s, &t);
  *sa = a * s;
  *tb = b * t;
  return result;
}

CGeoPoint CGeoPoint::Centroid(int n, const CGeoPoint* points) {
  if (n <= 0) return CGeoPoint();
  CGeoVector sum;
  // The offset of points[0] from itself is zero, so the loop starts at 1 but the sum is still
  // divided by n.
  for (int i = 1; i < n; ++i) sum += points[i] - points[0];
  return points[0] + CGeoVector(sum.x / n, sum.y / n);
}

CGeoPoint CGeoPoint::WeightedCentroid(int n, const CGeoPoint* points, const double* weights) {
  if (n <= 0) return CGeoPoint();
  double total = 0;
  for (int i = 0; i < n; ++i) total += weights[i];
  // The sum is divided by the weights' total, not by n. Example: (0, 0) and (4, 0) weighted 1 and
  // 3 give (12, 0) / 4 = (3, 0).
  if (total == 0) return points[0];
  CGeoVector sum;
  for (int i = 1; i < n; ++i) sum += (points[i] - points[0]) * weights[i];
  return points[0] + CGeoVector(sum.x / total, sum.y / total);
}

CGeoPoint CGeoPoint::WeightedPair(const CGeoPoint& p, double a, const CGeoPoint& q, double b) {
  if (a + b == 0) return p;
  CGeoVector d = q - p;
  // The weight b pulls toward q. Example: a = 1, b = 3 lands three quarters of the way from p to
  // q.
  return p + CGeoVector(d.x * b / (a + b), d.y * b / (a + b));
}
