#include "geo_matrix.h"

#include <cmath>

namespace {

const CGeoMatrix g_identity;
const CGeoIntMatrix g_intIdentity;

// Sum of the negative and of the positive values.
void Spread(double a, double b, double* low, double* high) {
  *low = (a < 0 ? a : 0) + (b < 0 ? b : 0);
  *high = (a > 0 ? a : 0) + (b > 0 ? b : 0);
}

}  // namespace

const CGeoMatrix& CGeoMatrix::Identity() { return g_identity; }
const CGeoIntMatrix& CGeoIntMatrix::Identity() { return g_intIdentity; }

CGeoRect CGeoMatrix::UnitSquareBounds() const {
  CGeoRect r(0.0, 0.0, 0.0, 0.0);
  // The corner images are 0, row0, row1 and row0 + row1, so the lowest x sums the negative x parts
  // of the rows.
  Spread(m00, m10, &r.x0, &r.x1);
  Spread(m01, m11, &r.y0, &r.y1);
  return r;
}

double CGeoMatrix::SkewAngle() const {
  double d = Determinant();
  return d == 0 ? kGeoPi / 2 : std::atan(CGeoVector::Dot(Row0(), Row1()) / d);
}

CGeoVector CGeoMatrix::DirectionImage(double radians) const {
  return Row0() * std::cos(radians) + Row1() * std::sin(radians);
}

bool CGeoMatrix::InsideCone(const CGeoVector& w) const {
  // Flipping all signs when c < 0 lets one test serve both row orientations: rows (1, 0), (0, 1)
  // and w (1, 1) give c, b, d all 1, inside.
  double c = CGeoVector::Cross(Row0(), Row1()), b = CGeoVector::Cross(Row0(), w), d = CGeoVector::Cross(w, Row1());
  if (c < 0) c = -c, b = -b, d = -d;
  return 0 <= b && b <= c && 0 <= d && d <= c;
}

CGeoMatrix& CGeoMatrix::Multiply(const CGeoMatrix& n) {
  // Both new rows are computed before SetRows writes, so Multiply(*this) squares the matrix
  // correctly.
  SetRows(n.Apply(Row0()), n.Apply(Row1()));
  return *this;
}

int CGeoMatrix::Invert() {
  double d = Determinant();
  if (d == 0) return 0;
  // m00 is saved because it is overwritten before m11 needs it.
  double f = 1 / d, old00 = m00;
  m00 = f * m11;
  m01 = -f * m01;
  m10 = -f * m10;
  m11 = f * old00;
  return 1;
}

CGeoMatrix CGeoMatrix::Inverse() const {
  CGeoMatrix copy(*this);
  copy.Invert();
  return copy;
}

int CGeoMatrix::Power(int n) {
  if (n == 0) {
    SetIdentity();
    return 1;
  }
  // long long keeps negating the smallest int from overflowing.
  long long count = n;
  if (count < 0) {
    if (!Invert()) return 0;
    count = -count;
  }
  // base is copied after any inversion and the loop runs count - 1 times: n = -2 inverts and
  // multiplies once by the inverse, and n = 1 leaves the matrix as it is.
  const CGeoMatrix base(*this);
  for (long long i = 1; i < count; ++i) Multiply(base);
  return 1;
}

CGeoMatrix CGeoMatrix::Rotation(double radians) {
  double c = std::cos(radians), s = std::sin(radians);
  return CGeoMatrix(c, s, -s, c);
}

CGeoMatrix CGeoMatrix::Shear(double radians) { return CGeoMatrix(1, 0, std::tan(radians), 1); }

CGeoMatrix CGeoMatrix::OtherShear(double radians) { return CGeoMatrix(1, std::tan(radians), 0, 1); }

CGeoMatrix CGeoMatrix::ScaleAlong(const CGeoVector& u, double a, const CGeoVector& v, double b) {
  // In row-vector form u times R^-1 gives (1, 0), and S then maps that to a u; v goes to b v the
  // same way.
  return InverseProduct(CGeoMatrix(u, v), CGeoMatrix(u * a, v * b));
}

