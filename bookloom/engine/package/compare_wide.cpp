/*
 * Implements the two text orders declared alongside: CompareWide walks two terminated texts to
 * their first differing unit, and WordLess orders counted runs by folded units, then by length.
 */
#include "compare_wide.h"

int32_t CompareWide(const wchar_t* a, const wchar_t* b, bool ignoreCase) {
  if (a == b) return 0;
  if (!a) return -1;
  if (!b) return 1;
  for (;; ++a, ++b) {
    wchar_t ca = ignoreCase ? FoldCase(*a) : *a;
    wchar_t cb = ignoreCase ? FoldCase(*b) : *b;
    if (ca != cb) return static_cast<int32_t>(ca) - static_cast<int32_t>(cb);
    // Equal units that are zero mean both texts ended together.
    if (ca == 0) return 0;
  }
}

bool WordLess::operator()(std::wstring_view a, std::wstring_view b) const {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    wchar_t ca = FoldCase(a[i]);
    wchar_t cb = FoldCase(b[i]);
    if (ca != cb) return ca < cb;
  }
  return a.size() < b.size();
}
