// 2 x 2 matrices in row-vector form: applying M to v = (x, y) gives
// x row0 + y row1, and the product M * N applies M first, then N.
#pragma once

#include <cstdint>

#include "geo_rect.h"
#include "geo_vector.h"

// Factors of a matrix: scale(sx, sy) * shear(shear) * rotation(rotation).
struct GeoMatrixParts {
  double scaleX = 1, scaleY = 1, shear = 0, rotation = 0;
};

class CGeoMatrix {
 public:
  double m00 = 1, m01 = 0, m10 = 0, m11 = 1;

  CGeoMatrix() = default;
  CGeoMatrix(double a00, double a01, double a10, double a11) : m00(a00), m01(a01), m10(a10), m11(a11) {}
  static CGeoMatrix FromInts(int32_t a00, int32_t a01, int32_t a10, int32_t a11) {
    return CGeoMatrix(a00, a01, a10, a11);
  }
  CGeoMatrix(const CGeoVector& row0, const CGeoVector& row1) : m00(row0.x), m01(row0.y), m10(row1.x), m11(row1.y) {}

  // The process-wide identity.
  static const CGeoMatrix& Identity();
  void SetIdentity() { *this = CGeoMatrix(); }
  bool IsIdentity() const { return m00 == 1 && m01 == 0 && m10 == 0 && m11 == 1; }
  bool IsDiagonal() const { return m01 == 0 && m10 == 0; }
  bool IsPositiveDiagonal() const { return IsDiagonal() && m00 > 0 && m11 > 0; }
  bool IsZero() const { return m00 == 0 && m01 == 0 && m10 == 0 && m11 == 0; }
  double Determinant() const { return m00 * m11 - m01 * m10; }
  bool DeterminantAboveZero() const { return Determinant() > 0; }
  bool DeterminantBelowZero() const { return Determinant() < 0; }
  bool DeterminantZero() const { return Determinant() == 0; }

  CGeoVector Row0() const { return CGeoVector(m00, m01); }
  CGeoVector Row1() const { return CGeoVector(m10, m11); }
  void SetRow0(const CGeoVector& r) { m00 = r.x, m01 = r.y; }
  void SetRow1(const CGeoVector& r) { m10 = r.x, m11 = r.y; }
  void SetRows(const CGeoVector& r0, const CGeoVector& r1) { SetRow0(r0), SetRow1(r1); }

  // The box around the images of the unit square's corners.
  CGeoRect UnitSquareBounds() const;
  // atan(dot(row0, row1) / determinant); pi / 2 when the determinant is 0.
  double SkewAngle() const;
  double RowAngle() const { return CGeoVector::AngleBetween(Row0(), Row1()); }

  CGeoVector Apply(const CGeoVector& v) const { return Apply(v.x, v.y); }
  CGeoVector Apply(double x, double y) const { return CGeoVector(x * m00 + y * m10, x * m01 + y * m11); }
  CGeoVector ApplyInverse(const CGeoVector& v) const { return Inverse().Apply(v); }
  // cos a row0 + sin a row1.
  CGeoVector DirectionImage(double radians) const;
  CGeoVector DirectionImageDegrees(double degrees) const { return DirectionImage(degrees * GeoDegreeFactor()); }
  double PreimageAngle(const CGeoVector& v) const { return ApplyInverse(v).Angle(); }
  double PreimageAngleDegrees(const CGeoVector& v) const { return PreimageAngle(v) * GeoRadianFactor(); }
  // w = s row0 + t row1; 0 when the rows are parallel.
  int SplitIntoRows(const CGeoVector& w, double* s, double* t) const {
    return CGeoVector::Split(w, Row0(), Row1(), s, t);
  }
  // w lies between the rows (edges included).
  bool InsideCone(const CGeoVector& w) const;

  CGeoMatrix& Multiply(const CGeoMatrix& n);
  // M * N^-1 (M * N when N is singular).
  CGeoMatrix& MultiplyByInverse(const CGeoMatrix& n) { return Multiply(n.Inverse()); }
  // 0 and the matrix unchanged when it is singular, else 1.
  int Invert();
  // A copy inverted; a singular matrix is copied unchanged.
  CGeoMatrix Inverse() const;
  // n = 0 the identity; n < 0 the (-n)-th power of the inverse (0 and
  // unchanged for a singular matrix); else 1.
  int Power(int n);

  static CGeoMatrix Product(const CGeoMatrix& a, const CGeoMatrix& b) { return CGeoMatrix(a).Multiply(b); }
  static CGeoMatrix Product(const CGeoVector& a0, const CGeoVector& a1, const CGeoVector& b0, const CGeoVector& b1) {
    return Product(CGeoMatrix(a0, a1), CGeoMatrix(b0, b1));
  }
  static CGeoMatrix ProductWithInverse(const CGeoMatrix& a, const CGeoMatrix& b) {
    return CGeoMatrix(a).MultiplyByInverse(b);
  }
  static CGeoMatrix ProductWithInverse(const CGeoVector& a0, const CGeoVector& a1, const CGeoVector& b0,
                                       const CGeoVector& b1) {
    return ProductWithInverse(CGeoMatrix(a0, a1), CGeoMatrix(b0, b1));
  }
  static CGeoMatrix InverseProduct(const CGeoMatrix& a, const CGeoMatrix& b) { return a.Inverse().Multiply(b); }
  static CGeoMatrix InverseProduct(const CGeoVector& a0, const CGeoVector& a1, const CGeoVector& b0,
                                   const CGeoVector& b1) {
    return InverseProduct(CGeoMatrix(a0, a1), CGeoMatrix(b0, b1));
  }
  // B^-1 * A * B.
  static CGeoMatrix Conjugate(const CGeoMatrix& a, const CGeoMatrix& b) {
    return b.Inverse().Multiply(a).Multiply(b);
  }

