/*
 * Tests the cipher stream the factory builds under QOR_TYPE_WRP. Its written form is a 16-byte
 * counter followed by the data under AES-128-CTR, and libcrypto serves as the reference. Helpers
 * build the stream over a probe stream, store data through a writer, and load it back in chosen
 * piece sizes with capped inner reads. The tests cover legacy forms that are read but not written,
 * refused parameters, damaged or empty input, seeking, a fresh counter for each stored form,
 * flushes inside a block, inner failures and cloning.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <random>
#include <string>

#include "dynamic_memory_stream.h"
#include "probe_stream.h"
#include "stream_factory.h"
#include "stream_utils.h"
#include "wrp_stream.h"

namespace {

// Exactly 16 bytes, the AES-128 key size, so the key is used as is.
const std::string kKey = "0123456789abcdef";

const uint8_t* U(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

std::string Hex(const char* hex) {
  std::string out;
  // Takes hex digits two at a time; a trailing odd digit is ignored.
  for (const char* p = hex; p[0] && p[1]; p += 2) out.push_back(static_cast<char>(std::stoi(std::string(p, 2), nullptr, 16)));
  return out;
}

// libcrypto's AES-128-CTR over `data` under `counter`.
std::string EvpCtr(const std::string& key, const std::string& counter, const std::string& data) {
  // The keystream is computed apart from the stream under test, so a match checks both the cipher
  // and the stored layout.
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  std::string out(data.size(), '\0');
  int n = 0;
  EVP_EncryptInit_ex(ctx, EVP_aes_128_ctr(), nullptr, U(key), U(counter));
  EVP_EncryptUpdate(ctx, reinterpret_cast<uint8_t*>(&out[0]), &n, U(data), static_cast<int>(data.size()));
  EVP_CIPHER_CTX_free(ctx);
  return out;
}

std::string Mixed(size_t n, unsigned seed) {
  // Fixed seeds make each test's data the same on every run.
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng());
  return s;
}

// A cipher stream made by the factory over `inner` (taken over).
IQorStream* Make(IQorStream* inner, const std::string& key, bool ivAtHead, int mode, int* code = nullptr,
                 const wchar_t* method = L"AES-128-CTR") {
  QorWRPParams params{inner, U(key), static_cast<int32_t>(key.size()), method, static_cast<uint8_t>(ivAtHead)};
  IQorStream* out = nullptr;
  int r = CreateStream(&params, &out, QOR_TYPE_WRP, mode);
  // With a code pointer the caller checks the result itself, which lets refused constructions be
  // tested; without one, success is expected.
  if (code)
    *code = r;
  else
    EXPECT_EQ(r, 0);
  return out;
}

// Writes `data` through a flagged writer; returns the stored form.
std::string Store(const std::string& data, const std::string& key = kKey) {
  CProbeStream::Probe probe;
  auto* inner = new CProbeStream("", &probe, static_cast<int64_t>(data.size()) + 64);
  QorStreamPtr writer(Make(inner, key, true, QOR_MODE_WRITE));
  if (!data.empty()) {
    EXPECT_EQ(writer->Write(data.data(), static_cast<int64_t>(data.size())), 0);
  }
  EXPECT_EQ(writer->Close(), 0);
  // The return value is taken before the writer, which owns inner, is destroyed at scope exit.
  return inner->Written();
}

// Reads a stored form whole in pieces of `piece` bytes, the inner stream
// giving at most `cap` bytes a read.
std::string Load(const std::string& stored, const std::string& key, bool ivAtHead, int64_t piece = 4096,
                 int64_t cap = 0) {
  CProbeStream::Probe probe;
  probe.readCap = cap;
  QorStreamPtr reader(Make(new CProbeStream(stored, &probe), key, ivAtHead, QOR_MODE_READ));
  std::string out, buffer(static_cast<size_t>(piece), '\0');
  int64_t n = 0;
  while (reader->Read(&buffer[0], piece, &n) == 0 && n > 0) out.append(buffer, 0, static_cast<size_t>(n));
  EXPECT_EQ(QorStreamInputError(reader.get()), 0);
  return out;
}

TEST(CipherStream, StoredFormWithCounterAtHead) {
  const std::string data = "ten bytes!";
  std::string stored = Store(data);
  // 16 counter bytes plus 10 data bytes.
  ASSERT_EQ(stored.size(), 26u);
  EXPECT_EQ(stored.substr(16), EvpCtr(kKey, stored.substr(0, 16), data));

  CProbeStream::Probe probe;
  QorStreamPtr reader(Make(new CProbeStream(stored, &probe), kKey, true, QOR_MODE_READ));
  EXPECT_EQ(reader->GetType(), 6);
  // GetSize gives the data length, which is the stored size less the 16-byte counter.
  EXPECT_EQ(reader->GetSize(), 10);
  char buffer[32] = {};
  int64_t n = 0;
  ASSERT_EQ(reader->Read(buffer, 32, &n), 0);
  EXPECT_EQ(std::string(buffer, static_cast<size_t>(n)), data);
  EXPECT_TRUE(reader->IsEof());
}

TEST(CipherStream, KnownAnswerReader) {
  // SP 800-38A F.5.1 with its counter stored at the head.
  std::string stored = Hex("f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff874d6191b620e3261bef6864990db6ce9806f66b7970fdff8617187bb9fffdff");
  std::string plain = Load(stored, Hex("2b7e151628aed2a6abf7158809cf4f3c"), true);
  EXPECT_EQ(plain, Hex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"));
}

TEST(CipherStream, LegacyFormsStayReadableButAreNotWritten) {
  const std::string data = Mixed(1000, 3);
  const std::string zero(16, '\0');
  // No stored counter: the zero counter.
  EXPECT_EQ(Load(EvpCtr(kKey, zero, data), kKey, false), data);
  // A 5-byte key is padded with zeros; a 20-byte key is cut to 16.
  const std::string shortKey = "short";
  EXPECT_EQ(Load(EvpCtr(shortKey + std::string(11, '\0'), zero, data), shortKey, false), data);
  std::string stored = Store(data);
  // A 20-byte key is cut to its first 16 bytes, which equal kKey, so it reads what Store wrote.
  EXPECT_EQ(Load(stored, kKey + "tail", true), data);

  struct Case {
    std::string key;
    bool ivAtHead;
    int mode;
  } refused[] = {{kKey, false, 2}, {shortKey, true, 2}, {kKey + "tail", true, 2}, {kKey, true, 3},
                 {kKey, true, 4},  {kKey, true, 5}};
  // Each legacy form (no stored counter, short key, long key) is paired with mode 2, and the
  // current form with modes 3 to 5; every case must return 6009 and no stream, and must destroy
  // the inner stream.
  for (const Case& c : refused) {
    CProbeStream::Probe probe;
    int code = 0;
    IQorStream* s = Make(new CProbeStream("", &probe, 64), c.key, c.ivAtHead, c.mode, &code);
    EXPECT_EQ(code, 6009) << c.key << c.ivAtHead << c.mode;
    EXPECT_EQ(s, nullptr);
    EXPECT_TRUE(probe.destroyed);
  }
}

TEST(CipherStream, RefusedConstruction) {
  struct Case {
    std::string key;
    const wchar_t* method;
  } cases[] = {{kKey, L"aes-128-ctr"}, {kKey, L"AES-128-CBC"}, {kKey, nullptr}, {"", L"AES-128-CTR"}};
  for (const Case& c : cases) {
    CProbeStream::Probe probe;
    int code = 0;
    // The method name must match exactly: lower case, another AES mode, a null name and an empty
    // key are all refused.
    EXPECT_EQ(Make(new CProbeStream("", &probe), c.key, true, 0, &code, c.method), nullptr);
    EXPECT_EQ(code, 6005);
    EXPECT_TRUE(probe.destroyed);
  }
  QorWRPParams noInner{nullptr, U(kKey), 16, L"AES-128-CTR", 1};
  IQorStream* out = nullptr;
  // A null inner stream is refused with the same code, and there is nothing to destroy.
  EXPECT_EQ(CreateStream(&noInner, &out, QOR_TYPE_WRP, 1), 6005);
}

TEST(CipherStream, ShortOrEmptyStoredCounter) {
  // Ten bytes cannot hold the counter: damaged.
  CProbeStream::Probe probe;
  QorStreamPtr reader(Make(new CProbeStream("0123456789", &probe), kKey, true, QOR_MODE_READ));
  int value = 7;
  // Ten bytes fall short of the 16-byte counter: PeekByte fails, while Read returns 0 with no
  // bytes, so only the input error tells damage apart from an empty stream.
  EXPECT_EQ(reader->PeekByte(&value), 1);
  char buffer[16];
  int64_t n = 5;
  EXPECT_EQ(reader->Read(buffer, 16, &n), 0);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(QorStreamInputError(reader.get()), 6008);
  uint8_t* bytes = nullptr;
  int64_t size = 0;
  // ReadStreamToBuffer passes the same input error on to its caller.
  EXPECT_EQ(ReadStreamToBuffer(reader.get(), &bytes, &size), 6008);

  // A writer that received nothing stores nothing, and that reads back as
  // an empty stream.
  std::string empty = Store("");
  // A writer that got no data does not write even the counter.
  EXPECT_EQ(empty, "");
  CProbeStream::Probe probe2;
  QorStreamPtr emptyReader(Make(new CProbeStream(empty, &probe2), kKey, true, QOR_MODE_READ));
  EXPECT_EQ(emptyReader->GetSize(), 0);
  EXPECT_EQ(emptyReader->PeekByte(&value), 0);
  EXPECT_EQ(value, -1);
  EXPECT_EQ(QorStreamInputError(emptyReader.get()), 0);
}

TEST(CipherStream, EveryReadShape) {
  const std::string data = Mixed(200000, 5);
  std::string stored = Store(data);
  // There is one counter and no padding, because CTR output is exactly as long as its input.
  ASSERT_EQ(stored.size(), data.size() + 16);
  EXPECT_EQ(stored.substr(16), EvpCtr(kKey, stored.substr(0, 16), data));
  // Pieces of 65536 and 70001 bytes cross a 64 KiB boundary in one read, while 1000 and 4096 take
  // many reads.
  for (int64_t piece : {1000, 4096, 65536, 70001}) EXPECT_EQ(Load(stored, kKey, true, piece), data) << piece;
  // Inner reads cut short, off block boundaries.
  const std::string small = data.substr(0, 3000);
  std::string smallStored = Store(small);
  // Caps of 1, 7 and 17 end inner reads inside a 16-byte block, and 333-byte pieces never line up
  // with blocks.
  for (int64_t cap : {1, 7, 16, 17, 100}) EXPECT_EQ(Load(smallStored, kKey, true, 333, cap), small) << cap;
}

TEST(CipherStream, SeekMatchesSkipping) {
  const std::string data = Mixed(200 * 1024, 9);
  std::string stored = Store(data);
  CProbeStream::Probe probe;
  QorStreamPtr reader(Make(new CProbeStream(stored, &probe), kKey, true, QOR_MODE_READ));
  std::string buffer(5000, '\0');
  int64_t n = 0;
  // The targets move back and forth; 131071 and 65536 sit at a 64 KiB edge, and 204799 is the last
  // byte, where the read returns one byte and substr clips the expected text to match.
  for (int64_t target : {70000, 3, 131071, 65536, 0, 204799}) {
    ASSERT_EQ(reader->Seek(target, QOR_SEEK_BEGIN), 0) << target;
    ASSERT_EQ(reader->Read(&buffer[0], 5000, &n), 0);
    EXPECT_EQ(buffer.substr(0, static_cast<size_t>(n)), data.substr(static_cast<size_t>(target), 5000)) << target;
  }
  ASSERT_EQ(reader->Rewind(), 0);
  ASSERT_EQ(reader->Read(&buffer[0], 100, &n), 0);
  EXPECT_EQ(buffer.substr(0, 100), data.substr(0, 100));
}

TEST(CipherStream, EveryStoredFormHasItsOwnCounter) {
  const std::string data = Mixed(100, 1);
  std::string a = Store(data), b = Store(data);
  // Between two stores of the same data, both the counter and the ciphertext differ.
  EXPECT_NE(a.substr(0, 16), b.substr(0, 16));
  EXPECT_NE(a.substr(16), b.substr(16));

  // Reopening and truncating a writer both draw a new counter.
  CProbeStream::Probe probe;
  auto* inner = new CProbeStream("", &probe, 4096);
  QorStreamPtr writer(Make(inner, kKey, true, QOR_MODE_WRITE));
  ASSERT_EQ(writer->Write(data.data(), 100), 0);
  ASSERT_EQ(writer->Close(), 0);
  std::string first = inner->Written();
  ASSERT_EQ(writer->Open(QOR_MODE_WRITE), 0);
  ASSERT_EQ(writer->Write(data.data(), 50), 0);
  ASSERT_EQ(writer->Close(), 0);
  std::string second = inner->Written();
  // Reopening for writing replaces the earlier form: 16 counter bytes plus the 50 new bytes.
  ASSERT_EQ(second.size(), 66u);
  EXPECT_NE(second.substr(0, 16), first.substr(0, 16));
  EXPECT_EQ(Load(second, kKey, true), data.substr(0, 50));

  ASSERT_EQ(writer->Open(QOR_MODE_WRITE), 0);
  ASSERT_EQ(writer->Write(data.data(), 40), 0);
  ASSERT_EQ(writer->Flush(), 0);
  std::string beforeTruncate = inner->Written();
  ASSERT_EQ(writer->Truncate(), 0);
  ASSERT_EQ(writer->Write(data.data() + 40, 30), 0);
  ASSERT_EQ(writer->Close(), 0);
  std::string third = inner->Written();
  // Truncate discards the 40 flushed bytes, so only the 30 written after it remain, behind a new
  // counter: 16 + 30 = 46.
  ASSERT_EQ(third.size(), 46u);
  EXPECT_NE(third.substr(0, 16), beforeTruncate.substr(0, 16));
  EXPECT_EQ(Load(third, kKey, true), data.substr(40, 30));
}

TEST(CipherStream, WritesGoOnAfterFlushAndAcrossChunks) {
  const std::string data = Mixed(150000, 11);
  CProbeStream::Probe probe;
  auto* inner = new CProbeStream("", &probe, 160000);
  QorStreamPtr writer(Make(inner, kKey, true, QOR_MODE_WRITE));
  // Flushes land inside blocks; chunks fill past 65536 bytes.
  size_t at = 0;
  // The flushes fall after 10, 17 and 70020 bytes, none of them a multiple of 16, and the
  // 70000-byte piece crosses 65536; the result must still equal one continuous CTR run.
  for (size_t piece : {10u, 7u, 70000u, 3u, 79980u}) {
    ASSERT_EQ(writer->Write(data.data() + at, static_cast<int64_t>(piece)), 0);
    at += piece;
    if (piece < 100) {
      ASSERT_EQ(writer->Flush(), 0);
    }
  }
  ASSERT_EQ(at, data.size());
  // GetSize counts the data written, not the counter.
  EXPECT_EQ(writer->GetSize(), 150000);
  ASSERT_EQ(writer->Close(), 0);
  std::string stored = inner->Written();
  EXPECT_EQ(stored.substr(16), EvpCtr(kKey, stored.substr(0, 16), data));
}

TEST(CipherStream, FailuresOfTheInnerStream) {
  // Write returns 0 even when an inner write will fail, so a failure of either inner write shows
  // up at Flush.
  for (int failAt : {1, 2}) {
    CProbeStream::Probe probe;
    probe.failWriteAt = failAt;  // 1: the counter, 2: the data
    QorStreamPtr writer(Make(new CProbeStream("", &probe, 64), kKey, true, QOR_MODE_WRITE));
    ASSERT_EQ(writer->Write("abc", 3), 0);
    EXPECT_EQ(writer->Flush(), 1) << failAt;
  }
}

TEST(CipherStream, CloneKeepsKeyFlagAndReadOnlyForm) {
  const std::string data = Mixed(300, 4);
  std::string stored = Store(data);
  auto* inner = new CQorDynamicMemoryStream();
  ASSERT_EQ(inner->Open(QOR_MODE_WRITE), 0);
  ASSERT_EQ(inner->Write(stored.data(), static_cast<int64_t>(stored.size())), 0);
  QorStreamPtr original(Make(inner, kKey, true, QOR_MODE_CLOSE));
  QorStreamPtr clone(original->Clone());
  ASSERT_TRUE(clone);
  // The clone starts closed and reads with the same key and counter flag as the original.
  EXPECT_FALSE(clone->IsOpen());
  ASSERT_EQ(clone->Open(QOR_MODE_READ), 0);
  std::string buffer(400, '\0');
  int64_t n = 0;
  ASSERT_EQ(clone->Read(&buffer[0], 400, &n), 0);
  EXPECT_EQ(buffer.substr(0, static_cast<size_t>(n)), data);

  QorStreamPtr padded(Make(new CQorDynamicMemoryStream(), "short", true, QOR_MODE_CLOSE));
  QorStreamPtr paddedClone(padded->Clone());
  ASSERT_TRUE(paddedClone);
  // The clone of a short-key stream keeps its read-only form and refuses writing.
  EXPECT_EQ(paddedClone->Open(QOR_MODE_WRITE), 6009);
}

}  // namespace
