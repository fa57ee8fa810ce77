/*
 * Tests the fixed-buffer memory stream and the growing chunked one through the shared stream
 * interface: open modes and access rules, append views, seeks at and past the ends, clones, chunk
 * sizes and a random run against a model string. A fixed stream wraps a caller's buffer, given
 * with its capacity and current length. A dynamic stream keeps its bytes across Close, and
 * reopening it in mode 2 empties it.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "dynamic_memory_stream.h"
#include "memory_stream.h"
#include "model_check.h"

namespace {

// Reads at most max bytes in one call and trims the string to the count reported.
std::string ReadAll(IQorStream* s, int64_t max = 1 << 20) {
  std::string out(static_cast<size_t>(max), '\0');
  int64_t got = 0;
  EXPECT_EQ(s->Read(&out[0], max, &got), 0);
  out.resize(static_cast<size_t>(got));
  return out;
}

TEST(MemoryStream, AppendViewFoldsBackOnClose) {
  char buffer[8] = {'a', 'b', 'c'};
  // A buffer of capacity 8 holding 3 bytes: mode 3 starts after them, so the view begins empty;
  // five bytes fit, the sixth returns 1, and Close folds them in to give size 8.
  CQorMemoryStream s(buffer, 8, 3);
  ASSERT_EQ(s.Open(3), 0);
  EXPECT_EQ(s.Tell(), 0);
  EXPECT_EQ(s.GetSize(), 0);
  EXPECT_EQ(s.Write("12345", 5), 0);
  EXPECT_EQ(s.Write("6", 1), 1);
  EXPECT_EQ(s.Close(), 0);
  EXPECT_EQ(s.GetSize(), 8);
  ASSERT_EQ(s.Open(1), 0);
  EXPECT_EQ(ReadAll(&s), "abc12345");
}

TEST(MemoryStream, SeekPeekAndByteRules) {
  char buffer[4] = {'w', 'x', 'y', 'z'};
  CQorMemoryStream s(buffer, 4, 4);
  int v = 0;
  // Before Open, PeekByte returns 6001 and Tell returns -1.
  EXPECT_EQ(s.PeekByte(&v), 6001);
  EXPECT_EQ(s.Tell(), -1);
  ASSERT_EQ(s.Open(1), 0);
  EXPECT_EQ(s.ReadByte(&v), 0);
  EXPECT_EQ(v, 'w');
  // At the end PeekByte and ReadByte succeed with -1 and the position stays 4.
  EXPECT_EQ(s.Seek(0, 2), 0);
  EXPECT_EQ(s.PeekByte(&v), 0);
  EXPECT_EQ(v, -1);
  EXPECT_EQ(s.ReadByte(&v), 0);
  EXPECT_EQ(v, -1);
  EXPECT_EQ(s.Tell(), 4);
  // A seek past either end returns 1 and leaves the position as it was; origin 3 gives 5.
  EXPECT_EQ(s.Seek(1, 2), 1);
  EXPECT_EQ(s.Tell(), 4);
  EXPECT_EQ(s.Seek(-1, 0), 1);
  EXPECT_EQ(s.Seek(0, 3), 5);
  EXPECT_EQ(s.Write("a", 1), 6003);
  // A null buffer or a negative count returns 1.
  EXPECT_EQ(s.Read(nullptr, 1, nullptr), 1);
  int64_t got = 7;
  EXPECT_EQ(s.Read(buffer, -1, &got), 1);
}

TEST(MemoryStream, ModesAndAccessRules) {
  char buffer[4] = {};
  CQorMemoryStream s(buffer, 4, 0);
  ASSERT_EQ(s.Open(1), 0);
  // Mode 6 fails with 6009 and also closes the stream that was open.
  EXPECT_EQ(s.Open(6), 6009);
  EXPECT_FALSE(s.IsOpen());
  // Mode 1 allows access 1 but not 0; mode 5 reports access 0 and can be narrowed to 2, after
  // which 0 is refused again and Read returns 6002.
  EXPECT_EQ(s.SetAccess(0), 1);  // closed
  ASSERT_EQ(s.Open(1), 0);
  EXPECT_EQ(s.SetAccess(1), 0);
  EXPECT_EQ(s.SetAccess(0), 1);
  ASSERT_EQ(s.Open(5), 0);
  EXPECT_EQ(s.GetAccess(), 0);
  EXPECT_EQ(s.SetAccess(2), 0);
  EXPECT_EQ(s.SetAccess(0), 1);
  EXPECT_EQ(s.Read(buffer, 1, nullptr), 6002);
  EXPECT_EQ(s.Flush(), 0);
}

TEST(MemoryStream, CloneSharesBytes) {
  char buffer[4] = {'a', 'b', 0, 0};
  CQorMemoryStream s(buffer, 4, 2);
  // The clone, made before Open, shares the caller's buffer, so it reads the "Z" written over 'a'
  // at length 2.
  QorStreamPtr clone(s.Clone());
  ASSERT_TRUE(clone);
  EXPECT_FALSE(clone->IsOpen());
  ASSERT_EQ(s.Open(4), 0);
  ASSERT_EQ(s.Write("Z", 1), 0);
  ASSERT_EQ(clone->Open(1), 0);
  EXPECT_EQ(ReadAll(clone.get()), "Zb");
}

TEST(DynamicMemoryStream, ChunkGrowth) {
  std::string bytes(1500, 'q');
  CQorDynamicMemoryStream s;
  ASSERT_EQ(s.Open(2), 0);
  // Chunks start at 1024 and double: 1500 bytes fill 1024 and spill into 2048, and writing exactly
  // 1024 also adds the 2048 chunk.
  ASSERT_EQ(s.Write(bytes.data(), 1500), 0);
  EXPECT_EQ(s.ChunkCapacities(), (std::vector<int32_t>{1024, 2048}));
  EXPECT_EQ(s.Tell(), 1500);
  EXPECT_EQ(s.GetSize(), 1500);

  CQorDynamicMemoryStream exact;
  ASSERT_EQ(exact.Open(2), 0);
  ASSERT_EQ(exact.Write(bytes.data(), 1024), 0);
  EXPECT_EQ(exact.ChunkCapacities(), (std::vector<int32_t>{1024, 2048}));
  EXPECT_EQ(exact.Tell(), 1024);

  // Doubling stops at 65536: 1024 through 65536 hold 130048 bytes, so 300000 bytes need more 65536
  // chunks.
  std::string big(300000, 'x');
  CQorDynamicMemoryStream large;
  ASSERT_EQ(large.Open(2), 0);
  ASSERT_EQ(large.Write(big.data(), static_cast<int64_t>(big.size())), 0);
  std::vector<int32_t> caps = large.ChunkCapacities();
  ASSERT_GE(caps.size(), 8u);
  EXPECT_EQ(caps[6], 65536);
  EXPECT_EQ(caps[7], 65536);
}

TEST(DynamicMemoryStream, ShortReadZeroTerminates) {
  CQorDynamicMemoryStream s;
  ASSERT_EQ(s.Open(5), 0);
  ASSERT_EQ(s.Write("0123456789", 10), 0);
  ASSERT_EQ(s.Rewind(), 0);
  char out[100];
  memset(out, 'x', sizeof out);
  int64_t got = 0;
  // A read of 100 returns the 10 bytes and writes a zero byte after them; a null buffer returns 5.
  EXPECT_EQ(s.Read(out, 100, &got), 0);
  EXPECT_EQ(got, 10);
  EXPECT_EQ(out[10], 0);
  EXPECT_EQ(s.Read(nullptr, 1, &got), 5);
}

TEST(DynamicMemoryStream, KeepsDataAcrossCloseAndAppends) {
  CQorDynamicMemoryStream s;
  ASSERT_EQ(s.Open(2), 0);
  ASSERT_EQ(s.Write("abc", 3), 0);
  ASSERT_EQ(s.Close(), 0);
  // After Close the access is 1; mode 3 hides the old bytes behind the append point, and Open(1)
  // shows them joined.
  EXPECT_EQ(s.GetAccess(), 1);
  ASSERT_EQ(s.Open(3), 0);
  EXPECT_EQ(s.Tell(), 0);
  EXPECT_EQ(s.GetSize(), 0);
  ASSERT_EQ(s.Write("de", 2), 0);
  EXPECT_EQ(s.GetSize(), 2);
  EXPECT_EQ(s.Seek(-3, 1), 1);  // nothing before the old end is reachable
  ASSERT_EQ(s.Open(1), 0);
  EXPECT_EQ(ReadAll(&s), "abcde");
  QorStreamPtr clone(s.Clone());
  ASSERT_TRUE(clone);
  ASSERT_EQ(s.Open(2), 0);  // emptying the original leaves the clone's copy
  ASSERT_EQ(clone->Open(1), 0);
  EXPECT_EQ(ReadAll(clone.get()), "abcde");
}

// Random writes, seeks and reads across chunk boundaries against a string.
TEST(DynamicMemoryStream, MatchesModelAcrossChunkBoundaries) {
  CQorDynamicMemoryStream s;
  ASSERT_EQ(s.Open(5), 0);
  std::string model;
  // Seed 7, 400 steps, writes below 5000 and reads below 4000 bytes; edge 0 turns off seeks aimed
  // at boundaries, and the byte-by-byte pass then checks the whole content.
  RunAgainstModel(s, 7, 400, 5000, 4000, 0, &model);
  if (HasFatalFailure()) return;
  ASSERT_EQ(s.Seek(0, 2), 0);
  EXPECT_EQ(s.Tell(), static_cast<int64_t>(model.size()));
  ASSERT_EQ(s.Rewind(), 0);
  std::string whole;
  for (int v = 0; s.ReadByte(&v) == 0 && v >= 0;) whole.push_back(static_cast<char>(v));
  EXPECT_EQ(whole, model);
}

}  // namespace
