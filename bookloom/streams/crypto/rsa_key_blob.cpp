/*
 * Converts between RSA keys held as libcrypto EVP_PKEY objects and the blob layout declared in the
 * header. BuildRsaKeyBlob writes the 13-byte header and appends the magnitudes. ParseRsaKeyBlob
 * reads that header back and points the parts into the caller's buffer without copying, so they
 * stay valid only while the blob does. ImportRsaKey parses a blob, turns the parts into BIGNUMs,
 * bounds their size and builds a key from an OSSL_PARAM set. ExportRsaKey reads n, e and
 * optionally d from a key and builds a blob from them.
 */
#include "rsa_key_blob.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/param_build.h>

#include <string.h>

namespace crypto_internal {
namespace {

using L = RsaKeyBlobLayout;

// Writes v least significant byte first, overwriting four bytes that must already exist from at
// onward; the zero-filled header provides them.
void PutLe32(std::string* out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) (*out)[at + i] = static_cast<char>(v >> (8 * i));
}

// For example, the bytes 00 01 00 00 give 256.
uint32_t GetLe32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// Clears the digits before freeing, so d's value does not remain in freed memory.
struct BnDeleter {
  void operator()(BIGNUM* b) const { BN_clear_free(b); }
};
using BnPtr = std::unique_ptr<BIGNUM, BnDeleter>;

// BN_num_bytes sizes the output, so it has no leading zeros, and a zero value gives an empty
// string. Returns false when the key lacks the parameter.
bool Magnitude(EVP_PKEY* key, const char* name, std::string* out) {
  BIGNUM* n = nullptr;
  if (EVP_PKEY_get_bn_param(key, name, &n) != 1) return false;
  // Takes ownership of the BIGNUM libcrypto allocated, so every return path frees it.
  BnPtr own(n);
  out->assign(static_cast<size_t>(BN_num_bytes(n)), '\0');
  if (!out->empty()) BN_bn2bin(n, reinterpret_cast<unsigned char*>(&(*out)[0]));
  return true;
}

}  // namespace

std::string BuildRsaKeyBlob(const RsaKeyParts& parts) {
  std::string blob(L::kHeaderSize, '\0');
  blob[0] = static_cast<char>(L::kVersion);
  PutLe32(&blob, L::kNLengthAt, parts.nLength);
  PutLe32(&blob, L::kELengthAt, parts.eLength);
  PutLe32(&blob, L::kDLengthAt, parts.dLength);
  blob.append(reinterpret_cast<const char*>(parts.n), parts.nLength);
  blob.append(reinterpret_cast<const char*>(parts.e), parts.eLength);
  // A zero dLength lets a public key pass a null d.
  if (parts.dLength) blob.append(reinterpret_cast<const char*>(parts.d), parts.dLength);
  return blob;
}

bool ParseRsaKeyBlob(const uint8_t* blob, size_t size, RsaKeyParts* parts) {
  if (!blob || size < L::kHeaderSize) return false;
  parts->nLength = GetLe32(blob + L::kNLengthAt);
  parts->eLength = GetLe32(blob + L::kELengthAt);
  parts->dLength = GetLe32(blob + L::kDLengthAt);
  // The sum is taken in 64 bits so three lengths near 4 GiB cannot wrap around and pass the size
  // check.
  uint64_t total = uint64_t{L::kHeaderSize} + parts->nLength + parts->eLength + parts->dLength;
  if (total > size) return false;
  parts->n = blob + L::kHeaderSize;
  parts->e = parts->n + parts->nLength;
  // With a zero dLength, d points at the blob's end and is not read.
  parts->d = parts->e + parts->eLength;
  return true;
}

PkeyPtr ImportRsaKey(const uint8_t* blob, size_t size, bool needPrivate) {
  RsaKeyParts parts;
  if (!ParseRsaKeyBlob(blob, size, &parts) || parts.nLength == 0 || parts.eLength == 0) return nullptr;
  if (needPrivate && parts.dLength == 0) return nullptr;
  BnPtr n(BN_bin2bn(parts.n, static_cast<int>(parts.nLength), nullptr));
  BnPtr e(BN_bin2bn(parts.e, static_cast<int>(parts.eLength), nullptr));
  // d is created in libcrypto's secure heap only for private keys; the BN_bin2bn below fills it in
  // place.
  BnPtr d(needPrivate ? BN_secure_new() : nullptr);
  if (!n || !e || (needPrivate && (!d || !BN_bin2bn(parts.d, static_cast<int>(parts.dLength), d.get()))))
    return nullptr;
  // Nonzero lengths can still hold all-zero bytes, so n and e are checked again as numbers.
  if (BN_is_zero(n.get()) || BN_is_zero(e.get())) return nullptr;
  // A private operation's cost grows with the cube of the modulus: a
  // hostile 32,768-bit key would take seconds a call.
  if (BN_num_bits(n.get()) > kMaxRsaModulusBits || BN_num_bits(e.get()) > kMaxRsaModulusBits) return nullptr;
  OSSL_PARAM_BLD* bld = OSSL_PARAM_BLD_new();
  OSSL_PARAM* params = nullptr;
  // params is built only when every push succeeds; the builder is freed either way.
  if (bld && OSSL_PARAM_BLD_push_BN(bld, OSSL_PKEY_PARAM_RSA_N, n.get()) == 1 &&
      OSSL_PARAM_BLD_push_BN(bld, OSSL_PKEY_PARAM_RSA_E, e.get()) == 1 &&
      (!needPrivate || OSSL_PARAM_BLD_push_BN(bld, OSSL_PKEY_PARAM_RSA_D, d.get()) == 1))
    params = OSSL_PARAM_BLD_to_param(bld);
  OSSL_PARAM_BLD_free(bld);
  if (!params) return nullptr;
  PkeyCtxPtr ctx(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
  EVP_PKEY* key = nullptr;
  bool ok = ctx && EVP_PKEY_fromdata_init(ctx.get()) == 1 &&
            EVP_PKEY_fromdata(ctx.get(), &key, needPrivate ? EVP_PKEY_KEYPAIR : EVP_PKEY_PUBLIC_KEY, params) == 1;
  OSSL_PARAM_free(params);
  return ok ? PkeyPtr(key) : nullptr;
}

bool ExportRsaKey(EVP_PKEY* key, bool withPrivate, std::string* out) {
  std::string n, e, d;
  if (!Magnitude(key, OSSL_PKEY_PARAM_RSA_N, &n) || !Magnitude(key, OSSL_PKEY_PARAM_RSA_E, &e) ||
      (withPrivate && !Magnitude(key, OSSL_PKEY_PARAM_RSA_D, &d)))
    return false;
  RsaKeyParts parts{reinterpret_cast<const uint8_t*>(n.data()), static_cast<uint32_t>(n.size()),
                    reinterpret_cast<const uint8_t*>(e.data()), static_cast<uint32_t>(e.size()),
                    reinterpret_cast<const uint8_t*>(d.data()), static_cast<uint32_t>(d.size())};
  *out = BuildRsaKeyBlob(parts);
  // This wipes only the local copy of d; the blob in out still holds it.
  if (!d.empty()) OPENSSL_cleanse(&d[0], d.size());
  return true;
}

}  // namespace crypto_internal
