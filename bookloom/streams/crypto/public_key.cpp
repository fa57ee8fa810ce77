// The public-key operations: key pairs, encryption, signatures, ECDH.
#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>

#include <stdlib.h>
#include <string.h>

#include "crypto_api.h"
#include "crypto_internal.h"
#include "pkey_internal.h"
#include "rsa_key_blob.h"

using namespace crypto_internal;

namespace {

// The low half of an identifier picks the family. For EC the high half picks the curve; for RSA
// generation it picks the key size.
enum Family : uint32_t { kEc = 0, kRsa = 1, kRsaTrailer = 2 };

uint32_t FamilyOf(uint32_t identifier) { return identifier & 0xFFFFu; }

// A malloc'ed copy of `bytes`.
int Hand(const std::string& bytes, uint8_t** out, int32_t* outLength) {
  // One extra zero byte is allocated past the data, so text results such as "R|S" can also be read
  // as C strings. The reported length excludes that byte, and an empty input still yields a valid
  // one-byte buffer.
  uint8_t* p = static_cast<uint8_t*>(malloc(bytes.size() + 1));
  if (!p) return CRYPTO_E_MEMORY;
  memcpy(p, bytes.data(), bytes.size());
  p[bytes.size()] = 0;
  *out = p;
  *outLength = static_cast<int32_t>(bytes.size());
  return CRYPTO_OK;
}

// A null pointer or a non-positive length counts as absent input.
bool Present(const uint8_t* p, int32_t n) { return p && n > 0; }

int GenerateEc(const Curve& curve, const uint8_t* seed, int32_t seedLength, std::string* priv,
               std::string* pub) {
  // A caller's seed is only mixed into the random generator. Without one, key generation relies on
  // the generator alone.
  if (seed && seedLength > 0) RAND_seed(seed, seedLength);
  PkeyPtr key = GenerateEcKey(curve);
  // The public key is returned uncompressed, and the private key as its minimal-length scalar.
  if (!key || !EcPublicPoint(key.get(), curve, false, pub) || !EcPrivateScalar(key.get(), priv))
    return CRYPTO_E_FAIL;
  return CRYPTO_OK;
}

int GenerateRsa(uint32_t size, std::string* priv, std::string* pub) {
  // Index 0 is 1024 bits, 1 is 2048 and 2 is 512. Any higher index is rejected before the array is
  // read.
  static const unsigned kBits[] = {1024, 2048, 512};
  if (size >= 3) return CRYPTO_E_ALGORITHM;
  PkeyCtxPtr ctx(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
  EVP_PKEY* raw = nullptr;
  if (!ctx || EVP_PKEY_keygen_init(ctx.get()) != 1 ||
      EVP_PKEY_CTX_set_rsa_keygen_bits(ctx.get(), static_cast<int>(kBits[size])) != 1 ||
      EVP_PKEY_generate(ctx.get(), &raw) != 1)
    return CRYPTO_E_KEY;
  PkeyPtr key(raw);
  // Both halves are written through ExportRsaKey, and the flag chooses the private or the public
  // form.
  if (!ExportRsaKey(key.get(), true, priv) || !ExportRsaKey(key.get(), false, pub)) return CRYPTO_E_KEY;
  return CRYPTO_OK;
}

// One RSA operation without a digest: `sign` runs the private key
// (PKCS#1 type 1 or raw), otherwise encrypt, decrypt or verify-recover.
enum class RsaOp { kEncrypt, kDecrypt, kSign, kRecover };

// The output starts at the key's maximum size (256 bytes for a 2048-bit key) and is shrunk to what
// the operation wrote. Any init, padding or operation failure reports CRYPTO_E_ARG.
int RunRsa(EVP_PKEY* key, RsaOp op, int padding, const uint8_t* in, size_t inLength, std::string* out) {
  PkeyCtxPtr ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr));
  if (!ctx) return CRYPTO_E_MEMORY;
  int init = 0;
  switch (op) {
    case RsaOp::kEncrypt: init = EVP_PKEY_encrypt_init(ctx.get()); break;
    case RsaOp::kDecrypt: init = EVP_PKEY_decrypt_init(ctx.get()); break;
    case RsaOp::kSign: init = EVP_PKEY_sign_init(ctx.get()); break;
    case RsaOp::kRecover: init = EVP_PKEY_verify_recover_init(ctx.get()); break;
  }
  // Padding can only be set on a context that has been initialized for the chosen operation, so
  // this step must follow the first switch.
  if (init != 1 || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), padding) != 1) return CRYPTO_E_ARG;
