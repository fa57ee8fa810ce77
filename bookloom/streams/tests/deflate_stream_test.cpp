/*
 * Tests CQorDeflateStream in two roles: as a reader over a CProbeStream, which caps how much each
 * inner read gives and can fail a chosen read or write, and as a writer into a growable memory
 * stream. Compressed inputs are made by zlib itself through Deflated, so each test compares the
 * inflated bytes with its own data. ReadStreamToBuffer, CopyStream and the factory are also run
 * over deflate streams, to check how damaged input and failed inner reads reach their results.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>

#include "deflate_sample.h"
#include "deflate_stream.h"
#include "dynamic_memory_stream.h"
#include "probe_stream.h"
#include "stream_factory.h"
#include "stream_utils.h"

namespace {

std::string Bytes(std::initializer_list<int> list) {
  std::string s;
  for (int b : list) s.push_back(static_cast<char>(b));
  return s;
}

// Alternates 300-byte runs: bytes 0..299 repeat 'a'..'g', bytes 300..599 come from a generator
// seeded with seed, and so on. The data is partly compressible and identical on every run.
std::string Mixed(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = (i / 300) % 2 ? static_cast<char>(rng()) : static_cast<char>('a' + i % 7);
  return s;
}

// Reads a deflate stream over `compressed` in pieces of `piece` bytes while
// the inner stream gives at most `cap` bytes per read.
// With `keep` the stream is handed back open; `probe` must then outlive it.
std::string Inflate(const std::string& compressed, bool raw, int64_t piece, int64_t cap,
                    CQorDeflateStream** keep = nullptr, CProbeStream::Probe* probe = nullptr) {
  CProbeStream::Probe local;
  if (!probe) probe = &local;
  // The cap is set before the stream is built, so it holds from the first inner read.
  probe->readCap = cap;
  auto* s = new CQorDeflateStream(new CProbeStream(compressed, probe), raw);
  EXPECT_EQ(s->Open(1), 0);
  std::string out, buffer(static_cast<size_t>(piece), '\0');
  // The loop ends at the first nonzero result or empty read, so bytes decoded before any damage
  // are still returned.
  int64_t n = 0;
  while (s->Read(&buffer[0], piece, &n) == 0 && n > 0) out.append(buffer, 0, static_cast<size_t>(n));
  if (keep)
    *keep = s;
  else
    s->DeletingDestructor();
  return out;
}

TEST(DeflateStream, KnownAnswerVectors) {
  struct Case {
    const char* name;
    std::string bytes;
    bool raw;
  } cases[] = {
      {"stored", Bytes({0x01, 0x05, 0x00, 0xfa, 0xff, 'h', 'e', 'l', 'l', 'o'}), true},
      {"fixed Huffman", Bytes({0xcb, 0x48, 0xcd, 0xc9, 0xc9, 0x07, 0x00}), true},
      {"zlib form",
       Bytes({0x78, 0x9c, 0xcb, 0x48, 0xcd, 0xc9, 0xc9, 0x07, 0x00, 0x06, 0x2c, 0x02, 0x15}), false},
  };
  for (const Case& c : cases) {
    // Pieces of 3 make "hello" arrive over two reads, 3 bytes then 2, under each cap.
    for (int64_t cap : {1, 2, 3, 0}) EXPECT_EQ(Inflate(c.bytes, c.raw, 3, cap), "hello") << c.name << cap;
  }
}

TEST(DeflateStream, EveryInputChunkSize) {
  std::string data = Mixed(70000, 1);
  std::string compressed = Deflated(data, true);
  // Tries every cap from 1 to 64 bytes, then caps around 65536 with 777-byte pieces that do not
  // divide the output evenly.
  for (int64_t cap = 1; cap <= 64; ++cap) ASSERT_EQ(Inflate(compressed, true, 4096, cap), data) << cap;
  for (int64_t cap : {1000, 65535, 65536, 65537}) ASSERT_EQ(Inflate(compressed, true, 777, cap), data) << cap;
}

TEST(DeflateStream, DeliversOutputHeldAfterInputEnds) {
  // Highly compressible data: the inflater consumes all input long before it
  // has produced all output.
  std::string zeros(3 * 65536 + 17, '\0');
  // 3*65536+17 leaves a partial last piece after the whole 65536-byte reads.
  for (bool raw : {true, false}) {
    std::string compressed = Deflated(zeros, raw);
    EXPECT_EQ(Inflate(compressed, raw, 4096, 0), zeros);
    EXPECT_EQ(Inflate(compressed, raw, 65536, 0), zeros);
  }
}

TEST(DeflateStream, SizeRewindAndSeekRules) {
  std::string data = Mixed(1000, 2);
  CProbeStream::Probe probe;
  CQorDeflateStream s(new CProbeStream(Deflated(data, true), &probe), true);
  ASSERT_EQ(s.Open(1), 0);
  // The size is -1 until the end has been reached, and a seek from the end is refused with 7.
  EXPECT_EQ(s.GetSize(), -1);
  EXPECT_EQ(s.Seek(0, 2), 7);
  std::string back(2000, '\0');
  int64_t n = 0;
  ASSERT_EQ(s.Read(&back[0], 2000, &n), 0);
  EXPECT_EQ(n, 1000);
  EXPECT_EQ(s.GetSize(), 1000);
  EXPECT_TRUE(s.IsEof());
  int reads = probe.reads;
  // reads is taken before Rewind, so an unchanged count proves the replay took nothing from the
  // inner stream.
  ASSERT_EQ(s.Rewind(), 0);  // the whole output is held: no new input
  ASSERT_EQ(s.Read(&back[0], 2000, &n), 0);
  EXPECT_EQ(n, 1000);
  EXPECT_EQ(back.substr(0, 1000), data);
  EXPECT_EQ(probe.reads, reads);
  ASSERT_EQ(s.Seek(500, 0), 0);
  int v = 0;
  ASSERT_EQ(s.ReadByte(&v), 0);
  EXPECT_EQ(v, static_cast<unsigned char>(data[500]));
  // A stream opened for reading refuses writes with 6003.
  EXPECT_EQ(s.Write("x", 1), 6003);
}

TEST(DeflateStream, LargeOutputSeeksBackByRestarting) {
  std::string data = Mixed(200000, 3);
  CProbeStream::Probe probe;
  CQorDeflateStream s(new CProbeStream(Deflated(data, false), &probe), false);
  ASSERT_EQ(s.Open(1), 0);
  // Seeks forward to 150000 and then back to 10; a target past the 200000 bytes returns 1.
  ASSERT_EQ(s.Seek(150000, 0), 0);
  int v = 0;
  ASSERT_EQ(s.ReadByte(&v), 0);
  EXPECT_EQ(v, static_cast<unsigned char>(data[150000]));
  ASSERT_EQ(s.Seek(10, 0), 0);
  ASSERT_EQ(s.PeekByte(&v), 0);
  EXPECT_EQ(v, static_cast<unsigned char>(data[10]));
  EXPECT_EQ(s.Seek(300000, 0), 1);
}

TEST(DeflateStream, WriterRoundTripsAtChunkBoundaries) {
  for (bool raw : {true, false}) {
    // The sizes sit on and around 65536 and 131072, and the 3001-byte writes cross those
    // boundaries.
    for (size_t size : {size_t{1}, size_t{65535}, size_t{65536}, size_t{65537}, size_t{100000}, size_t{131072}}) {
      std::string data = Mixed(size, static_cast<unsigned>(size));
      auto* sink = new CQorDynamicMemoryStream();
      CQorDeflateStream writer(sink, raw);
      ASSERT_EQ(writer.Open(2), 0);
      for (size_t at = 0; at < size; at += 3001)
        ASSERT_EQ(writer.Write(data.data() + at, static_cast<int64_t>(std::min<size_t>(3001, size - at))), 0);
      // GetSize reports the uncompressed bytes taken in. Rewind in write mode returns 3, and after
      // Flush a further write returns 1.
      EXPECT_EQ(writer.GetSize(), static_cast<int64_t>(size));
      EXPECT_EQ(writer.Rewind(), 3);
      ASSERT_EQ(writer.Flush(), 0);
      EXPECT_EQ(writer.Write("x", 1), 1);
      ASSERT_EQ(writer.Close(), 0);

      IQorStream* compressed = sink->Clone();
      ASSERT_NE(compressed, nullptr);
      CQorDeflateStream reader(compressed, raw);
      ASSERT_EQ(reader.Open(1), 0);
      uint8_t* bytes = nullptr;
      int64_t got = 0;
      // The reader reports size -1 until its end, so ReadStreamToBuffer takes its route for
      // streams of unknown size.
      ASSERT_EQ(ReadStreamToBuffer(&reader, &bytes, &got), 0);
      EXPECT_EQ(got, static_cast<int64_t>(size));
      EXPECT_TRUE(std::string(reinterpret_cast<char*>(bytes), static_cast<size_t>(got)) == data) << size << raw;
      delete[] bytes;
    }
  }
}

TEST(DeflateStream, NothingWrittenProducesNothing) {
  auto* sink = new CQorDynamicMemoryStream();
  CQorDeflateStream writer(sink, true);
  ASSERT_EQ(writer.Open(2), 0);
  ASSERT_EQ(writer.Close(), 0);
  // Closing without any writes leaves the sink empty; modes 3 and 4 are refused with 6009.
  EXPECT_EQ(sink->GetSize(), 0);
  EXPECT_EQ(writer.Open(3), 6009);
  EXPECT_EQ(writer.Open(4), 6009);
}

TEST(DeflateStream, WriterReportsInnerFailure) {
  CProbeStream::Probe probe;
  probe.failWriteAt = 1;
  // The inner write at index 1 fails, yet the 3-byte Write still returns 0; the failure shows only
  // at Flush.
  CQorDeflateStream writer(new CProbeStream("", &probe, 1 << 20), true);
  ASSERT_EQ(writer.Open(2), 0);
  ASSERT_EQ(writer.Write("abc", 3), 0);
  EXPECT_EQ(writer.Flush(), 1);
}

TEST(DeflateStream, DamageDeliversPrefixThenReportsTheError) {
  std::string data = Mixed(300000, 4);
  std::string compressed = Deflated(data, true);
  // The cases are a cut at half and the same half followed by 64 bytes of 0xFF.
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"cut short", compressed.substr(0, compressed.size() / 2)},
      {"corrupted", compressed.substr(0, compressed.size() / 2) + std::string(64, '\xff')},
  };
  for (const Case& c : cases) {
    CQorDeflateStream* s = nullptr;
    CProbeStream::Probe kept;
    std::string got = Inflate(c.bytes, true, 4096, 0, &s, &kept);
    // Everything decoded from the intact half arrives; garbage after it may
    // decode to a few more bytes before the damage shows.
    size_t intact = Inflate(cases[0].bytes, true, 4096, 0).size();
    EXPECT_GT(intact, data.size() / 4);
    EXPECT_GE(got.size(), intact) << c.name;
    EXPECT_LT(got.size(), data.size()) << c.name;
    EXPECT_TRUE(got.compare(0, intact, data, 0, intact) == 0) << c.name;
    EXPECT_TRUE(s->IsEof());
    EXPECT_EQ(s->InputError(), 6008);
    s->DeletingDestructor();

    CProbeStream::Probe probe;
    CQorDeflateStream again(new CProbeStream(c.bytes, &probe), true);
    ASSERT_EQ(again.Open(1), 0);
    // bytes and size start non-null and nonzero, so the test sees ReadStreamToBuffer clear them on
    // failure.
    uint8_t* bytes = reinterpret_cast<uint8_t*>(1);
    int64_t size = 1;
    EXPECT_EQ(ReadStreamToBuffer(&again, &bytes, &size), 6008) << c.name;
    EXPECT_EQ(bytes, nullptr);
    EXPECT_EQ(size, 0);

    CQorDynamicMemoryStream copy;
    ASSERT_EQ(copy.Open(2), 0);
    // CopyStream copies the same prefix that Inflate produced and then returns 6008.
    EXPECT_EQ(CopyStream(&copy, &again), 6008) << c.name;
    EXPECT_EQ(copy.GetSize(), static_cast<int64_t>(got.size()));
  }
}

TEST(DeflateStream, PeekMeetingDamageReturnsOne) {
  CProbeStream::Probe probe;
  CQorDeflateStream s(new CProbeStream(std::string(8, '\xff'), &probe), true);
  ASSERT_EQ(s.Open(1), 0);
  int v = 0;
  // Eight 0xFF bytes fail at once: the first Peek returns 1, and a second gives 0 with -1 while
  // the error stays 6008.
  EXPECT_EQ(s.PeekByte(&v), 1);
  EXPECT_EQ(s.PeekByte(&v), 0);
  EXPECT_EQ(v, -1);
  EXPECT_EQ(s.InputError(), 6008);
}

TEST(DeflateStream, InnerReadFailureIsReportedByReaders) {
  std::string data = Mixed(300000, 5);
  CProbeStream::Probe probe;
  probe.readCap = 1000;
  probe.failReadAt = 20;
  CQorDeflateStream s(new CProbeStream(Deflated(data, true), &probe), true);
  ASSERT_EQ(s.Open(1), 0);
  CQorDynamicMemoryStream copy;
  ASSERT_EQ(copy.Open(2), 0);
  // CopyStream returns 6008 only after every Read returned 0, so the failed inner read at index 20
  // becomes the stream's input error rather than a failing Read.
  EXPECT_EQ(CopyStream(&copy, &s), 6008);
}

TEST(DeflateStream, FactoryAndClone) {
  IQorStream* out = nullptr;
  QorDeflateParams none{nullptr, 1};
  // A null inner stream makes the factory refuse creation with 6005.
  EXPECT_EQ(CreateStream(&none, &out, 5, 1), 6005);
  std::string data = Mixed(5000, 6);
  auto* inner = new CQorDynamicMemoryStream();
  ASSERT_EQ(inner->Open(2), 0);
  std::string compressed = Deflated(data, false);
  ASSERT_EQ(inner->Write(compressed.data(), static_cast<int64_t>(compressed.size())), 0);
  QorDeflateParams params{inner, 0};
  ASSERT_EQ(CreateStream(&params, &out, 5, 1), 0);
  QorStreamPtr s(out);
  EXPECT_EQ(s->GetType(), 5);
  EXPECT_FALSE(s->SupportsRandomAccess());
  // The clone starts closed and must be opened before it yields the same data.
  QorStreamPtr clone(s->Clone());
  ASSERT_TRUE(clone);
  EXPECT_FALSE(clone->IsOpen());
  ASSERT_EQ(clone->Open(1), 0);
  uint8_t* bytes = nullptr;
  int64_t size = 0;
  ASSERT_EQ(ReadStreamToBuffer(clone.get(), &bytes, &size), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), static_cast<size_t>(size)), data);
  delete[] bytes;
}

}  // namespace
