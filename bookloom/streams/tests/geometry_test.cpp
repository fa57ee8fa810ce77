// The geometry kit: one table of cases per family of operations.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

#include "geo_math.h"
#include "geo_matrix.h"
#include "geo_rect.h"
#include "geo_vector.h"

namespace {

const double kPi = kGeoPi;

// Trigonometric results: 1e-12 relative (absolute near zero).
void ExpectNear(double actual, double expected) {
  // The tolerance is 1e-12 times the expected magnitude but never below 1e-12: for 1000 it is
  // 1e-9, for 0.5 it is 1e-12.
  EXPECT_NEAR(actual, expected, 1e-12 * std::max(1.0, std::fabs(expected)));
}
void ExpectNear(const CGeoVector& a, const CGeoVector& e) {
  ExpectNear(a.x, e.x);
  ExpectNear(a.y, e.y);
}
void ExpectNear(const CGeoMatrix& a, const CGeoMatrix& e) {
  ExpectNear(a.m00, e.m00);
  ExpectNear(a.m01, e.m01);
  ExpectNear(a.m10, e.m10);
  ExpectNear(a.m11, e.m11);
}

TEST(Geometry, Rounding) {
  // Halves round away from zero (2.5 to 3, -2.5 to -3), values outside the int32 range saturate to
  // its limits, and NaN maps to 0.
  struct {
    double in;
    int32_t out;
  } rounds[] = {{0.5, 1},           {-0.5, -1},         {1.4999, 1},   {2.5, 3},    {-2.5, -3},
                {0, 0},             {3e9, INT32_MAX},   {-3e9, INT32_MIN},
                {2147483647.4, INT32_MAX}, {-2147483648.4, INT32_MIN},
                {std::numeric_limits<double>::quiet_NaN(), 0}};
  for (auto& c : rounds) EXPECT_EQ(GeoRound(c.in), c.out) << c.in;

  // Averaging INT32_MAX with itself must not overflow; (-3, 0) has mean -1.5 and gives -2, and
  // (INT32_MIN, INT32_MAX) has mean -0.5 and gives -1, so halves go away from zero here too.
  EXPECT_EQ(GeoIntAverage(INT32_MAX, INT32_MAX), INT32_MAX);
  EXPECT_EQ(GeoIntAverage(-3, 0), -2);
  EXPECT_EQ(GeoIntAverage(INT32_MIN, INT32_MIN), INT32_MIN);
  EXPECT_EQ(GeoIntAverage(INT32_MIN, INT32_MAX), -1);

  // A zero divisor returns the dividend unchanged; otherwise the remainder takes the dividend's
  // sign, so -7.5 by 2 gives -1.5.
  EXPECT_EQ(GeoRemainder(5, 0), 5);
  EXPECT_EQ(GeoRemainder(7.5, 2), 1.5);
  EXPECT_EQ(GeoRemainder(-7.5, 2), -1.5);
  double big = GeoRemainder(1e300, 7);  // the quotient saturates; no trap
  EXPECT_TRUE(std::isfinite(big));

  // 180 times the degree factor is pi, and the radian factor is its reciprocal.
  ExpectNear(GeoDegreeFactor() * 180, kPi);
  ExpectNear(GeoRadianFactor() * GeoDegreeFactor(), 1);
}

TEST(Geometry, IntegerArithmeticWraps) {
  // Two's-complement results of values near the int32 limits.
  EXPECT_EQ(GeoIntDot(INT32_MAX, INT32_MAX, 2, 0), -2);
  // INT32_MAX*1 + 1*1 = 2^31 wraps to INT32_MIN.
  EXPECT_EQ(GeoIntDot(INT32_MAX, 1, 1, 1), INT32_MIN);
  // INT32_MIN*(-1) - 0*0 = 2^31 wraps to INT32_MIN.
  EXPECT_EQ(GeoIntCross(INT32_MIN, 0, 0, -1), INT32_MIN);
  // 65536*65536 = 2^32 wraps to 0.
  EXPECT_EQ(GeoIntCross(65536, 0, 0, 65536), 0);
  // (2^31 - 1)^2 - (1*(-1)) is 2^62 - 2^32 + 2, which keeps 2 in 32 bits.
  EXPECT_EQ(CGeoIntMatrix(INT32_MAX, 1, -1, INT32_MAX).Determinant(), 2);
  // Row vector times matrix: (2*INT32_MAX, 3*INT32_MAX) wraps to (2^32 - 2, 2^32 + 2^31 - 3), that
  // is (-2, INT32_MAX - 2).
  EXPECT_EQ(CGeoIntMatrix(2, 3, 5, 7).Apply(INT32_MAX, 0), CGeoIntPoint(-2, INT32_MAX - 2));
  // INT32_MIN - 1 wraps to INT32_MAX; 5 - (-3) = 8.
  EXPECT_EQ(GeoUnpack(GeoIntDifference(CGeoIntPoint(INT32_MIN, 5), CGeoIntPoint(1, -3))),
            CGeoIntPoint(INT32_MAX, 8));
  // The packed difference (3, 4) puts x = 3 in the low 32 bits and y = 4 in the high.
  EXPECT_EQ(GeoIntDifference(CGeoIntPoint(5, 7), CGeoIntPoint(2, 3)), (uint64_t(4) << 32) | 3u);
  // x rounds -1.5 to -2 as GeoIntAverage does, and y stays INT32_MAX with no overflow; reflecting
  // (1, 2) through (4, 4) gives (2*4 - 1, 2*4 - 2).
  EXPECT_EQ(GeoIntMidpoint(CGeoIntPoint(-3, INT32_MAX), CGeoIntPoint(0, INT32_MAX)), CGeoIntPoint(-2, INT32_MAX));
  EXPECT_EQ(GeoIntReflect(CGeoIntPoint(1, 2), CGeoIntPoint(4, 4)), CGeoIntPoint(7, 6));
  EXPECT_EQ(GeoIntRoundedLength(CGeoIntPoint(3, 4)), 5);
  // The length of (1, 1) is about 1.414, which rounds to 1.
  EXPECT_EQ(GeoIntRoundedLength(CGeoIntPoint(1, 1)), 1);
}

TEST(Geometry, Vectors) {
  CGeoVector east(1, 0), west(-1, 0), zero;
  // Opposite vectors give exactly pi in either order, never -pi.
  EXPECT_EQ(CGeoVector::AngleBetween(east, west), kPi);
  EXPECT_EQ(CGeoVector::AngleBetween(west, east), kPi);
  // The angle goes from the first vector to the second: from -pi/2 to 0 is +pi/2.
  ExpectNear(CGeoVector::AngleBetween(CGeoVector(0, -1), CGeoVector(1, 0)), kPi / 2);
  EXPECT_EQ(CGeoVector::AngleBetween(east, zero), 0);
  // With the third argument 0.01, a vector as short as (0.001, -0.005) counts as zero, while (0,
  // 0.02) does not.
  EXPECT_EQ(CGeoVector::AngleBetween(east, CGeoVector(0.001, -0.005), 0.01), 0);
  ExpectNear(CGeoVector::AngleBetween(east, CGeoVector(0, 0.02), 0.01), kPi / 2);
  EXPECT_EQ(zero.Angle(), 0);

  CGeoVector v(2, 3);
  // Each step turns a quarter counterclockwise, so (2, 3) becomes (-3, 2) for n = 1; n wraps
  // modulo 4, so -3 acts as 1 and -5 as 3.
  struct {
    int n;
    CGeoVector out;
  } turns[] = {{0, {2, 3}},  {4, {2, 3}},   {1, {-3, 2}},  {-3, {-3, 2}}, {2, {-2, -3}},
               {-2, {-2, -3}}, {3, {3, -2}}, {-1, {3, -2}}, {-5, {3, -2}}};
  for (auto& c : turns) EXPECT_EQ(CGeoVector::QuarterTurns(v, c.n), c.out) << c.n;
  ExpectNear(CGeoVector::Rotate(v, kPi / 2), CGeoVector(-3, 2));

  // The outputs start with other values so the test sees them overwritten: a zero axis returns 0,
  // zeroes the factor and the projection, and leaves all of v in the rejection.
  double factor = 9;
  CGeoVector projection(9, 9), rejection;
  EXPECT_EQ(CGeoVector::Project(v, zero, &factor, &projection, &rejection), 0);
  EXPECT_EQ(factor, 0);
  EXPECT_EQ(projection, zero);
  EXPECT_EQ(rejection, v);
  // v·(2,0)/|(2,0)|^2 = 4/4 = 1, so the projection is (2, 0) and the rejection (0, 3).
  EXPECT_EQ(CGeoVector::Project(v, CGeoVector(2, 0), &factor, &projection, &rejection), 1);
  EXPECT_EQ(factor, 1);
  EXPECT_EQ(projection, CGeoVector(2, 0));
  EXPECT_EQ(rejection, CGeoVector(0, 3));
  EXPECT_EQ(CGeoVector::Mirror(v, CGeoVector(1, 0)), CGeoVector(2, -3));

  // Split writes v as s*a + t*b: east and (2, 0) are parallel, so it returns 0 and zeroes s and t;
  // 2*(1,1) + 1*(0,1) = (2,3) gives s = 2, t = 1.
  double s = 9, t = 9;
  EXPECT_EQ(CGeoVector::Split(v, east, CGeoVector(2, 0), &s, &t), 0);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(t, 0);
  EXPECT_EQ(CGeoVector::Split(v, CGeoVector(1, 1), CGeoVector(0, 1), &s, &t), 1);
  EXPECT_EQ(s, 2);
  EXPECT_EQ(t, 1);

  EXPECT_EQ(zero.Unit(), zero);
  EXPECT_EQ(CGeoVector(0, -4).Unit(), CGeoVector(0, -1));
  EXPECT_EQ(CGeoVector::WithLengthOf(CGeoVector(3, 0), CGeoVector(3, 4)), CGeoVector(5, 0));
  // DivideBy(0) leaves the vector unchanged, while operator/ by 0 gives an infinity.
  CGeoVector d(4, 6);
  d.DivideBy(0);
  EXPECT_EQ(d, CGeoVector(4, 6));
  d.DivideBy(2);
  EXPECT_EQ(d, v);
  EXPECT_TRUE(std::isinf((v / 0).x));
  EXPECT_EQ(CGeoVector(2.5, -0.5).RoundPacked(), (uint64_t(uint32_t(-1)) << 32) | 3u);
  // Rounding and converting back turns 1.5 and -1.5 into 2 and -2, and 0.4 into 0.
  CGeoIntPoint rounded[2];
  CGeoVector back[2], values[2] = {CGeoVector(1.5, -1.5), CGeoVector(0.4, 7)};
  CGeoVector::RoundArray(2, values, rounded);
  CGeoVector::FromIntArray(2, rounded, back);
  EXPECT_EQ(back[0], CGeoVector(2, -2));
  EXPECT_EQ(back[1], CGeoVector(0, 7));
}

TEST(Geometry, Points) {
  CGeoPoint none[1];
  EXPECT_EQ(CGeoPoint::Centroid(0, none), CGeoPoint());
  CGeoPoint square[4] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
  EXPECT_EQ(CGeoPoint::Centroid(4, square), CGeoPoint(1, 1));
  // (0*1 + 2*3) / (1 + 3) = 1.5; the weights on the last two points are zero.
  double weights[4] = {1, 3, 0, 0};
  EXPECT_EQ(CGeoPoint::WeightedCentroid(4, square, weights), CGeoPoint(1.5, 0));
  // Weights summing to zero return the first point; a count of zero returns the default point.
  double cancel[4] = {1, -1, 2, -2};
  EXPECT_EQ(CGeoPoint::WeightedCentroid(4, square, cancel), square[0]);
  EXPECT_EQ(CGeoPoint::WeightedCentroid(0, square, weights), CGeoPoint());
  EXPECT_EQ(CGeoPoint::WeightedPair(CGeoPoint(0, 0), 1, CGeoPoint(4, 8), 3), CGeoPoint(3, 6));
  // The weights 2 and -2 cancel, so the first point comes back, whereas 1 and 3 above give (0*1 +
  // 4*3)/4 = 3 and (0*1 + 8*3)/4 = 6.
  EXPECT_EQ(CGeoPoint::WeightedPair(CGeoPoint(1, 1), 2, CGeoPoint(4, 8), -2), CGeoPoint(1, 1));
  EXPECT_EQ(CGeoPoint::Reflect(CGeoPoint(1, 2), CGeoPoint(4, 4)), CGeoPoint(7, 6));
  EXPECT_EQ(CGeoPoint::Interpolate(CGeoPoint(0, 0), CGeoPoint(4, 8), 0.25), CGeoPoint(1, 2));
  EXPECT_EQ(CGeoPoint::Midpoint(CGeoPoint(1, 2), CGeoPoint(3, 5)), CGeoPoint(2, 3.5));
  EXPECT_EQ(CGeoPoint::Distance(CGeoPoint(1, 1), CGeoPoint(4, 5)), 5);
}

TEST(Geometry, MatrixProductsAndPowers) {
  CGeoMatrix r90 = CGeoMatrix::RotationDegrees(90);
  CGeoMatrix p = r90;
  // Power returns 1 on success; -2 quarter turns is a -180 degree turn, three give 270, and
  // exponent 0 gives the identity.
  EXPECT_EQ(p.Power(-2), 1);
  ExpectNear(p, CGeoMatrix::RotationDegrees(-180));
  p = r90;
  p.Power(3);
  ExpectNear(p, CGeoMatrix::RotationDegrees(270));
  p.Power(0);
  EXPECT_TRUE(p.IsIdentity());
  // Row vectors: M * N applies M first.
  CGeoMatrix scale = CGeoMatrix::Scale(2, 1);
  // (1,0) scaled to (2,0) and then turned gives (0,2); turned first to (0,1), the x scale leaves
  // it (0,1).
  ExpectNear(CGeoMatrix::Product(scale, r90).Apply(1, 0), CGeoVector(0, 2));
  ExpectNear(CGeoMatrix::Product(r90, scale).Apply(1, 0), CGeoVector(0, 1));

  // The product helpers must agree with the explicit inverse for each invertible matrix, shear
  // included.
  for (const CGeoMatrix& m : {CGeoMatrix(2, 1, 1, 3), CGeoMatrix(0, -2, 5, 1), CGeoMatrix::ShearDegrees(30)}) {
    ExpectNear(CGeoMatrix::Product(m, m.Inverse()), CGeoMatrix());
    ExpectNear(CGeoMatrix::ProductWithInverse(m, m), CGeoMatrix());
    ExpectNear(CGeoMatrix::InverseProduct(m, m), CGeoMatrix());
    ExpectNear(CGeoMatrix::Conjugate(CGeoMatrix(), m), CGeoMatrix());
    ExpectNear(m.ApplyInverse(m.Apply(3, -2)), CGeoVector(3, -2));
  }

  // A singular matrix stays as it was.
  CGeoMatrix singular(1, 2, 2, 4);
  // Its determinant is 1*4 - 2*2 = 0, so Invert and Power(-1) return 0, the matrix stays as it
  // was, and Inverse returns it unchanged.
  EXPECT_EQ(singular.Invert(), 0);
  EXPECT_EQ(singular, CGeoMatrix(1, 2, 2, 4));
  EXPECT_EQ(singular.Power(-1), 0);
  EXPECT_EQ(singular, CGeoMatrix(1, 2, 2, 4));
  EXPECT_EQ(singular.Inverse(), singular);
}

TEST(Geometry, MatrixFactors) {
  for (const CGeoMatrix& m : {CGeoMatrix(2, 1, 1, 3), CGeoMatrix(1, 0, 0, -1), CGeoMatrix(0, 2, -3, 1),
                              CGeoMatrix::ShearDegrees(25), CGeoMatrix::Scale(3, 0.5), CGeoMatrix(-1, -1, 2, -5)}) {
    GeoMatrixParts parts;
    EXPECT_EQ(m.Decompose(&parts), 1);
    ExpectNear(CGeoMatrix::Compose(parts), m);
  }
  // Rotation is checked with a tolerance, the other parts exactly.
  GeoMatrixParts parts;
  EXPECT_EQ(CGeoMatrix(0, 0, 0, 2).Decompose(&parts), 0);  // sx = 0
  EXPECT_EQ(parts.scaleX, 0);
  EXPECT_EQ(parts.scaleY, 1);
  EXPECT_EQ(parts.shear, 0);
  ExpectNear(parts.rotation, 0);
  // A zero second row gives scaleX 2, scaleY 0, no shear and a return of 0; a null parts pointer
  // is accepted.
  EXPECT_EQ(CGeoMatrix(2, 0, 4, 0).Decompose(&parts), 0);  // sy = 0
  EXPECT_EQ(parts.scaleX, 2);
  EXPECT_EQ(parts.scaleY, 0);
  EXPECT_EQ(parts.shear, 0);
  EXPECT_EQ(CGeoMatrix(2, 0, 4, 0).Decompose(nullptr), 0);
  EXPECT_EQ(CGeoMatrix(1, 1, 1, 1).SkewAngle(), kPi / 2);
}

TEST(Geometry, MatrixConstructions) {
  // Scale by 2 along (1, 1) and by 1 along (1, -1).
  CGeoMatrix along = CGeoMatrix::ScaleAlong(CGeoVector(1, 1), 2, CGeoVector(1, -1), 1);
  ExpectNear(along.Apply(1, 1), CGeoVector(2, 2));
  ExpectNear(along.Apply(1, -1), CGeoVector(1, -1));
  ExpectNear(along, CGeoMatrix(1.5, 0.5, 0.5, 1.5));
  CGeoMatrix mirror = CGeoMatrix::Reflection(CGeoVector(1, 1));
  ExpectNear(mirror, CGeoMatrix(0, 1, 1, 0));
  CGeoVector a(1, 0), b(0, 1);
  // MapFixingDirection sends a to b and leaves b - a unchanged; it is the identity when a equals
  // b.
  CGeoMatrix fix = CGeoMatrix::MapFixingDirection(a, b);
  ExpectNear(fix.Apply(a), b);
  ExpectNear(fix.Apply(b - a), b - a);
  EXPECT_TRUE(CGeoMatrix::MapFixingDirection(a, a).IsIdentity());
  // MapKeeping leaves b in place and sends a to a + b.
  CGeoMatrix keep = CGeoMatrix::MapKeeping(a, b);
  ExpectNear(keep.Apply(b), b);
  ExpectNear(keep.Apply(a), a + b);
  // tan(pi/4) = 1 goes to m10 for Shear and to m01 for OtherShearDegrees.
  ExpectNear(CGeoMatrix::Shear(kPi / 4), CGeoMatrix(1, 0, 1, 1));
  ExpectNear(CGeoMatrix::OtherShearDegrees(45), CGeoMatrix(1, 1, 0, 1));
  ExpectNear(CGeoMatrix::RotationBetween(CGeoVector(1, 0), CGeoVector(0, 2)), CGeoMatrix::RotationDegrees(90));
  ExpectNear(CGeoMatrix(2, 0, 0, 3).DirectionImageDegrees(90), CGeoVector(0, 3));
  ExpectNear(CGeoMatrix(2, 0, 0, 3).PreimageAngleDegrees(CGeoVector(2, 3)), 45);

  // The box of the unit square's image.
  CGeoRect bounds = CGeoMatrix(2, -1, -3, 4).UnitSquareBounds();
  EXPECT_EQ(bounds, CGeoRect(-3, -1, 2, 4));
  EXPECT_EQ(CGeoIntMatrix(2, -1, -3, 4).UnitSquareBounds(), CGeoIntRect(-3, -1, 2, 4));

  // The cone between the rows, edges included, whichever way they turn.
  struct {
    CGeoVector w;
    bool inside;
  } cone[] = {{{1, 1}, true}, {{1, 0}, true}, {{0, 1}, true}, {{2, 2}, false}, {{-1, 1}, false}, {{0.5, 0}, true}};
  for (auto& c : cone) {
    // Swapping the rows gives the same answers; (0.5, 0) and (1, 1) are inside but (2, 2) is not,
    // so the region is bounded.
    EXPECT_EQ(CGeoMatrix(1, 0, 0, 1).InsideCone(c.w), c.inside) << c.w.x << "," << c.w.y;
    EXPECT_EQ(CGeoMatrix(0, 1, 1, 0).InsideCone(c.w), c.inside) << c.w.x << "," << c.w.y;
  }
  EXPECT_TRUE(CGeoIntMatrix(1, 0, 0, 1).InsideCone(CGeoIntPoint(1, 1)));
  EXPECT_FALSE(CGeoIntMatrix(1, 0, 0, 1).InsideCone(CGeoIntPoint(2, 1)));

  CGeoIntPoint first, rest;
  // The diagonal rows split (5, 6) into (5, 0) along the first row and (0, 6) along the second.
  EXPECT_EQ(CGeoIntMatrix(2, 0, 0, 3).SplitIntoRows(CGeoIntPoint(5, 6), &first, &rest), 1);
  EXPECT_EQ(first, CGeoIntPoint(5, 0));
  EXPECT_EQ(rest, CGeoIntPoint(0, 6));
  // (1.25*2, 0.5*3) = (2.5, 1.5) rounds to (3, 2).
  EXPECT_EQ(CGeoIntMatrix(2, 0, 0, 3).Apply(CGeoPoint(1.25, 0.5)), CGeoIntPoint(3, 2));
  // Each entry rounds on its own: 0.5 to 1, -0.5 to -1, 1.4 to 1, 2.5 to 3.
  EXPECT_EQ(GeoRoundMatrix(CGeoMatrix(0.5, -0.5, 1.4, 2.5)), CGeoIntMatrix(1, -1, 1, 3));
  EXPECT_TRUE(CGeoIntMatrix::Identity().IsIdentity());
  EXPECT_TRUE(CGeoMatrix::Identity().IsIdentity());
}

TEST(Geometry, TransformEquality) {
  // Equality needs both the matrix and the offset to match.
  CGeoTransform a{CGeoMatrix(2, 0, 0, 2), CGeoPoint(1, 1)};
  struct {
    CGeoTransform left, right;
    bool equal;
  } cases[] = {
      {a, a, true},
      {a, {a.matrix, CGeoPoint(1, 2)}, false},
      {a, {CGeoMatrix(2, 0, 0, 3), a.offset}, false},
      // Two translations by different offsets are different transforms.
      {{CGeoMatrix(), CGeoPoint(1, 1)}, {CGeoMatrix(), CGeoPoint(5, 5)}, false},
  };
  for (auto& c : cases) {
    EXPECT_EQ(c.left == c.right, c.equal);
    EXPECT_EQ(c.left != c.right, !c.equal);
  }
}

// Each test in the suite runs under empty mode 0 and again under mode 1; TearDown puts mode 0 back
// so later tests start from it.
class GeoRectModes : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override { SetGeoRectEmptyMode(GetParam()); }
  void TearDown() override { SetGeoRectEmptyMode(0); }
};

