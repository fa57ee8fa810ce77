/*
 * Tests the front end's key-pair generation, ECIES encryption, ECDH, ECDSA, and RSA signing and
 * encryption, with libcrypto making keys, reference blobs and signatures to compare against.
 * EcPair gives an EC key as an uncompressed point and a private scalar, and the Rsa fixture builds
 * one RSA key per suite into the front end's blob layout with CryptoBuildRSAKeyBlob. The Encrypt,
 * Decrypt, Sign and Verify wrappers turn each call into a code and owned bytes, and Decrypt checks
 * that failures leave a null pointer and zero length. Truncated blobs are placed right before a
 * no-access page, so any read past their length faults.
 */
#include <gtest/gtest.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/kdf.h>
#include <openssl/rsa.h>

#include <regex>

#include "crypto_api.h"
#include "crypto_test_util.h"

namespace {

// Owns one EVP_PKEY and frees it when the scope ends; EVP_PKEY_free accepts null, so a key that
// was never set needs no check.
struct Pkey {
  EVP_PKEY* k = nullptr;
  ~Pkey() { EVP_PKEY_free(k); }
};

// Reads a named big-number parameter as bytes, most significant first. With width it left-pads to
// exactly that many bytes, so a coordinate with leading zeros keeps its full field size. Without
// width it uses the minimal BN_num_bytes length.
Bytes BnParam(EVP_PKEY* key, const char* name, int width = 0) {
  BIGNUM* n = nullptr;
  EXPECT_EQ(EVP_PKEY_get_bn_param(key, name, &n), 1) << name;
  Bytes b(static_cast<size_t>(width ? width : BN_num_bytes(n)), '\0');
  if (width)
    BN_bn2binpad(n, reinterpret_cast<uint8_t*>(&b[0]), width);
  else if (!b.empty())
    BN_bn2bin(n, reinterpret_cast<uint8_t*>(&b[0]));
  BN_free(n);
  return b;
}

// An EC key made by libcrypto, with its point and scalar in the front
// end's formats.
struct EcPair {
  Pkey key;
  Bytes point;  // 0x04 | X | Y
  Bytes scalar;
  // The point is 1 + 2 * fieldBytes long, 65 bytes for the default 32-byte field; the scalar has
  // its minimal length, so it is shorter than the field when its top byte is zero.
  explicit EcPair(const char* curve = "secp256k1", int fieldBytes = 32) {
    key.k = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", curve);
    point = "\x04" + BnParam(key.k, OSSL_PKEY_PARAM_EC_PUB_X, fieldBytes) +
            BnParam(key.k, OSSL_PKEY_PARAM_EC_PUB_Y, fieldBytes);
    scalar = BnParam(key.k, OSSL_PKEY_PARAM_PRIV_KEY);
  }
};

// Uses the two-call derive: the call with a null buffer reports the size, the second fills it; for
// these EC keys the result is the shared x at full field width.
Bytes SharedX(EVP_PKEY* own, EVP_PKEY* peer) {
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_pkey(nullptr, own, nullptr);
  size_t n = 0;
  EVP_PKEY_derive_init(ctx);
  EVP_PKEY_derive_set_peer(ctx, peer);
  EVP_PKEY_derive(ctx, nullptr, &n);
  Bytes x(n, '\0');
  EVP_PKEY_derive(ctx, reinterpret_cast<uint8_t*>(&x[0]), &n);
  EVP_PKEY_CTX_free(ctx);
  return x;
}

// Expands secret into length bytes with the X9.63 KDF over SHA-1 and no shared info.
Bytes X963(const Bytes& secret, size_t length) {
  EVP_KDF* kdf = EVP_KDF_fetch(nullptr, "X963KDF", nullptr);
  EVP_KDF_CTX* ctx = EVP_KDF_CTX_new(kdf);
  OSSL_PARAM params[] = {
      OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, const_cast<char*>("SHA1"), 0),
      OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, const_cast<char*>(secret.data()), secret.size()),
      OSSL_PARAM_construct_end()};
  Bytes out(length, '\0');
  EXPECT_EQ(EVP_KDF_derive(ctx, reinterpret_cast<uint8_t*>(&out[0]), length, params), 1);
  EVP_KDF_CTX_free(ctx);
  EVP_KDF_free(kdf);
  return out;
}

