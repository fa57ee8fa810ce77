/*
 * Builds a table that maps each of the 65536 UTF-16 code units to a BreakClass. The constructor
 * fills every entry as ordinary, then applies ranges and lists in order. A later call overwrites
 * an earlier one, so the space, close and open lists win over the ideographic ranges they fall in.
 */
#include "break_classes.h"

#include <cstring>

namespace {

struct ClassTable {
  uint8_t classes[0x10000];

  // Both ends are inclusive, hence last - first + 1 bytes; first must not exceed last, and last
  // must be below 0x10000.
  void Range(uint32_t first, uint32_t last, uint8_t c) { std::memset(classes + first, c, last - first + 1); }
  void Each(const wchar_t* units, uint8_t c) {
    // The cast keeps the index inside the table even where wchar_t is wider than 16 bits.
    for (; *units; ++units) classes[uint16_t(*units)] = c;
  }

  ClassTable() {
    std::memset(classes, kClassOrdinary, sizeof classes);
    Range(0x1100, 0x11FF, kClassIdeographic);  // Hangul jamo
    Range(0x2E80, 0x2FFF, kClassIdeographic);  // radicals
    Range(0x3000, 0x33FF, kClassIdeographic);  // CJK symbols, kana, bopomofo, enclosed, compatibility
    Range(0x3400, 0x4DBF, kClassIdeographic);
    Range(0x4E00, 0x9FFF, kClassIdeographic);
    Range(0xA000, 0xA4CF, kClassIdeographic);  // Yi
    Range(0xAC00, 0xD7AF, kClassIdeographic);  // Hangul syllables
    Range(0xF900, 0xFAFF, kClassIdeographic);
    Range(0xFE30, 0xFE4F, kClassIdeographic);
    Range(0xFF00, 0xFFEF, kClassIdeographic);  // full and half width forms
    Range(0xD800, 0xDBFF, kClassHigh);
    Range(0xDC00, 0xDFFF, kClassLow);
    Each(L" \t\x3000", kClassSpace);
    Each(L"\x2010\x2013", kClassHyphen);
    classes[uint16_t(L'-')] = kClassHyphenMinus;
    classes[0x0D] = kClassCR;
    classes[0x0A] = kClassLF;
    // Closing punctuation, iteration and prolonged-sound marks, small kana.
    Each(L"\x3001\x3002\xFF0C\xFF0E\xFF09\x300D\x300F\x3011\x3015\x3009\x300B\x3017\x3019\x301B\xFF5D\xFF3D"
         L"\xFF01\xFF1F\xFF1A\xFF1B\x30FB\x30FC\x3005\x309D\x309E\x30FD\x30FE\xFF61\xFF63\xFF64"
         L"\x3041\x3043\x3045\x3047\x3049\x3063\x3083\x3085\x3087\x308E\x3095\x3096"
         L"\x30A1\x30A3\x30A5\x30A7\x30A9\x30C3\x30E3\x30E5\x30E7\x30EE\x30F5\x30F6",
         kClassClose);
    // These ranges come after the list and also become closing, overriding their earlier class.
    Range(0x31F0, 0x31FF, kClassClose);
    Range(0xFF67, 0xFF70, kClassClose);
    Each(L"\x2019\x201D)]}", kClassCloseInWord);
    Each(L"([{\xFF08\x300C\x300E\x3010\x3014\x3008\x300A\x3016\x3018\x301A\xFF5B\xFF3B\xFF62", kClassOpen);
    Each(L"\x2018\x201C", kClassOpenQuote);
  }
};

}  // namespace

const uint8_t* BreakClassTable() {
  // Built on the first call and only once, even when first calls come at the same time; the table
  // lasts until the program ends.
  static const ClassTable table;
  return table.classes;
}
