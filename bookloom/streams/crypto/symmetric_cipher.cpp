// CryptoEncrypt / CryptoDecrypt dispatch and the AES family.
#include <openssl/evp.h>

#include <stdlib.h>
#include <string.h>

#include "crypto_api.h"
#include "crypto_internal.h"

using crypto_internal::ClearOut;

namespace {

// Accepts 0 to 2 and 0x10000 to 0x10002. Aes takes the mode from the high 16 bits and never reads
// the low ones.
bool IsAes(uint32_t identifier) {
  return identifier <= 2 || (identifier >= 0x10000 && identifier <= 0x10002);
}

bool IsTripleDes(uint32_t identifier) {
  return identifier == CRYPTO_3DES_CBC_CTS || identifier == CRYPTO_3DES_CFB ||
         identifier == CRYPTO_3DES_OFB;
}

// A key length other than 16, 24 or 32 gives null, which Aes reports as CRYPTO_E_FAIL. For
// example, a 40-byte key passes the multiple-of-8 check and ends here.
const EVP_CIPHER* AesCipher(bool cbc, int32_t keyLength) {
  switch (keyLength) {
    case 16: return cbc ? EVP_aes_128_cbc() : EVP_aes_128_ctr();
    case 24: return cbc ? EVP_aes_192_cbc() : EVP_aes_192_ctr();
    case 32: return cbc ? EVP_aes_256_cbc() : EVP_aes_256_ctr();
    default: return nullptr;
  }
}

int Aes(bool encrypt, const uint8_t* data, int32_t length, const uint8_t* key, int32_t keyLength,
        const uint8_t* iv, int32_t ivLength, uint8_t** out, int32_t* outLength,
        uint32_t identifier) {
  ClearOut(out, outLength);
  if (!data || length <= 0 || !key || keyLength <= 0 || !iv || ivLength != 16 || !out || !outLength)
    return CRYPTO_E_ARG;
  // A 10-byte key fails here with CRYPTO_E_ALGORITHM, before any cipher is looked up.
  if (keyLength % 8 != 0) return CRYPTO_E_ALGORITHM;
  uint32_t mode = identifier & 0xFFFF0000u;
  // A high half of 0 means counter mode, where any length works.
  if (mode != 0 && mode != CRYPTO_AES_CBC) return CRYPTO_E_ALGORITHM;
  bool cbc = mode == CRYPTO_AES_CBC;
  const EVP_CIPHER* cipher = AesCipher(cbc, keyLength);
  if (!cipher) return CRYPTO_E_FAIL;

  // CBC works on whole blocks: encryption zero-pads the input, decryption
  // takes what it is given (a ragged tail cannot be decrypted).
  int32_t total = length;
  if (cbc) {
    if (!encrypt && length % 16 != 0) return CRYPTO_E_ARG;
    // The bound comes before the rounding, so adding 15 cannot overflow int32_t.
    if (length > INT32_MAX - 15) return CRYPTO_E_ARG;
    // For example, 17 rounds up to 32, while 32 stays 32.
    total = (length + 15) / 16 * 16;
  }
  // The cast drops const only to share one variable with padded; EVP_CipherUpdate takes its input
  // as read-only.
  uint8_t* input = const_cast<uint8_t*>(data);
  uint8_t* padded = nullptr;
  // Only CBC encryption of a ragged length copies the data, into a zero-filled buffer.
  if (total != length) {
    padded = static_cast<uint8_t*>(calloc(static_cast<size_t>(total), 1));
    if (!padded) return CRYPTO_E_MEMORY;
    memcpy(padded, data, static_cast<size_t>(length));
    input = padded;
  }
  uint8_t* result = static_cast<uint8_t*>(malloc(static_cast<size_t>(total)));
  if (!result) {
    free(padded);
    return CRYPTO_E_MEMORY;
  }
  int code = CRYPTO_E_FAIL;
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  int produced = 0, last = 0;
  // Padding is off because the input is already whole blocks for CBC, and counter mode is a
  // stream. Final then adds nothing, and produced + last must equal total.
  if (ctx && EVP_CipherInit_ex(ctx, cipher, nullptr, key, iv, encrypt ? 1 : 0) == 1 &&
      EVP_CIPHER_CTX_set_padding(ctx, 0) == 1 &&
      EVP_CipherUpdate(ctx, result, &produced, input, total) == 1 &&
      EVP_CipherFinal_ex(ctx, result + produced, &last) == 1 && produced + last == total)
    code = CRYPTO_OK;
  else if (!ctx)
    code = CRYPTO_E_MEMORY;
  EVP_CIPHER_CTX_free(ctx);
  free(padded);
  if (code != CRYPTO_OK) {
    free(result);
    return code;
  }
  *out = result;
  *outLength = total;
  return CRYPTO_OK;
}

}  // namespace

int AesEncrypt(const uint8_t* data, int32_t length, const uint8_t* key, int32_t keyLength,
               const uint8_t* iv, int32_t ivLength, uint8_t** out, int32_t* outLength,
               uint32_t identifier) {
  return Aes(true, data, length, key, keyLength, iv, ivLength, out, outLength, identifier);
}

int AesDecrypt(const uint8_t* data, int32_t length, const uint8_t* key, int32_t keyLength,
               const uint8_t* iv, int32_t ivLength, uint8_t** out, int32_t* outLength,
               uint32_t identifier) {
  return Aes(false, data, length, key, keyLength, iv, ivLength, out, outLength, identifier);
}

int CryptoEncrypt(const uint8_t* data, int32_t length, const uint8_t* key, int32_t keyLength,
                  const uint8_t* iv, int32_t ivLength, uint8_t** out, int32_t* outLength,
                  uint32_t identifier) {
  // The outputs are cleared before dispatch, so an unknown identifier also leaves out null and
  // outLength zero.
  ClearOut(out, outLength);
  // Triple DES is checked first and receives only the high 16 bits of the identifier.
  if (IsTripleDes(identifier))
    return TripleDesEncrypt(data, length, key, keyLength, iv, ivLength, out, outLength,
                            identifier & 0xFFFF0000u);
  if (IsAes(identifier))
    return AesEncrypt(data, length, key, keyLength, iv, ivLength, out, outLength, identifier);
  return CRYPTO_E_ALGORITHM;
}

int CryptoDecrypt(const uint8_t* data, int32_t length, const uint8_t* key, int32_t keyLength,
                  const uint8_t* iv, int32_t ivLength, uint8_t** out, int32_t* outLength,
                  uint32_t identifier) {
  ClearOut(out, outLength);
  if (IsTripleDes(identifier))
    return TripleDesDecrypt(data, length, key, keyLength, iv, ivLength, out, outLength,
                            identifier & 0xFFFF0000u);
  if (IsAes(identifier))
    return AesDecrypt(data, length, key, keyLength, iv, ivLength, out, outLength, identifier);
  return CRYPTO_E_ALGORITHM;
}