CGeoMatrix CGeoMatrix::Reflection(const CGeoVector& d) {
  return CGeoMatrix(CGeoVector::Mirror(CGeoVector(1, 0), d), CGeoVector::Mirror(CGeoVector(0, 1), d));
}

CGeoMatrix CGeoMatrix::MapFixingDirection(const CGeoVector& a, const CGeoVector& b) {
  // For a = b, d would be zero and both matrices below singular.
  if (a == b) return CGeoMatrix();
  CGeoVector d = b - a;
  // The rows (d, a) go to (d, b): d is kept and a is sent to b.
  return InverseProduct(CGeoMatrix(d, a), CGeoMatrix(d, b));
}

CGeoMatrix CGeoMatrix::MapKeeping(const CGeoVector& a, const CGeoVector& b) {
  return InverseProduct(CGeoMatrix(b, a), CGeoMatrix(b, a + b));
}

CGeoMatrix CGeoMatrix::Compose(const GeoMatrixParts& parts) {
  // In row-vector form the scale applies first, then the shear, then the rotation.
  return Scale(parts.scaleX, parts.scaleY).Multiply(Shear(parts.shear)).Multiply(Rotation(parts.rotation));
}

int CGeoMatrix::Decompose(GeoMatrixParts* parts) const {
  GeoMatrixParts p;
  int result = 1;
  p.scaleX = Row0().Length();
  // With a zero first row only the second row's direction is left to give a rotation.
  if (p.scaleX == 0) {
    p.scaleY = 1;
    p.shear = 0;
    p.rotation = Row1().Angle() - kGeoPi / 2;
    result = 0;
  } else {
    p.rotation = Row0().Angle();
    // The determinant is scaleX · scaleY for this factor order, so scaleY follows from it.
    p.scaleY = Determinant() / p.scaleX;
    if (p.scaleY == 0) {
      p.shear = 0;
      result = 0;
    } else {
      p.shear = SkewAngle();
    }
  }
  if (parts) *parts = p;
  return result;
}

CGeoIntPoint CGeoIntMatrix::Apply(const CGeoPoint& p) const {
  CGeoVector v = ToDouble().Apply(p.x, p.y);
  return CGeoIntPoint(GeoRound(v.x), GeoRound(v.y));
}

CGeoIntRect CGeoIntMatrix::UnitSquareBounds() const {
  auto low = [](int32_t a, int32_t b) { return GeoIntAdd(a < 0 ? a : 0, b < 0 ? b : 0); };
  auto high = [](int32_t a, int32_t b) { return GeoIntAdd(a > 0 ? a : 0, b > 0 ? b : 0); };
  return CGeoIntRect(low(m00, m10), low(m01, m11), high(m00, m10), high(m01, m11));
}

int CGeoIntMatrix::SplitIntoRows(CGeoIntPoint p, double* s, double* t) const {
  return ToDouble().SplitIntoRows(CGeoVector(p.x, p.y), s, t);
}

int CGeoIntMatrix::SplitIntoRows(CGeoIntPoint p, CGeoIntPoint* first, CGeoIntPoint* remainder) const {
  double s, t;
  int result = SplitIntoRows(p, &s, &t);
  *first = (CGeoVector(m00, m01) * s).Round();
  *remainder = CGeoIntPoint(GeoIntSub(p.x, first->x), GeoIntSub(p.y, first->y));
  return result;
}

bool CGeoIntMatrix::InsideCone(CGeoIntPoint w) const {
  int32_t c = GeoIntCross(m00, m01, m10, m11), b = GeoIntCross(m00, m01, w.x, w.y),
          d = GeoIntCross(w.x, w.y, m10, m11);
  // Negation goes through GeoIntSub so it wraps like the other integer operations.
  if (c < 0) c = GeoIntSub(0, c), b = GeoIntSub(0, b), d = GeoIntSub(0, d);
  return 0 <= b && b <= c && 0 <= d && d <= c;
}