// Least significant byte first: 20 gives 14 00 00 00.
Bytes Le32(uint32_t v) {
  Bytes b(4, '\0');
  for (int i = 0; i < 4; ++i) b[i] = static_cast<char>(v >> (8 * i));
  return b;
}

// An ECIES blob made with libcrypto alone from a given ephemeral key.
Bytes ReferenceBlob(EVP_PKEY* ephemeral, EVP_PKEY* recipient, const Bytes& message, Bytes* sharedX = nullptr) {
  Bytes x = SharedX(ephemeral, recipient);
  if (sharedX) *sharedX = x;
  // Of the 36 KDF bytes, the first 16 key AES-128-CTR with a zero counter and the next 20 key
  // HMAC-SHA1.
  Bytes keys = X963(x, 36);
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  Bytes cipher(message.size(), '\0');
  int n = 0;
  const uint8_t zero[16] = {};
  EVP_EncryptInit_ex(ctx, EVP_aes_128_ctr(), nullptr, U(keys), zero);
  EVP_EncryptUpdate(ctx, reinterpret_cast<uint8_t*>(&cipher[0]), &n, U(message), L(message));
  EVP_CIPHER_CTX_free(ctx);
  uint8_t tag[20];
  unsigned int tagLength = 0;
  // The tag covers the ciphertext only.
  HMAC(EVP_sha1(), keys.data() + 16, 20, U(cipher), cipher.size(), tag, &tagLength);
  Bytes y = BnParam(ephemeral, OSSL_PKEY_PARAM_EC_PUB_Y, 32);
  // The ephemeral point goes compressed: prefix 3 for odd Y, 2 for even, then the 32-byte X, 33
  // bytes in all.
  Bytes point = Bytes(1, static_cast<char>((y.back() & 1) ? 3 : 2)) + BnParam(ephemeral, OSSL_PKEY_PARAM_EC_PUB_X, 32);
  // Version 1, point length, point, tag length 20, tag, ciphertext, with lengths least significant
  // byte first; a 10-byte message gives 1 + 4 + 33 + 4 + 20 + 10 = 72 bytes.
  return "\x01" + Le32(static_cast<uint32_t>(point.size())) + point + Le32(20) +
         Bytes(reinterpret_cast<char*>(tag), 20) + cipher;
}

struct Outcome {
  int code;
  Bytes bytes;
};

Outcome Encrypt(const Bytes& m, const Bytes& key, uint32_t id) {
  uint8_t* out = nullptr;
  int32_t n = 0;
  int code = CryptoPublicKeyEncrypt(U(m), L(m), U(key), L(key), &out, &n, id);
  return {code, Take(out, n)};
}

Outcome Decrypt(const Bytes& c, const Bytes& key, uint32_t id) {
  // Garbage pointer and length that a failing call must reset to null and zero.
  uint8_t* out = reinterpret_cast<uint8_t*>(1);
  int32_t n = 5;
  int code = CryptoPublicKeyDecrypt(U(c), L(c), U(key), L(key), &out, &n, id);
  if (code != 0) {
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(n, 0);
  }
  return {code, Take(out, n)};
}

Outcome Sign(const Bytes& data, const Bytes& key, uint32_t id) {
  uint8_t* out = nullptr;
  int32_t n = 0;
  int code = CryptoSign(U(data), L(data), U(key), L(key), &out, &n, id);
  // Every successful signature buffer has a zero byte just past its n bytes, binary RSA signatures
  // included.
  if (out) {
    EXPECT_EQ(out[n], 0);
  }
  return {code, Take(out, n)};
}

// {code, valid}
std::pair<int, int> Verify(const Bytes& data, const Bytes& key, const Bytes& sig, uint32_t id) {
  // valid starts at 7, so a 0 or 1 in the result must have been written by the call.
  int32_t valid = 7;
  int code = CryptoVerify(U(data), L(data), U(key), L(key), U(sig), L(sig), id, &valid);
  return {code, valid};
}

