/*
 * Tests the payload files that carry node chains and raw bytes between processes. Chains are built
 * in vectors linked through pNext, written with the Write functions, and compared both as raw file
 * bytes and after reading back as owned lists. Only record data reaches a file, never a pointer:
 * 52 bytes per segment and 32 per clip. The tests also cover empty lists, unopenable files, cyclic
 * chains and truncated files.
 */
#include "payload_files.h"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "test_support.h"

using namespace printer;
using testsupport::ReadFileBytes;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

namespace {

// A caller-owned chain, as the driver hands it to the bridge.
template <class Node>
struct Chain {
  // The nodes point into this vector's buffer, so it must not grow or be copied after linking.
  // Moving it out of a function keeps the buffer.
  std::vector<Node> nodes;
  explicit Chain(size_t count) : nodes(count) {
    for (size_t i = 0; i + 1 < count; ++i) nodes[i].pNext = &nodes[i + 1];
  }
  const Node* First() const { return nodes.empty() ? nullptr : &nodes[0]; }
};

Chain<ClipNode> MakeClips(const std::vector<std::vector<double>>& values) {
  Chain<ClipNode> chain(values.size());
  // Copies four doubles per node, so each inner vector needs at least four values.
  for (size_t i = 0; i < values.size(); ++i) std::memcpy(chain.nodes[i].adValue, values[i].data(), 32);
  return chain;
}

Chain<SegmentNode> MakeSegments(size_t count) {
  Chain<SegmentNode> chain(count);
  for (size_t i = 0; i < count; ++i) {
    // Gives each node a distinct byte pattern (i*7 + b, wrapped to 8 bits). nValue runs from -3
    // upward, so negative values are checked too.
    for (size_t b = 0; b < 48; ++b) chain.nodes[i].abData[b] = static_cast<uint8_t>(i * 7 + b);
    chain.nodes[i].nValue = static_cast<int32_t>(i) - 3;
  }
  return chain;
}

template <class Node>
size_t Length(const Node* node) {
  size_t n = 0;
  for (; node; node = node->pNext) ++n;
  return n;
}

std::vector<double> FileDoubles(const std::string& bytes) {
  // A trailing fragment shorter than 8 bytes is dropped.
  std::vector<double> values(bytes.size() / 8);
  std::memcpy(values.data(), bytes.data(), values.size() * 8);
  return values;
}

}  // namespace

TEST(ImageClipFile, StoresFirstThirdSecondFourthAndReadsBack) {
  TempDir dir;
  const std::wstring path = dir / L"clip";
  Chain<ClipNode> clips = MakeClips({{1, 2, 3, 4}, {5, 6, 7, 8}});
  ASSERT_TRUE(WriteImageClipFile(path.c_str(), clips.First()));

  std::string bytes = ReadFileBytes(path);
  ASSERT_EQ(bytes.size(), 64u);
  // The file swaps the middle two values of each node: {1,2,3,4} is stored as 1,3,2,4. Reading
  // back restores {1,2,3,4}.
  EXPECT_EQ(FileDoubles(bytes), (std::vector<double>{1, 3, 2, 4, 5, 7, 6, 8}));

  ClipList back = ReadImageClipFile(path.c_str());
  ASSERT_EQ(Length(back.get()), 2u);
  EXPECT_EQ(std::vector<double>(back->adValue, back->adValue + 4), (std::vector<double>{1, 2, 3, 4}));
  EXPECT_EQ(std::vector<double>(back->pNext->adValue, back->pNext->adValue + 4),
            (std::vector<double>{5, 6, 7, 8}));
}

// Compared with memcmp, because NaN never compares equal and -0.0 equals 0.0. Only the bytes show
// whether every bit survived.
TEST(ImageClipFile, KeepsEveryBitOfTheDoubles) {
  const uint64_t patterns[4] = {
      0x7FF0000000000001ull,  // signalling NaN
      0xFFF8DEADBEEF0001ull,  // negative quiet NaN with a payload
      0x8000000000000000ull,  // -0.0
      0x0000000000000001ull,  // smallest subnormal
  };
  Chain<ClipNode> clips(1);
  std::memcpy(clips.nodes[0].adValue, patterns, sizeof patterns);
  TempDir dir;
  const std::wstring path = dir / L"clip";
  ASSERT_TRUE(WriteImageClipFile(path.c_str(), clips.First()));
  ClipList back = ReadImageClipFile(path.c_str());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(std::memcmp(back->adValue, patterns, sizeof patterns), 0);
}

TEST(SegmentListFile, RoundTripsAcrossListLengths) {
  // Lengths around and beyond the file functions' internal block size.
  for (size_t count : {1u, 2u, 1280u, 1281u, 5000u}) {
    TempDir dir;
    const std::wstring path = dir / L"path";
    Chain<SegmentNode> segments = MakeSegments(count);
    ASSERT_TRUE(WriteSegmentListFile(path.c_str(), segments.First()));

    std::string bytes = ReadFileBytes(path);
    // 52 bytes per node: 48 data bytes, then the 4-byte value. The checks below confirm this order
    // from the first and last records.
    ASSERT_EQ(bytes.size(), count * 52) << count;
    EXPECT_EQ(std::memcmp(bytes.data(), segments.nodes[0].abData, 48), 0);
    int32_t lastValue = 0;
    std::memcpy(&lastValue, bytes.data() + bytes.size() - 4, 4);
    EXPECT_EQ(lastValue, segments.nodes.back().nValue);

    SegmentList back = ReadSegmentListFile(path.c_str());
    size_t i = 0;
    for (const SegmentNode* node = back.get(); node; node = node->pNext, ++i) {
      // Stops before indexing past the source chain if the reader returns more nodes than were
      // written.
      ASSERT_LT(i, count);
      ASSERT_EQ(std::memcmp(node->abData, segments.nodes[i].abData, 48), 0) << count << " at " << i;
      ASSERT_EQ(node->nValue, segments.nodes[i].nValue) << count << " at " << i;
    }
    EXPECT_EQ(i, count);
  }
}

