// Rectangles of doubles from corner (x0, y0) to corner (x1, y1), and the
// process-wide rule for what an empty rectangle is:
//   mode 0        the empty rectangle is (0, 0, 0, 0); a rectangle is empty
//                 unless x1 > x0 and y1 > y0
//   other modes   the empty rectangle is the invalid one (x0 = y0 = the
//                 largest double, x1 = y1 = its negative); a rectangle is
//                 empty when x1 < x0 or y1 < y0
// The mode is one plain process-wide value: set it before threads use
// rectangles, never while they do.
#pragma once

#include <cstdint>

#include "geo_vector.h"

void SetGeoRectEmptyMode(int mode);
int GetGeoRectEmptyMode();

struct CGeoIntRect {
  int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  CGeoIntRect() = default;
  CGeoIntRect(int32_t a, int32_t b, int32_t c, int32_t d) : x0(a), y0(b), x1(c), y1(d) {}
  bool operator==(const CGeoIntRect& o) const { return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1; }
};

class CGeoRect {
 public:
  double x0, y0, x1, y1;

  // The empty rectangle of the current mode.
  CGeoRect() { SetEmpty(); }
  CGeoRect(double a, double b, double c, double d) : x0(a), y0(b), x1(c), y1(d) {}
  static CGeoRect FromInts(int32_t a, int32_t b, int32_t c, int32_t d) { return CGeoRect(a, b, c, d); }
  CGeoRect(const CGeoPoint& p, const CGeoPoint& q) : x0(p.x), y0(p.y), x1(q.x), y1(q.y) {}
  CGeoRect(const CGeoPoint& p, const CGeoVector& v) : x0(p.x), y0(p.y), x1(p.x + v.x), y1(p.y + v.y) {}
  static CGeoRect FromIntervals(double xa, double xb, double ya, double yb) { return CGeoRect(xa, ya, xb, yb); }
  static CGeoRect Invalid();

  void SetEmpty();
  bool IsEmpty() const;
  void SetZero() { x0 = y0 = x1 = y1 = 0; }
  bool IsZero() const { return x0 == 0 && y0 == 0 && x1 == 0 && y1 == 0; }
  void SetInvalid() { *this = Invalid(); }
  bool IsInvalid() const { return *this == Invalid(); }
  bool IsNormal() const { return x1 >= x0 && y1 >= y0; }
  bool HasArea() const { return x1 > x0 && y1 > y0; }
  bool IsInverted() const { return x1 < x0 || y1 < y0; }
  // An empty rectangle (in the current mode) becomes the invalid one.
  void EmptyToInvalid() {
    if (IsEmpty()) SetInvalid();
  }
  // Orders the corners; the invalid rectangle stays as it is.
  void Normalize();

  double Width() const { return x1 - x0; }
  double Height() const { return y1 - y0; }
  CGeoPoint TopLeft() const { return CGeoPoint(x0, y0); }
  CGeoPoint TopRight() const { return CGeoPoint(x1, y0); }
  CGeoPoint BottomLeft() const { return CGeoPoint(x0, y1); }
  CGeoPoint BottomRight() const { return CGeoPoint(x1, y1); }
  CGeoPoint Centre() const { return CGeoPoint::Midpoint(TopLeft(), BottomRight()); }
  CGeoVector Size() const { return CGeoVector(x1 - x0, y1 - y0); }
  CGeoIntRect Round() const { return CGeoIntRect(GeoRound(x0), GeoRound(y0), GeoRound(x1), GeoRound(y1)); }

  void Inflate(double l, double t, double r, double b) { x0 -= l, y0 -= t, x1 += r, y1 += b; }
  void Inflate(double dx, double dy) { Inflate(dx, dy, dx, dy); }
  void Inflate(const CGeoPoint& p) { Inflate(p.x, p.y); }
  void Inflate(const CGeoRect& r) { Inflate(r.x0, r.y0, r.x1, r.y1); }
  void Deflate(double l, double t, double r, double b) { Inflate(-l, -t, -r, -b); }
  void Deflate(double dx, double dy) { Deflate(dx, dy, dx, dy); }
  void Deflate(const CGeoPoint& p) { Deflate(p.x, p.y); }
  void Deflate(const CGeoRect& r) { Deflate(r.x0, r.y0, r.x1, r.y1); }
  void Offset(double dx, double dy) { x0 += dx, y0 += dy, x1 += dx, y1 += dy; }
  void Offset(const CGeoVector& v) { Offset(v.x, v.y); }
  void Offset(const CGeoPoint& p) { Offset(p.x, p.y); }
  void OffsetBack(const CGeoVector& v) { Offset(-v.x, -v.y); }
  void OffsetBack(const CGeoPoint& p) { Offset(-p.x, -p.y); }

  bool Contains(const CGeoPoint& p) const { return x0 <= p.x && p.x <= x1 && y0 <= p.y && p.y <= y1; }
  bool OnBorder(const CGeoPoint& p) const;
  bool NearBorder(const CGeoPoint& p, double t) const;

  void Intersect(const CGeoRect& r);
  void Unite(const CGeoRect& r);
  // this = a, then intersect or unite with b; true when the result is not empty.
  bool SetIntersection(const CGeoRect& a, const CGeoRect& b);
  bool SetUnion(const CGeoRect& a, const CGeoRect& b);
  // The min and max rules without the empty tests (the intersection still
  // ends with the empty-to-invalid step).
  void RawIntersect(const CGeoRect& r);
  void RawUnite(const CGeoRect& r);
  // this = a less the part of b that covers a whole side of it; true when
  // the result is not empty.
  bool SetDifference(const CGeoRect& a, const CGeoRect& b);

  CGeoRect operator+(const CGeoPoint& p) const { return Moved(p.x, p.y); }
  CGeoRect operator-(const CGeoPoint& p) const { return Moved(-p.x, -p.y); }
  CGeoRect operator+(const CGeoVector& v) const { return Moved(v.x, v.y); }
  CGeoRect operator-(const CGeoVector& v) const { return Moved(-v.x, -v.y); }
  CGeoRect operator+(const CGeoRect& r) const {
    CGeoRect c(*this);
    c.Inflate(r);
    return c;
  }
  CGeoRect operator-(const CGeoRect& r) const {
    CGeoRect c(*this);
    c.Deflate(r);
    return c;
  }
  CGeoRect operator&(const CGeoRect& r) const {
    CGeoRect c(*this);
    c.Intersect(r);
    return c;
  }
  CGeoRect operator|(const CGeoRect& r) const {
    CGeoRect c(*this);
    c.Unite(r);
    return c;
  }
  bool operator==(const CGeoRect& o) const { return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1; }
  bool operator!=(const CGeoRect& o) const { return !(*this == o); }

  // a lies in b; an empty a lies everywhere.
  static bool Inside(const CGeoRect& a, const CGeoRect& b);
  // Touching edges overlap; empty rectangles overlap nothing.
  static bool Overlap(const CGeoRect& a, const CGeoRect& b);
  // How far b lies from a along each axis; (0, 0) when either is empty.
  static CGeoVector Gap(const CGeoRect& a, const CGeoRect& b);

 private:
  CGeoRect Moved(double dx, double dy) const {
    CGeoRect c(*this);
    c.Offset(dx, dy);
    return c;
  }
};