TEST(KeyPairs, SizesAndIdentifiers) {
  uint8_t* priv = reinterpret_cast<uint8_t*>(1);
  uint8_t* pub = reinterpret_cast<uint8_t*>(1);
  int32_t privLength = 9, pubLength = 9;
  // Each of these ids gives 7 and leaves both pointers null.
  for (uint32_t id : {0x30001u, 0x3u, 0x2u, 0x40000u, 0xFFFF0000u}) {
    EXPECT_EQ(CryptoGenerateKeyPair(&priv, &privLength, &pub, &pubLength, nullptr, 0, id), 7) << std::hex << id;
    EXPECT_EQ(priv, nullptr);
    EXPECT_EQ(pub, nullptr);
  }
  struct Curve {
    uint32_t id;
    int32_t pointLength;
  } curves[] = {{0, 49}, {0x10000, 65}, {0x20000, 97}, {0x30000, 133}};
  const Bytes seed = "seed";
  for (const Curve& c : curves) {
    ASSERT_EQ(CryptoGenerateKeyPair(&priv, &privLength, &pub, &pubLength, U(seed), L(seed), c.id), 0);
    Bytes point = Take(pub, pubLength), scalar = Take(priv, privLength);
    EXPECT_EQ(L(point), c.pointLength) << std::hex << c.id;
    EXPECT_EQ(point[0], '\x04');
    // A nonzero first byte means the scalar comes without leading zero padding.
    EXPECT_NE(scalar[0], '\0');
    // The pair works together: a signature of the one verifies with the other.
    Outcome sig = Sign("digest bytes", scalar, c.id);
    ASSERT_EQ(sig.code, 0);
    EXPECT_EQ(Verify("digest bytes", point, sig.bytes, c.id), std::make_pair(0, 1));
  }
  // Id 0x10001 gives RSA blobs with a 256-byte modulus and the 3-byte exponent 01 00 01.
  ASSERT_EQ(CryptoGenerateKeyPair(&priv, &privLength, &pub, &pubLength, nullptr, 0, 0x10001), 0);
  Bytes privateBlob = Take(priv, privLength), publicBlob = Take(pub, pubLength);
  ASSERT_EQ(publicBlob.size(), 13u + 256 + 3);
  // Header: byte 1, then the modulus length 256, exponent length 3 and private length 0, 13 bytes
  // before the modulus.
  EXPECT_EQ(publicBlob.substr(0, 13), "\x01" + Le32(256) + Le32(3) + Le32(0));
  EXPECT_EQ(publicBlob.substr(13 + 256), Hex("010001"));
  // Offsets 9 and 10 are the low two bytes of the private length field; a private exponent for a
  // 256-byte modulus needs no more than these two bytes.
  uint32_t dLength = static_cast<uint8_t>(privateBlob[9]) | static_cast<uint8_t>(privateBlob[10]) << 8;
  EXPECT_GT(dLength, 250u);
  EXPECT_EQ(privateBlob.size(), 13u + 256 + 3 + dLength);
  // The private blob repeats the modulus and exponent of the public one, and d follows them.
  EXPECT_EQ(privateBlob.substr(13, 259), publicBlob.substr(13));
}

// Each test gets a fresh recipient key on EcPair's default curve.
class Ecies : public ::testing::Test {
 protected:
  EcPair recipient;
};

TEST_F(Ecies, BlobLayoutAndRoundTrip) {
  const Bytes message = "ten bytes!";
  Outcome blob = Encrypt(message, recipient.point, 0x10000);
  ASSERT_EQ(blob.code, 0);
  // 5 header bytes, a 33-byte compressed point from offset 5, the tag length at 38, a 20-byte tag
  // and 10 bytes of ciphertext make 72.
  ASSERT_EQ(blob.bytes.size(), 72u);
  EXPECT_EQ(blob.bytes.substr(0, 5), Hex("0121000000"));
  EXPECT_TRUE(blob.bytes[5] == 2 || blob.bytes[5] == 3);
  EXPECT_EQ(blob.bytes.substr(38, 4), Hex("14000000"));
  Outcome back = Decrypt(blob.bytes, recipient.scalar, 0x10000);
  ASSERT_EQ(back.code, 0);
  EXPECT_EQ(back.bytes, message);

  Bytes tampered = blob.bytes;
  // Byte 70 lies in the ciphertext, so the tag no longer matches and decryption gives 3.
  tampered[70] ^= 1;
  EXPECT_EQ(Decrypt(tampered, recipient.scalar, 0x10000).code, 3);
  Bytes badTagLength = blob.bytes;
  badTagLength[38] = 19;
  EXPECT_EQ(Decrypt(badTagLength, recipient.scalar, 0x10000).code, 3);
  // An unchecked version byte.
  Bytes otherVersion = blob.bytes;
  otherVersion[0] = 9;
  EXPECT_EQ(Decrypt(otherVersion, recipient.scalar, 0x10000).code, 0);
  EXPECT_EQ(Decrypt(blob.bytes, "", 0x10000).code, 4);
  EXPECT_EQ(Decrypt(blob.bytes, recipient.scalar, 0x40000).code, 7);
}