#if OPENSSL_VERSION_NUMBER >= 0x30200000L
  // Callers rely on a bad padding failing, not on a synthetic message.
  if (op == RsaOp::kDecrypt && padding == RSA_PKCS1_PADDING &&
      EVP_PKEY_CTX_ctrl_str(ctx.get(), "rsa_pkcs1_implicit_rejection", "0") <= 0)
    return CRYPTO_E_ARG;
#endif
  size_t size = static_cast<size_t>(EVP_PKEY_get_size(key));
  out->assign(size, '\0');
  unsigned char* buffer = reinterpret_cast<unsigned char*>(&(*out)[0]);
  int r = 0;
  switch (op) {
    case RsaOp::kEncrypt: r = EVP_PKEY_encrypt(ctx.get(), buffer, &size, in, inLength); break;
    case RsaOp::kDecrypt: r = EVP_PKEY_decrypt(ctx.get(), buffer, &size, in, inLength); break;
    case RsaOp::kSign: r = EVP_PKEY_sign(ctx.get(), buffer, &size, in, inLength); break;
    case RsaOp::kRecover: r = EVP_PKEY_verify_recover(ctx.get(), buffer, &size, in, inLength); break;
  }
  if (r != 1 || size == 0) {
    // A failed operation may have left partial output, so the buffer is wiped before it is
    // emptied.
    OPENSSL_cleanse(buffer, out->size());
    out->clear();
    return CRYPTO_E_ARG;
  }
  out->resize(size);
  return CRYPTO_OK;
}

int RsaEncrypt(const uint8_t* message, int32_t length, const uint8_t* key, int32_t keyLength,
               uint32_t family, std::string* out) {
  // For the trailer family, the message is not PKCS#1-padded. It is packed into a block and run
  // through the signing operation, so decryption recovers it with verify-recover.
  bool trailer = family == kRsaTrailer;
  PkeyPtr rsa = ImportRsaKey(key, static_cast<size_t>(keyLength), trailer);
  if (!rsa) return CRYPTO_E_KEY;
  if (!trailer) return RunRsa(rsa.get(), RsaOp::kEncrypt, RSA_PKCS1_PADDING, message, static_cast<size_t>(length), out);
  size_t k = static_cast<size_t>(EVP_PKEY_get_size(rsa.get()));
  // At least 11 leading zero bytes and the 4-byte length must fit. A 1024-bit key gives k = 128,
  // so the message can be at most 113 bytes.
  if (static_cast<size_t>(length) + 4 + 11 > k) return CRYPTO_E_ARG;
  // zeros | message | length, as one number below the modulus.
  std::string block(k, '\0');
  // Example with k = 128 and a 5-byte message: the message sits at bytes 119 to 123, and bytes 124
  // to 127 hold 00 00 00 05 big-endian.
  size_t at = k - 4 - static_cast<size_t>(length);
  memcpy(&block[at], message, static_cast<size_t>(length));
  for (int i = 0; i < 4; ++i) block[k - 4 + i] = static_cast<char>(static_cast<uint32_t>(length) >> (24 - 8 * i));
  int r = RunRsa(rsa.get(), RsaOp::kSign, RSA_NO_PADDING, reinterpret_cast<const uint8_t*>(block.data()), k, out);
  // The plaintext block is wiped once the operation has run.
  OPENSSL_cleanse(&block[0], block.size());
  return r;
}

