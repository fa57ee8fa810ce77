// The EPUB library's cryptographic front end: a plain C interface over
// libcrypto. This room owns ciphers, digests, MACs, random values, base64,
// big numbers and the public-key operations; it uses libcrypto only and
// nothing of the stream library (the cipher stream stands on it, not the
// other way round).
//
// Conventions of every function:
//   - Inputs are (pointer, signed 32-bit length) pairs. Outputs are a pointer
//     to a result pointer and a pointer to a 32-bit result length.
//   - Results are allocated with malloc; the caller frees them with free.
//     On failure the result pointer is null (unless a function says
//     otherwise) and the result length 0.
//   - File paths are 8-bit texts in the system code page (fopen).
//   - Lengths stored inside binary blobs are 32-bit little-endian.
//
// Result codes:
//   0 success
//   1 bad argument, or the operation produced nothing
//   2 memory exhausted
//   3 read error, or a check value did not match
//   4 building or generating a key failed
//   5 opening a file failed, or a cipher step inside a composite operation failed
//   6 general failure
//   7 unsupported algorithm identifier
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
  CRYPTO_OK = 0,
  CRYPTO_E_ARG = 1,
  CRYPTO_E_MEMORY = 2,
  CRYPTO_E_CHECK = 3,
  CRYPTO_E_KEY = 4,
  CRYPTO_E_FILE = 5,
  CRYPTO_E_FAIL = 6,
  CRYPTO_E_ALGORITHM = 7,
};

// ---------------------------------------------------------------------------
// Symmetric ciphers
//
// Identifiers of CryptoEncrypt and CryptoDecrypt (high half: mode, low half:
// family):
//   0, 1, 2                    AES in counter mode; the key length (16, 24 or
//                              32 bytes) selects AES-128, -192 or -256. The
//                              16-byte IV is the first counter block, counted
//                              up as one 128-bit big-endian number per block.
//                              Result length = input length.
//   0x10000, 0x10001, 0x10002  AES in CBC mode. Encryption zero-pads the last
//                              block: (length + 15) / 16 * 16 bytes out.
//                              Decryption returns input-length bytes; the
//                              padding zeros stay.
//   0x3000A                    triple-DES, CBC with ciphertext stealing
//                              (input of at least 8 bytes; the last two
//                              blocks come out swapped, also for whole blocks)
//   0x4000A                    triple-DES, CFB with 64-bit feedback
//   0x5000A                    triple-DES, OFB with 64-bit feedback
// Triple-DES takes a 16- or 24-byte key: K1, K2, K3 = bytes 0-7, 8-15, 16-23
// (a 16-byte key has an all-zero K3), and the first 8 bytes of the IV.
// Triple-DES results have the input's length.
//
// AES codes: 1 for a null or empty input or key, or an IV that is not 16
// bytes; 7 for a key length that is not a multiple of 8; 6 for a key of
// another length than 16, 24 or 32 bytes. Triple-DES codes: 1 for a null or
// empty input or IV, a key that is not 16 or 24 bytes, or a CBC input
// shorter than 8 bytes. Both: 2 for memory, 7 for an unknown identifier.
// ---------------------------------------------------------------------------
#define CRYPTO_AES_CTR 0u
#define CRYPTO_AES_CBC 0x10000u
#define CRYPTO_3DES_CBC_CTS 0x3000Au
#define CRYPTO_3DES_CFB 0x4000Au
#define CRYPTO_3DES_OFB 0x5000Au

int CryptoEncrypt(const uint8_t* data, int32_t length, const uint8_t* key, int32_t keyLength,
                  const uint8_t* iv, int32_t ivLength, uint8_t** out, int32_t* outLength,
                  uint32_t identifier);
int CryptoDecrypt(const uint8_t* data, int32_t length, const uint8_t* key, int32_t keyLength,
                  const uint8_t* iv, int32_t ivLength, uint8_t** out, int32_t* outLength,
                  uint32_t identifier);

// The two families behind CryptoEncrypt and CryptoDecrypt, same arguments.
int AesEncrypt(const uint8_t* data, int32_t length, const uint8_t* key, int32_t keyLength,
               const uint8_t* iv, int32_t ivLength, uint8_t** out, int32_t* outLength,
               uint32_t identifier);
int AesDecrypt(const uint8_t* data, int32_t length, const uint8_t* key, int32_t keyLength,
               const uint8_t* iv, int32_t ivLength, uint8_t** out, int32_t* outLength,
               uint32_t identifier);
int TripleDesEncrypt(const uint8_t* data, int32_t length, const uint8_t* key, int32_t keyLength,
                     const uint8_t* iv, int32_t ivLength, uint8_t** out, int32_t* outLength,
                     uint32_t identifier);
int TripleDesDecrypt(const uint8_t* data, int32_t length, const uint8_t* key, int32_t keyLength,
                     const uint8_t* iv, int32_t ivLength, uint8_t** out, int32_t* outLength,
                     uint32_t identifier);

// RC4 keyed with the whole key; *out receives `length` bytes. 1 for an empty
// or null key or input, 2 for memory.
int CryptoRC4(const uint8_t* data, int32_t length, const uint8_t* key, int32_t keyLength,
              uint8_t** out);

// ---------------------------------------------------------------------------
// Digests and MAC
//
// Digest identifiers: 0 SHA-1 (20 bytes), 256 MD5 (16), 512 SHA-256 (32),
// 768 MD4 (16, buffers only).
// ---------------------------------------------------------------------------
#define CRYPTO_SHA1 0u
#define CRYPTO_MD5 256u
#define CRYPTO_SHA256 512u
#define CRYPTO_MD4 768u