TEST_P(GeoRectModes, EmptinessAndIntersection) {
  // In mode 0 a zero-height rect is empty and the default rect is zero; in mode 1 it is not empty
  // and the default rect is invalid. A negative width is empty in both.
  const bool mode0 = GetParam() == 0;
  EXPECT_EQ(CGeoRect(0, 0, 5, 0).IsEmpty(), mode0);
  EXPECT_TRUE(CGeoRect(0, 0, -1, 5).IsEmpty());
  EXPECT_EQ(CGeoRect().IsZero(), mode0);
  EXPECT_EQ(CGeoRect().IsInvalid(), !mode0);

  CGeoRect r;
  // The rects share only the edge x = 1: mode 0 reports empty and yields Invalid, mode 1 keeps the
  // degenerate rect (1, 0, 1, 1).
  bool notEmpty = r.SetIntersection(CGeoRect(0, 0, 1, 1), CGeoRect(1, 0, 2, 1));
  EXPECT_EQ(notEmpty, !mode0);
  EXPECT_EQ(r, mode0 ? CGeoRect::Invalid() : CGeoRect(1, 0, 1, 1));
  // operator& yields Invalid for disjoint rects or with a default rect, while operator| ignores a
  // default rect on either side.
  EXPECT_TRUE((CGeoRect(0, 0, 1, 1) & CGeoRect(2, 2, 3, 3)).IsInvalid());
  EXPECT_EQ(CGeoRect(0, 0, 2, 2) & CGeoRect(1, 1, 3, 3), CGeoRect(1, 1, 2, 2));
  EXPECT_TRUE((CGeoRect(0, 0, 2, 2) & CGeoRect()).IsInvalid());
  EXPECT_EQ(CGeoRect(0, 0, 1, 1) | CGeoRect(2, 2, 3, 3), CGeoRect(0, 0, 3, 3));
  EXPECT_EQ(CGeoRect() | CGeoRect(2, 2, 3, 3), CGeoRect(2, 2, 3, 3));
  EXPECT_EQ(CGeoRect(2, 2, 3, 3) | CGeoRect(), CGeoRect(2, 2, 3, 3));

  // Normalize leaves an invalid rect invalid but puts flipped coordinates back in order.
  CGeoRect invalid = CGeoRect::Invalid();
  invalid.Normalize();
  EXPECT_TRUE(invalid.IsInvalid());
  CGeoRect flipped(3, 4, 1, 2);
  flipped.Normalize();
  EXPECT_EQ(flipped, CGeoRect(1, 2, 3, 4));
}