int RsaDecrypt(const uint8_t* cipher, int32_t length, const uint8_t* key, int32_t keyLength, uint32_t family,
               std::string* out) {
  bool trailer = family == kRsaTrailer;
  // For the same family, the key flag is always the opposite of the one RsaEncrypt passes.
  PkeyPtr rsa = ImportRsaKey(key, static_cast<size_t>(keyLength), !trailer);
  if (!rsa) return CRYPTO_E_KEY;
  if (!trailer) return RunRsa(rsa.get(), RsaOp::kDecrypt, RSA_PKCS1_PADDING, cipher, static_cast<size_t>(length), out);
  std::string block;
  int r = RunRsa(rsa.get(), RsaOp::kRecover, RSA_NO_PADDING, cipher, static_cast<size_t>(length), &block);
  if (r != CRYPTO_OK) return r;
  // The last four bytes of the recovered block carry the message length big-endian, and the
  // message is the bytes just before them. A stated length larger than the bytes before the
  // trailer is rejected.
  if (block.size() < 4) return CRYPTO_E_CHECK;
  size_t body = block.size() - 4;
  const uint8_t* t = reinterpret_cast<const uint8_t*>(block.data()) + body;
  uint32_t messageLength = static_cast<uint32_t>(t[0]) << 24 | static_cast<uint32_t>(t[1]) << 16 |
                           static_cast<uint32_t>(t[2]) << 8 | t[3];
  if (messageLength > body) return CRYPTO_E_CHECK;
  out->assign(block, body - messageLength, messageLength);
  // A zero-length message counts as a failure.
  return out->empty() ? CRYPTO_E_ARG : CRYPTO_OK;
}

// "R|S" from a DER ECDSA signature.
bool SignatureText(const std::string& der, std::string* text) {
  // d2i advances the pointer it is given, so a local copy is passed and der stays untouched.
  const unsigned char* p = reinterpret_cast<const unsigned char*>(der.data());
  ECDSA_SIG* sig = d2i_ECDSA_SIG(nullptr, &p, static_cast<long>(der.size()));
  if (!sig) return false;
  const BIGNUM* r = nullptr;
  const BIGNUM* s = nullptr;
  ECDSA_SIG_get0(sig, &r, &s);
  char* rh = BN_bn2hex(r);
  char* sh = BN_bn2hex(s);
  bool ok = rh && sh;
  // Joins the two numbers, each written as hex by BN_bn2hex, with a bar between them.
  if (ok) *text = std::string(rh) + "|" + sh;
  OPENSSL_free(rh);
  OPENSSL_free(sh);
  ECDSA_SIG_free(sig);
  return ok;
}

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// The DER signature of "R|S", or false for any other text.
bool ParseSignatureText(const uint8_t* text, int32_t length, std::string* der) {
  std::string s(reinterpret_cast<const char*>(text), static_cast<size_t>(length));
  size_t bar = s.find('|');
  // Rejects text with no bar or with an empty side. A second bar fails the hex check below,
  // because only the first bar is exempt.
  if (bar == std::string::npos || bar == 0 || bar + 1 == s.size()) return false;
  for (size_t i = 0; i < s.size(); ++i)
    if (i != bar && !IsHexDigit(s[i])) return false;
  BIGNUM* r = nullptr;
  BIGNUM* sv = nullptr;
  std::string rText = s.substr(0, bar), sText = s.substr(bar + 1);
  ECDSA_SIG* sig = ECDSA_SIG_new();
  // BN_hex2bn returns how many hex digits it consumed, so comparing that with the text length
  // makes any leftover character fail. On success ECDSA_SIG_set0 takes both numbers, so they are
  // freed only on the failure path.
  bool ok = sig && BN_hex2bn(&r, rText.c_str()) == static_cast<int>(rText.size()) &&
            BN_hex2bn(&sv, sText.c_str()) == static_cast<int>(sText.size()) && ECDSA_SIG_set0(sig, r, sv) == 1;
  if (!ok) {
    BN_free(r);
    BN_free(sv);
    ECDSA_SIG_free(sig);
    return false;
  }
  unsigned char* encoded = nullptr;
  // Given a null pointer, i2d allocates the DER buffer itself. The buffer is copied out and then
  // released.
  int n = i2d_ECDSA_SIG(sig, &encoded);
  ECDSA_SIG_free(sig);
  if (n <= 0) return false;
  der->assign(reinterpret_cast<char*>(encoded), static_cast<size_t>(n));
  OPENSSL_free(encoded);
  return true;
}

}  // namespace