TEST_F(Ecies, CutBlobsNeverReadOutside) {
  Outcome blob = Encrypt("ten bytes!", recipient.point, 0x10000);
  ASSERT_EQ(blob.code, 0);
  // Every prefix from 1 to 71 bytes sits against the guard page and must fail with 3 or 4, without
  // a fault and without handing out a buffer.
  for (size_t n = 1; n < blob.bytes.size(); ++n) {
    CGuardedBuffer guarded(blob.bytes.substr(0, n));
    uint8_t* out = nullptr;
    int32_t length = 0;
    int code = CryptoPublicKeyDecrypt(guarded.data(), static_cast<int32_t>(n), U(recipient.scalar),
                                      L(recipient.scalar), &out, &length, 0x10000);
    EXPECT_TRUE(code == 3 || code == 4) << n << " " << code;
    EXPECT_EQ(out, nullptr);
  }
  // A point length that wraps around.
  Bytes huge = blob.bytes;
  // A point length near 2^32 must be caught as running past the blob, giving 3.
  huge.replace(1, 4, Le32(0xFFFFFFF0u));
  EXPECT_EQ(Decrypt(huge, recipient.scalar, 0x10000).code, 3);
}

TEST_F(Ecies, EphemeralPointsOffTheCurveAreRefused) {
  Outcome blob = Encrypt("ten bytes!", recipient.point, 0x10000);
  // The tag length, tag and ciphertext of a valid blob, appended after each crafted point.
  Bytes tail = blob.bytes.substr(38);
  // An uncompressed point with Y off by one, the point at infinity, and an
  // X beyond the field.
  EcPair other;
  Bytes offCurve = other.point;
  offCurve.back() ^= 1;
  for (const Bytes& point : {offCurve, Bytes(1, '\0'), "\x02" + Bytes(32, '\xff')}) {
    Bytes crafted = "\x01" + Le32(L(point)) + point + tail;
    EXPECT_EQ(Decrypt(crafted, recipient.scalar, 0x10000).code, 4) << ToHex(point.substr(0, 2));
  }
  // Encrypting to an off-curve recipient point also gives 4.
  EXPECT_EQ(Encrypt("message", offCurve, 0x10000).code, 4);
}

TEST_F(Ecies, KeysComeFromX963OverTheFullSharedX) {
  // Blobs built by libcrypto alone decrypt; one of them with a shared x
  // that starts with a zero byte, which must not be dropped.
  const Bytes message = "a message for the recipient";
  bool sawLeadingZero = false;
  // Fresh ephemeral keys are drawn until a shared x starts with a zero byte, about one in 256;
  // 4000 tries miss with odds near e^-15.6. Only the first key and the leading-zero key are
  // checked further.
  for (int i = 0; i < 4000 && !sawLeadingZero; ++i) {
    EcPair ephemeral;
    Bytes x;
    Bytes blob = ReferenceBlob(ephemeral.key.k, recipient.key.k, message, &x);
    ASSERT_EQ(x.size(), 32u);
    sawLeadingZero = x[0] == 0;
    if (i > 0 && !sawLeadingZero) continue;
    Outcome back = Decrypt(blob, recipient.scalar, 0x10000);
    ASSERT_EQ(back.code, 0) << i;
    EXPECT_EQ(back.bytes, message);
    // ECDH is SHA-1 of the same full-length x, from either side.
    uint8_t* out = nullptr;
    int32_t n = 0;
    // Each side passes the other's point and its own scalar; both must give the same bytes.
    ASSERT_EQ(CryptoECDH(U(ephemeral.point), L(ephemeral.point), U(recipient.scalar), L(recipient.scalar), &out,
                         &n, 0x10000), 0);
    Bytes fromRecipient = Take(out, n);
    ASSERT_EQ(CryptoECDH(U(recipient.point), L(recipient.point), U(ephemeral.scalar), L(ephemeral.scalar), &out,
                         &n, 0x10000), 0);
    EXPECT_EQ(Take(out, n), fromRecipient);
    uint8_t* digest = nullptr;
    int32_t digestLength = 0;
    CryptoDigest(U(x), L(x), &digest, &digestLength, CRYPTO_SHA1);
    EXPECT_EQ(fromRecipient, Take(digest, digestLength));
  }
  EXPECT_TRUE(sawLeadingZero);
}

