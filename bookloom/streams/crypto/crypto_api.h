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

// ---------------------------------------------------------------------------
// Public-key operations
//
// Identifiers: the low half selects the family, the high half a size or
// curve.
//   family 0  elliptic curves: high half 0 secp192k1, 1 secp256k1,
//             2 secp384r1, 3 secp521r1; any other gives 7
//   family 1  RSA with PKCS#1 v1.5 padding; key generation: high half
//             0 1024 bits, 1 2048 bits, 2 512 bits, other sizes 7
//   family 2  RSA over the message with a 4-byte length trailer, no other
//             padding (encryption and decryption only)
//
// Key formats:
//   EC public key   the point 0x04 | X | Y (X and Y at the field's length);
//                   the readers take any encoding of a point
//   EC private key  the scalar, big-endian without leading zeros
//   RSA key blob    0x01 | n length | e length | d length (each 32-bit LE) |
//                   n | e | d, big-endian magnitudes; a public blob has d
//                   length 0
//
// Every EC public key taken from outside must lie on its curve and not be
// the point at infinity, else 4. Null or empty inputs give 1.
// ---------------------------------------------------------------------------

// A key pair in the formats above. EC: the seed is mixed into the random
// generator first; 6 when generation fails. RSA (exponent 65537; the seed
// is not used): the private blob carries n, e and d, the public blob n and
// e; 4 when generation fails. 7 for another family or size; 2 for memory.
int CryptoGenerateKeyPair(uint8_t** privateOut, int32_t* privateLength, uint8_t** publicOut,
                          int32_t* publicLength, const uint8_t* seed, int32_t seedLength,
                          uint32_t identifier);

// An RSA key blob of raw magnitudes (d may be null and empty). Returns its
// length, or -1 when n or e is missing or memory is exhausted.
int32_t CryptoBuildRSAKeyBlob(const uint8_t* n, int32_t nLength, const uint8_t* e, int32_t eLength,
                              const uint8_t* d, int32_t dLength, uint8_t** out);

// Family 0: ECIES to the EC public key:
//   0x01 | point length L (LE32) | compressed ephemeral point (L bytes) |
//   20 (LE32) | HMAC-SHA1 tag | AES-128-CTR ciphertext (message length),
//   keys from ANSI X9.63 with SHA-1 over the shared x (AES key bytes 0-15,
//   MAC key bytes 16-35), zero IV.
// Family 1: RSA PKCS#1 v1.5 encryption with the blob's public key.
// Family 2: the blob's private key over zeros | message | length (32-bit
//   big-endian), filled to the modulus; up to modulus bytes - 15 of message.
// RSA results have the modulus length. 4 for a key that does not read,
// 1 when the RSA operation yields nothing, 3/5 for ECIES derivation and
// cipher failures, 2 for memory, 7 for another family.
int CryptoPublicKeyEncrypt(const uint8_t* message, int32_t length, const uint8_t* key,
                           int32_t keyLength, uint8_t** out, int32_t* outLength,
                           uint32_t identifier);
// Family 0: ECIES with the EC private key: 3 for a blob too short for its
// lengths, a tag length other than 20 or a tag that does not match; 4 for
// a key or ephemeral point that does not read. Family 1: PKCS#1 v1.5
// decryption with the blob's private key (1 when the padding is wrong).
// Family 2: the public key; the message of the trailer's length, leading
// zero bytes included (3 when the trailer is larger than what came back).
int CryptoPublicKeyDecrypt(const uint8_t* ciphertext, int32_t length, const uint8_t* key,
                           int32_t keyLength, uint8_t** out, int32_t* outLength,
                           uint32_t identifier);

// Signs the data as they are (callers hash beforehand). Family 0: ECDSA;
// the signature is the text "R|S" of upper-case hexadecimal, zero-terminated
// (the length counts the text only); 4 for a key that does not read, 106
// when signing fails. Family 1: PKCS#1 v1.5 block type 1 over the data
// with the blob's private key (no DigestInfo); the modulus length; 1 on
// failure. 7 for another family.
int CryptoSign(const uint8_t* data, int32_t length, const uint8_t* privateKey, int32_t keyLength,
               uint8_t** signature, int32_t* signatureLength, uint32_t identifier);
// Sets *valid to 1 or 0. Family 0: a text that is not two non-empty
// hexadecimal parts joined by "|" is simply invalid. Family 1: 5 when the
// signature is not of the modulus length; 1 when no padded block comes
// back; valid when the recovered bytes equal the data. 4 for a key that
// does not read; 7 for another family; else 0.
int CryptoVerify(const uint8_t* data, int32_t length, const uint8_t* publicKey, int32_t keyLength,
                 const uint8_t* signature, int32_t signatureLength, uint32_t identifier,
                 int32_t* valid);
// SHA-1 of the ECDH shared x (at the field's full length) of the two keys
// on the identifier's curve: 20 bytes. 4 when either key does not read.
int CryptoECDH(const uint8_t* publicKey, int32_t publicLength, const uint8_t* privateKey,
               int32_t privateLength, uint8_t** out, int32_t* outLength, uint32_t identifier);

#ifdef __cplusplus
}
#endif
