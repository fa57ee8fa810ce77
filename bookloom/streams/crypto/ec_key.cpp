// Elliptic-curve keys: generation, the point and scalar formats, checked
// import, and the ECDH shared value.
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/param_build.h>

#include <string.h>

#include "pkey_internal.h"

namespace crypto_internal {
namespace {

// Wipes a number before freeing it, because these may hold private scalars.
struct BnDeleter {
  void operator()(BIGNUM* b) const { BN_clear_free(b); }
};
using BnPtr = std::unique_ptr<BIGNUM, BnDeleter>;

// Owns both the builder and the parameter array made from it. FromData stores the array here, so
// one destructor releases both on every path.
struct ParamBuild {
  OSSL_PARAM_BLD* bld = OSSL_PARAM_BLD_new();
  OSSL_PARAM* params = nullptr;
  ~ParamBuild() {
    OSSL_PARAM_free(params);
    OSSL_PARAM_BLD_free(bld);
  }
};

// Must run after all values are pushed, because it turns the builder's current contents into the
// parameter list that libcrypto reads.
PkeyPtr FromData(ParamBuild& pb, int selection) {
  pb.params = OSSL_PARAM_BLD_to_param(pb.bld);
  if (!pb.params) return nullptr;
  PkeyCtxPtr ctx(EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr));
  EVP_PKEY* key = nullptr;
  if (!ctx || EVP_PKEY_fromdata_init(ctx.get()) != 1 ||
      EVP_PKEY_fromdata(ctx.get(), &key, selection, pb.params) != 1)
    return nullptr;
  return PkeyPtr(key);
}

// Appends `n` as big-endian bytes, left-padded with zeros to `width`. A number too large for
// `width` fails instead of being truncated.
bool PadTo(const BIGNUM* n, int width, std::string* out) {
  std::string bytes(static_cast<size_t>(width), '\0');
  if (BN_bn2binpad(n, reinterpret_cast<unsigned char*>(&bytes[0]), width) != width) return false;
  out->append(bytes);
  return true;
}

}  // namespace

// Example: identifier 0x00010000 has high half 1 and selects secp256k1 with 32-byte coordinates.
// The 66 for secp521r1 is 521 bits rounded up to whole bytes. The low half is ignored here.
const Curve* CurveOf(uint32_t identifier) {
  static const Curve kCurves[] = {
      {"secp192k1", 24}, {"secp256k1", 32}, {"secp384r1", 48}, {"secp521r1", 66}};
  uint32_t high = identifier >> 16;
  return high < 4 ? &kCurves[high] : nullptr;
}

PkeyPtr GenerateEcKey(const Curve& curve) {
  PkeyCtxPtr ctx(EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr));
  EVP_PKEY* key = nullptr;
  if (!ctx || EVP_PKEY_keygen_init(ctx.get()) != 1 ||
      EVP_PKEY_CTX_set_group_name(ctx.get(), curve.name) != 1 || EVP_PKEY_generate(ctx.get(), &key) != 1)
    return nullptr;
  return PkeyPtr(key);
}

bool EcPublicPoint(EVP_PKEY* key, const Curve& curve, bool compressed, std::string* out) {
  BIGNUM* x = nullptr;
  BIGNUM* y = nullptr;
  bool ok = EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_EC_PUB_X, &x) == 1 &&
            EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_EC_PUB_Y, &y) == 1;
  BnPtr ownX(x), ownY(y);
  if (!ok) return false;
  out->clear();
  if (compressed) {
    // The compressed prefix records the parity of Y, which together with X is enough to rebuild
    // the point.
    out->push_back(static_cast<char>(BN_is_odd(y) ? 0x03 : 0x02));
    return PadTo(x, curve.fieldBytes, out);
  }
  out->push_back(0x04);
  // Uncompressed output for secp256k1 is 1 + 32 + 32 = 65 bytes.
  return PadTo(x, curve.fieldBytes, out) && PadTo(y, curve.fieldBytes, out);
}

bool EcPrivateScalar(EVP_PKEY* key, std::string* out) {
  BIGNUM* d = nullptr;
  if (EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_PRIV_KEY, &d) != 1) return false;
  BnPtr own(d);
  // BN_num_bytes drops leading zeros, so the scalar can be shorter than the field size. A zero
  // scalar gives an empty string and false.
  out->assign(static_cast<size_t>(BN_num_bytes(d)), '\0');
  if (!out->empty()) BN_bn2bin(d, reinterpret_cast<unsigned char*>(&(*out)[0]));
  return !out->empty();
}

PkeyPtr ImportEcPublic(const Curve& curve, const uint8_t* point, size_t length) {
  if (!point || length == 0) return nullptr;
  ParamBuild pb;
  if (!pb.bld || OSSL_PARAM_BLD_push_utf8_string(pb.bld, OSSL_PKEY_PARAM_GROUP_NAME, curve.name, 0) != 1 ||
      OSSL_PARAM_BLD_push_octet_string(pb.bld, OSSL_PKEY_PARAM_PUB_KEY, point, length) != 1)
    return nullptr;
  PkeyPtr key = FromData(pb, EVP_PKEY_PUBLIC_KEY);
  if (!key) return nullptr;
  // A point off the curve, of small order or at infinity would let a peer
  // learn the private key from our answers.
  PkeyCtxPtr check(EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr));
  if (!check || EVP_PKEY_public_check(check.get()) != 1) return nullptr;
  return key;
}

PkeyPtr ImportEcPrivate(const Curve& curve, const uint8_t* scalar, size_t length) {
  if (!scalar || length == 0) return nullptr;
  BnPtr d(BN_secure_new());
  // The scalar is held in secure-heap storage. A zero scalar is refused because it is not a valid
  // private key.
  if (!d || !BN_bin2bn(scalar, static_cast<int>(length), d.get()) || BN_is_zero(d.get())) return nullptr;
  ParamBuild pb;
  if (!pb.bld || OSSL_PARAM_BLD_push_utf8_string(pb.bld, OSSL_PKEY_PARAM_GROUP_NAME, curve.name, 0) != 1 ||
      OSSL_PARAM_BLD_push_BN(pb.bld, OSSL_PKEY_PARAM_PRIV_KEY, d.get()) != 1)
    return nullptr;
  return FromData(pb, EVP_PKEY_KEYPAIR);
}

bool EcSharedX(EVP_PKEY* own, EVP_PKEY* peer, std::string* out) {
  PkeyCtxPtr ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, own, nullptr));
  size_t length = 0;
  // The first derive call only asks for the length. The second fills the sized buffer, and the
  // resize keeps only what was actually written.
  if (!ctx || EVP_PKEY_derive_init(ctx.get()) != 1 || EVP_PKEY_derive_set_peer(ctx.get(), peer) != 1 ||
      EVP_PKEY_derive(ctx.get(), nullptr, &length) != 1 || length == 0)
    return false;
  out->assign(length, '\0');
  if (EVP_PKEY_derive(ctx.get(), reinterpret_cast<unsigned char*>(&(*out)[0]), &length) != 1) return false;
  out->resize(length);
  return true;
}

}  // namespace crypto_internal