TEST(Ecdh, KeyErrors) {
  EcPair a, b;
  Bytes offCurve = a.point;
  // Flipping a bit of X at offset 10 takes the point off the curve, giving 4.
  offCurve[10] ^= 0x40;
  uint8_t* out = reinterpret_cast<uint8_t*>(1);
  int32_t n = 0;
  EXPECT_EQ(CryptoECDH(U(offCurve), L(offCurve), U(b.scalar), L(b.scalar), &out, &n, 0x10000), 4);
  // A 65-byte point under id 0x20000, whose points are 97 bytes long, also gives 4.
  EXPECT_EQ(CryptoECDH(U(a.point), L(a.point), U(b.scalar), L(b.scalar), &out, &n, 0x20000), 4);
  EXPECT_EQ(CryptoECDH(U(a.point), L(a.point), U(b.scalar), L(b.scalar), &out, &n, 0x40000), 7);
  // A null point gives 1 before the 65 is used.
  EXPECT_EQ(CryptoECDH(nullptr, 65, U(b.scalar), L(b.scalar), &out, &n, 0x10000), 1);
  EXPECT_EQ(out, nullptr);
}

TEST(Ecdsa, SignatureText) {
  EcPair pair;
  // These 32 bytes are signed as given: libcrypto's EVP_PKEY_sign below takes them as a digest,
  // and its signature verifies here.
  const Bytes data = Hex("9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08");
  Outcome sig = Sign(data, pair.scalar, 0x10000);
  ASSERT_EQ(sig.code, 0);
  // r and s in upper-case hex, joined by a bar.
  EXPECT_TRUE(std::regex_match(sig.bytes, std::regex("^[0-9A-F]+\\|[0-9A-F]+$"))) << sig.bytes;
  EXPECT_EQ(Verify(data, pair.point, sig.bytes, 0x10000), std::make_pair(0, 1));
  Bytes other = data;
  other[5] ^= 1;
  EXPECT_EQ(Verify(other, pair.point, sig.bytes, 0x10000), std::make_pair(0, 0));
  size_t bar = sig.bytes.find('|');
  Bytes swapped = sig.bytes.substr(bar + 1) + "|" + sig.bytes.substr(0, bar);
  // Swapping r and s gives code 0 with valid 0.
  EXPECT_EQ(Verify(data, pair.point, swapped, 0x10000), std::make_pair(0, 0));
  // Malformed texts give no error code, only valid 0: no bar, empty halves, non-hex digits, a
  // space, three parts.
  for (const char* text : {"ABC", "|", "AB|XY", "AB|", "|AB", "", "A B|CD", "AB|CD|EF"})
    EXPECT_EQ(Verify(data, pair.point, text, 0x10000), std::make_pair(0, 0)) << text;

  // A signature made by libcrypto, turned into the text form.
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_pkey(nullptr, pair.key.k, nullptr);
  Bytes der(128, '\0');
  size_t derLength = der.size();
  EVP_PKEY_sign_init(ctx);
  ASSERT_EQ(EVP_PKEY_sign(ctx, reinterpret_cast<uint8_t*>(&der[0]), &derLength, U(data), data.size()), 1);
  EVP_PKEY_CTX_free(ctx);
  const uint8_t* p = U(der);
  ECDSA_SIG* s = d2i_ECDSA_SIG(nullptr, &p, static_cast<long>(derLength));
  ASSERT_NE(s, nullptr);
  char* r = BN_bn2hex(ECDSA_SIG_get0_r(s));
  char* sv = BN_bn2hex(ECDSA_SIG_get0_s(s));
  // r and s taken from libcrypto's DER signature and joined by a bar verify too.
  EXPECT_EQ(Verify(data, pair.point, std::string(r) + "|" + sv, 0x10000), std::make_pair(0, 1));
  OPENSSL_free(r);
  OPENSSL_free(sv);
  ECDSA_SIG_free(s);

  Bytes offCurve = pair.point;
  offCurve[40] ^= 1;
  // An off-curve public point gives 4 as the code rather than an invalid result.
  EXPECT_EQ(Verify(data, offCurve, sig.bytes, 0x10000).first, 4);
  // An empty scalar gives 1; ids 0x40000 and 0x3 give 7 for signing.
  EXPECT_EQ(Sign(data, "", 0x10000).code, 1);
  EXPECT_EQ(Sign(data, pair.scalar, 0x40000).code, 7);
  EXPECT_EQ(Sign(data, pair.scalar, 0x3).code, 7);
}

