/*
 * Sorts two-byte codes into the placements vertical text gives them, swaps the curly quotes for
 * vertical brackets, and spells page numbers with two-byte numerals. ClassifySymbol checks the
 * symbol range first, then its listed codes, then a lead-byte rule. The other two functions stand
 * alone.
 */
#include "vertical_symbols.h"

namespace plainprint {
namespace {

constexpr unsigned kFirstSymbol = 0xA1A1, kLastSymbol = 0xAFFE;

}  // namespace

SymbolPlacement ClassifySymbol(unsigned code) {
  // Codes outside the symbol range, such as ideographs, get kNone before any other test.
  if (code < kFirstSymbol || code > kLastSymbol) return SymbolPlacement::kNone;
  switch (code) {
    case 0xA1A2:  // 、
    case 0xA1A3:  // 。
    case 0xA3AC:  // ，
      return SymbolPlacement::kCorner;
    case 0xA1B8:
    case 0xA1B9:
    case 0xA1BA:
    case 0xA1BB:
    case 0xA6E8:
    case 0xA6E9:
    case 0xA6EA:
    case 0xA6EB:
      return SymbolPlacement::kUpright;
    default:
      break;
  }
  const unsigned lead = code >> 8, second = code & 0xFF;
  // Example: 0xAA10 has lead 0xAA and second 0x10, so it is kUpright. 0xA3C1 has lead 0xA3, below
  // 0xAA, so it is kTurned.
  if (lead >= 0xAA && second >= 0x04 && second <= 0xA0) return SymbolPlacement::kUpright;
  return SymbolPlacement::kTurned;
}

unsigned VerticalQuote(unsigned code) {
  switch (code) {
    case 0xA1AE:
      return 0xA6E8;  // ‘ → ﹁
    case 0xA1AF:
      return 0xA6E9;  // ’ → ﹂
    case 0xA1B0:
      return 0xA6EA;  // “ → ﹃
    case 0xA1B1:
      return 0xA6EB;  // ” → ﹄
    default:
      return code;
  }
}

int ChineseNumerals(int number, char* out) {
  static const unsigned kNumerals[10] = {0xC1E3, 0xD2BB, 0xB6FE, 0xC8FD, 0xCBC4,
                                         0xCEE5, 0xC1F9, 0xC6DF, 0xB0CB, 0xBEC5};
  // Negative numbers are printed as zero.
  unsigned value = number < 0 ? 0u : static_cast<unsigned>(number);
  char digits[10];
  int count = 0;
  // The do-while makes zero give one digit. Example: 305 stores 5, 0, 3, is read back from the end
  // as 3, 0, 5 and returns 6 bytes.
  do {
    digits[count++] = static_cast<char>(value % 10);
    value /= 10;
  } while (value);
  int n = 0;
  while (count > 0) {
    unsigned code = kNumerals[static_cast<int>(digits[--count])];
    out[n++] = static_cast<char>(code >> 8);
    out[n++] = static_cast<char>(code & 0xFF);
  }
  out[n] = '\0';
  return n;
}

}  // namespace plainprint