TEST_P(GeoRectModes, Subtraction) {
  const CGeoRect a(0, 0, 10, 10);
  // b changes a only when it covers a whole side, and then cuts that side back to b's edge; when b
  // covers all of a the call returns false with Invalid, and when b misses a or lies inside it, a
  // comes back whole.
  struct {
    const char* name;
    CGeoRect b;
    bool empty;
    CGeoRect out;
  } cases[] = {
      {"covers a whole", {-1, -1, 11, 11}, true, CGeoRect::Invalid()},
      {"covers the top side", {-1, -1, 11, 4}, false, {0, 4, 10, 10}},
      {"covers the bottom side", {-1, 6, 11, 11}, false, {0, 0, 10, 6}},
      {"covers the left side", {-1, -1, 3, 11}, false, {3, 0, 10, 10}},
      {"covers the right side", {7, -1, 11, 11}, false, {0, 0, 7, 10}},
      {"covers no side", {20, 20, 30, 30}, false, a},
      {"lies inside", {2, 2, 8, 8}, false, a},
  };
  for (auto& c : cases) {
    CGeoRect r;
    EXPECT_EQ(r.SetDifference(a, c.b), !c.empty) << c.name;
    EXPECT_EQ(r, c.out) << c.name;
  }
}

TEST_P(GeoRectModes, RelationsAndMoves) {
  const CGeoRect a(0, 0, 10, 10);
  EXPECT_TRUE(CGeoRect::Inside(CGeoRect(2, 2, 8, 8), a));
  EXPECT_TRUE(CGeoRect::Inside(CGeoRect(), a));
  EXPECT_FALSE(CGeoRect::Inside(CGeoRect(2, 2, 12, 8), a));
  EXPECT_FALSE(CGeoRect::Inside(a, CGeoRect()));
  // Rects that overlap or touch (b's left edge on x = 10) have a zero gap; otherwise the gap is
  // signed per axis, e.g. from a's left edge 0 to b's right edge -2 gives -2.
  struct {
    CGeoRect b;
    bool overlap;
    CGeoVector gap;
  } relations[] = {
      {{10, 0, 20, 10}, true, {0, 0}},     // touching edges
      {{12, 3, 20, 5}, false, {2, 0}},     // gap on the right
      {{-8, -9, -2, -4}, false, {-2, -4}}, // gap above and to the left
      {{5, 5, 6, 6}, true, {0, 0}},
  };
  for (auto& c : relations) {
    EXPECT_EQ(CGeoRect::Overlap(a, c.b), c.overlap);
    EXPECT_EQ(CGeoRect::Gap(a, c.b), c.gap);
  }
  EXPECT_FALSE(CGeoRect::Overlap(a, CGeoRect()));
  EXPECT_EQ(CGeoRect::Gap(a, CGeoRect()), CGeoVector());

  // Each side moves by its own amount, so (1, 2, 3, 4) turns (0, 0, 10, 10) into (-1, -2, 13, 14),
  // and Deflate undoes it.
  CGeoRect r = a;
  r.Inflate(1, 2, 3, 4);
  EXPECT_EQ(r, CGeoRect(-1, -2, 13, 14));
  r.Deflate(1, 2, 3, 4);
  EXPECT_EQ(r, a);
  r.Inflate(CGeoPoint(1, 1));
  EXPECT_EQ(r, CGeoRect(-1, -1, 11, 11));
  // A point or vector moves the rect; adding the rect (1, 1, 1, 1) pushes each side out by one,
  // subtracting it pulls each side in.
  EXPECT_EQ(a + CGeoPoint(1, 2), CGeoRect(1, 2, 11, 12));
  EXPECT_EQ(a - CGeoVector(1, 2), CGeoRect(-1, -2, 9, 8));
  EXPECT_EQ(a + CGeoRect(1, 1, 1, 1), CGeoRect(-1, -1, 11, 11));
  EXPECT_EQ(a - CGeoRect(1, 1, 1, 1), CGeoRect(1, 1, 9, 9));
  r = a;
  r.OffsetBack(CGeoPoint(5, 5));
  EXPECT_EQ(r, CGeoRect(-5, -5, 5, 5));
  // Round rounds each edge as GeoRound does: 0.5 to 1, -0.5 to -1, 3.4 to 3.
  EXPECT_EQ(CGeoRect(0.5, -0.5, 2.5, 3.4).Round(), CGeoIntRect(1, -1, 3, 3));
  EXPECT_EQ(a.Centre(), CGeoPoint(5, 5));
  // A corner plus a size (2, 3) gives (1, 1, 3, 4); FromIntervals takes the x interval and then
  // the y interval.
  EXPECT_EQ(CGeoRect(CGeoPoint(1, 1), CGeoVector(2, 3)), CGeoRect(1, 1, 3, 4));
  EXPECT_EQ(CGeoRect::FromIntervals(1, 2, 3, 4), CGeoRect(1, 3, 2, 4));

  EXPECT_TRUE(a.Contains(CGeoPoint(10, 0)));
  EXPECT_TRUE(a.OnBorder(CGeoPoint(10, 5)));
  EXPECT_FALSE(a.OnBorder(CGeoPoint(5, 5)));
  // 0.5 below the bottom edge is near it with tolerance 1, but exactly 1 away is not, and a
  // default rect has no border at all.
  EXPECT_TRUE(a.NearBorder(CGeoPoint(5, 10.5), 1));
  EXPECT_FALSE(a.NearBorder(CGeoPoint(5, 11), 1));  // strictly within t
  EXPECT_FALSE(a.NearBorder(CGeoPoint(5, 5), 1));
  EXPECT_FALSE(CGeoRect().NearBorder(CGeoPoint(0, 0), 1));
}

INSTANTIATE_TEST_SUITE_P(Modes, GeoRectModes, ::testing::Values(0, 1));

}  // namespace
