// Key handling shared by the public-key operations; not part of the
// front end's interface.
#pragma once

#include <openssl/evp.h>

#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <string>

namespace crypto_internal {

struct PkeyDeleter {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct PkeyCtxDeleter {
  void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
};
using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyDeleter>;
using PkeyCtxPtr = std::unique_ptr<EVP_PKEY_CTX, PkeyCtxDeleter>;

// One of the four curves, chosen by the high half of an identifier.
struct Curve {
  const char* name;
  int fieldBytes;
};
// Null when the high half is not 0 to 3.
const Curve* CurveOf(uint32_t identifier);

// A fresh key pair of the curve, or null.
PkeyPtr GenerateEcKey(const Curve& curve);
// The public point as 0x04 | X | Y, or the compressed 0x02/0x03 | X.
bool EcPublicPoint(EVP_PKEY* key, const Curve& curve, bool compressed, std::string* out);
// The private scalar, big-endian without leading zeros.
bool EcPrivateScalar(EVP_PKEY* key, std::string* out);
// A public key from a point in any encoding of the curve; null unless the
// point lies on the curve and is not the point at infinity.
PkeyPtr ImportEcPublic(const Curve& curve, const uint8_t* point, size_t length);
// A private key from its scalar (the public point is not derived); null on
// failure or an empty scalar.
PkeyPtr ImportEcPrivate(const Curve& curve, const uint8_t* scalar, size_t length);
// The ECDH shared x-coordinate, at the field's full length.
bool EcSharedX(EVP_PKEY* own, EVP_PKEY* peer, std::string* out);

// ANSI X9.63 key derivation with SHA-1 and no shared information.
bool X963KdfSha1(const std::string& secret, size_t length, uint8_t* out);

// ECIES over an imported key (blob layout in the front end's manual).
int EciesEncrypt(const uint8_t* message, int32_t length, EVP_PKEY* publicKey, const Curve& curve,
                 uint8_t** out, int32_t* outLength);
int EciesDecrypt(const uint8_t* blob, int32_t length, EVP_PKEY* privateKey, const Curve& curve,
                 uint8_t** out, int32_t* outLength);

}  // namespace crypto_internal