// One 1024-bit libcrypto key per suite, turned into a private blob of n, e and d and a public blob
// of n and e; both are heap-held statics freed in TearDownTestSuite.
class Rsa : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    key_ = EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", static_cast<size_t>(1024));
    Bytes n = BnParam(key_, OSSL_PKEY_PARAM_RSA_N), e = BnParam(key_, OSSL_PKEY_PARAM_RSA_E),
          d = BnParam(key_, OSSL_PKEY_PARAM_RSA_D);
    uint8_t* out = nullptr;
    // The call returns the blob length and hands back a malloc'ed buffer; with no d it builds the
    // public form.
    int32_t length = CryptoBuildRSAKeyBlob(U(n), L(n), U(e), L(e), U(d), L(d), &out);
    privateBlob_ = new Bytes(Take(out, length));
    length = CryptoBuildRSAKeyBlob(U(n), L(n), U(e), L(e), nullptr, 0, &out);
    publicBlob_ = new Bytes(Take(out, length));
  }
  static void TearDownTestSuite() {
    EVP_PKEY_free(key_);
    delete privateBlob_;
    delete publicBlob_;
  }
  static EVP_PKEY* key_;
  static Bytes* privateBlob_;
  static Bytes* publicBlob_;
};
EVP_PKEY* Rsa::key_ = nullptr;
Bytes* Rsa::privateBlob_ = nullptr;
Bytes* Rsa::publicBlob_ = nullptr;

TEST_F(Rsa, BlobLayout) {
  ASSERT_EQ(publicBlob_->size(), 13u + 128 + 3);
  EXPECT_EQ(publicBlob_->substr(0, 13), "\x01" + Le32(128) + Le32(3) + Le32(0));
  // Bytes 13 to 143 of the private blob are n (128) and e (3), equal to the public blob's tail.
  EXPECT_EQ(privateBlob_->substr(0, 13 + 131).substr(13), publicBlob_->substr(13));
  uint8_t* out = reinterpret_cast<uint8_t*>(1);
  // A null modulus gives -1 and a null buffer.
  EXPECT_EQ(CryptoBuildRSAKeyBlob(nullptr, 0, U(*publicBlob_), 3, nullptr, 0, &out), -1);
  EXPECT_EQ(out, nullptr);
}

TEST_F(Rsa, SignatureOverDigestInfoIsPkcs1Signature) {
  const Bytes m = "the message that is signed";
  uint8_t* digest = nullptr;
  int32_t digestLength = 0;
  ASSERT_EQ(CryptoDigest(U(m), L(m), &digest, &digestLength, CRYPTO_SHA256), 0);
  Bytes info = Hex("3031300d060960864801650304020105000420") + Take(digest, digestLength);
  // The result must equal libcrypto's PKCS #1 v1.5 SHA-256 signature over m, so with id 1 the
  // front end pads info as given and doesn't hash it again.
  Outcome sig = Sign(info, *privateBlob_, 1);
  ASSERT_EQ(sig.code, 0);
  ASSERT_EQ(sig.bytes.size(), 128u);

  EVP_MD_CTX* md = EVP_MD_CTX_new();
  Bytes reference(128, '\0');
  size_t n = reference.size();
  ASSERT_EQ(EVP_DigestSignInit(md, nullptr, EVP_sha256(), nullptr, key_), 1);
  ASSERT_EQ(EVP_DigestSign(md, reinterpret_cast<uint8_t*>(&reference[0]), &n, U(m), m.size()), 1);
  EVP_MD_CTX_free(md);
  EXPECT_EQ(sig.bytes, reference);

  EXPECT_EQ(Verify(info, *publicBlob_, sig.bytes, 1), std::make_pair(0, 1));
  // Dropping info's first byte verifies as invalid, a 127-byte signature gives code 5, and a
  // flipped bit in the signature gives code 1, so these faults have different codes.
  EXPECT_EQ(Verify(info.substr(1), *publicBlob_, sig.bytes, 1), std::make_pair(0, 0));
  EXPECT_EQ(Verify(info, *publicBlob_, sig.bytes.substr(1), 1).first, 5);
  Bytes forged = sig.bytes;
  forged[60] ^= 1;
  EXPECT_EQ(Verify(info, *publicBlob_, forged, 1).first, 1);
  // A public blob has no d, so signing with it gives 4.
  EXPECT_EQ(Sign(info, *publicBlob_, 1).code, 4);
}

