/*
 * Tests the container's ZIP index and its entry streams. Each archive is written with the tests'
 * archive writer into a temporary folder and opened through ArchiveFixture. The cases cover
 * missing or damaged local headers, data descriptors found by searching the entry data, declared
 * sizes that disagree with the data, exact name lookup, shared entry streams and replacing an open
 * archive. Every read follows the same order: open the entry, open its stream, read, close the
 * stream, close the entry.
 */
#include <gtest/gtest.h>

#include <string>

#include "archive_fixture.h"
#include "ocf_container.h"

using ziptest::ArchiveFixture;
using ziptest::ZipEntry;

namespace {

// Method 0 stores the data and 8 deflates it. Setting descriptor moves the sizes into a data
// descriptor after the data, and the container has to find that descriptor by searching.
ZipEntry Entry(const std::string& name, const std::string& data, uint16_t method = 0, bool descriptor = false) {
  ZipEntry e;
  e.name = name;
  e.data = data;
  e.method = method;
  e.descriptor = descriptor;
  return e;
}

// Deterministic text built from 23 characters starting at seed, so whole entries can be compared.
// For example, with seed 'a', i=0 gives 'a' and i=1 gives (7+0)%23 = 7, which is 'h'.
std::string Text(size_t n, char seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(seed + (i * 7 + i / 13) % 23);
  return s;
}

TEST(OCFContainer, FilesWithoutLocalHeadersOpenWithAnEmptyIndex) {
  const std::string cases[] = {
      std::string(),
      "This is plain text, not an archive.",
      std::string("PK\x03\x04\x14\x00", 6),  // a header cut short
      std::string("\x50\x4B\x07\x08", 4) + ziptest::BuildZip({Entry("mimetype", "x")}),
  };
  // Open reports success for each of these yet indexes nothing, even when a valid archive follows
  // four other leading bytes.
  for (const std::string& bytes : cases) {
    ArchiveFixture f;
    ASSERT_EQ(0, f.OpenBytes(bytes));
    EXPECT_EQ(0u, f.Container()->EntryCount());
    IQorStream* s = nullptr;
    EXPECT_EQ(OCF_E_NO_ENTRY, f.Container()->OpenEntry(L"mimetype", &s));
  }
}

TEST(OCFContainer, ReadsStoredAndDeflatedEntriesWithAndWithoutDescriptors) {
  std::string big = Text(70000, 'a');
  ZipEntry withExtra = Entry("extra.txt", "after the extra field");
  withExtra.extra = std::string(9, 'E');
  // The stored CRC is wrong on purpose; the read still succeeds.
  ZipEntry badCrc = Entry("crc.txt", "the CRC is never checked", 8);
  badCrc.crc = 0xDEADBEEF;
  // The name's bytes are UTF-8 but the UTF-8 flag is not set, and a lookup with the decoded wide
  // name still finds the entry.
  ZipEntry nonUtf8Flag = Entry(u8"Text/\u00E9t\u00E9.xhtml", "named in UTF-8 without the flag");
  ArchiveFixture f;
  ASSERT_EQ(0, f.Open({Entry("mimetype", "application/epub+zip"), Entry("a/stored.txt", big),
                       Entry("a/deflated.txt", big, 8), Entry("d/stored.txt", "small stored", 0, true),
                       Entry("d/deflated.txt", big, 8, true), withExtra, badCrc, nonUtf8Flag}));
  EXPECT_EQ(8u, f.Container()->EntryCount());
  struct {
    const wchar_t* name;
    std::string data;
  } expected[] = {
      {L"mimetype", "application/epub+zip"}, {L"a/stored.txt", big}, {L"a/deflated.txt", big},
      {L"d/stored.txt", "small stored"},     {L"d/deflated.txt", big}, {L"extra.txt", "after the extra field"},
      {L"crc.txt", "the CRC is never checked"}, {L"Text/\u00E9t\u00E9.xhtml", "named in UTF-8 without the flag"},
  };
  for (const auto& e : expected) {
    int r = -1;
    EXPECT_EQ(e.data, f.Read(e.name, &r)) << testsupport::Narrow(e.name);
    EXPECT_EQ(0, r);
  }
  // This entry carries its sizes only in its descriptor, and the index still ends up with the
  // method and the full uncompressed size.
  const OCFEntry* d = f.Container()->FindEntry(L"d/deflated.txt");
  ASSERT_NE(nullptr, d);
  EXPECT_EQ(8, d->method);
  EXPECT_EQ(big.size(), d->uncompressedSize);
}

// The search reads 1008 bytes at a time behind 16 carried bytes: put the
// descriptor before, across and after each read boundary.
TEST(OCFContainer, FindsDescriptorsAcrossTheWindowBoundary) {
  // Stepping one byte at a time moves the trailing descriptor through every position around the
  // first read boundary, and the next entry must still be found right after it.
  for (size_t size = 980; size <= 1030; ++size) {
    std::string data = Text(size, 'A');
    ArchiveFixture f;
    ASSERT_EQ(0, f.Open({Entry("first", data, 0, true), Entry("second", "next entry")})) << size;
    EXPECT_EQ(data, f.Read(L"first")) << size;
    EXPECT_EQ("next entry", f.Read(L"second")) << size;
  }
  // A second band, around two reads of 1008 bytes (2016), covers the next read boundary; stepping
  // by 3 keeps the loop short.
  for (size_t size = 2000; size <= 2040; size += 3) {
    std::string data = Text(size, 'a');
    ArchiveFixture f;
    ASSERT_EQ(0, f.Open({Entry("first", data, 0, true), Entry("second", "next entry")})) << size;
    EXPECT_EQ(data, f.Read(L"first")) << size;
    EXPECT_EQ("next entry", f.Read(L"second")) << size;
  }
}

TEST(OCFContainer, SkipsDescriptorSignaturesThatDoNotMatchTheirPosition) {
  // The data holds a signed descriptor whose size does not lead to it.
  std::string fake("\x50\x4B\x07\x08\0\0\0\0\x05\0\0\0\x05\0\0\0", 16);
  // The fake descriptor states a size of 5 but only the 4 bytes of "head" come before it, so the
  // search has to pass over it and reach the real descriptor.
  std::string data = "head" + fake + "tail of the data";
  ZipEntry zeroCompressed = Entry("second", "0123456789", 0, true);
  zeroCompressed.descriptorCompressed = 0;  // taken as the uncompressed size
  ArchiveFixture f;
  ASSERT_EQ(0, f.Open({Entry("first", data, 0, true), zeroCompressed, Entry("third", "3")}));
  EXPECT_EQ(data, f.Read(L"first"));
  EXPECT_EQ("0123456789", f.Read(L"second"));
  EXPECT_EQ("3", f.Read(L"third"));
}

TEST(OCFContainer, RejectsBrokenHeadersAndLeavesTheIndexEmpty) {
  ZipEntry unsignedDescriptor = Entry("b", "data", 0, true);
  unsignedDescriptor.signedDescriptor = false;
  // This one is cut right after its descriptor: a 30-byte local header, a 1-byte name, 4 data
  // bytes and 16 descriptor bytes.
  ZipEntry lastDescriptor = Entry("b", "data", 0, true);
  struct {
    const char* what;
    std::string bytes;
    int result;
  } cases[] = {
      {"name length 0 after a valid entry", ziptest::BuildZip({Entry("a", "1"), Entry("", "2")}), OCF_E_EMPTY_NAME},
      {"descriptor without signature", ziptest::BuildZip({Entry("a", "1"), unsignedDescriptor}), QOR_E_FAIL},
      // A descriptor that ends exactly at the end of the file is not found.
      {"descriptor at the very end", ziptest::BuildZip({lastDescriptor}).substr(0, 30 + 1 + 4 + 16),
       QOR_E_FAIL},
      {"name cut short", ziptest::BuildZip({Entry("abcdef", "1")}).substr(0, 33), QOR_E_FAIL},
  };
  // A failed Open leaves neither entries nor an archive path, so no half-built index survives a
  // broken archive.
  for (const auto& c : cases) {
    ArchiveFixture f;
    EXPECT_EQ(c.result, f.OpenBytes(c.bytes)) << c.what;
    EXPECT_EQ(0u, f.Container()->EntryCount()) << c.what;
    EXPECT_TRUE(f.Container()->ArchivePath().IsEmpty()) << c.what;
  }
}

TEST(OCFContainer, LooksNamesUpExactlyAfterLeadingSlashes) {
  ArchiveFixture f;
  ASSERT_EQ(0, f.Open({Entry("mimetype", "first"), Entry("OEBPS/a.xhtml", "a"), Entry("mimetype", "second")}));
  // A repeated name takes one slot in the index, so three entries give a count of 2.
  EXPECT_EQ(2u, f.Container()->EntryCount());
  EXPECT_EQ("second", f.Read(L"mimetype"));  // the last of a repeated name wins
  // Any number of leading slashes is removed before the exact lookup.
  EXPECT_EQ("second", f.Read(L"/mimetype"));
  EXPECT_EQ("second", f.Read(L"//mimetype"));
  // The lookup is exact: a different letter case, a backslash or a trailing space each miss.
  for (const wchar_t* miss : {L"MIMETYPE", L"OEBPS\\a.xhtml", L"oebps/a.xhtml", L"mimetype "}) {
    int r = 0;
    f.Read(miss, &r);
    EXPECT_EQ(OCF_E_NO_ENTRY, r) << testsupport::Narrow(miss);
  }
  EXPECT_EQ(nullptr, f.Container()->FindEntry(nullptr));
}

TEST(OCFContainer, StoredSizeFollowsTheUncompressedSize) {
  ZipEntry e = Entry("five", "12345");
  // With a compressed size of 0 in the header, the stored entry takes its uncompressed size of 5
  // instead, and the entry after it is still located correctly.
  e.headerCompressed = 0;
  ArchiveFixture f;
  ASSERT_EQ(0, f.Open({e, Entry("next", "n")}));
  EXPECT_EQ(5u, f.Container()->FindEntry(L"five")->compressedSize);
  EXPECT_EQ("12345", f.Read(L"five"));
  EXPECT_EQ("n", f.Read(L"next"));
}

TEST(OCFContainer, RefusesUnknownMethodsEveryTime) {
  ArchiveFixture f;
  ASSERT_EQ(0, f.Open({Entry("bz", "not really bzip2", 12)}));
  IQorStream* s = nullptr;
  // An unknown method fails on every OpenEntry and leaves no stream stored on the entry.
  EXPECT_EQ(OCF_E_METHOD, f.Container()->OpenEntry(L"bz", &s));
  EXPECT_EQ(OCF_E_METHOD, f.Container()->OpenEntry(L"bz", &s));
  EXPECT_EQ(nullptr, s);
  EXPECT_EQ(nullptr, f.Container()->FindEntry(L"bz")->stream);
}

TEST(OCFContainer, SharesAnEntryStreamUntilItIsClosed) {
  std::string data = Text(5000, 'k');
  ArchiveFixture f;
  ASSERT_EQ(0, f.Open({Entry("s", data), Entry("d", data, 8)}));
  for (const wchar_t* name : {L"s", L"d"}) {
    IQorStream* first = nullptr;
    IQorStream* second = nullptr;
    // One stream is shared per entry until CloseEntry. Opening the entry again in the middle of a
    // read returns the same object, closed. After CloseEntry, a new read starts again from the
    // first byte.
    ASSERT_EQ(0, f.Container()->OpenEntry(name, &first));
    EXPECT_FALSE(first->IsOpen());
    ASSERT_EQ(0, first->Open(QOR_MODE_READ));
    char head[10];
    int64_t got = 0;
    ASSERT_EQ(0, first->Read(head, 10, &got));
    ASSERT_EQ(0, f.Container()->OpenEntry(name, &second));
    EXPECT_EQ(first, second);
    EXPECT_FALSE(second->IsOpen());  // handed out closed again
    f.Container()->CloseEntry(name);
    EXPECT_EQ(data, f.Read(name));  // a new stream from the first byte
  }
  f.Container()->CloseEntry(L"not there");  // ignored
}

TEST(OCFContainer, EntryStreamsReadIndependently) {
  std::string a = Text(3000, 'a');
  std::string b = Text(3000, 'B');
  ArchiveFixture f;
  // One deflated and one stored stream are read in alternating 100-byte steps to show that each
  // keeps its own position; 30 steps cover the 3000 bytes.
  ASSERT_EQ(0, f.Open({Entry("a", a, 8), Entry("b", b)}));
  IQorStream* sa = nullptr;
  IQorStream* sb = nullptr;
  ASSERT_EQ(0, f.Container()->OpenEntry(L"a", &sa));
  ASSERT_EQ(0, f.Container()->OpenEntry(L"b", &sb));
  ASSERT_EQ(0, sa->Open(QOR_MODE_READ));
  ASSERT_EQ(0, sb->Open(QOR_MODE_READ));
  std::string ra, rb;
  for (int i = 0; i < 30; ++i) {
    char buf[100];
    int64_t got = 0;
    sa->Read(buf, 100, &got);
    ra.append(buf, static_cast<size_t>(got));
    sb->Read(buf, 100, &got);
    rb.append(buf, static_cast<size_t>(got));
  }
  EXPECT_EQ(a, ra);
  EXPECT_EQ(b, rb);
  f.Container()->CloseEntry(L"a");
  f.Container()->CloseEntry(L"b");
}

TEST(OCFContainer, OpenReplacesOrKeepsThePreviousArchive) {
  ArchiveFixture f;
  ASSERT_EQ(0, f.Open({Entry("one", "1")}, L"one.epub"));
  IQorStream* held = nullptr;
  // This entry stream stays held while the refused and failed Open calls below run.
  ASSERT_EQ(0, f.Container()->OpenEntry(L"one", &held));
  // Refusals and a missing file keep the open archive.
  EXPECT_EQ(QOR_E_BADARG, f.Container()->Open(nullptr));
  EXPECT_EQ(QOR_E_BADARG, f.Container()->Open(L""));
  EXPECT_NE(0, f.Container()->Open((f.Dir() / L"missing.epub").c_str()));
  EXPECT_EQ(1u, f.Container()->EntryCount());
  // A successful Open replaces the whole index, so the first archive's entry is gone.
  ASSERT_EQ(0, f.Open({Entry("two", "2")}, L"two.epub"));
  EXPECT_EQ(nullptr, f.Container()->FindEntry(L"one"));
  EXPECT_EQ("2", f.Read(L"two"));
  EXPECT_TRUE(testsupport::FileExists(f.Dir() / L"one.epub"));  // never deleted
  EXPECT_TRUE(testsupport::FileExists(f.Dir() / L"two.epub"));

  // A container built with 1 as its second argument refuses Open; its temp folder is returned with
  // a trailing backslash added.
  OCFContainerPtr refusing(new COCFContainer(L"C:\\work", 1));
  EXPECT_EQ(OCF_E_REFUSED, refusing->Open((f.Dir() / L"two.epub").c_str()));
  EXPECT_EQ(std::wstring(L"C:\\work\\"), refusing->TempFolder().GetText());
  // The default container also gets a temp folder ending in a backslash.
  const CWideString& temp = f.Container()->TempFolder();
  ASSERT_FALSE(temp.IsEmpty());
  EXPECT_EQ(L'\\', temp.GetText()[temp.GetLength() - 1]);
}

TEST(OCFContainer, RejectsEntriesWhoseDataRunsPastTheArchive) {
  ZipEntry huge = Entry("huge", "tiny");
  huge.headerCompressed = 0xFFFFFFFF;
  huge.headerUncompressed = 0xFFFFFFFF;
  ZipEntry deflated = Entry("deflated", Text(100, 'd'), 8);
  deflated.headerCompressed = 0x7FFFFFF0;
  ArchiveFixture f;
  // Declared sizes that put the data past the end of the file make OpenEntry fail without a
  // stream, while the other entries stay readable.
  ASSERT_EQ(0, f.Open({Entry("mimetype", "m"), deflated}));
  for (const wchar_t* name : {L"deflated"}) {
    IQorStream* s = nullptr;
    EXPECT_EQ(OCF_E_BEYOND_END, f.Container()->OpenEntry(name, &s));
    EXPECT_EQ(nullptr, s);
  }
  ArchiveFixture g;
  // The entry with both sizes at their maximum is the last one in its own archive.
  ASSERT_EQ(0, g.Open({Entry("mimetype", "m"), huge}));
  IQorStream* s = nullptr;
  EXPECT_EQ(OCF_E_BEYOND_END, g.Container()->OpenEntry(L"huge", &s));
  EXPECT_EQ("m", g.Read(L"mimetype"));
}

// Inflation stops at the declared uncompressed size. A whole read of the 1 MiB of zeros declared
// as 100 bytes fails with QOR_E_INPUT, while reading through the stream delivers exactly the first
// 100 bytes.
TEST(OCFContainer, StopsInflatingAtTheDeclaredSize) {
  std::string zeros(1 << 20, '\0');
  ZipEntry bomb = Entry("bomb", zeros, 8);
  bomb.headerUncompressed = 100;
  ArchiveFixture f;
  ASSERT_EQ(0, f.Open({bomb, Entry("honest", zeros, 8)}));
  int r = 0;
  std::string got = f.Read(L"bomb", &r);
  EXPECT_EQ(QOR_E_INPUT, r);
  IQorStream* s = nullptr;
  ASSERT_EQ(0, f.Container()->OpenEntry(L"bomb", &s));
  ASSERT_EQ(0, s->Open(QOR_MODE_READ));
  std::string delivered;
  char buf[4096];
  int64_t n = 0;
  while (s->Read(buf, sizeof(buf), &n) == QOR_OK && n > 0) delivered.append(buf, static_cast<size_t>(n));
  EXPECT_EQ(std::string(100, '\0'), delivered);
  f.Container()->CloseEntry(L"bomb");

  EXPECT_EQ(zeros, f.Read(L"honest", &r));
  EXPECT_EQ(0, r);
}

TEST(OCFContainer, ReportsDamagedDeflateData) {
  std::string data(20000, '\0');
  uint32_t x = 12345;
  // Pseudo-random bytes deflate poorly, so keeping half of the deflated payload leaves the stream
  // unfinished and inflation fails with QOR_E_INPUT.
  for (char& c : data) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
  std::string deflated = ziptest::Deflate(data);
  ZipEntry cut = Entry("cut", data, 8);
  cut.payload = deflated.substr(0, deflated.size() / 2);
  ArchiveFixture f;
  ASSERT_EQ(0, f.Open({cut}));
  int r = 0;
  f.Read(L"cut", &r);
  EXPECT_EQ(QOR_E_INPUT, r);
}

}  // namespace
