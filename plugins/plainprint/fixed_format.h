// Fast "%f" (six decimals) for the coordinates of every line: the same text
// as the C library's formatting of the float's exact value, rounded half to
// even, without its cost per call.
#pragma once

namespace plainprint {

// Writes v as "%f" would, without a terminator; returns the length. out
// needs room for 64 characters.
int FormatFixed(char* out, float v);

}  // namespace plainprint
