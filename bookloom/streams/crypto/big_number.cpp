// Thin wrappers over libcrypto's big numbers.
#include <openssl/bn.h>

#include "crypto_api.h"

namespace {

// CryptoBigNum is libcrypto's BIGNUM under an opaque name of our own.
BIGNUM* Bn(CryptoBigNum* n) { return reinterpret_cast<BIGNUM*>(n); }
const BIGNUM* Bn(const CryptoBigNum* n) { return reinterpret_cast<const BIGNUM*>(n); }
CryptoBigNum* Wrap(BIGNUM* n) { return reinterpret_cast<CryptoBigNum*>(n); }

// A scratch context per call, freed on every return; a failed allocation leaves ctx null and the
// call reports failure.
struct Context {
  BN_CTX* ctx = BN_CTX_new();
  ~Context() { BN_CTX_free(ctx); }
};

}  // namespace

CryptoBigNum* CryptoBigNumberNew(void) { return Wrap(BN_new()); }

void CryptoBigNumberFree(CryptoBigNum* number) { BN_free(Bn(number)); }

CryptoBigNum* CryptoBigNumberModpPrime(CryptoBigNum* number, int bits) {
  if (!number) return nullptr;
  // Each choice is libcrypto's RFC 3526 getter, which fills the given number and returns it.
  BIGNUM* (*prime)(BIGNUM*);
  switch (bits) {
    case 1536: prime = BN_get_rfc3526_prime_1536; break;
    case 2048: prime = BN_get_rfc3526_prime_2048; break;
    case 3072: prime = BN_get_rfc3526_prime_3072; break;
    case 4096: prime = BN_get_rfc3526_prime_4096; break;
    case 6144: prime = BN_get_rfc3526_prime_6144; break;
    case 8192: prime = BN_get_rfc3526_prime_8192; break;
    default: return nullptr;
  }
  // Null when libcrypto fails, otherwise `number` itself.
  return Wrap(prime(Bn(number)));
}

CryptoBigNum* CryptoBigNumberFromBytes(const uint8_t* data, int32_t length, CryptoBigNum* number) {
  // Null data is accepted only with length 0, which sets the number to zero.
  if (!number || length < 0 || (!data && length > 0)) return nullptr;
  return Wrap(BN_bin2bn(data, length, Bn(number)));
}

int CryptoBigNumberToBytes(const CryptoBigNum* number, uint8_t* out) {
  if (!number || !out) return 1;
  // BN_bn2bin returns the count of bytes written, 0 for a zero number, which maps to result 1.
  return BN_bn2bin(Bn(number), out) > 0 ? 0 : 1;
}

int CryptoBigNumberAdd(CryptoBigNum* result, const CryptoBigNum* a, const CryptoBigNum* b) {
  // All three must be non-null; BN_add returns 1 on success.
  return result && a && b && BN_add(Bn(result), Bn(a), Bn(b)) == 1 ? 0 : 1;
}

int CryptoBigNumberSubtract(CryptoBigNum* result, const CryptoBigNum* a, const CryptoBigNum* b) {
  return result && a && b && BN_sub(Bn(result), Bn(a), Bn(b)) == 1 ? 0 : 1;
}

int CryptoBigNumberMultiply(CryptoBigNum* result, const CryptoBigNum* a, const CryptoBigNum* b) {
  if (!result || !a || !b) return 1;
  Context c;
  return c.ctx && BN_mul(Bn(result), Bn(a), Bn(b), c.ctx) == 1 ? 0 : 1;
}

int CryptoBigNumberDivide(CryptoBigNum* quotient, CryptoBigNum* remainder,
                          const CryptoBigNum* dividend, const CryptoBigNum* divisor) {
  // At least one of quotient and remainder is needed; BN_div skips whichever is null.
  if (!dividend || !divisor || (!quotient && !remainder)) return 1;
  Context c;
  // A zero divisor makes BN_div fail, giving 1.
  return c.ctx && BN_div(Bn(quotient), Bn(remainder), Bn(dividend), Bn(divisor), c.ctx) == 1 ? 0 : 1;
}

CryptoBigNum* CryptoBigNumberCopy(CryptoBigNum* destination, const CryptoBigNum* source) {
  if (!destination || !source) return nullptr;
  return Wrap(BN_copy(Bn(destination), Bn(source)));
}

int CryptoBigNumberSetWord(CryptoBigNum* number, uint32_t value) {
  return number && BN_set_word(Bn(number), value) == 1 ? 0 : 1;
}

CryptoBigNum* CryptoBigNumberSetNegative(CryptoBigNum* number, int negative) {
  // Zero is never marked negative, whatever `negative` says.
  if (number) BN_set_negative(Bn(number), negative && !BN_is_zero(Bn(number)) ? 1 : 0);
  return number;
}

// A null number has length 0.
int CryptoBigNumberByteLength(const CryptoBigNum* number) { return number ? BN_num_bytes(Bn(number)) : 0; }

int CryptoBigNumberModInverse(CryptoBigNum* result, const CryptoBigNum* a,
                              const CryptoBigNum* modulus) {
  if (!result || !a || !modulus) return CRYPTO_E_FAIL;
  Context c;
  // BN_mod_inverse returns null when a has no inverse modulo the modulus, giving 6.
  return c.ctx && BN_mod_inverse(Bn(result), Bn(a), Bn(modulus), c.ctx) ? CRYPTO_OK : CRYPTO_E_FAIL;
}

int CryptoBigNumberCompare(const CryptoBigNum* a, const CryptoBigNum* b) {
  // Both arguments must be valid numbers; BN_cmp's sign is narrowed to -1, 0 or 1.
  int c = BN_cmp(Bn(a), Bn(b));
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// A null number counts as not zero.
int CryptoBigNumberIsZero(const CryptoBigNum* number) { return number && BN_is_zero(Bn(number)) ? 1 : 0; }