// 7 for another identifier, 2 for memory.
int CryptoDigest(const uint8_t* data, int32_t length, uint8_t** out, int32_t* outLength,
                 uint32_t identifier);
// Digests a file read in pieces of 1024 bytes. A file that cannot be opened
// gives 5 for SHA-1 and 6 for MD5 and SHA-256; a read error 3; 7 for another
// identifier (MD4 included); 2 for memory.
int CryptoFileDigest(const char* path, uint8_t** out, int32_t* outLength, uint32_t identifier);
// HMAC with SHA-1 (0, 20 bytes) or MD5 (256, 16 bytes) in a 64-byte result
// buffer; any other identifier gives 6; 2 for memory.
int CryptoHMAC(const uint8_t* key, int32_t keyLength, const uint8_t* data, int32_t dataLength,
               uint8_t** out, int32_t* outLength, uint32_t identifier);

// ---------------------------------------------------------------------------
// Random values (libcrypto's process-wide generator)
// ---------------------------------------------------------------------------

// n random bytes; a seed of positive length is mixed in first. 2 for memory;
// 6 when the generator fails (*out is then freed and null).
int CryptoRandomBytes(uint8_t** out, int32_t n, const uint8_t* seed, int32_t seedLength);
// A zero-terminated text of n characters from 33 to 126 (n + 3 bytes
// allocated); failures as CryptoRandomBytes.
int CryptoRandomText(char** out, int32_t n, const uint8_t* seed, int32_t seedLength);

// ---------------------------------------------------------------------------
// Base64 (RFC 4648 alphabet with "=" padding)
// ---------------------------------------------------------------------------

// Without line breaks one zero-terminated line; with them lines of 64
// characters, each (the last partial one too) ended by a line feed.
// *outLength counts the text without its terminator. 1 for an empty input,
// 2 for memory.
int CryptoBase64Encode(const uint8_t* data, int32_t length, int lineBreaks, char** out,
                       int32_t* outLength);
// Line breaks and surrounding white space are skipped; `flag` is ignored.
// A decoding error gives 4 with *out null; 1 for an empty input.
int CryptoBase64Decode(const char* text, int32_t length, int flag, uint8_t** out,
                       int32_t* outLength);
// File to file, in pieces of 1024 bytes. 5 when either file cannot be
// opened, 3 on a read error, 6 on a write error; the decoder also gives 6
// for text that does not decode.
int CryptoBase64EncodeFile(const char* inputPath, int lineBreaks, const char* outputPath);
int CryptoBase64DecodeFile(const char* inputPath, int flag, const char* outputPath);

// ---------------------------------------------------------------------------
// Big numbers: an opaque number owned by whoever made it with
// CryptoBigNumberNew and freed with CryptoBigNumberFree.
// ---------------------------------------------------------------------------
typedef struct CryptoBigNum CryptoBigNum;

CryptoBigNum* CryptoBigNumberNew(void);
void CryptoBigNumberFree(CryptoBigNum* number);
// The RFC 3526 MODP prime of 1536, 2048, 3072, 4096, 6144 or 8192 bits into
// `number`; returns it, or null for another size.
CryptoBigNum* CryptoBigNumberModpPrime(CryptoBigNum* number, int bits);
// The big-endian magnitude as `number`; returns it, or null on failure.
CryptoBigNum* CryptoBigNumberFromBytes(const uint8_t* data, int32_t length, CryptoBigNum* number);
// Writes the big-endian magnitude (CryptoBigNumberByteLength bytes) to
// `out`: 0 when at least one byte was written, 1 otherwise (zero writes
// nothing).
int CryptoBigNumberToBytes(const CryptoBigNum* number, uint8_t* out);
// 0 success, 1 failure.
int CryptoBigNumberAdd(CryptoBigNum* result, const CryptoBigNum* a, const CryptoBigNum* b);
int CryptoBigNumberSubtract(CryptoBigNum* result, const CryptoBigNum* a, const CryptoBigNum* b);
int CryptoBigNumberMultiply(CryptoBigNum* result, const CryptoBigNum* a, const CryptoBigNum* b);
int CryptoBigNumberDivide(CryptoBigNum* quotient, CryptoBigNum* remainder,
                          const CryptoBigNum* dividend, const CryptoBigNum* divisor);
// The destination, or null on failure.
CryptoBigNum* CryptoBigNumberCopy(CryptoBigNum* destination, const CryptoBigNum* source);
int CryptoBigNumberSetWord(CryptoBigNum* number, uint32_t value);
// Negative only when `negative` is set and the number is not zero; returns it.
CryptoBigNum* CryptoBigNumberSetNegative(CryptoBigNum* number, int negative);
// (bits + 7) / 8.
int CryptoBigNumberByteLength(const CryptoBigNum* number);
// 0 success, 6 failure (no inverse).
int CryptoBigNumberModInverse(CryptoBigNum* result, const CryptoBigNum* a,
                              const CryptoBigNum* modulus);
// -1, 0 or 1.
int CryptoBigNumberCompare(const CryptoBigNum* a, const CryptoBigNum* b);
// 1 when zero, else 0.
int CryptoBigNumberIsZero(const CryptoBigNum* number);

#ifdef __cplusplus
}
#endif
