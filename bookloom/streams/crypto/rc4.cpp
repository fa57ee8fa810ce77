// RC4, kept here because libcrypto is built without its legacy provider.
#include <stdlib.h>

#include "crypto_api.h"
#include "crypto_internal.h"

namespace crypto_internal {

// Runs the key schedule and then XORs the data with the keystream. The key is reused cyclically
// over the 256 schedule steps, so keyLength must be nonzero, which CryptoRC4 guarantees. Each data
// byte is read before out is written at the same index.
void Rc4(const uint8_t* key, size_t keyLength, const uint8_t* data, size_t length, uint8_t* out) {
  uint8_t s[256];
  for (int i = 0; i < 256; ++i) s[i] = static_cast<uint8_t>(i);
  uint8_t j = 0;
  for (int i = 0; i < 256; ++i) {
    // uint8_t arithmetic wraps modulo 256, which is the index arithmetic RC4 needs.
    j = static_cast<uint8_t>(j + s[i] + key[static_cast<size_t>(i) % keyLength]);
    uint8_t t = s[i];
    s[i] = s[j];
    s[j] = t;
  }
  uint8_t i = 0;
  j = 0;
  for (size_t n = 0; n < length; ++n) {
    i = static_cast<uint8_t>(i + 1);
    j = static_cast<uint8_t>(j + s[i]);
    uint8_t t = s[i];
    s[i] = s[j];
    s[j] = t;
    out[n] = data[n] ^ s[static_cast<uint8_t>(s[i] + s[j])];
  }
}

}  // namespace crypto_internal

int CryptoRC4(const uint8_t* data, int32_t length, const uint8_t* key, int32_t keyLength,
              uint8_t** out) {
  if (out) *out = nullptr;
  // out is cleared first, so every failure leaves it null. A zero length counts as an argument
  // error rather than an empty result.
  if (!data || length <= 0 || !key || keyLength <= 0 || !out) return CRYPTO_E_ARG;
  uint8_t* result = static_cast<uint8_t*>(malloc(static_cast<size_t>(length)));
  if (!result) return CRYPTO_E_MEMORY;
  crypto_internal::Rc4(key, static_cast<size_t>(keyLength), data, static_cast<size_t>(length), result);
  *out = result;
  return CRYPTO_OK;
}
