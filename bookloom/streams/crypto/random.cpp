// Random bytes and random printable text from libcrypto's generator.
#include <openssl/rand.h>

#include <stdlib.h>

#include "crypto_api.h"

int CryptoRandomBytes(uint8_t** out, int32_t n, const uint8_t* seed, int32_t seedLength) {
  if (!out) return CRYPTO_E_ARG;
  *out = nullptr;
  if (n < 0 || (seedLength > 0 && !seed)) return CRYPTO_E_ARG;
  uint8_t* bytes = static_cast<uint8_t*>(malloc(n > 0 ? static_cast<size_t>(n) : 1));
  if (!bytes) return CRYPTO_E_MEMORY;
  if (seedLength > 0) RAND_seed(seed, seedLength);
  if (n > 0 && RAND_bytes(bytes, n) != 1) {
    // Unfilled bytes must never pass for a key.
    free(bytes);
    return CRYPTO_E_FAIL;
  }
  *out = bytes;
  return CRYPTO_OK;
}

int CryptoRandomText(char** out, int32_t n, const uint8_t* seed, int32_t seedLength) {
  if (!out) return CRYPTO_E_ARG;
  *out = nullptr;
  if (n < 0 || n > INT32_MAX - 3) return CRYPTO_E_ARG;
  uint8_t* bytes = nullptr;
  int code = CryptoRandomBytes(&bytes, n + 3, seed, seedLength);
  if (code != CRYPTO_OK) return code;
  // Character i comes from the four bytes starting at i, read before byte i
  // is overwritten.
  for (int32_t i = 0; i < n; ++i) {
    uint32_t u = static_cast<uint32_t>(bytes[i]) | static_cast<uint32_t>(bytes[i + 1]) << 8 |
                 static_cast<uint32_t>(bytes[i + 2]) << 16 | static_cast<uint32_t>(bytes[i + 3]) << 24;
    bytes[i] = static_cast<uint8_t>(static_cast<double>(u % 1073741823u) / 1073741823.0 * 94.0 + 33.0);
  }
  bytes[n] = 0;
  *out = reinterpret_cast<char*>(bytes);
  return CRYPTO_OK;
}