TEST(PayloadLists, EmptyListGivesEmptyFileAndNullFirstNode) {
  TempDir dir;
  const std::wstring path = dir / L"path";
  const std::wstring clip = dir / L"clip";
  // A null first node is an empty list, and it still yields a file.
  ASSERT_TRUE(WriteSegmentListFile(path.c_str(), nullptr));
  ASSERT_TRUE(WriteImageClipFile(clip.c_str(), nullptr));
  EXPECT_TRUE(testsupport::FileExists(path));
  EXPECT_TRUE(testsupport::FileExists(clip));
  EXPECT_EQ(ReadFileBytes(path).size(), 0u);
  EXPECT_EQ(ReadFileBytes(clip).size(), 0u);
  EXPECT_EQ(ReadSegmentListFile(path.c_str()), nullptr);
  EXPECT_EQ(ReadImageClipFile(clip.c_str()), nullptr);

  // A file that cannot be opened reads as an empty list too.
  EXPECT_EQ(ReadSegmentListFile((dir / L"missing").c_str()), nullptr);
  EXPECT_EQ(ReadImageClipFile((dir / L"missing").c_str()), nullptr);
}

TEST(PayloadLists, ChainsThatRunBackIntoThemselvesAreRefused) {
  TempDir dir;
  const std::wstring path = dir / L"path";
  const std::wstring clip = dir / L"clip";
  for (int length : {1, 2, 5}) {
    // back runs over every node, so the loops include a single node pointing to itself and a last
    // node pointing to the first.
    for (int back = 0; back < length; ++back) {
      SCOPED_TRACE(std::to_string(length) + " nodes, the last pointing to node " + std::to_string(back));
      std::vector<SegmentNode> segments(static_cast<size_t>(length));
      std::vector<ClipNode> clips(static_cast<size_t>(length));
      for (int i = 0; i + 1 < length; ++i) {
        segments[i].pNext = &segments[i + 1];
        clips[i].pNext = &clips[i + 1];
      }
      segments.back().pNext = &segments[back];
      clips.back().pNext = &clips[back];
      EXPECT_FALSE(WriteSegmentListFile(path.c_str(), segments.data()));
      EXPECT_FALSE(WriteImageClipFile(clip.c_str(), clips.data()));
      // A refused chain leaves a file that reads as zero bytes, with no partial records.
      EXPECT_EQ(ReadFileBytes(path).size(), 0u);
      EXPECT_EQ(ReadFileBytes(clip).size(), 0u);
    }
  }
}

TEST(PayloadLists, ReadersStopAtTheFirstIncompleteRecord) {
  TempDir dir;
  const std::wstring path = dir / L"path";
  const std::wstring clip = dir / L"clip";
  // 52*5/2 is 130 bytes: two whole records and 26 spare bytes. For clips, 80 bytes are two 32-byte
  // records and 16 spare. Both readers must yield two nodes.
  ASSERT_TRUE(WriteFileBytes(path, std::string(52 * 5 / 2, '\x11')));
  ASSERT_TRUE(WriteFileBytes(clip, std::string(32 * 5 / 2, '\x22')));
  EXPECT_EQ(Length(ReadSegmentListFile(path.c_str()).get()), 2u);
  EXPECT_EQ(Length(ReadImageClipFile(clip.c_str()).get()), 2u);

  ASSERT_TRUE(WriteFileBytes(path, std::string(51, '\x11')));
  // 51 bytes hold no complete 52-byte record, so the list is empty.
  EXPECT_EQ(ReadSegmentListFile(path.c_str()), nullptr);
}

TEST(PayloadBytes, WritesExactlyAndReadsUpToTheAskedSize) {
  TempDir dir;
  const std::wstring path = dir / L"bits";
  std::string data;
  for (int i = 0; i < 300; ++i) data.push_back(static_cast<char>(i));
  ASSERT_TRUE(WritePayloadBytes(path.c_str(), data.data(), data.size()));
  EXPECT_EQ(ReadFileBytes(path), data);

  // A short file fills only its own bytes; the rest of the buffer stays.
  std::vector<char> buffer(400, '\x5A');
  // The return value is the number of bytes read: the smaller of the file size (300) and the
  // buffer size (400).
  EXPECT_EQ(ReadPayloadBytes(path.c_str(), buffer.data(), buffer.size()), 300u);
  EXPECT_EQ(std::string(buffer.data(), 300), data);
  EXPECT_EQ(buffer[300], '\x5A');

  uint8_t digest[kDigestSize] = {};
  // A buffer smaller than the file gets only its first kDigestSize bytes.
  EXPECT_EQ(ReadPayloadBytes(path.c_str(), digest, sizeof digest), kDigestSize);
  EXPECT_EQ(std::memcmp(digest, data.data(), kDigestSize), 0);

  EXPECT_EQ(ReadPayloadBytes((dir / L"missing").c_str(), digest, sizeof digest), 0u);

  // Nothing to write still leaves an (empty) file for the reader to find.
  ASSERT_TRUE(WritePayloadBytes(path.c_str(), nullptr, 0));
  EXPECT_TRUE(testsupport::FileExists(path));
  EXPECT_EQ(ReadFileBytes(path).size(), 0u);
}
