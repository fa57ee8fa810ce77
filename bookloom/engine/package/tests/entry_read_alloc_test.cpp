// What a whole-entry read allocates.
#include <gtest/gtest.h>

#include <string>

#include "../../streams/tests/alloc_probe.h"
#include "archive_fixture.h"

using ziptest::ArchiveFixture;
using ziptest::ZipEntry;

namespace {

std::string Text(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + (i * 31 + i / 97) % 26);
  return s;
}

struct ReadResult {
  int result = -1;
  std::string data;
  allocprobe::Counts counts;
  bool refused = false;
};

ReadResult ReadEntry(ArchiveFixture* f, const wchar_t* name, long failAt = -1) {
  ReadResult out;
  IQorStream* stream = nullptr;
  if (f->Container()->OpenEntry(name, &stream) != 0 || stream->Open(QOR_MODE_READ) != 0) return out;
  uint8_t* bytes = nullptr;
  int64_t size = 0;
  {
    allocprobe::Scope scope(failAt);
    out.result = ReadStreamToBuffer(stream, &bytes, &size);
    out.counts = scope.Get();
    out.refused = scope.Refused();
  }
  if (bytes) out.data.assign(reinterpret_cast<char*>(bytes), static_cast<size_t>(size));
  delete[] bytes;
  stream->Close();
  f->Container()->CloseEntry(name);
  return out;
}

TEST(EntryRead, DeflatedEntryOfDeclaredSizeIsAllocatedOnce) {
  const size_t kSize = 8u << 20;
  std::string text = Text(kSize);
  ZipEntry deflated{"big.txt", text, 8};
  ZipEntry stored{"stored.txt", text, 0};
  ArchiveFixture f;
  ASSERT_EQ(0, f.Open({deflated, stored}));
  for (const wchar_t* name : {L"big.txt", L"stored.txt"}) {
    ReadResult r = ReadEntry(&f, name);
    ASSERT_EQ(0, r.result);
    EXPECT_TRUE(r.data == text);
    // One array for the data; the rest is the streams' small buffers.
    EXPECT_EQ(kSize + 1, r.counts.largest);
    EXPECT_LT(r.counts.bytes, kSize + (1u << 20)) << r.counts.bytes;
  }
}

TEST(EntryRead, SizesThatLieStillReadWhatIsThere) {
  std::string text = Text(5000);
  ZipEntry shorter{"short.txt", text, 8};
  shorter.headerUncompressed = 9000;  // the data ends before the declared size
  ZipEntry longer{"long.txt", text, 8};
  longer.headerUncompressed = 4000;  // the data runs past the declared size
  ZipEntry huge{"huge.txt", text, 8};
  huge.headerUncompressed = 0xFFFFFFF0u;
  ArchiveFixture f;
  ASSERT_EQ(0, f.Open({shorter, longer, huge}));
  ReadResult r = ReadEntry(&f, L"short.txt");
  EXPECT_EQ(0, r.result);
  EXPECT_TRUE(r.data == text);
  r = ReadEntry(&f, L"long.txt");
  EXPECT_EQ(QOR_E_INPUT, r.result);
  EXPECT_TRUE(r.data.empty());
  // An array of the declared size cannot be had: the measured copy reads
  // what is really there.
  r = ReadEntry(&f, L"huge.txt");
  EXPECT_EQ(0, r.result);
  EXPECT_TRUE(r.data == text);
}

// Memory running out at any allocation of the read gives 8 (or the read
// succeeds), never an exception.
TEST(EntryRead, AllocationFailuresGiveCodes) {
  std::string text = Text(300000);
  ArchiveFixture f;
  ASSERT_EQ(0, f.Open({ZipEntry{"e.txt", text, 8}}));
  bool succeeded = false;
  for (long failAt = 0; failAt < 100 && !succeeded; ++failAt) {
    ReadResult r;
    bool threw = false;
    try {
      r = ReadEntry(&f, L"e.txt", failAt);
    } catch (...) {
      threw = true;
    }
    ASSERT_FALSE(threw) << failAt;
    if (r.result == 0) {
      EXPECT_TRUE(r.data == text) << failAt;
      succeeded = !r.refused;
    } else {
      EXPECT_TRUE(r.data.empty()) << failAt;
      EXPECT_TRUE(r.result == QOR_E_NOMEMORY || r.result == QOR_E_INPUT || r.result == QOR_E_FAIL)
          << failAt << " " << r.result;
    }
  }
  EXPECT_TRUE(succeeded);
}

}  // namespace
