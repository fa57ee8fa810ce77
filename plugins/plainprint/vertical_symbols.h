// The two-byte code page's symbols as vertical text sets them, and the
// Chinese numerals of vertical page numbers.
#pragma once

namespace plainprint {

enum class SymbolPlacement {
  kNone,     // not a symbol: an ideograph that stays in its run, upright
  kCorner,   // the upper right part of its cell
  kUpright,  // written upright on its own
  kTurned,   // turned by 90 degrees like Latin text
};

// code is lead byte × 256 + second byte.
SymbolPlacement ClassifySymbol(unsigned code);

// The four curly quotation marks become the vertical corner brackets; any
// other code is returned unchanged.
unsigned VerticalQuote(unsigned code);

// The page number written with one two-byte numeral per decimal digit, most
// significant first, zero-terminated; returns the length in bytes. out needs
// 2 × 10 + 1 bytes.
int ChineseNumerals(int number, char* out);

}  // namespace plainprint
