// Text comparisons and key orders of the engine's maps.
//
// Case folding is pinned to a fixed table, 'A' to 'Z' onto 'a' to 'z', and
// nothing else: it is what the C runtime's wide lower-casing does in the
// "C" locale, and it keeps every lookup independent of the process locale.
#pragma once

#include <cstdint>
#include <string_view>

#include "wide_string.h"

inline wchar_t FoldCase(wchar_t c) {
  return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

// 0 when a and b are the same pointer or equal texts; a null text sorts
// before any other; otherwise the difference of the first differing code
// units (folded when ignoreCase is set).
int32_t CompareWide(const wchar_t* a, const wchar_t* b, bool ignoreCase);

// Tag-map order: CompareWide ignoring case.
struct CompareWideNoCaseLess {
  // Plain texts look keys up without making a string first.
  using is_transparent = void;
  bool operator()(const CWideString& a, const CWideString& b) const {
    return CompareWide(a.GetText(), b.GetText(), true) < 0;
  }
  bool operator()(const CWideString& a, const wchar_t* b) const { return CompareWide(a.GetText(), b, true) < 0; }
  bool operator()(const wchar_t* a, const CWideString& b) const { return CompareWide(a, b.GetText(), true) < 0; }
};

// Word order of the keyword groups and the colour map: keys are counted
// runs, equal when of one length and equal after folding; a prefix sorts
// first.
struct WordLess {
  using is_transparent = void;
  bool operator()(std::wstring_view a, std::wstring_view b) const;
};
