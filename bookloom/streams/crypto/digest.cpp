// Digests of buffers and files, and HMAC.
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <stdio.h>
#include <stdlib.h>

#include "crypto_api.h"
#include "crypto_internal.h"

using crypto_internal::ClearOut;

namespace {

// Maps an identifier to a libcrypto digest. MD4 and every other value give null, so each caller
// decides whether null is acceptable.
const EVP_MD* DigestOf(uint32_t identifier) {
  switch (identifier) {
    case CRYPTO_SHA1: return EVP_sha1();
    case CRYPTO_MD5: return EVP_md5();
    case CRYPTO_SHA256: return EVP_sha256();
    default: return nullptr;
  }
}

// Closes the file on every return path of CryptoFileDigest, including the early ones. A null
// handle is left alone.
struct FileCloser {
  FILE* f;
  ~FileCloser() {
    if (f) fclose(f);
  }
};

}  // namespace

int CryptoDigest(const uint8_t* data, int32_t length, uint8_t** out, int32_t* outLength,
                 uint32_t identifier) {
  ClearOut(out, outLength);
  const EVP_MD* md = DigestOf(identifier);
  // The algorithm is checked before the arguments, so an unknown identifier reports
  // CRYPTO_E_ALGORITHM even when the buffers are also bad. MD4 passes here with md still null.
  if (!md && identifier != CRYPTO_MD4) return CRYPTO_E_ALGORITHM;
  if ((!data && length != 0) || length < 0 || !out || !outLength) return CRYPTO_E_ARG;
  static const uint8_t kEmpty = 0;
  // An empty input may arrive as null with length 0. Pointing at a static byte keeps every digest
  // routine from receiving a null pointer.
  if (!data) data = &kEmpty;
  // MD4 has no EVP entry here, so its 16-byte size is fixed by hand.
  int size = md ? EVP_MD_get_size(md) : 16;
  uint8_t* result = static_cast<uint8_t*>(malloc(static_cast<size_t>(size)));
  if (!result) return CRYPTO_E_MEMORY;
  if (md) {
    unsigned int got = 0;
    if (EVP_Digest(data, static_cast<size_t>(length), result, &got, md, nullptr) != 1) {
      free(result);
      return CRYPTO_E_FAIL;
    }
  } else {
    crypto_internal::Md4(data, static_cast<size_t>(length), result);
  }
  *out = result;
  *outLength = size;
  return CRYPTO_OK;
}

int CryptoFileDigest(const char* path, uint8_t** out, int32_t* outLength, uint32_t identifier) {
  ClearOut(out, outLength);
  const EVP_MD* md = DigestOf(identifier);
  if (!md) return CRYPTO_E_ALGORITHM;
  if (!out || !outLength) return CRYPTO_E_ARG;
  // SHA-1 reports a missing file as a file error, the others as a general
  // failure; callers tell the two apart.
  int openFailure = identifier == CRYPTO_SHA1 ? CRYPTO_E_FILE : CRYPTO_E_FAIL;
  // A null path is treated like a file that cannot be opened.
  FileCloser file{path ? fopen(path, "rb") : nullptr};
  if (!file.f) return openFailure;
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  if (!ctx) return CRYPTO_E_MEMORY;
  int size = EVP_MD_get_size(md);
  uint8_t* result = static_cast<uint8_t*>(malloc(static_cast<size_t>(size)));
  int code = result ? CRYPTO_OK : CRYPTO_E_MEMORY;
  if (code == CRYPTO_OK && EVP_DigestInit_ex(ctx, md, nullptr) != 1) code = CRYPTO_E_FAIL;
  uint8_t piece[1024];
  // Reads in 1024-byte pieces. A short read ends the loop, and ferror then separates end of file
  // from a read error. A file of exactly 2048 bytes takes two full reads and a third that returns
  // 0.
  while (code == CRYPTO_OK) {
    size_t got = fread(piece, 1, sizeof piece, file.f);
    if (got > 0 && EVP_DigestUpdate(ctx, piece, got) != 1) code = CRYPTO_E_FAIL;
    if (got < sizeof piece) {
      if (ferror(file.f)) code = CRYPTO_E_CHECK;
      break;
    }
  }
  unsigned int got = 0;
  // The digest is finalized only when every update succeeded, so a failed read never produces a
  // digest.
  if (code == CRYPTO_OK && EVP_DigestFinal_ex(ctx, result, &got) != 1) code = CRYPTO_E_FAIL;
  EVP_MD_CTX_free(ctx);
  if (code != CRYPTO_OK) {
    free(result);
    return code;
  }
  *out = result;
  *outLength = size;
  return CRYPTO_OK;
}

int CryptoHMAC(const uint8_t* key, int32_t keyLength, const uint8_t* data, int32_t dataLength,
               uint8_t** out, int32_t* outLength, uint32_t identifier) {
  ClearOut(out, outLength);
  // Only SHA-1 and MD5 are accepted. SHA-256 and MD4 fall to CRYPTO_E_FAIL rather than
  // CRYPTO_E_ALGORITHM.
  const EVP_MD* md = identifier == CRYPTO_SHA1 || identifier == CRYPTO_MD5 ? DigestOf(identifier) : nullptr;
  if (!md) return CRYPTO_E_FAIL;
  if ((!key && keyLength != 0) || keyLength < 0 || (!data && dataLength != 0) || dataLength < 0 ||
      !out || !outLength)
    return CRYPTO_E_ARG;
  static const uint8_t kEmpty = 0;
  // 64 bytes exceeds either accepted digest (20 for SHA-1, 16 for MD5). The reported length is the
  // count HMAC actually wrote.
  uint8_t* result = static_cast<uint8_t*>(calloc(64, 1));
  if (!result) return CRYPTO_E_MEMORY;
  unsigned int got = 0;
  if (!HMAC(md, key ? key : &kEmpty, keyLength, data ? data : &kEmpty, static_cast<size_t>(dataLength),
            result, &got)) {
    free(result);
    return CRYPTO_E_FAIL;
  }
  *out = result;
  *outLength = static_cast<int32_t>(got);
  return CRYPTO_OK;
}
