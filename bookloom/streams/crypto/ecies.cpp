// ECIES: an ephemeral key on the recipient's curve, X9.63 key derivation
// with SHA-1, AES-128 in counter mode and an HMAC-SHA1 tag.
//
// Blob: 0x01 | point length L (LE32) | compressed ephemeral point |
//       tag length 20 (LE32) | tag | ciphertext (the message's length)
#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <stdlib.h>
#include <string.h>

#include "crypto_api.h"
#include "crypto_internal.h"
#include "pkey_internal.h"

namespace crypto_internal {
namespace {

// The 36 derived bytes split into a 16-byte AES key followed by a 20-byte HMAC-SHA1 key.
constexpr size_t kAesKeyBytes = 16;
constexpr size_t kTagBytes = 20;
constexpr size_t kDerivedBytes = kAesKeyBytes + kTagBytes;

// Writes the blob's length fields least significant byte first. GetLe32 reads them back the same
// way.
void PutLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t GetLe32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// The derived keys, wiped when they go.
struct DerivedKeys {
  // Holds the AES key followed by the MAC key. aes() and mac() give the two offsets into it.
  uint8_t bytes[kDerivedBytes];
  ~DerivedKeys() { OPENSSL_cleanse(bytes, sizeof bytes); }
  const uint8_t* aes() const { return bytes; }
  const uint8_t* mac() const { return bytes + kAesKeyBytes; }
};

}  // namespace

// Each round hashes the secret followed by a big-endian counter starting at 1, and takes up to 20
// bytes of that hash. For 36 bytes, counter 1 gives bytes 0 to 19, counter 2 gives 16 more, and
// the loop stops with length 0.
bool X963KdfSha1(const std::string& secret, size_t length, uint8_t* out) {
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  if (!ctx) return false;
  bool ok = true;
  uint8_t block[20];
  for (uint32_t counter = 1; ok && length > 0; ++counter) {
    uint8_t big[4] = {static_cast<uint8_t>(counter >> 24), static_cast<uint8_t>(counter >> 16),
                      static_cast<uint8_t>(counter >> 8), static_cast<uint8_t>(counter)};
    unsigned int got = 0;
    ok = EVP_DigestInit_ex(ctx, EVP_sha1(), nullptr) == 1 &&
         EVP_DigestUpdate(ctx, secret.data(), secret.size()) == 1 && EVP_DigestUpdate(ctx, big, 4) == 1 &&
         EVP_DigestFinal_ex(ctx, block, &got) == 1 && got == sizeof block;
    size_t n = length < sizeof block ? length : sizeof block;
    // After a failed round nothing is copied, and the loop ends at its next test. The caller sees
    // only false.
    if (ok) memcpy(out, block, n);
    out += n;
    length -= n;
  }
  OPENSSL_cleanse(block, sizeof block);
  EVP_MD_CTX_free(ctx);
  return ok;
}

int EciesEncrypt(const uint8_t* message, int32_t length, EVP_PKEY* publicKey, const Curve& curve,
                 uint8_t** out, int32_t* outLength) {
  ClearOut(out, outLength);
  if (!message || length <= 0 || !publicKey || !out || !outLength) return CRYPTO_E_ARG;
  // A fresh ephemeral pair is made for each message, so the shared value differs each time. Only
  // its compressed public point goes into the blob.
  PkeyPtr ephemeral = GenerateEcKey(curve);
  std::string point;
  if (!ephemeral || !EcPublicPoint(ephemeral.get(), curve, true, &point)) return CRYPTO_E_KEY;
  std::string shared;
  DerivedKeys keys;
  bool derived = EcSharedX(ephemeral.get(), publicKey, &shared) && X963KdfSha1(shared, kDerivedBytes, keys.bytes);
  // The raw shared value is wiped as soon as keys are derived, whether derivation succeeded or
  // not.
  OPENSSL_cleanse(&shared[0], shared.size());
  if (!derived) return CRYPTO_E_CHECK;

  // A zero counter block is used for every message. The key still differs per message because the
  // ephemeral key does.
  static const uint8_t kZeroIv[16] = {};
  uint8_t* cipher = nullptr;
  int32_t cipherLength = 0;
  if (CryptoEncrypt(message, length, keys.aes(), kAesKeyBytes, kZeroIv, 16, &cipher, &cipherLength,
                    CRYPTO_AES_CTR) != CRYPTO_OK)
    return CRYPTO_E_FILE;
  uint8_t* tag = nullptr;
  int32_t tagLength = 0;
  // The tag covers the ciphertext only, not the point or the length fields.
  if (CryptoHMAC(keys.mac(), kTagBytes, cipher, cipherLength, &tag, &tagLength, CRYPTO_SHA1) != CRYPTO_OK ||
      tagLength != static_cast<int32_t>(kTagBytes)) {
    free(cipher);
    free(tag);
    return CRYPTO_E_FILE;
  }
  // Example on secp256k1 with a 10-byte message: 1 + 4 + 33 + 4 + 20 + 10 = 72 bytes.
  size_t total = 1 + 4 + point.size() + 4 + kTagBytes + static_cast<size_t>(cipherLength);
  uint8_t* blob = total <= INT32_MAX ? static_cast<uint8_t*>(malloc(total + 1)) : nullptr;
  if (!blob) {
    free(cipher);
    free(tag);
    return CRYPTO_E_MEMORY;
  }
  uint8_t* p = blob;
  *p++ = 0x01;
  PutLe32(p, static_cast<uint32_t>(point.size()));
  p += 4;
  memcpy(p, point.data(), point.size());
  p += point.size();
  PutLe32(p, kTagBytes);
  p += 4;
  memcpy(p, tag, kTagBytes);
  p += kTagBytes;
  memcpy(p, cipher, static_cast<size_t>(cipherLength));
  free(cipher);
  free(tag);
  *out = blob;
  *outLength = static_cast<int32_t>(total);
  return CRYPTO_OK;
}

int EciesDecrypt(const uint8_t* blob, int32_t length, EVP_PKEY* privateKey, const Curve& curve,
                 uint8_t** out, int32_t* outLength) {
  ClearOut(out, outLength);
  if (!blob || length <= 0 || !privateKey || !out || !outLength) return CRYPTO_E_ARG;
  // Every length is checked against the blob before the bytes behind it
  // are touched; the version byte is not interpreted.
  size_t size = static_cast<size_t>(length);
  if (size < 1 + 4) return CRYPTO_E_CHECK;
  size_t pointLength = GetLe32(blob + 1);
  // Testing pointLength alone first keeps the sum from wrapping: with a 100-byte blob and a stated
  // length near 2^32, the first test already fails. The second test guarantees that the tag-length
  // field and the full tag lie inside the blob.
  if (pointLength > size || 1 + 4 + pointLength + 4 + kTagBytes > size) return CRYPTO_E_CHECK;
  const uint8_t* point = blob + 5;
  // The point is imported and checked before it takes part in a key agreement.
  PkeyPtr ephemeral = ImportEcPublic(curve, point, pointLength);
  if (!ephemeral) return CRYPTO_E_KEY;
  if (GetLe32(point + pointLength) != kTagBytes) return CRYPTO_E_CHECK;
  const uint8_t* tag = point + pointLength + 4;
  const uint8_t* cipher = tag + kTagBytes;
  // Whatever follows the tag is ciphertext, and it may be empty.
  int32_t cipherLength = static_cast<int32_t>(size - (cipher - blob));

  std::string shared;
  DerivedKeys keys;
  bool derived = EcSharedX(privateKey, ephemeral.get(), &shared) && X963KdfSha1(shared, kDerivedBytes, keys.bytes);
  if (!shared.empty()) OPENSSL_cleanse(&shared[0], shared.size());
  if (!derived) return CRYPTO_E_KEY;

  uint8_t* expected = nullptr;
  int32_t expectedLength = 0;
  static const uint8_t kNothing = 0;
  // An empty ciphertext still gets a non-null pointer, so the tag is computed over zero bytes.
  if (CryptoHMAC(keys.mac(), kTagBytes, cipherLength ? cipher : &kNothing, cipherLength, &expected,
                 &expectedLength, CRYPTO_SHA1) != CRYPTO_OK)
    return CRYPTO_E_FILE;
  // Tags are compared in constant time, and only a matching tag lets decryption proceed.
  bool match = expectedLength == static_cast<int32_t>(kTagBytes) && CRYPTO_memcmp(expected, tag, kTagBytes) == 0;
  free(expected);
  if (!match) return CRYPTO_E_CHECK;

  static const uint8_t kZeroIv[16] = {};
  uint8_t* plain = nullptr;
  int32_t plainLength = 0;
  if (CryptoDecrypt(cipher, cipherLength, keys.aes(), kAesKeyBytes, kZeroIv, 16, &plain, &plainLength,
                    CRYPTO_AES_CTR) != CRYPTO_OK)
    return CRYPTO_E_FILE;
  *out = plain;
  *outLength = plainLength;
  return CRYPTO_OK;
}

}  // namespace crypto_internal
