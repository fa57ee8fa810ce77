// Helpers shared by the front end's sources; not part of its interface.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace crypto_internal {

// Clears a result pair when the caller passed one.
template <typename T>
inline void ClearOut(T** out, int32_t* outLength) {
  if (out) *out = nullptr;
  if (outLength) *outLength = 0;
}

// MD4 of RFC 1320 (the library's libcrypto is built without the legacy
// provider that would carry it).
void Md4(const uint8_t* data, size_t length, uint8_t digest[16]);

// RC4 keystream XORed over `data` into `out` (may be the same buffer).
void Rc4(const uint8_t* key, size_t keyLength, const uint8_t* data, size_t length, uint8_t* out);

}  // namespace crypto_internal
