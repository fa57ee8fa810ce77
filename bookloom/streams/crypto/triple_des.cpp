// Triple-DES (E(K3, D(K2, E(K1, block)))): CBC with ciphertext stealing on
// the ECB primitive, CFB and OFB with 64-bit feedback.
#include <openssl/evp.h>

#include <stdlib.h>
#include <string.h>

#include "crypto_api.h"
#include "crypto_internal.h"

using crypto_internal::ClearOut;

namespace {

constexpr int kBlock = 8;

// One triple-DES context per call: the 24-byte key (K3 all zero for a
// 16-byte key) lives on the caller's stack.
class CDesEde3 {
 public:
  CDesEde3() : ctx_(EVP_CIPHER_CTX_new()) {}
  ~CDesEde3() { EVP_CIPHER_CTX_free(ctx_); }
  CDesEde3(const CDesEde3&) = delete;
  CDesEde3& operator=(const CDesEde3&) = delete;

  bool Init(const EVP_CIPHER* cipher, const uint8_t* key, int32_t keyLength, const uint8_t* iv,
            bool encrypt) {
    uint8_t full[24] = {};
    memcpy(full, key, static_cast<size_t>(keyLength));
    bool ok = ctx_ && EVP_CipherInit_ex(ctx_, cipher, nullptr, full, iv, encrypt ? 1 : 0) == 1 &&
              EVP_CIPHER_CTX_set_padding(ctx_, 0) == 1;
    OPENSSL_cleanse(full, sizeof full);
    return ok;
  }
  bool Run(const uint8_t* in, int length, uint8_t* out) {
    int produced = 0;
    return EVP_CipherUpdate(ctx_, out, &produced, in, length) == 1 && produced == length;
  }

 private:
  EVP_CIPHER_CTX* ctx_;
};

void Xor(uint8_t* target, const uint8_t* a, const uint8_t* b, int n) {
  for (int i = 0; i < n; ++i) target[i] = a[i] ^ b[i];
}

// CBC with ciphertext stealing: the last (possibly partial) block is padded
// with zeros and chained, its ciphertext takes the place of the block
// before, and that block's ciphertext, cut to the last block's length, goes
// last.
bool CtsEncrypt(CDesEde3& des, const uint8_t* in, int32_t n, const uint8_t* iv, uint8_t* out) {
  uint8_t x[kBlock];
  if (n == kBlock) {
    Xor(x, in, iv, kBlock);
    return des.Run(x, kBlock, out);
  }
  int32_t lastLength = (n - 1) % kBlock + 1;
  int32_t lastOffset = n - lastLength;
  const uint8_t* previous = iv;
  for (int32_t at = 0; at < lastOffset; at += kBlock) {
    Xor(x, in + at, previous, kBlock);
    if (!des.Run(x, kBlock, out + at)) return false;
    previous = out + at;
  }
  uint8_t stolen[kBlock];
  memcpy(stolen, previous, kBlock);
  uint8_t padded[kBlock] = {};
  memcpy(padded, in + lastOffset, static_cast<size_t>(lastLength));
  Xor(x, padded, stolen, kBlock);
  if (!des.Run(x, kBlock, out + lastOffset - kBlock)) return false;
  memcpy(out + lastOffset, stolen, static_cast<size_t>(lastLength));
  return true;
}

bool CtsDecrypt(CDesEde3& des, const uint8_t* in, int32_t n, const uint8_t* iv, uint8_t* out) {
  uint8_t x[kBlock];
  if (n == kBlock) {
    if (!des.Run(in, kBlock, x)) return false;
    Xor(out, x, iv, kBlock);
    return true;
  }
  int32_t lastLength = (n - 1) % kBlock + 1;
  int32_t lastOffset = n - lastLength;
  int32_t swappedOffset = lastOffset - kBlock;
  const uint8_t* previous = iv;
  for (int32_t at = 0; at < swappedOffset; at += kBlock) {
    if (!des.Run(in + at, kBlock, x)) return false;
    Xor(out + at, x, previous, kBlock);
    previous = in + at;
  }
  // D(X) = C(m-1) XOR (P(m) + zeros): the stolen prefix gives P(m), the
  // rest of D(X) restores the tail of C(m-1).
  uint8_t dx[kBlock];
  if (!des.Run(in + swappedOffset, kBlock, dx)) return false;
  uint8_t lastCipher[kBlock];
  memcpy(lastCipher, in + lastOffset, static_cast<size_t>(lastLength));
  memcpy(lastCipher + lastLength, dx + lastLength, static_cast<size_t>(kBlock - lastLength));
  Xor(out + lastOffset, dx, lastCipher, lastLength);
  if (!des.Run(lastCipher, kBlock, x)) return false;
  Xor(out + swappedOffset, x, previous, kBlock);
  return true;
}

int TripleDes(bool encrypt, const uint8_t* data, int32_t length, const uint8_t* key,
              int32_t keyLength, const uint8_t* iv, int32_t ivLength, uint8_t** out,
              int32_t* outLength, uint32_t identifier) {
  ClearOut(out, outLength);
  uint32_t mode = identifier & 0xFFFF0000u;
  if (!data || length <= 0 || !key || !iv || ivLength < kBlock || !out || !outLength)
    return CRYPTO_E_ARG;
  // Shorter keys would be zero-filled into weak ones.
  if (keyLength != 16 && keyLength != 24) return CRYPTO_E_ARG;
  const EVP_CIPHER* cipher;
  switch (mode) {
    case CRYPTO_3DES_CBC_CTS & 0xFFFF0000u:
      if (length < kBlock) return CRYPTO_E_ARG;
      cipher = EVP_des_ede3_ecb();
      break;
    case CRYPTO_3DES_CFB & 0xFFFF0000u: cipher = EVP_des_ede3_cfb64(); break;
    case CRYPTO_3DES_OFB & 0xFFFF0000u: cipher = EVP_des_ede3_ofb(); break;
    default: return CRYPTO_E_ALGORITHM;
  }
  uint8_t* result = static_cast<uint8_t*>(malloc(static_cast<size_t>(length)));
  if (!result) return CRYPTO_E_MEMORY;
  CDesEde3 des;
  bool ok = des.Init(cipher, key, keyLength, iv, encrypt);
  if (ok && cipher == EVP_des_ede3_ecb())
    ok = encrypt ? CtsEncrypt(des, data, length, iv, result) : CtsDecrypt(des, data, length, iv, result);
  else if (ok)
    ok = des.Run(data, length, result);
  if (!ok) {
    free(result);
    return CRYPTO_E_FAIL;
  }
  *out = result;
  *outLength = length;
  return CRYPTO_OK;
}

}  // namespace

int TripleDesEncrypt(const uint8_t* data, int32_t length, const uint8_t* key, int32_t keyLength,
                     const uint8_t* iv, int32_t ivLength, uint8_t** out, int32_t* outLength,
                     uint32_t identifier) {
  return TripleDes(true, data, length, key, keyLength, iv, ivLength, out, outLength, identifier);
}

int TripleDesDecrypt(const uint8_t* data, int32_t length, const uint8_t* key, int32_t keyLength,
                     const uint8_t* iv, int32_t ivLength, uint8_t** out, int32_t* outLength,
                     uint32_t identifier) {
  return TripleDes(false, data, length, key, keyLength, iv, ivLength, out, outLength, identifier);
}
