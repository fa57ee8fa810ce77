/*
 * Implements CGeoRect's empty rule and the set operations built on it. The mode is one
 * process-wide int read on each SetEmpty and IsEmpty call, so changing it changes which existing
 * rectangles count as empty. Intersect, Unite and the Set helpers test emptiness first, and
 * EmptyToInvalid turns empty results into the invalid rectangle.
 */
#include "geo_rect.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>

namespace {

int g_emptyMode = 0;

}  // namespace

void SetGeoRectEmptyMode(int mode) { g_emptyMode = mode; }
int GetGeoRectEmptyMode() { return g_emptyMode; }

CGeoRect CGeoRect::Invalid() { return CGeoRect(DBL_MAX, DBL_MAX, -DBL_MAX, -DBL_MAX); }

void CGeoRect::SetEmpty() {
  if (g_emptyMode == 0) SetZero();
  else SetInvalid();
}

// Example: (0, 0, 5, 0) is empty in mode 0 because it has no height, but not in the other modes.
bool CGeoRect::IsEmpty() const { return g_emptyMode == 0 ? !(x1 > x0 && y1 > y0) : (x1 < x0 || y1 < y0); }

void CGeoRect::Normalize() {
  // Swapping the invalid rectangle's corners would make a huge valid one.
  if (IsInvalid()) return;
  if (x1 < x0) std::swap(x0, x1);
  if (y1 < y0) std::swap(y0, y1);
}

bool CGeoRect::OnBorder(const CGeoPoint& p) const {
  return (x0 <= p.x && p.x <= x1 && (p.y == y0 || p.y == y1)) || (y0 <= p.y && p.y <= y1 && (p.x == x0 || p.x == x1));
}

bool CGeoRect::NearBorder(const CGeoPoint& p, double t) const {
  // Points within t of an edge count, including up to t beyond the corners.
  if (IsEmpty()) return false;
  bool nearY = std::fabs(p.y - y0) < t || std::fabs(p.y - y1) < t;
  bool nearX = std::fabs(p.x - x0) < t || std::fabs(p.x - x1) < t;
  return (x0 - t <= p.x && p.x <= x1 + t && nearY) || (y0 - t <= p.y && p.y <= y1 + t && nearX);
}

void CGeoRect::RawIntersect(const CGeoRect& r) {
  x0 = std::max(x0, r.x0);
  y0 = std::max(y0, r.y0);
  x1 = std::min(x1, r.x1);
  y1 = std::min(y1, r.y1);
  // Disjoint inputs leave inverted corners; mode 0 counts them as empty, and the invalid rectangle
  // replaces them.
  EmptyToInvalid();
}

void CGeoRect::RawUnite(const CGeoRect& r) {
  x0 = std::min(x0, r.x0);
  y0 = std::min(y0, r.y0);
  x1 = std::max(x1, r.x1);
  y1 = std::max(y1, r.y1);
}

void CGeoRect::Intersect(const CGeoRect& r) {
  if (IsEmpty()) return;
  if (r.IsEmpty()) {
    SetInvalid();
    return;
  }
  RawIntersect(r);
}

void CGeoRect::Unite(const CGeoRect& r) {
  if (IsEmpty()) {
    *this = r;
    return;
  }
  if (!r.IsEmpty()) RawUnite(r);
}

bool CGeoRect::SetIntersection(const CGeoRect& a, const CGeoRect& b) {
  *this = a;
  Intersect(b);
  return !IsEmpty();
}

bool CGeoRect::SetUnion(const CGeoRect& a, const CGeoRect& b) {
  *this = a;
  Unite(b);
  return !IsEmpty();
}

bool CGeoRect::SetDifference(const CGeoRect& a, const CGeoRect& b) {
  *this = a;
  if (HasArea() && b.HasArea()) {
    // b spans the whole width: cut at the top or the bottom.
    if (x0 >= b.x0 && b.x1 >= x1) {
      // Example: a (0, 0, 10, 10) and b (-1, -1, 11, 4) cover the whole width and the top, so y0
      // becomes 4.
      if (y0 >= b.y0 && b.y1 > y0) y0 = b.y1;
      else if (y1 > b.y0 && b.y1 >= y1) y1 = b.y0;
    }
    // b spans the whole height: cut at the left or the right.
    if (y0 >= b.y0 && b.y1 >= y1) {
      if (x0 >= b.x0 && b.x1 > x0) x0 = b.x1;
      else if (x1 > b.x0 && b.x1 >= x1) x1 = b.x0;
    }
  }
  EmptyToInvalid();
  return !IsEmpty();
}

bool CGeoRect::Inside(const CGeoRect& a, const CGeoRect& b) {
  if (a.IsEmpty()) return true;
  return !b.IsEmpty() && b.x0 <= a.x0 && a.x1 <= b.x1 && b.y0 <= a.y0 && a.y1 <= b.y1;
}

bool CGeoRect::Overlap(const CGeoRect& a, const CGeoRect& b) {
  if (a.IsEmpty() || b.IsEmpty()) return false;
  // Shared edges count as overlap because the tests are strict.
  return !(b.x1 < a.x0 || b.x0 > a.x1 || b.y1 < a.y0 || b.y0 > a.y1);
}

CGeoVector CGeoRect::Gap(const CGeoRect& a, const CGeoRect& b) {
  if (a.IsEmpty() || b.IsEmpty()) return CGeoVector();
  // Negative values mean b lies left of or above a.
  double x = b.x1 < a.x0 ? b.x1 - a.x0 : b.x0 > a.x1 ? b.x0 - a.x1 : 0;
  double y = b.y1 < a.y0 ? b.y1 - a.y0 : b.y0 > a.y1 ? b.y0 - a.y1 : 0;
  return CGeoVector(x, y);
}
