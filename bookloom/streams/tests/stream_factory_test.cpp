/*
 * Checks the stream factory's result codes and ownership rules, then ReadStreamToBuffer and
 * CopyStream, using memory streams and CProbeStream. A Probe records whether its stream was
 * destroyed and how many reads it saw, and can fake a size or make a chosen read or write fail.
 * The tests read those fields after each call.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "deflate_stream.h"
#include "dynamic_memory_stream.h"
#include "probe_stream.h"
#include "stream_factory.h"
#include "stream_utils.h"

namespace {

// Each refused case must leave out null. Types 0 and 8 give 5, and so does a null record for type
// 2. A memory record whose third field exceeds its second, a deflate record with no inner stream
// and an empty file path each give 6005. Mode 6 gives 6009.
TEST(CreateStream, ResultCodes) {
  IQorStream* out = nullptr;
  char buffer[16] = {};
  QorMemoryParams tooSmall{buffer, 10, 11};
  QorDeflateParams noInner{nullptr, 1};
  QorFileParams emptyPath{L"", 0};
  QorMemoryParams ok{buffer, 16, 0};
  struct Case {
    const void* record;
    int type;
    int mode;
    int result;
  } cases[] = {
      {&ok, 0, 0, 5},         {&ok, 8, 0, 5},         {nullptr, 2, 0, 5},
      {&tooSmall, 2, 0, 6005}, {&noInner, 5, 0, 6005}, {&emptyPath, 1, 0, 6005},
      {&ok, 2, 6, 6009},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CreateStream(c.record, &out, c.type, c.mode), c.result) << c.type;
    EXPECT_EQ(out, nullptr);
  }
  // Type 3 takes a null record and comes back open, with size 0.
  ASSERT_EQ(CreateStream(nullptr, &out, 3, 2), 0);
  QorStreamPtr growable(out);
  EXPECT_TRUE(growable->IsOpen());
  EXPECT_EQ(growable->GetType(), 3);
  EXPECT_EQ(growable->GetSize(), 0);
}

// Types 7 and 5 delete the inner stream when they refuse it. This holds for a -1 field (6005) and
// for mode 3 (6009), so the caller must not free the inner stream again.
TEST(CreateStream, DecoratorOwnsInnerOnRefusalAndFailedOpen) {
  CProbeStream::Probe probe;
  QorSubStreamParams negative{new CProbeStream("abc", &probe), -1, 2};
  IQorStream* out = nullptr;
  EXPECT_EQ(CreateStream(&negative, &out, 7, 1), 6005);
  EXPECT_TRUE(probe.destroyed);

  CProbeStream::Probe probe2;
  QorDeflateParams appending{new CProbeStream("abc", &probe2), 1};
  EXPECT_EQ(CreateStream(&appending, &out, 5, 3), 6009);
  EXPECT_TRUE(probe2.destroyed);
  EXPECT_EQ(out, nullptr);
}

TEST(ReadStreamToBuffer, ReadsWholeStream) {
  char text[] = "stream bytes";
  CQorMemoryStream s(text, 12, 12);
  uint8_t* bytes = reinterpret_cast<uint8_t*>(1);
  int64_t size = 5;
  // On an unopened stream, the call gives 6001 and resets size to 0.
  EXPECT_EQ(ReadStreamToBuffer(&s, &bytes, &size), 6001);
  EXPECT_EQ(size, 0);
  ASSERT_EQ(s.Open(1), 0);
  ASSERT_EQ(s.Seek(4, 0), 0);
  // After a seek to 4, all 12 bytes still come back, so reading starts from the beginning.
  ASSERT_EQ(ReadStreamToBuffer(&s, &bytes, &size), 0);
  EXPECT_EQ(size, 12);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 12), "stream bytes");
  delete[] bytes;
}

TEST(ReadStreamToBuffer, RefusesSizesThatCannotBeAllocated) {
  for (int64_t huge : {INT64_MAX, INT64_MAX - 1, int64_t{1} << 62}) {
    CProbeStream::Probe probe;
    probe.fakeSize = huge;
    CProbeStream s("abcd", &probe);
    ASSERT_EQ(s.Open(1), 0);
    uint8_t* bytes = nullptr;
    int64_t size = 3;
    // Sizes too large to allocate are refused with 8 before any read. bytes stays null and size is
    // set to 0.
    EXPECT_EQ(ReadStreamToBuffer(&s, &bytes, &size), 8) << huge;
    EXPECT_EQ(bytes, nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(probe.reads, 0);
  }
}

TEST(ReadStreamToBuffer, UnknownSizeGoesThroughCopyAndFailsCleanly) {
  // An unknown size is measured by a copy; a failing read on the way gives
  // the copy's code and leaves nothing behind.
  std::string payload(200000, 'p');
  // failAt 0 lets all 200000 bytes through. Values 1 and 2 give 6004, with bytes null and size 0.
  for (int failAt : {0, 1, 2}) {
    CProbeStream::Probe probe;
    probe.fakeSize = -1;
    probe.failReadAt = failAt;
    CProbeStream s(payload, &probe);
    ASSERT_EQ(s.Open(1), 0);
    uint8_t* bytes = nullptr;
    int64_t size = 0;
    int r = ReadStreamToBuffer(&s, &bytes, &size);
    if (failAt == 0) {
      ASSERT_EQ(r, 0);
      EXPECT_EQ(size, 200000);
      EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 200000), payload);
      delete[] bytes;
    } else {
      EXPECT_EQ(r, 6004);
      EXPECT_EQ(bytes, nullptr);
      EXPECT_EQ(size, 0);
    }
  }
}

TEST(CopyStream, ErrorsAndTail) {
  char src[] = "abc";
  char dst[] = "0123456";
  CQorMemoryStream source(src, 3, 3), destination(dst, 7, 7);
  // A null destination gives 5, and unopened streams give 6001. Source in mode 2 with destination
  // in mode 1 gives 6003. Destination in mode 4 gives 6002.
  EXPECT_EQ(CopyStream(nullptr, &source), 5);
  EXPECT_EQ(CopyStream(&destination, &source), 6001);
  ASSERT_EQ(source.Open(2), 0);
  ASSERT_EQ(destination.Open(1), 0);
  EXPECT_EQ(CopyStream(&destination, &source), 6003);
  ASSERT_EQ(destination.Open(4), 0);
  EXPECT_EQ(CopyStream(&destination, &source), 6002);
  CQorMemoryStream full(src, 3, 3);
  ASSERT_EQ(full.Open(1), 0);
  ASSERT_EQ(CopyStream(&destination, &full), 0);
  // The three source bytes land over the start of dst, and the rest of the destination is kept.
  EXPECT_EQ(std::string(dst, 7), "abc3456");

  CProbeStream::Probe probe;
  probe.failWriteAt = 1;
  CProbeStream failing("", &probe, 16);
  ASSERT_EQ(failing.Open(2), 0);
  // failWriteAt 1 makes the copy fail with 6004.
  EXPECT_EQ(CopyStream(&failing, &full), 6004);
}

}  // namespace
