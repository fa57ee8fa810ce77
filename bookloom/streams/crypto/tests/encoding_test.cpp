/*
 * Tests the Base64 encode and decode functions, their file forms and the big-number functions of
 * the front end. Encode and Decode wrap the in-memory calls; Encode checks the terminating zero of
 * the text, and Decode checks that a failed decode leaves a null pointer and zero length. Decoding
 * also runs on random text placed right before a no-access page, so any read past the given length
 * faults the test. Number owns one CryptoBigNum for the length of a scope and reads it back as
 * bytes, most significant first.
 */
#include <gtest/gtest.h>

#include <random>

#include "crypto_api.h"
#include "crypto_test_util.h"
#include "test_support.h"

namespace {

// On success out[n] must be a zero byte, so the encoder allocates one byte beyond the text it
// reports.
std::string Encode(const Bytes& data, int breaks, int* code = nullptr) {
  char* out = nullptr;
  int32_t n = -1;
  int r = CryptoBase64Encode(U(data), L(data), breaks, &out, &n);
  if (code) *code = r;
  if (out) {
    EXPECT_EQ(out[n], 0);
  }
  return Take(out, n);
}

Bytes Decode(const std::string& text, int* code = nullptr) {
  uint8_t* out = reinterpret_cast<uint8_t*>(1);
  int32_t n = -1;
  int r = CryptoBase64Decode(text.data(), L(text), 0, &out, &n);
  if (code) *code = r;
  if (r != 0) {
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(n, 0);
  }
  return Take(out, n);
}

TEST(Base64, Rfc4648Vectors) {
  const char* vectors[][2] = {{"f", "Zg=="},     {"fo", "Zm8="},     {"foo", "Zm9v"},
                              {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
  for (auto& v : vectors) {
    EXPECT_EQ(Encode(v[0], 0), v[1]);
    // With breaks on, even a text shorter than one line ends in a newline.
    EXPECT_EQ(Encode(v[0], 1), std::string(v[1]) + "\n");
    EXPECT_EQ(Decode(v[1]), v[0]);
  }
  int code = 0;
  // Empty input gives code 1 rather than an empty text.
  Encode("", 0, &code);
  EXPECT_EQ(code, 1);
}

TEST(Base64, LineBreaksAndWhiteSpace) {
  Bytes data(100, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 37 + 1);
  // 100 bytes encode to (100 + 2) / 3 * 4 = 136 characters; with breaks they split into lines of
  // 64, 64 and 8, each followed by a newline, 139 characters in all.
  std::string broken = Encode(data, 1);
  ASSERT_EQ(broken.size(), 64u + 1 + 64 + 1 + 8 + 1);
  EXPECT_EQ(broken[64], '\n');
  EXPECT_EQ(broken[129], '\n');
  EXPECT_EQ(broken.back(), '\n');
  std::string plain = Encode(data, 0);
  EXPECT_EQ(plain.size(), 136u);
  // Removing the newlines at 64, 129 and 138 from the broken form must give exactly the plain
  // form.
  EXPECT_EQ(broken.substr(0, 64) + broken.substr(65, 64) + broken.substr(130, 8), plain);
  EXPECT_EQ(Decode(broken), data);
  EXPECT_EQ(Decode(plain), data);
  // Exact multiples of a line, where the buffer size is tightest.
  for (size_t n : {48u, 96u, 47u, 49u, 4800u}) {
    std::string t = Encode(Bytes(n, 'z'), 1);
    // Text length plus one newline per started 48-byte input line: n = 49 gives 68 + 2 = 70, and n
    // = 48 gives 64 + 1 = 65, where text and newline exactly fill one line.
    EXPECT_EQ(t.size(), (n + 2) / 3 * 4 + (n + 47) / 48) << n;
    EXPECT_EQ(Decode(t), Bytes(n, 'z'));
  }
}

TEST(Base64, DecodingErrors) {
  // Each gives code 4: a character outside the alphabet, a length not a multiple of four, data
  // after padding, and a byte above 127.
  for (const char* bad : {"Zm9v!", "Zm9", "Zg==Zg==", "Zm9v\x80"}) {
    int code = 0;
    Decode(bad, &code);
    EXPECT_EQ(code, 4) << bad;
  }
  // Arbitrary input never makes the decoder read past its end.
  std::mt19937 rng(7);
  const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/= \n-\r\t#";
  for (int round = 0; round < 300; ++round) {
    // Texts run 1 to 90 characters; two rounds in three draw from the alphabet plus padding, white
    // space and stray symbols, the third from any byte value.
    std::string text(rng() % 90 + 1, ' ');
    for (char& c : text) c = round % 3 ? alphabet[rng() % (sizeof alphabet - 1)] : static_cast<char>(rng());
    CGuardedBuffer guarded(text);
    uint8_t* out = nullptr;
    int32_t n = 0;
    // The text ends right at the guard page, so reading even one byte beyond L(text) faults.
    int r = CryptoBase64Decode(reinterpret_cast<const char*>(guarded.data()), L(text), 0, &out, &n);
    ASSERT_TRUE(r == 0 || r == 4);
    // Output never exceeds three bytes per four characters, rounded up: 90 characters allow at
    // most 69 bytes.
    ASSERT_LE(n, static_cast<int32_t>((text.size() + 3) / 4 * 3));
    free(out);
  }
}

TEST(Base64, Files) {
  testsupport::TempDir dir;
  // 3001 bytes leave one byte in the last group, so the plain text is 1001 groups, 4004
  // characters, with padding at 4002 and 4003.
  Bytes data(3001, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 131 + 7);
  ASSERT_TRUE(testsupport::WriteFileBytes(dir / L"in.bin", data));
  std::string in = testsupport::Narrow(dir / L"in.bin");
  std::string text = testsupport::Narrow(dir / L"text.b64");
  std::string back = testsupport::Narrow(dir / L"back.bin");

  ASSERT_EQ(CryptoBase64EncodeFile(in.c_str(), 0, text.c_str()), 0);
  std::string plain = testsupport::ReadFileBytes(dir / L"text.b64");
  ASSERT_EQ(plain.size(), 4004u);
  EXPECT_EQ(plain.find('='), 4002u);
  EXPECT_EQ(plain, Encode(data, 0));
  ASSERT_EQ(CryptoBase64DecodeFile(text.c_str(), 0, back.c_str()), 0);
  EXPECT_EQ(testsupport::ReadFileBytes(dir / L"back.bin"), data);

  ASSERT_EQ(CryptoBase64EncodeFile(in.c_str(), 1, text.c_str()), 0);
  EXPECT_EQ(testsupport::ReadFileBytes(dir / L"text.b64"), Encode(data, 1));
  ASSERT_EQ(CryptoBase64DecodeFile(text.c_str(), 0, back.c_str()), 0);
  EXPECT_EQ(testsupport::ReadFileBytes(dir / L"back.bin"), data);

  std::string missing = testsupport::Narrow(dir / L"missing");
  // An output path under folders that don't exist fails to open, giving the same code 5 as a
  // missing input.
  std::string noFolder = testsupport::Narrow(dir / L"no\\such\\out");
  EXPECT_EQ(CryptoBase64EncodeFile(missing.c_str(), 0, text.c_str()), 5);
  EXPECT_EQ(CryptoBase64EncodeFile(in.c_str(), 0, noFolder.c_str()), 5);
  EXPECT_EQ(CryptoBase64DecodeFile(missing.c_str(), 0, back.c_str()), 5);
  ASSERT_TRUE(testsupport::WriteFileBytes(dir / L"bad.b64", "Zm9v!!"));
  std::string bad = testsupport::Narrow(dir / L"bad.b64");
  // Bad Base64 read from a file gives 6, where the in-memory decoder gives 4 for the same kind of
  // input.
  EXPECT_EQ(CryptoBase64DecodeFile(bad.c_str(), 0, back.c_str()), 6);
}

// Allocates its number when constructed and frees it when destroyed; ToBytes sizes the buffer by
// the byte length and skips the conversion when that length is 0.
struct Number {
  CryptoBigNum* n = CryptoBigNumberNew();
  ~Number() { CryptoBigNumberFree(n); }
  Bytes ToBytes() const {
    Bytes b(static_cast<size_t>(CryptoBigNumberByteLength(n)), '\0');
    if (!b.empty()) {
      EXPECT_EQ(CryptoBigNumberToBytes(n, reinterpret_cast<uint8_t*>(&b[0])), 0);
    }
    return b;
  }
};

TEST(BigNumber, ModpPrimes) {
  for (int bits : {1536, 2048, 3072, 4096, 6144, 8192}) {
    Number p;
    // On success the call fills the number it was given and returns it, so its byte length times
    // eight must equal bits.
    ASSERT_EQ(CryptoBigNumberModpPrime(p.n, bits), p.n);
    Bytes b = p.ToBytes();
    ASSERT_EQ(b.size() * 8, static_cast<size_t>(bits));
    // 2^N - 2^(N-64) - 1 + 2^64 * (floor(2^(N-130) pi) + k): 64 one bits at
    // both ends, the digits of pi after the leading ones.
    EXPECT_EQ(b.substr(0, 8), Bytes(8, '\xff'));
    // The same 16 bytes follow the leading 64 one bits in every size.
    EXPECT_EQ(ToHex(b.substr(8, 16)), "c90fdaa22168c234c4c6628b80dc1cd1");
    EXPECT_EQ(b.substr(b.size() - 8), Bytes(8, '\xff'));
  }
  Number p;
  EXPECT_EQ(CryptoBigNumberModpPrime(p.n, 1024), nullptr);
  EXPECT_EQ(CryptoBigNumberModpPrime(p.n, 0), nullptr);
  // The 1536-bit prime ends as RFC 3526 gives it.
  CryptoBigNumberModpPrime(p.n, 1536);
  // The last 24 bytes of the 192-byte prime: 16 bytes of low-order digits, then 8 bytes of ones.
  EXPECT_EQ(ToHex(p.ToBytes().substr(192 - 24)), "670c354e4abc9804f1746c08ca237327ffffffffffffffff");
}

TEST(BigNumber, Arithmetic) {
  Number a, b, r, q, m;
  // a is a 16-byte value; (a * 1000) / 1000 must give back a with remainder zero, which checks
  // multiply and divide against each other.
  const Bytes big = Hex("0102030405060708090a0b0c0d0e0f10");
  ASSERT_EQ(CryptoBigNumberFromBytes(U(big), L(big), a.n), a.n);
  ASSERT_EQ(CryptoBigNumberSetWord(b.n, 1000), 0);
  ASSERT_EQ(CryptoBigNumberMultiply(r.n, a.n, b.n), 0);
  ASSERT_EQ(CryptoBigNumberDivide(q.n, m.n, r.n, b.n), 0);
  EXPECT_EQ(CryptoBigNumberCompare(q.n, a.n), 0);
  EXPECT_EQ(CryptoBigNumberIsZero(m.n), 1);
  ASSERT_EQ(CryptoBigNumberAdd(r.n, a.n, b.n), 0);
  // r is both result and operand here: (a + 1000) - a, written over r, must equal b.
  ASSERT_EQ(CryptoBigNumberSubtract(r.n, r.n, a.n), 0);
  EXPECT_EQ(CryptoBigNumberCompare(r.n, b.n), 0);
  // Compare gives 1, 0 or -1 by the sign of the first minus the second.
  EXPECT_EQ(CryptoBigNumberCompare(a.n, b.n), 1);
  EXPECT_EQ(CryptoBigNumberCompare(b.n, a.n), -1);
  EXPECT_EQ(CryptoBigNumberCopy(r.n, a.n), r.n);
  EXPECT_EQ(r.ToBytes(), big);
  EXPECT_EQ(CryptoBigNumberByteLength(a.n), 16);

  // 3 * 7 = 21 = 1 mod 10; 2 has no inverse mod 10.
  CryptoBigNumberSetWord(a.n, 3);
  // Modulo 10, 3 has inverse 7, which comes back as the single byte 07; 2 shares a factor with 10
  // and gives code 6.
  CryptoBigNumberSetWord(m.n, 10);
  ASSERT_EQ(CryptoBigNumberModInverse(r.n, a.n, m.n), 0);
  EXPECT_EQ(r.ToBytes(), Hex("07"));
  CryptoBigNumberSetWord(a.n, 2);
  EXPECT_EQ(CryptoBigNumberModInverse(r.n, a.n, m.n), 6);
  Number zero;
  // A zero divisor gives 1.
  EXPECT_EQ(CryptoBigNumberDivide(q.n, r.n, a.n, zero.n), 1);

  // Zero writes nothing and stays non-negative.
  uint8_t byte = 0x55;
  EXPECT_EQ(CryptoBigNumberToBytes(zero.n, &byte), 1);
  // Setting zero negative still returns the number, which then compares equal to a fresh one,
  // while a nonzero value set negative compares below zero.
  EXPECT_EQ(CryptoBigNumberSetNegative(zero.n, 1), zero.n);
  EXPECT_EQ(CryptoBigNumberCompare(zero.n, Number().n), 0);
  CryptoBigNumberSetNegative(a.n, 1);
  EXPECT_EQ(CryptoBigNumberCompare(a.n, zero.n), -1);
}

}  // namespace