int CryptoGenerateKeyPair(uint8_t** privateOut, int32_t* privateLength, uint8_t** publicOut,
                          int32_t* publicLength, const uint8_t* seed, int32_t seedLength,
                          uint32_t identifier) {
  // Both result pairs are cleared before validation, so callers never see stale pointers on
  // failure.
  ClearOut(privateOut, privateLength);
  ClearOut(publicOut, publicLength);
  if (!privateOut || !privateLength || !publicOut || !publicLength) return CRYPTO_E_ARG;
  std::string priv, pub;
  int r;
  switch (FamilyOf(identifier)) {
    case kEc: {
      const Curve* curve = CurveOf(identifier);
      if (!curve) return CRYPTO_E_ALGORITHM;
      r = GenerateEc(*curve, seed, seedLength, &priv, &pub);
      break;
    }
    // For RSA, the high half indexes the size table in GenerateRsa.
    case kRsa: r = GenerateRsa(identifier >> 16, &priv, &pub); break;
    default: return CRYPTO_E_ALGORITHM;
  }
  if (r == CRYPTO_OK) r = Hand(priv, privateOut, privateLength);
  if (r == CRYPTO_OK) {
    r = Hand(pub, publicOut, publicLength);
    // If the public copy cannot be allocated, the private copy already handed out is wiped and
    // freed. The caller therefore receives both keys or neither.
    if (r != CRYPTO_OK) {
      OPENSSL_cleanse(*privateOut, static_cast<size_t>(*privateLength));
      free(*privateOut);
      ClearOut(privateOut, privateLength);
    }
  }
  // The intermediate private key string is wiped on every path after generation.
  if (!priv.empty()) OPENSSL_cleanse(&priv[0], priv.size());
  return r;
}

int32_t CryptoBuildRSAKeyBlob(const uint8_t* n, int32_t nLength, const uint8_t* e, int32_t eLength,
                              const uint8_t* d, int32_t dLength, uint8_t** out) {
  if (out) *out = nullptr;
  // n and e are required, while d may be absent with a length of 0. The function returns the blob
  // length on success and -1 on any failure.
  if (!out || !Present(n, nLength) || !Present(e, eLength) || dLength < 0 || (dLength > 0 && !d)) return -1;
  RsaKeyParts parts{n, static_cast<uint32_t>(nLength), e, static_cast<uint32_t>(eLength),
                    d, static_cast<uint32_t>(dLength)};
  std::string blob;
  try {
    blob = BuildRsaKeyBlob(parts);
  } catch (...) {
    return -1;
  }
  int32_t length = 0;
  int r = Hand(blob, out, &length);
  // The blob is wiped because it may contain d.
  OPENSSL_cleanse(&blob[0], blob.size());
  return r == CRYPTO_OK ? length : -1;
}

int CryptoPublicKeyEncrypt(const uint8_t* message, int32_t length, const uint8_t* key,
                           int32_t keyLength, uint8_t** out, int32_t* outLength,
                           uint32_t identifier) {
  ClearOut(out, outLength);
  uint32_t family = FamilyOf(identifier);
  // Family 0 is ECIES, 1 is RSA with PKCS#1 padding and 2 is the RSA trailer format. Anything
  // above is rejected before the arguments are checked.
  if (family > kRsaTrailer) return CRYPTO_E_ALGORITHM;
  if (!Present(message, length) || !Present(key, keyLength) || !out || !outLength) return CRYPTO_E_ARG;
  if (family == kEc) {
    const Curve* curve = CurveOf(identifier);
    if (!curve) return CRYPTO_E_ALGORITHM;
    // For EC, the key is the recipient's public point, which is checked on import.
    PkeyPtr recipient = ImportEcPublic(*curve, key, static_cast<size_t>(keyLength));
    if (!recipient) return CRYPTO_E_KEY;
    return EciesEncrypt(message, length, recipient.get(), *curve, out, outLength);
  }
  std::string result;
  int r = RsaEncrypt(message, length, key, keyLength, family, &result);
  return r == CRYPTO_OK ? Hand(result, out, outLength) : r;
}

