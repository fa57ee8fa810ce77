/*
 * Checks the front end's digest, file digest, HMAC and random functions against fixed known
 * answers and against each other. Each call hands back a malloc'ed buffer and its length through
 * out-parameters, and Take copies and frees it. Failing calls must leave the pointer null and the
 * length zero, which the tests check by seeding both with garbage first. The broken-generator case
 * reruns this same binary in a child process, so the generator change never reaches the parent's
 * other tests.
 */
#include <gtest/gtest.h>
#include <openssl/rand.h>

#include "crypto_api.h"
#include "crypto_test_util.h"
#include "test_support.h"

namespace {

// Yields the lower-case hex of the digest, or an empty string when the call hands back no buffer;
// the raw result code goes through code when one is given.
std::string Digest(const Bytes& data, uint32_t id, int* code = nullptr) {
  uint8_t* out = nullptr;
  int32_t n = 0;
  int r = CryptoDigest(U(data), L(data), &out, &n, id);
  if (code) *code = r;
  return ToHex(Take(out, n));
}

TEST(Digest, KnownAnswers) {
  struct Case {
    const char* text;
    uint32_t id;
    const char* digest;
  } cases[] = {
      {"abc", 0, "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"abc", 256, "900150983cd24fb0d6963f7d28e17f72"},
      {"abc", 512, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      // RFC 1320 appendix A.5, across the one- and two-block padding.
      {"", 768, "31d6cfe0d16ae931b73c59d7e0c089c0"},
      {"abc", 768, "a448017aaf21d8525fc10ae87aa6729d"},
      {"message digest", 768, "d9130a8164549fe818874806e1c7014b"},
      {"abcdefghijklmnopqrstuvwxyz", 768, "d79e1c308aa5bbcdeea8ed63df412da9"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", 768,
       "043f8582f241db351ce627e153e7f0e4"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890", 768,
       "e33b4ddc9c38f2199c3e7b164fcc0536"},
  };
  // The hex lengths show the output size per id: 40 characters (20 bytes) for id 0, 32 (16 bytes)
  // for ids 256 and 768, 64 (32 bytes) for id 512.
  for (const Case& c : cases) EXPECT_EQ(Digest(c.text, c.id), c.digest) << c.text << " " << c.id;
  int code = 0;
  EXPECT_EQ(Digest("abc", 1, &code), "");
  EXPECT_EQ(code, 7);
}

TEST(Digest, Files) {
  testsupport::TempDir dir;
  std::string path = testsupport::Narrow(dir / L"data.bin");
  Bytes content(3000, 'x');
  // Truncating i * 7 to a char makes the file's bytes vary instead of repeating one value.
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7);
  ASSERT_TRUE(testsupport::WriteFileBytes(dir / L"data.bin", content));
  for (uint32_t id : {0u, 256u, 512u}) {
    uint8_t* out = nullptr;
    int32_t n = 0;
    ASSERT_EQ(CryptoFileDigest(path.c_str(), &out, &n, id), 0);
    // For each id, the file digest must equal the in-memory digest of the same 3000 bytes.
    EXPECT_EQ(ToHex(Take(out, n)), Digest(content, id)) << id;
  }
  std::string missing = testsupport::Narrow(dir / L"missing.bin");
  struct Case {
    const char* path;
    uint32_t id;
    int code;
  } cases[] = {{missing.c_str(), 0, 5},   {missing.c_str(), 256, 6}, {missing.c_str(), 512, 6},
               {path.c_str(), 768, 7},    {path.c_str(), 1, 7},      {nullptr, 0, 5}};
  // A missing file gives 5 under id 0 but 6 under ids 256 and 512, so the code depends on the id
  // as well as on the failure; a null path also gives 5.
  for (const Case& c : cases) {
    // Pointer 1 and length 9 are garbage that every failing call must overwrite with null and
    // zero.
    uint8_t* out = reinterpret_cast<uint8_t*>(1);
    int32_t n = 9;
    EXPECT_EQ(CryptoFileDigest(c.path, &out, &n, c.id), c.code) << c.id;
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(n, 0);
  }
}

TEST(Hmac, Rfc2202AndCodes) {
  struct Case {
    Bytes key;
    Bytes data;
    uint32_t id;
    const char* mac;
  } cases[] = {
      {Bytes(20, '\x0b'), "Hi There", 0, "b617318655057264e28bc0b6fb378c8ef146be00"},
      {Bytes(16, '\x0b'), "Hi There", 256, "9294727a3638bb1c13f48ef8158bfc9d"},
      // Keys longer than a block are hashed first.
      {Bytes(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First", 0,
       "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
  };
  for (const Case& c : cases) {
    uint8_t* out = nullptr;
    int32_t n = 0;
    ASSERT_EQ(CryptoHMAC(U(c.key), L(c.key), U(c.data), L(c.data), &out, &n, c.id), 0);
    EXPECT_EQ(ToHex(Take(out, n)), c.mac);
  }
  uint8_t* out = reinterpret_cast<uint8_t*>(1);
  int32_t n = 0;
  // Ids 512 and 768 work in CryptoDigest but give 6 here, so HMAC accepts fewer ids than the
  // digest functions.
  EXPECT_EQ(CryptoHMAC(U(cases[0].key), 20, U(cases[0].data), 8, &out, &n, 512), 6);
  EXPECT_EQ(CryptoHMAC(U(cases[0].key), 20, U(cases[0].data), 8, &out, &n, 768), 6);
  EXPECT_EQ(out, nullptr);
}

TEST(Random, BytesAndText) {
  uint8_t* a = nullptr;
  uint8_t* b = nullptr;
  const Bytes seed = "some seed";
  ASSERT_EQ(CryptoRandomBytes(&a, 32, U(seed), L(seed)), 0);
  ASSERT_EQ(CryptoRandomBytes(&b, 32, nullptr, 0), 0);
  EXPECT_NE(Take(a, 32), Take(b, 32));
  // A negative count gives code 1 and sets a to null.
  EXPECT_EQ(CryptoRandomBytes(&a, -1, nullptr, 0), 1);
  EXPECT_EQ(a, nullptr);

  // For each length, every character must be printable ASCII from 33 to 126, with a zero at
  // text[n], so the buffer holds n + 1 bytes even when n is 0.
  for (int32_t n : {0, 1, 10, 1000}) {
    char* text = nullptr;
    ASSERT_EQ(CryptoRandomText(&text, n, nullptr, 0), 0);
    for (int32_t i = 0; i < n; ++i) {
      unsigned char c = static_cast<unsigned char>(text[i]);
      ASSERT_TRUE(c >= 33 && c <= 126) << int(c);
    }
    EXPECT_EQ(text[n], 0);
    free(text);
  }
}

// The generator is broken for the whole process, so this runs in a child
// process of its own.
TEST(Random, FailingGeneratorHandsOutNothing) {
  // The parent sees the variable unset, sets it, runs only this test in a child copy of the
  // binary, clears it again and expects exit code 0; the child sees it set and runs the body
  // below.
  if (GetEnvironmentVariableW(L"TAVIK_BROKEN_RANDOM", nullptr, 0) == 0) {
    SetEnvironmentVariableW(L"TAVIK_BROKEN_RANDOM", L"1");
    int code = testsupport::RunProcess(L"\"" + testsupport::ProgramDir() +
                                       L"bookloom_crypto_test.exe\" --gtest_filter=Random.FailingGeneratorHandsOutNothing");
    SetEnvironmentVariableW(L"TAVIK_BROKEN_RANDOM", nullptr);
    EXPECT_EQ(code, 0);
    return;
  }
  // After a DRBG type name that no provider offers is selected, random requests are expected to
  // fail with code 6 and hand out null pointers.
  ASSERT_EQ(RAND_set_DRBG_type(nullptr, "NO-SUCH-DRBG", nullptr, nullptr, nullptr), 1);
  uint8_t* bytes = reinterpret_cast<uint8_t*>(1);
  EXPECT_EQ(CryptoRandomBytes(&bytes, 16, nullptr, 0), 6);
  EXPECT_EQ(bytes, nullptr);
  char* text = reinterpret_cast<char*>(1);
  EXPECT_EQ(CryptoRandomText(&text, 10, nullptr, 0), 6);
  EXPECT_EQ(text, nullptr);
}

}  // namespace