TEST_F(Rsa, Pkcs1Encryption) {
  const Bytes m = "ten bytes!";
  Outcome c = Encrypt(m, *publicBlob_, 1);
  ASSERT_EQ(c.code, 0);
  EXPECT_EQ(c.bytes.size(), 128u);
  EXPECT_EQ(Decrypt(c.bytes, *privateBlob_, 1).bytes, m);
  // The public blob can't decrypt and gives 4.
  EXPECT_EQ(Decrypt(c.bytes, *publicBlob_, 1).code, 4);
  // A block without valid padding.
  EXPECT_EQ(Decrypt(Bytes(1, '\0') + Bytes(127, '\x33'), *privateBlob_, 1).code, 1);
  // 118 bytes exceed the 128 - 11 = 117 that PKCS #1 v1.5 fits in a 128-byte block, giving 1.
  EXPECT_EQ(Encrypt(Bytes(118, 'x'), *publicBlob_, 1).code, 1);
}

TEST_F(Rsa, LengthTrailerForm) {
  // Id 2 encrypts with the private blob and decrypts with the public one; 113 bytes is the largest
  // message it accepts in a 128-byte block.
  EXPECT_EQ(Encrypt(Bytes(200, 'x'), *privateBlob_, 2).code, 1);
  EXPECT_EQ(Encrypt(Bytes(114, 'x'), *privateBlob_, 2).code, 1);
  // 0000cafe keeps its leading zeros through the round trip.
  for (const Bytes& m : {Hex("0000cafe"), Bytes("x"), Bytes(113, 'y')}) {
    Outcome c = Encrypt(m, *privateBlob_, 2);
    ASSERT_EQ(c.code, 0) << m.size();
    EXPECT_EQ(c.bytes.size(), 128u);
    Outcome back = Decrypt(c.bytes, *publicBlob_, 2);
    ASSERT_EQ(back.code, 0);
    EXPECT_EQ(back.bytes, m);
  }
  // A trailer that claims more than came back.
  Bytes block(128, '\0');
  // A block whose last four bytes, most significant first, claim 500 message bytes; a raw private
  // operation on it makes the value the public operation gives back, so decryption finds that
  // trailer and must give 3.
  block.replace(124, 4, Hex("000001f4"));
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_pkey(nullptr, key_, nullptr);
  Bytes raw(128, '\0');
  size_t n = raw.size();
  EVP_PKEY_sign_init(ctx);
  EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_NO_PADDING);
  ASSERT_EQ(EVP_PKEY_sign(ctx, reinterpret_cast<uint8_t*>(&raw[0]), &n, U(block), block.size()), 1);
  EVP_PKEY_CTX_free(ctx);
  EXPECT_EQ(Decrypt(raw, *publicBlob_, 2).code, 3);
}