int CryptoPublicKeyDecrypt(const uint8_t* ciphertext, int32_t length, const uint8_t* key,
                           int32_t keyLength, uint8_t** out, int32_t* outLength,
                           uint32_t identifier) {
  ClearOut(out, outLength);
  uint32_t family = FamilyOf(identifier);
  if (family > kRsaTrailer) return CRYPTO_E_ALGORITHM;
  // Unlike encryption, the key may have length 0 here. An empty EC scalar is then refused by
  // ImportEcPrivate; for RSA, ImportRsaKey decides.
  if (!Present(ciphertext, length) || !key || keyLength < 0 || !out || !outLength) return CRYPTO_E_ARG;
  if (family == kEc) {
    const Curve* curve = CurveOf(identifier);
    if (!curve) return CRYPTO_E_ALGORITHM;
    PkeyPtr own = ImportEcPrivate(*curve, key, static_cast<size_t>(keyLength));
    if (!own) return CRYPTO_E_KEY;
    return EciesDecrypt(ciphertext, length, own.get(), *curve, out, outLength);
  }
  std::string result;
  int r = RsaDecrypt(ciphertext, length, key, keyLength, family, &result);
  if (r == CRYPTO_OK) r = Hand(result, out, outLength);
  // The decrypted copy in the string is wiped whether or not it was handed out.
  if (!result.empty()) OPENSSL_cleanse(&result[0], result.size());
  return r;
}

int CryptoSign(const uint8_t* data, int32_t length, const uint8_t* privateKey, int32_t keyLength,
               uint8_t** signature, int32_t* signatureLength, uint32_t identifier) {
  ClearOut(signature, signatureLength);
  uint32_t family = FamilyOf(identifier);
  // The trailer family has no signature form.
  if (family != kEc && family != kRsa) return CRYPTO_E_ALGORITHM;
  if (!Present(data, length) || !Present(privateKey, keyLength) || !signature || !signatureLength)
    return CRYPTO_E_ARG;
  std::string result;
  if (family == kEc) {
    const Curve* curve = CurveOf(identifier);
    if (!curve) return CRYPTO_E_ALGORITHM;
    PkeyPtr own = ImportEcPrivate(*curve, privateKey, static_cast<size_t>(keyLength));
    if (!own) return CRYPTO_E_KEY;
    PkeyCtxPtr ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, own.get(), nullptr));
    // The buffer starts at the maximum signature size and is cut to the DER length actually
    // produced. The input is signed as given, with no digest computed here.
    std::string der(static_cast<size_t>(EVP_PKEY_get_size(own.get())), '\0');
    size_t size = der.size();
    if (!ctx || EVP_PKEY_sign_init(ctx.get()) != 1 ||
        EVP_PKEY_sign(ctx.get(), reinterpret_cast<unsigned char*>(&der[0]), &size, data,
                      static_cast<size_t>(length)) != 1)
      return 106;
    der.resize(size);
    // The returned signature is the text form "R|S", not DER.
    if (!SignatureText(der, &result)) return 106;
  } else {
    PkeyPtr rsa = ImportRsaKey(privateKey, static_cast<size_t>(keyLength), true);
    if (!rsa) return CRYPTO_E_KEY;
    // Applies PKCS#1 type 1 padding over the input as given. The result is the raw signature, as
    // long as the modulus.
    int r = RunRsa(rsa.get(), RsaOp::kSign, RSA_PKCS1_PADDING, data, static_cast<size_t>(length), &result);
    if (r != CRYPTO_OK) return r;
  }
  return Hand(result, signature, signatureLength);
}

