// The RSA key blob: byte 0x01; the lengths of n, e and d as three 32-bit
// little-endian integers; then n, e and d as big-endian magnitudes without
// leading zeros. A public blob has d length 0. One definition for the
// builder and the readers.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

#include "pkey_internal.h"

namespace crypto_internal {

struct RsaKeyBlobLayout {
  static constexpr uint8_t kVersion = 0x01;
  static constexpr size_t kNLengthAt = 1;
  static constexpr size_t kELengthAt = 5;
  static constexpr size_t kDLengthAt = 9;
  static constexpr size_t kHeaderSize = 13;
};

// The largest modulus a key may have (the public-key library's own limit for
// RSA); larger keys do not read.
constexpr int kMaxRsaModulusBits = 16384;

// The three parts of a blob, each pointing into it.
struct RsaKeyParts {
  const uint8_t* n;
  uint32_t nLength;
  const uint8_t* e;
  uint32_t eLength;
  const uint8_t* d;
  uint32_t dLength;
};

// The blob of the parts (d may be empty).
std::string BuildRsaKeyBlob(const RsaKeyParts& parts);
// False when the blob is shorter than its header or its lengths run past
// its end.
bool ParseRsaKeyBlob(const uint8_t* blob, size_t size, RsaKeyParts* parts);
// The key of a blob: a private key needs d. Null when the blob does not
// read or the key cannot be built.
PkeyPtr ImportRsaKey(const uint8_t* blob, size_t size, bool needPrivate);
// The blob of a generated key, with or without d.
bool ExportRsaKey(EVP_PKEY* key, bool withPrivate, std::string* out);

}  // namespace crypto_internal
