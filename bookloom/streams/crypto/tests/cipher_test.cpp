/*
 * Tests the cipher entry points against published vectors and against libcrypto's own ciphers run
 * through the Evp helper. Encrypt and Decrypt wrap CryptoEncrypt and CryptoDecrypt and hand the
 * allocated output to Take, which turns it into Bytes. Encrypt also checks that any failing call
 * clears both outputs. The cases cover AES counter and CBC modes, the result codes, triple DES
 * with ciphertext stealing and feedback modes, calls from many threads at once, and RC4.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <thread>
#include <vector>

#include "crypto_api.h"
#include "crypto_test_util.h"

namespace {

// Four 16-byte blocks, so CBC needs no padding and the SP 800-38A block results can be compared
// directly.
const Bytes kPlain = Hex(
    "6bc1bee22e409f96e93d7e117393172a ae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52ef f69f2445df4f9b17ad2b417be66c3710");

struct Result {
  int code;
  Bytes bytes;
};

// out starts as a non-null dummy and n as -1, so a failure that left either untouched would show
// up in the two expectations.
Result Encrypt(const Bytes& data, const Bytes& key, const Bytes& iv, uint32_t id) {
  uint8_t* out = reinterpret_cast<uint8_t*>(1);
  int32_t n = -1;
  int code = CryptoEncrypt(U(data), L(data), U(key), L(key), U(iv), L(iv), &out, &n, id);
  if (code != 0) {
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(n, 0);
  }
  return {code, Take(out, n)};
}

Result Decrypt(const Bytes& data, const Bytes& key, const Bytes& iv, uint32_t id) {
  uint8_t* out = nullptr;
  int32_t n = 0;
  int code = CryptoDecrypt(U(data), L(data), U(key), L(key), U(iv), L(iv), &out, &n, id);
  return {code, Take(out, n)};
}

// libcrypto's own cipher over the same bytes, padding off.
Bytes Evp(const EVP_CIPHER* cipher, const Bytes& key, const Bytes& iv, const Bytes& data, bool encrypt) {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  Bytes out(data.size() + 32, '\0');
  int a = 0, b = 0;
  EVP_CipherInit_ex(ctx, cipher, nullptr, U(key), iv.empty() ? nullptr : U(iv), encrypt);
  EVP_CIPHER_CTX_set_padding(ctx, 0);
  EVP_CipherUpdate(ctx, reinterpret_cast<uint8_t*>(&out[0]), &a, U(data), L(data));
  EVP_CipherFinal_ex(ctx, reinterpret_cast<uint8_t*>(&out[a]), &b);
  EVP_CIPHER_CTX_free(ctx);
  out.resize(static_cast<size_t>(a + b));
  return out;
}

TEST(Aes, CounterModeVectors) {
  // SP 800-38A F.5.1, F.5.3, F.5.5.
  const Bytes counter = Hex("f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff");
  struct Case {
    const char* key;
    const char* cipher;
  } cases[] = {
      {"2b7e151628aed2a6abf7158809cf4f3c",
       "874d6191b620e3261bef6864990db6ce9806f66b7970fdff8617187bb9fffdff"
       "5ae4df3edbd5d35e5b4f09020db03eab1e031dda2fbe03d1792170a0f3009cee"},
      {"8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b",
       "1abc932417521ca24f2b0459fe7e6e0b090339ec0aa6faefd5ccc2c6f4ce8e94"
       "1e36b26bd1ebc670d1bd1d665620abf74f78a7f6d29809585a97daec58c6b050"},
      {"603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
       "601ec313775789a5b7a7f504bbf3d228f443e3ca4d62b59aca84e990cacaf5c5"
       "2b0930daa23de94ce87017ba2d84988ddfc9c58db67aada613c2dd08457941a6"},
  };
  for (const Case& c : cases) {
    // Identifier 0 encrypts and 2 decrypts: IsAes takes 0 to 2, and Aes reads the mode from the
    // high 16 bits, so both are counter mode.
    Result e = Encrypt(kPlain, Hex(c.key), counter, 0);
    ASSERT_EQ(e.code, 0) << c.key;
    EXPECT_EQ(ToHex(e.bytes), c.cipher);
    Result d = Decrypt(e.bytes, Hex(c.key), counter, 2);
    EXPECT_EQ(d.code, 0);
    EXPECT_EQ(d.bytes, kPlain);
  }
  // Any length, no padding.
  Result odd = Encrypt(kPlain.substr(0, 17), Hex(cases[0].key), counter, 1);
  EXPECT_EQ(ToHex(odd.bytes), std::string(cases[0].cipher).substr(0, 34));
}

TEST(Aes, CounterCarriesThroughAllSixteenBytes) {
  const Bytes key = Hex("2b7e151628aed2a6abf7158809cf4f3c");
  const Bytes ones(16, '\xff'), zeros(16, '\0');
  // The IV is all ones, so the second block's counter must wrap across all 128 bits to zero.
  Result e = Encrypt(Bytes(32, '\0'), key, ones, 0);
  ASSERT_EQ(e.code, 0);
  // Keystream blocks E(FF..FF) and E(00..00): the counter wraps whole.
  EXPECT_EQ(e.bytes, Evp(EVP_aes_128_ecb(), key, "", ones + zeros, true));
  // The same result must also come from libcrypto's own CTR cipher.
  EXPECT_EQ(e.bytes, Evp(EVP_aes_128_ctr(), key, ones, Bytes(32, '\0'), true));
}

TEST(Aes, CbcZeroPadding) {
  const Bytes key = Hex("2b7e151628aed2a6abf7158809cf4f3c");
  const Bytes iv = Hex("000102030405060708090a0b0c0d0e0f");
  // 0x10000 selects CBC; only the first and last blocks are checked against the published values.
  Result e = Encrypt(kPlain, key, iv, 0x10000);
  ASSERT_EQ(e.code, 0);
  EXPECT_EQ(ToHex(e.bytes.substr(0, 16)), "7649abac8119b246cee98e9b12e9197d");  // SP 800-38A F.2.1
  EXPECT_EQ(ToHex(e.bytes.substr(48)), "3ff1caa1681fac09120eca307586e1a7");

  // 17 bytes round up to 32 through (17 + 15) / 16 * 16.
  Result e17 = Encrypt(kPlain.substr(0, 17), key, iv, 0x10000);
  ASSERT_EQ(e17.bytes.size(), 32u);
  Result d17 = Decrypt(e17.bytes, key, iv, 0x10000);
  // Decryption keeps the zero padding, because Aes returns the whole padded length.
  EXPECT_EQ(d17.bytes, kPlain.substr(0, 17) + Bytes(15, '\0'));
  // A ragged ciphertext is no CBC output.
  EXPECT_EQ(Decrypt(e17.bytes.substr(0, 20), key, iv, 0x10000).code, 1);
}

// The first five rows expect the same code as a 10-byte AES key, which Aes rejects on keyLength %
// 8. The 40-byte and 8-byte keys pass that check, but AesCipher has no cipher for them. The
// remaining rows are argument errors.
TEST(SymmetricCipher, ResultCodes) {
  const Bytes key16(16, 'k'), iv16(16, 'i'), data(20, 'd');
  struct Case {
    Bytes data, key, iv;
    uint32_t id;
    int code;
  } cases[] = {
      {data, key16, iv16, 3, 7},
      {data, key16, iv16, 0x20000, 7},
      {data, key16, iv16, 0x6000A, 7},
      {data, key16, iv16, 0x3000B, 7},
      {data, Bytes(10, 'k'), iv16, 0, 7},
      {data, Bytes(40, 'k'), iv16, 0, 6},
      {data, Bytes(8, 'k'), iv16, 0x10000, 6},
      {data, key16, Bytes(8, 'i'), 0, 1},
      {"", key16, iv16, 0, 1},
      {data, "", iv16, 0, 1},
      {data, Bytes(20, 'k'), iv16, 0x3000A, 1},
      {data, Bytes(8, 'k'), iv16, 0x4000A, 1},
      {data, key16, Bytes(4, 'i'), 0x5000A, 1},
      {Bytes(7, 'd'), key16, iv16, 0x3000A, 1},
      {"", key16, iv16, 0x4000A, 1},
  };
  for (const Case& c : cases) {
    // Each row is run in both directions, because both dispatchers share the checks.
    EXPECT_EQ(Encrypt(c.data, c.key, c.iv, c.id).code, c.code) << std::hex << c.id << " " << c.key.size();
    EXPECT_EQ(Decrypt(c.data, c.key, c.iv, c.id).code, c.code) << std::hex << c.id;
  }
}

const Bytes kDesKey = Hex("0123456789ABCDEF 23456789ABCDEF01 456789ABCDEF0123");

TEST(TripleDes, PrimitiveMatchesPublishedExample) {
  // SP 800-67: one 8-byte CBC block under a zero IV is the bare primitive.
  const Bytes plain = "The qufck brown fox jump";
  const Bytes expected = Hex("A826FD8CE53B855F CCE21C8112256FE6 68D5C05DD9B6B900");
  // Each 8-byte block is encrypted alone under a zero IV, so one CBC block equals the raw
  // primitive on that block.
  for (size_t at = 0; at < 24; at += 8) {
    Result e = Encrypt(plain.substr(at, 8), kDesKey, Bytes(8, '\0'), 0x3000A);
    ASSERT_EQ(e.code, 0);
    EXPECT_EQ(e.bytes, expected.substr(at, 8)) << at;
    EXPECT_EQ(Decrypt(e.bytes, kDesKey, Bytes(8, '\0'), 0x3000A).bytes, plain.substr(at, 8));
  }
}

TEST(TripleDes, CiphertextStealing) {
  const Bytes iv = Hex("1122334455667788");
  const Bytes plain = "sixteen bytes!!!and some more";
  // Whole blocks: plain CBC with the last two blocks swapped.
  Bytes cbc = Evp(EVP_des_ede3_cbc(), kDesKey, iv, plain.substr(0, 16), true);
  Result e16 = Encrypt(plain.substr(0, 16), kDesKey, iv, 0x3000A);
  EXPECT_EQ(e16.bytes, cbc.substr(8, 8) + cbc.substr(0, 8));
  // Every ragged length keeps its length and comes back.
  for (size_t n = 8; n <= plain.size(); ++n) {
    Result e = Encrypt(plain.substr(0, n), kDesKey, iv, 0x3000A);
    ASSERT_EQ(e.code, 0) << n;
    ASSERT_EQ(e.bytes.size(), n);
    EXPECT_EQ(Decrypt(e.bytes, kDesKey, iv, 0x3000A).bytes, plain.substr(0, n)) << n;
  }
  // The stolen tail is the previous ciphertext block cut short.
  Result e12 = Encrypt(plain.substr(0, 12), kDesKey, iv, 0x3000A);
  // Twelve bytes leave a 4-byte tail, and its ciphertext is the first 4 bytes of the one-block CBC
  // result.
  EXPECT_EQ(e12.bytes.substr(8), Evp(EVP_des_ede3_cbc(), kDesKey, iv, plain.substr(0, 8), true).substr(0, 4));
}

TEST(TripleDes, SixteenByteKeyHasZeroThirdKey) {
  const Bytes key16 = kDesKey.substr(0, 16), iv = Hex("0001020304050607");
  const Bytes plain = "a feedback mode of any length";
  // A 16-byte key must behave like the 24-byte key with a zero third part, so libcrypto gets that
  // padded key.
  const Bytes full = key16 + Bytes(8, '\0');
  EXPECT_EQ(Encrypt(plain.substr(0, 8), key16, Bytes(8, '\0'), 0x3000A).bytes,
            Evp(EVP_des_ede3_ecb(), full, "", plain.substr(0, 8), true));
  struct Mode {
    uint32_t id;
    const EVP_CIPHER* cipher;
  } modes[] = {{0x4000A, EVP_des_ede3_cfb64()}, {0x5000A, EVP_des_ede3_ofb()}};
  for (const Mode& m : modes) {
    for (const Bytes& key : {kDesKey, key16}) {
      const Bytes evpKey = key.size() == 24 ? key : full;
      Result e = Encrypt(plain, key, iv, m.id);
      ASSERT_EQ(e.code, 0);
      EXPECT_EQ(e.bytes, Evp(m.cipher, evpKey, iv, plain, true)) << std::hex << m.id;
      // Decryption with a 13-byte IV must still succeed, so IVs longer than 8 bytes are accepted.
      EXPECT_EQ(Decrypt(e.bytes, key, iv + "extra", m.id).bytes, plain);
    }
  }
}

TEST(TripleDes, CallsOnManyThreadsKeepTheirOwnKeys) {
  const Bytes iv = Hex("0011223344556677");
  const Bytes plain = "twenty-three plain bytes";
  std::vector<Bytes> keys, expected;
  // Eight distinct keys, 'a' through 'h', and the expected ciphertext for each, computed on one
  // thread first.
  for (char c = 'a'; c < 'i'; ++c) {
    keys.push_back(Bytes(24, c));
    expected.push_back(Encrypt(plain, keys.back(), iv, 0x3000A).bytes);
  }
  // Each thread counts only into its own slot, so the threads share no counter.
  std::vector<int> wrong(keys.size(), 0);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < keys.size(); ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 300; ++i) {
        uint8_t* out = nullptr;
        int32_t n = 0;
        CryptoEncrypt(U(plain), L(plain), U(keys[t]), 24, U(iv), 8, &out, &n, 0x3000A);
        // Any mismatch means state leaked between concurrent calls with different keys.
        if (Take(out, n) != expected[t]) ++wrong[t];
      }
    });
  }
  for (std::thread& t : threads) t.join();
  for (size_t t = 0; t < keys.size(); ++t) EXPECT_EQ(wrong[t], 0) << t;
}

TEST(Rc4, Rfc6229AndCodes) {
  const Bytes key = Hex("0102030405");
  uint8_t* out = nullptr;
  const Bytes zeros(16, '\0');
  const Bytes zeros32(32, '\0');
  // RFC 6229 keystream for the 40-bit key: encrypting zeros yields the keystream itself.
  ASSERT_EQ(CryptoRC4(U(zeros32), 32, U(key), L(key), &out), 0);
  EXPECT_EQ(ToHex(Take(out, 32)),
            "b2396305f03dc027ccc3524a0a1118a86982944f18fc82d589c403a47a0d0919");
  const Bytes key128 = Hex("0102030405060708090a0b0c0d0e0f10");
  ASSERT_EQ(CryptoRC4(U(zeros), 16, U(key128), 16, &out), 0);
  EXPECT_EQ(ToHex(Take(out, 16)), "9ac7cc9a609d1ef7b2932899cde41b97");

  // out starts as a non-null dummy so the call must visibly clear it.
  out = reinterpret_cast<uint8_t*>(1);
  // A zero key length, a zero data length and null data are all argument errors.
  EXPECT_EQ(CryptoRC4(U(zeros), 16, U(key), 0, &out), 1);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(CryptoRC4(U(zeros), 0, U(key), L(key), &out), 1);
  EXPECT_EQ(CryptoRC4(nullptr, 4, U(key), L(key), &out), 1);
}

}  // namespace