int CryptoVerify(const uint8_t* data, int32_t length, const uint8_t* publicKey, int32_t keyLength,
                 const uint8_t* signature, int32_t signatureLength, uint32_t identifier,
                 int32_t* valid) {
  // valid starts at 0, so every early return leaves a negative answer.
  if (valid) *valid = 0;
  uint32_t family = FamilyOf(identifier);
  if (family != kEc && family != kRsa) return CRYPTO_E_ALGORITHM;
  if (!Present(data, length) || !Present(publicKey, keyLength) || !signature || signatureLength < 0 || !valid)
    return CRYPTO_E_ARG;
  if (family == kEc) {
    const Curve* curve = CurveOf(identifier);
    if (!curve) return CRYPTO_E_ALGORITHM;
    PkeyPtr peer = ImportEcPublic(*curve, publicKey, static_cast<size_t>(keyLength));
    if (!peer) return CRYPTO_E_KEY;
    std::string der;
    // Text that is not a well-formed "R|S" counts as a failed verification, not an error: the call
    // succeeds with valid left at 0.
    if (!ParseSignatureText(signature, signatureLength, &der)) return CRYPTO_OK;
    PkeyCtxPtr ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, peer.get(), nullptr));
    if (!ctx || EVP_PKEY_verify_init(ctx.get()) != 1) return CRYPTO_E_FAIL;
    *valid = EVP_PKEY_verify(ctx.get(), reinterpret_cast<const unsigned char*>(der.data()), der.size(), data,
                             static_cast<size_t>(length)) == 1;
    return CRYPTO_OK;
  }
  PkeyPtr rsa = ImportRsaKey(publicKey, static_cast<size_t>(keyLength), false);
  if (!rsa) return CRYPTO_E_KEY;
  // An RSA signature must be exactly as long as the modulus. Any other length is reported as
  // CRYPTO_E_FILE.
  if (signatureLength != EVP_PKEY_get_size(rsa.get())) return CRYPTO_E_FILE;
  std::string recovered;
  int r = RunRsa(rsa.get(), RsaOp::kRecover, RSA_PKCS1_PADDING, signature, static_cast<size_t>(signatureLength),
                 &recovered);
  if (r != CRYPTO_OK) return r;
  *valid = recovered.size() == static_cast<size_t>(length) && memcmp(recovered.data(), data, recovered.size()) == 0;
  return CRYPTO_OK;
}

int CryptoECDH(const uint8_t* publicKey, int32_t publicLength, const uint8_t* privateKey,
               int32_t privateLength, uint8_t** out, int32_t* outLength, uint32_t identifier) {
  ClearOut(out, outLength);
  if (FamilyOf(identifier) != kEc) return CRYPTO_E_ALGORITHM;
  const Curve* curve = CurveOf(identifier);
  if (!curve) return CRYPTO_E_ALGORITHM;
  if (!Present(publicKey, publicLength) || !Present(privateKey, privateLength) || !out || !outLength)
    return CRYPTO_E_ARG;
  // Both keys are imported before either is checked. A bad public point and a zero or empty scalar
  // both give CRYPTO_E_KEY.
  PkeyPtr peer = ImportEcPublic(*curve, publicKey, static_cast<size_t>(publicLength));
  PkeyPtr own = ImportEcPrivate(*curve, privateKey, static_cast<size_t>(privateLength));
  if (!peer || !own) return CRYPTO_E_KEY;
  std::string shared;
  if (!EcSharedX(own.get(), peer.get(), &shared)) return CRYPTO_E_KEY;
  uint8_t* digest = nullptr;
  int32_t digestLength = 0;
  // The shared x-coordinate is hashed with SHA-1, so the result is always 20 bytes, whatever the
  // curve.
  int r = CryptoDigest(reinterpret_cast<const uint8_t*>(shared.data()), static_cast<int32_t>(shared.size()),
                       &digest, &digestLength, CRYPTO_SHA1);
  // The raw shared value is wiped whether or not hashing succeeded.
  OPENSSL_cleanse(&shared[0], shared.size());
  if (r != CRYPTO_OK) return r;
  *out = digest;
  *outLength = digestLength;
  return CRYPTO_OK;
}