TEST_F(Rsa, BlobsThatDoNotRead) {
  Bytes runsPast = *publicBlob_;
  // A modulus length of 129 runs one byte past the blob's end, giving 4.
  runsPast.replace(1, 4, Le32(129));
  EXPECT_EQ(Encrypt("message", runsPast, 1).code, 4);
  Bytes wraps = *privateBlob_;
  // A private length of 0xFFFFFFFF, at the top of the 32-bit range, gives 4.
  wraps.replace(9, 4, Le32(0xFFFFFFFFu));
  EXPECT_EQ(Encrypt("message", wraps, 2).code, 4);
  const Bytes& blob = *privateBlob_;
  // Each truncation of the private blob, set against the guard page, must give 4 as an encryption
  // key and as a verification key.
  for (size_t n = 1; n < blob.size(); ++n) {
    CGuardedBuffer guarded(blob.substr(0, n));
    uint8_t* out = nullptr;
    int32_t length = 0;
    ASSERT_EQ(CryptoPublicKeyEncrypt(U(Bytes("message")), 7, guarded.data(), static_cast<int32_t>(n), &out, &length, 2),
              4)
        << n;
    int32_t valid = 1;
    ASSERT_EQ(CryptoVerify(U(Bytes("m")), 1, guarded.data(), static_cast<int32_t>(n), U(blob), 128, 1, &valid), 4) << n;
  }
}

// Moduli above 16,384 bits do not read: a private operation with a
// 32,768-bit key would take seconds a call.
TEST_F(Rsa, OversizedModuliDoNotRead) {
  // Builds a blob whose modulus has exactly bits bits: 16385 bits gives 2049 bytes with top byte
  // 01, and whole-byte sizes get top byte 0x80 | 0x5A; d, when present, is one byte shorter than
  // n.
  auto blob = [](size_t bits, bool withPrivate) {
    Bytes n(bits / 8 + (bits % 8 ? 1 : 0), '\x5A');
    n[0] = static_cast<char>(bits % 8 ? (1 << (bits % 8 - 1)) | 1 : 0x80 | 0x5A);
    n.back() = static_cast<char>(n.back() | 1);  // odd, as every RSA modulus
    Bytes d = withPrivate ? Bytes(n.size() - 1, '\x33') : Bytes();
    return "\x01" + Le32(static_cast<uint32_t>(n.size())) + Le32(1) + Le32(static_cast<uint32_t>(d.size())) + n +
           "\x03" + d;
  };
  // 16384 bits is the largest accepted size; one bit more, or a private operation at 32768 bits,
  // gives 4.
  EXPECT_EQ(Encrypt("message", blob(16384, false), 1).code, 0);
  EXPECT_EQ(Encrypt("message", blob(16385, false), 1).code, 4);
  EXPECT_EQ(Sign("message", blob(32768, true), 1).code, 4);
  EXPECT_EQ(Encrypt("message", blob(16385, true), 2).code, 4);
}

// Key "k" can't be parsed, so the 1s here show that null and empty inputs are rejected before any
// key is read, and the 7 that id 3 gives comes before key parsing too.
TEST(PublicKey, NullAndEmptyInputs) {
  const Bytes key = "k", data = "data";
  uint8_t* out = nullptr;
  int32_t n = 0, valid = 0;
  EXPECT_EQ(CryptoPublicKeyEncrypt(nullptr, 4, U(key), 1, &out, &n, 1), 1);
  EXPECT_EQ(CryptoPublicKeyEncrypt(U(data), 0, U(key), 1, &out, &n, 0x10000), 1);
  EXPECT_EQ(CryptoPublicKeyEncrypt(U(data), 4, nullptr, 1, &out, &n, 1), 1);
  EXPECT_EQ(CryptoPublicKeyEncrypt(U(data), 4, U(key), 1, nullptr, &n, 1), 1);
  EXPECT_EQ(CryptoPublicKeyDecrypt(nullptr, 4, U(key), 1, &out, &n, 1), 1);
  EXPECT_EQ(CryptoPublicKeyDecrypt(U(data), 0, U(key), 1, &out, &n, 0x10000), 1);
  EXPECT_EQ(CryptoSign(nullptr, 4, U(key), 1, &out, &n, 0), 1);
  EXPECT_EQ(CryptoVerify(U(data), 4, U(key), 1, nullptr, 4, 1, &valid), 1);
  EXPECT_EQ(CryptoVerify(nullptr, 4, U(key), 1, U(data), 4, 1, &valid), 1);
  EXPECT_EQ(CryptoVerify(U(data), 4, U(key), 1, U(data), 4, 1, nullptr), 1);
  EXPECT_EQ(CryptoPublicKeyEncrypt(U(data), 4, U(key), 1, &out, &n, 3), 7);
  EXPECT_EQ(CryptoGenerateKeyPair(nullptr, &n, &out, &n, nullptr, 0, 0), 1);
  EXPECT_EQ(out, nullptr);
}

}  // namespace
