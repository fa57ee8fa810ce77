// ByteCoder: the 1-to-4-byte integer code of the compact XML structure data.
//
//   0 .. 0x7F               1 byte,  first byte 0xxxxxxx
//   0x80 .. 0x3FFF          2 bytes, first byte 10xxxxxx
//   0x4000 .. 0x1FFFFF      3 bytes, first byte 110xxxxx
//   0x200000 .. 0x0FFFFFFF  4 bytes, first byte 1110xxxx
// The value is stored big-endian with the prefix bits in the first byte.
#pragma once

#include <cstdint>

struct ByteCode {
  uint8_t bytes[4];
  int length;  // 0 for a value out of range
};

// The code of `value`. A value above 0x0FFFFFFF prints
// "Out of ByteCoder range.\n" to standard output and gives length 0.
ByteCode ByteCoderEncode(uint32_t value);

// Decodes the code at `data` (bytes up to `end`). Null data prints the range
// message; null data, no byte left, or a first byte of 0xF0 and above give 0
// and leave *consumed untouched. When fewer bytes remain than the code needs,
// *consumed is the number remaining and the result 0. Otherwise *consumed is
// the code's length and the result its value.
uint32_t ByteCoderDecode(const uint8_t* data, const uint8_t* end, int* consumed);
