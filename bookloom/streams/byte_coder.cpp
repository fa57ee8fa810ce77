/*
 * Encodes values up to 0x0FFFFFFF as one to four big-endian bytes with a length prefix in the
 * first byte, and decodes them back; a value too large, or a null input, prints the range message.
 */
#include "byte_coder.h"

#include <cstdio>

namespace {
void PrintRangeMessage() {
  std::fputs("Out of ByteCoder range.\n", stdout);
  std::fflush(stdout);
}
}  // namespace

ByteCode ByteCoderEncode(uint32_t value) {
  ByteCode code{};
  if (value > 0x0FFFFFFFu) {
    PrintRangeMessage();
    return code;
  }
  int length = value <= 0x7F ? 1 : value <= 0x3FFF ? 2 : value <= 0x1FFFFF ? 3 : 4;
  static const uint8_t kPrefix[5] = {0, 0x00, 0x80, 0xC0, 0xE0};
  for (int i = length - 1; i >= 0; --i) {
    code.bytes[i] = static_cast<uint8_t>(value & 0xFF);
    value >>= 8;
  }
  // The prefix lands on the top byte: 0x1234 needs 2 bytes, 0x12 0x34, and 0x12 | 0x80 gives 0x92.
  code.bytes[0] |= kPrefix[length];
  code.length = length;
  return code;
}

uint32_t ByteCoderDecode(const uint8_t* data, const uint8_t* end, int* consumed) {
  if (!data) {
    PrintRangeMessage();
    return 0;
  }
  if (data >= end) return 0;
  uint8_t first = data[0];
  if (first >= 0xF0) return 0;
  int length = first < 0x80 ? 1 : first < 0xC0 ? 2 : first < 0xE0 ? 3 : 4;
  if (end - data < length) {
    *consumed = static_cast<int>(end - data);
    return 0;
  }
  static const uint8_t kMask[5] = {0, 0x7F, 0x3F, 0x1F, 0x0F};
  // The mask drops the prefix bits again: 0x92 & 0x3F is 0x12, then the loop appends 0x34 to give
  // 0x1234.
  uint32_t value = first & kMask[length];
  for (int i = 1; i < length; ++i) value = (value << 8) | data[i];
  *consumed = length;
  return value;
}