  static CGeoMatrix Rotation(double radians);
  static CGeoMatrix RotationDegrees(double degrees) { return Rotation(degrees * GeoDegreeFactor()); }
  static CGeoMatrix RotationBetween(const CGeoVector& u, const CGeoVector& v) {
    return Rotation(v.Angle() - u.Angle());
  }
  // Rows (1, 0) and (tan a, 1); the other shear has rows (1, tan a) and (0, 1).
  static CGeoMatrix Shear(double radians);
  static CGeoMatrix ShearDegrees(double degrees) { return Shear(degrees * GeoDegreeFactor()); }
  static CGeoMatrix OtherShear(double radians);
  static CGeoMatrix OtherShearDegrees(double degrees) { return OtherShear(degrees * GeoDegreeFactor()); }
  static CGeoMatrix Scale(double sx, double sy) { return CGeoMatrix(sx, 0, 0, sy); }
  static CGeoMatrix Scale(const CGeoVector& s) { return Scale(s.x, s.y); }
  // Scales by a along u and by b along v: R^-1 * S, R rows u, v; S rows a u, b v.
  static CGeoMatrix ScaleAlong(const CGeoVector& u, double a, const CGeoVector& v, double b);
  // Reflection across the line of d.
  static CGeoMatrix Reflection(const CGeoVector& d);
  // Keeps b - a and maps a to b (the identity when a = b).
  static CGeoMatrix MapFixingDirection(const CGeoVector& a, const CGeoVector& b);
  // S^-1 * R with S rows (b, a) and R rows (b, a + b): keeps b, maps a to a + b.
  static CGeoMatrix MapKeeping(const CGeoVector& a, const CGeoVector& b);

  static CGeoMatrix Compose(const GeoMatrixParts& parts);
  // 1 when all four parts are defined; 0 for a zero first row or a zero
  // determinant. Parts are written only when `parts` is given.
  int Decompose(GeoMatrixParts* parts) const;

  bool operator==(const CGeoMatrix& o) const { return m00 == o.m00 && m01 == o.m01 && m10 == o.m10 && m11 == o.m11; }
  bool operator!=(const CGeoMatrix& o) const { return !(*this == o); }
};

// A linear map plus a translation; only compared. Equal when both the
// matrices and the offsets are equal.
struct CGeoTransform {
  CGeoMatrix matrix;
  CGeoPoint offset;
  bool operator==(const CGeoTransform& o) const { return matrix == o.matrix && offset == o.offset; }
  bool operator!=(const CGeoTransform& o) const { return !(*this == o); }
};

// Integer matrix, rows (m00, m01) and (m10, m11); arithmetic wraps.
class CGeoIntMatrix {
 public:
  int32_t m00 = 1, m01 = 0, m10 = 0, m11 = 1;

  CGeoIntMatrix() = default;
  CGeoIntMatrix(int32_t a00, int32_t a01, int32_t a10, int32_t a11) : m00(a00), m01(a01), m10(a10), m11(a11) {}
  static const CGeoIntMatrix& Identity();
  void SetIdentity() { *this = CGeoIntMatrix(); }
  bool IsIdentity() const { return m00 == 1 && m01 == 0 && m10 == 0 && m11 == 1; }
  void Set(int32_t a00, int32_t a01, int32_t a10, int32_t a11) { *this = CGeoIntMatrix(a00, a01, a10, a11); }
  int32_t Determinant() const { return GeoIntCross(m00, m01, m10, m11); }
  bool IsSingular() const { return Determinant() == 0; }
  bool IsZero() const { return m00 == 0 && m01 == 0 && m10 == 0 && m11 == 0; }
  CGeoIntPoint Apply(int32_t a, int32_t b) const {
    return CGeoIntPoint(GeoIntDot(a, b, m00, m10), GeoIntDot(a, b, m01, m11));
  }
  // The double matrix of the same entries applied, then rounded.
  CGeoIntPoint Apply(const CGeoPoint& p) const;
  CGeoIntRect UnitSquareBounds() const;
  int SplitIntoRows(CGeoIntPoint p, double* s, double* t) const;
  // The first component rounded, and the point minus it.
  int SplitIntoRows(CGeoIntPoint p, CGeoIntPoint* first, CGeoIntPoint* remainder) const;
  bool InsideCone(CGeoIntPoint w) const;
  CGeoMatrix ToDouble() const { return CGeoMatrix(m00, m01, m10, m11); }
  bool operator==(const CGeoIntMatrix& o) const { return ToDouble() == o.ToDouble(); }
  bool operator!=(const CGeoIntMatrix& o) const { return !(*this == o); }
};

inline CGeoIntMatrix GeoRoundMatrix(const CGeoMatrix& m) {
  return CGeoIntMatrix(GeoRound(m.m00), GeoRound(m.m01), GeoRound(m.m10), GeoRound(m.m11));
}
