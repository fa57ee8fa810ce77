/*
 * Tests a read-only window over another stream. Reads, seeks and Tell are clipped to the window's
 * offset and length, and write-side calls are refused. The factory takes ownership of the inner
 * stream even when it refuses the parameters. The last test chains a file stream, a window over a
 * clone of it and a deflate-params stream, the shape used to read a compressed entry from an
 * archive.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "file_stream.h"
#include "probe_stream.h"
#include "read_only_sub_stream.h"
#include "stream_factory.h"
#include "stream_utils.h"
#include "test_support.h"

namespace {

TEST(SubStream, ClipsReadsAndSeeks) {
  CProbeStream::Probe probe;
  // The window starts at 10 in a 12-byte inner stream and claims length 5, so only "AB" exists;
  // GetSize still reports the declared 5, while Read delivers the 2 bytes that are there.
  CQorReadOnlySubStream w(new CProbeStream("0123456789AB", &probe), 10, 5);
  EXPECT_EQ(w.GetSize(), 5);
  // Before Open, Tell reports -1; mode 2 is then refused and mode 1 opens.
  EXPECT_EQ(w.Tell(), -1);
  EXPECT_EQ(w.Open(2), 6009);
  ASSERT_EQ(w.Open(1), 0);
  char buffer[10];
  int64_t n = 0;
  ASSERT_EQ(w.Read(buffer, 10, &n), 0);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(std::string(buffer, 2), "AB");
  EXPECT_EQ(w.Seek(6, 0), 1);
  // Write, Flush and Truncate all return the same refusal code, 7, which differs from the codes
  // for the bad seek and the null-buffer read.
  EXPECT_EQ(w.Write("x", 1), 7);
  EXPECT_EQ(w.Flush(), 7);
  EXPECT_EQ(w.Truncate(), 7);
  EXPECT_EQ(w.Seek(0, 4), 5);
  EXPECT_EQ(w.SetAccess(0), 1);
  EXPECT_EQ(w.Read(nullptr, 1, &n), 5);
}

TEST(SubStream, WindowInsideLongerStream) {
  CProbeStream::Probe probe;
  // Window bytes 2 to 6 of "abcdefghij" are "cdefg", so the first byte read is 'c'.
  CQorReadOnlySubStream w(new CProbeStream("abcdefghij", &probe), 2, 5);
  ASSERT_EQ(w.Open(1), 0);
  int v = 0;
  ASSERT_EQ(w.ReadByte(&v), 0);
  EXPECT_EQ(v, 'c');
  // After one byte, Tell is 1; whence 2 measures from the window end, so 5 - 1 = 4, and that byte
  // is 'g', the last one in the window.
  ASSERT_EQ(w.Seek(-1, 2), 0);
  EXPECT_EQ(w.Tell(), 4);
  ASSERT_EQ(w.ReadByte(&v), 0);
  EXPECT_EQ(v, 'g');
  EXPECT_TRUE(w.IsEof());
  // At the window end, PeekByte still succeeds but yields -1, and Read succeeds with 0 bytes.
  EXPECT_EQ(w.PeekByte(&v), 0);
  EXPECT_EQ(v, -1);
  char buffer[4];
  int64_t n = 9;
  ASSERT_EQ(w.Read(buffer, 4, &n), 0);
  EXPECT_EQ(n, 0);
}

TEST(SubStream, FactoryRefusalDestroysInner) {
  CProbeStream::Probe probe;
  // Length -1 is refused, yet the probe shows the inner stream was destroyed, so a caller must not
  // delete it after CreateStream.
  QorSubStreamParams params{new CProbeStream("abc", &probe), 0, -1};
  IQorStream* out = nullptr;
  EXPECT_EQ(CreateStream(&params, &out, 7, 0), 6005);
  EXPECT_TRUE(probe.destroyed);
}

// The archive-entry chain: file stream, window over a clone, raw inflate.
TEST(SubStream, DeflatedEntryInsideFile) {
  std::string entry(150000, '\0');
  // Mixing index bits makes the entry neither constant nor trivially compressible.
  for (size_t i = 0; i < entry.size(); ++i) entry[i] = static_cast<char>((i * 31) ^ (i >> 9));
  std::string compressed(compressBound(static_cast<uLong>(entry.size())) + 64, '\0');
  z_stream z{};
  // compressBound plus slack lets one Z_FINISH call complete; negative window bits give raw
  // deflate with no zlib header or checksum.
  deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  z.next_in = reinterpret_cast<Bytef*>(&entry[0]);
  z.avail_in = static_cast<uInt>(entry.size());
  z.next_out = reinterpret_cast<Bytef*>(&compressed[0]);
  z.avail_out = static_cast<uInt>(compressed.size());
  deflate(&z, Z_FINISH);
  compressed.resize(z.total_out);
  deflateEnd(&z);

  testsupport::TempDir dir;
  std::wstring path = dir / L"book.zip";
  // The 70001-byte head puts the entry at an odd offset, and the tail makes the window stop short
  // of the file end.
  std::string head(70001, 'H'), tail(999, 'T');
  ASSERT_TRUE(testsupport::WriteFileBytes(path, head + compressed + tail));

  CQorFileStream archive(path.c_str(), false);
  ASSERT_EQ(archive.Open(1), 0);
  // Each of the two rounds uses a fresh clone, which shows the archive stream stays usable for the
  // next entry.
  for (int round = 0; round < 2; ++round) {
    QorSubStreamParams window{archive.Clone(), static_cast<int64_t>(head.size()),
                              static_cast<int64_t>(compressed.size())};
    IQorStream* w = nullptr;
    ASSERT_EQ(CreateStream(&window, &w, 7, 0), 0);
    QorDeflateParams inflate{w, 1};
    IQorStream* s = nullptr;
    ASSERT_EQ(CreateStream(&inflate, &s, 5, 1), 0);
    QorStreamPtr stream(s);
    // The decoding stream reports -1 before any read and the full entry size once it has been read
    // to the end.
    EXPECT_EQ(stream->GetSize(), -1);
    uint8_t* bytes = nullptr;
    int64_t size = 0;
    ASSERT_EQ(ReadStreamToBuffer(stream.get(), &bytes, &size), 0);
    EXPECT_EQ(size, static_cast<int64_t>(entry.size()));
    EXPECT_TRUE(std::string(reinterpret_cast<char*>(bytes), static_cast<size_t>(size)) == entry);
    EXPECT_EQ(stream->GetSize(), static_cast<int64_t>(entry.size()));
    delete[] bytes;
  }
}

}  // namespace
