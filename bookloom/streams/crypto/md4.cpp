// MD4 (RFC 1320), kept here because libcrypto is built without its legacy
// provider.
#include <string.h>

#include "crypto_internal.h"

namespace crypto_internal {
namespace {

// Every shift used below is between 3 and 19, so no operand is ever shifted by 32.
inline uint32_t Rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }
inline uint32_t F(uint32_t x, uint32_t y, uint32_t z) { return (x & y) | (~x & z); }
inline uint32_t G(uint32_t x, uint32_t y, uint32_t z) { return (x & y) | (x & z) | (y & z); }
inline uint32_t H(uint32_t x, uint32_t y, uint32_t z) { return x ^ y ^ z; }

// Reads the 64-byte block as sixteen little-endian words, then runs three rounds of sixteen steps.
// Each step rotates the roles of a, b, c and d.
void Block(uint32_t state[4], const uint8_t* block) {
  uint32_t x[16];
  for (int i = 0; i < 16; ++i)
    x[i] = static_cast<uint32_t>(block[i * 4]) | static_cast<uint32_t>(block[i * 4 + 1]) << 8 |
           static_cast<uint32_t>(block[i * 4 + 2]) << 16 | static_cast<uint32_t>(block[i * 4 + 3]) << 24;
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  static const int kShift1[4] = {3, 7, 11, 19};
  for (int i = 0; i < 16; ++i) {
    uint32_t t = Rotl(a + F(b, c, d) + x[i], kShift1[i % 4]);
    a = d; d = c; c = b; b = t;
  }
  static const int kShift2[4] = {3, 5, 9, 13};
  for (int i = 0; i < 16; ++i) {
    // Round two visits the words column by column: i = 0, 1, 2, 3 gives words 0, 4, 8, 12, then 1,
    // 5, 9, 13 follow.
    int k = (i % 4) * 4 + i / 4;
    uint32_t t = Rotl(a + G(b, c, d) + x[k] + 0x5A827999u, kShift2[i % 4]);
    a = d; d = c; c = b; b = t;
  }
  static const int kShift3[4] = {3, 9, 11, 15};
  static const int kOrder3[16] = {0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15};
  for (int i = 0; i < 16; ++i) {
    uint32_t t = Rotl(a + H(b, c, d) + x[kOrder3[i]] + 0x6ED9EBA1u, kShift3[i % 4]);
    a = d; d = c; c = b; b = t;
  }
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
}

}  // namespace

void Md4(const uint8_t* data, size_t length, uint8_t digest[16]) {
  uint32_t state[4] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u};
  // Full 64-byte blocks are hashed straight from the input. Only the remainder is copied into the
  // tail.
  size_t whole = length / 64 * 64;
  for (size_t at = 0; at < whole; at += 64) Block(state, data + at);
  uint8_t tail[128] = {};
  size_t rest = length - whole;
  if (rest) memcpy(tail, data + whole, rest);
  tail[rest] = 0x80;
  // The 0x80 marker and the 8-byte length must fit after the remainder. With 100 bytes the
  // remainder is 36, so one padded block suffices. With 120 bytes it is 56, which leaves no room
  // for the length, so two blocks are used.
  size_t tailLength = rest < 56 ? 64 : 128;
  uint64_t bits = static_cast<uint64_t>(length) * 8;
  // The message length in bits is stored little-endian in the last 8 bytes of the padded tail.
  for (int i = 0; i < 8; ++i) tail[tailLength - 8 + i] = static_cast<uint8_t>(bits >> (8 * i));
  for (size_t at = 0; at < tailLength; at += 64) Block(state, tail + at);
  // The digest is the four state words, each written little-endian.
  for (int i = 0; i < 16; ++i) digest[i] = static_cast<uint8_t>(state[i / 4] >> (8 * (i % 4)));
}

}  // namespace crypto_internal
