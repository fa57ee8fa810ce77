// Line-break classes of UTF-16 code units and the rule for a break between
// two neighbours: after spaces and hyphens, around CJK characters and
// inline objects, never before closing punctuation or small kana, never
// after opening punctuation, always after CR or LF. A closing quotation
// mark is also an apostrophe: only CJK text or an object may follow it
// after a break, never a letter of the same word.
#pragma once

#include <cstdint>

enum BreakClass : uint8_t {
  kClassOrdinary,
  kClassSpace,     // hangs at a line end; a break may follow
  kClassHyphen,
  kClassIdeographic,
  kClassClose,     // closing punctuation and small kana: never starts a line
  kClassOpen,      // opening punctuation: never ends a line
  kClassCR,
  kClassLF,
  kClassHigh,      // first half of a surrogate pair
  kClassLow,       // second half, of an ordinary character
  kClassLowIdeographic,
  kClassObject,
  kClassCloseQuote,  // closing quotation mark or apostrophe: never starts a line
};

enum BreakRule : uint8_t { kBreakNever, kBreakAllowed, kBreakForced };

// 65536 classes, one per code unit.
const uint8_t* BreakClassTable();

// Surrogate classes still need the code point: supplementary CJK is ideographic.
inline uint8_t LowClassOf(uint32_t codePoint) {
  return codePoint >= 0x20000 && codePoint < 0x40000 ? kClassLowIdeographic : kClassLow;
}

inline BreakRule BreakBetween(uint8_t a, uint8_t b) {
  if (a == kClassLF || (a == kClassCR && b != kClassLF)) return kBreakForced;
  if (b == kClassCR || b == kClassLF || b == kClassSpace || b == kClassLow || b == kClassLowIdeographic ||
      b == kClassClose || b == kClassCloseQuote)
    return kBreakNever;
  if (a == kClassHigh || a == kClassOpen) return kBreakNever;
  if (a == kClassSpace || a == kClassHyphen) return kBreakAllowed;
  bool afterIdeographic = a == kClassIdeographic || a == kClassLowIdeographic || a == kClassClose || a == kClassObject;
  bool beforeIdeographic = b == kClassIdeographic || b == kClassObject;
  if (afterIdeographic || beforeIdeographic) return kBreakAllowed;
  return kBreakNever;
}
