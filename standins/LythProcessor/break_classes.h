// Line-break classes of UTF-16 code units and the rule for a break between
// two neighbours: after spaces and hyphens, around CJK characters and
// inline objects, never before closing punctuation or small kana, never
// after opening punctuation, never before a hyphen-minus but after a blank,
// always after CR or LF. The line breaker also keeps the blanks after an
// opening bracket from ending a line; not those after an opening quotation
// mark, which also closes German quotations. A closing quotation mark is
// also an apostrophe, and an ASCII closing bracket may stand inside a word
// ("(semi-)automatic"): only CJK text or an object may follow either after
// a break, never a letter of the same word.
#pragma once

#include <cstdint>

enum BreakClass : uint8_t {
  kClassOrdinary,
  kClassSpace,     // hangs at a line end; a break may follow
  kClassHyphen,
  kClassIdeographic,
  kClassClose,     // closing punctuation and small kana: never starts a line
  kClassOpen,      // opening bracket: never ends a line, nor do blanks after it
  kClassCR,
  kClassLF,
  kClassHigh,      // first half of a surrogate pair
  kClassLow,       // second half, of an ordinary character
  kClassLowIdeographic,
  kClassObject,
  kClassCloseInWord,  // closing quotation mark, apostrophe, ASCII closing bracket: never starts a line
  kClassHyphenMinus,  // a break may follow; none comes before it but after a blank
  kClassOpenQuote,    // opening quotation mark: never ends a line, but a blank after it may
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
      b == kClassClose || b == kClassCloseInWord)
    return kBreakNever;
  if (a == kClassHigh || a == kClassOpen || a == kClassOpenQuote) return kBreakNever;
  if (a == kClassSpace) return kBreakAllowed;
  // "--enable", "--:--": the hyphens of an option or a placeholder stay together.
  if (b == kClassHyphenMinus) return kBreakNever;
  if (a == kClassHyphen || a == kClassHyphenMinus) return kBreakAllowed;
  bool afterIdeographic = a == kClassIdeographic || a == kClassLowIdeographic || a == kClassClose || a == kClassObject;
  bool beforeIdeographic = b == kClassIdeographic || b == kClassObject;
  if (afterIdeographic || beforeIdeographic) return kBreakAllowed;
  return kBreakNever;
}
