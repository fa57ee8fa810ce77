/*
 * Exercises the file-backed stream through its public calls: rejected creations and opens, reads
 * that cross window boundaries, writes held in memory until Close or Flush puts them on disk,
 * truncation and deletion, the registry that pools read handles per path string, and offsets above
 * 4 GiB. Each test works in a TempDir and compares what the stream returns with the bytes
 * ReadFileBytes finds on disk. The model test hands the open stream to RunAgainstModel, which
 * drives random operations and builds the expected file content as a string.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <random>
#include <string>

#include "file_registry.h"
#include "file_stream.h"
#include "model_check.h"
#include "stream_factory.h"
#include "test_support.h"

using testsupport::ReadFileBytes;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

namespace {

// Byte i is (i*7 + i/251) & 0xff, so the i/251 term shifts the sequence and it does not simply
// repeat every 256 bytes; for i = 251 the byte is (1757 + 1) & 0xff = 222.
std::string Pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + i / 251) & 0xff);
  return s;
}

TEST(FileStream, CreationAndOpeningFailures) {
  IQorStream* out = nullptr;
  QorFileParams empty{L"", 0};
  // An empty path yields 6005; a path to a file that does not exist yields 6006 and leaves out
  // null.
  EXPECT_EQ(CreateStream(&empty, &out, 1, 1), 6005);
  TempDir dir;
  std::wstring missing = dir / L"missing.bin";
  QorFileParams params{missing.c_str(), 0};
  EXPECT_EQ(CreateStream(&params, &out, 1, 1), 6006);
  EXPECT_EQ(out, nullptr);
  CQorFileStream s(missing.c_str(), false);
  EXPECT_EQ(s.Open(3), 6009);  // append would scatter the window's bytes
  // A failed Open leaves the stream closed, and a closed stream reports size -1.
  EXPECT_FALSE(s.IsOpen());
  EXPECT_EQ(s.GetSize(), -1);
}

TEST(FileStream, ReadsInPiecesAcrossWindows) {
  TempDir dir;
  std::wstring path = dir / L"data.bin";
  std::string data = Pattern(100000);
  ASSERT_TRUE(WriteFileBytes(path, data));
  CQorFileStream s(path.c_str(), false);
  ASSERT_EQ(s.Open(1), 0);
  EXPECT_EQ(s.GetSize(), 100000);
  std::string got;
  char piece[1000];
  // Each 1000-byte read crosses window edges at some point in the 100000-byte file; the loop stops
  // on an error or a zero-byte read.
  int64_t n = 0;
  while (s.Read(piece, 1000, &n) == 0 && n > 0) got.append(piece, static_cast<size_t>(n));
  EXPECT_EQ(got, data);
  // From 99995, a 10-byte request gets only the 5 bytes left and reaches end of file.
  ASSERT_EQ(s.Seek(99995, 0), 0);
  EXPECT_EQ(s.Read(piece, 10, &n), 0);
  EXPECT_EQ(n, 5);
  EXPECT_EQ(std::string(piece, 5), data.substr(99995));
  EXPECT_TRUE(s.IsEof());
  EXPECT_EQ(s.Write("x", 1), 6003);
  // Origin 2 counts from the end: +1 lies past it and returns 1, 0 lands on it, and there PeekByte
  // succeeds with -1.
  EXPECT_EQ(s.Seek(1, 2), 1);
  EXPECT_EQ(s.Seek(0, 2), 0);
  int v = 0;
  EXPECT_EQ(s.PeekByte(&v), 0);
  EXPECT_EQ(v, -1);
  // Offsets 65535 and 65536 straddle a multiple of 65536, so two ReadByte calls step across that
  // edge.
  ASSERT_EQ(s.Seek(65535, 0), 0);
  EXPECT_EQ(s.ReadByte(&v), 0);
  EXPECT_EQ(v, static_cast<unsigned char>(data[65535]));
  EXPECT_EQ(s.ReadByte(&v), 0);
  EXPECT_EQ(v, static_cast<unsigned char>(data[65536]));
}

TEST(FileStream, WritesStayInWindowUntilClose) {
  TempDir dir;
  std::wstring path = dir / L"new.bin";
  // The bytes read back at once, yet the file stays empty until Close writes them out.
  CQorFileStream s(path.c_str(), true);
  ASSERT_EQ(s.Open(5), 0);
  ASSERT_EQ(s.Write("0123456789", 10), 0);
  ASSERT_EQ(s.Seek(0, 0), 0);
  char back[10];
  int64_t n = 0;
  ASSERT_EQ(s.Read(back, 10, &n), 0);
  EXPECT_EQ(std::string(back, 10), "0123456789");
  EXPECT_EQ(ReadFileBytes(path), "");
  EXPECT_EQ(s.Close(), 0);
  EXPECT_EQ(ReadFileBytes(path), "0123456789");

  // After reopening in mode 2, Read fails with 6002 and the size is 0.
  ASSERT_EQ(s.Open(2), 0);
  EXPECT_EQ(s.Read(back, 1, &n), 6002);
  EXPECT_EQ(s.GetSize(), 0);
}

// Writes "kept" and then narrows access to 1, writing back through Flush in one pass and through
// Close alone in the other; both must leave the bytes on disk.
TEST(FileStream, NarrowedAccessStillWritesBack) {
  TempDir dir;
  for (bool viaFlush : {false, true}) {
    std::wstring path = dir / (viaFlush ? L"f.bin" : L"c.bin");
    CQorFileStream s(path.c_str(), false);
    ASSERT_EQ(s.Open(5), 0);
    ASSERT_EQ(s.Write("kept", 4), 0);
    ASSERT_EQ(s.SetAccess(1), 0);
    if (viaFlush) {
      EXPECT_EQ(s.Flush(), 0);
      EXPECT_EQ(s.Flush(), 6003);  // nothing left and read-only now
    }
    EXPECT_EQ(s.Close(), 0);
    EXPECT_EQ(ReadFileBytes(path), "kept") << viaFlush;
  }
}

TEST(FileStream, TruncateDiscardAndCase) {
  TempDir dir;
  std::wstring path = dir / L"t.bin";
  ASSERT_TRUE(WriteFileBytes(path, "old content"));
  CQorFileStream* s = new CQorFileStream(path.c_str(), false);
  ASSERT_EQ(s->Open(4), 0);
  // After Truncate the size is 0 and GetAccess reports 0; the stream still takes writes, and Flush
  // puts "new" on disk.
  ASSERT_EQ(s->Truncate(), 0);
  EXPECT_EQ(s->GetSize(), 0);
  EXPECT_EQ(s->GetAccess(), 0);
  ASSERT_EQ(s->Write("new", 3), 0);
  ASSERT_EQ(s->Rewind(), 0);
  char back[3];
  int64_t n = 0;
  ASSERT_EQ(s->Read(back, 3, &n), 0);
  EXPECT_EQ(std::string(back, 3), "new");
  ASSERT_EQ(s->Flush(), 0);
  EXPECT_EQ(ReadFileBytes(path), "new");

  // Two spellings of one path are two registry entries.
  std::wstring upper = dir / L"T.BIN";
  CQorFileStream other(upper.c_str(), true);
  CQorFileRegistry* registry = CQorFileRegistry::Instance();
  s->Close();
  CQorFileStream reader(path.c_str(), true);
  ASSERT_EQ(reader.Open(1), 0);
  ASSERT_EQ(other.Open(1), 0);
  EXPECT_EQ(registry->ActiveCount(CWideString(path.c_str())), 1);
  EXPECT_EQ(registry->ActiveCount(CWideString(upper.c_str())), 1);
  reader.Close();
  other.Close();

  // Discard, called after Close, removes the file from disk.
  s->Discard();
  EXPECT_FALSE(testsupport::FileExists(path));
}

TEST(FileStream, RegistryPoolsReadHandles) {
  TempDir dir;
  std::wstring path = dir / L"archive.bin";
  ASSERT_TRUE(WriteFileBytes(path, Pattern(5000)));
  CWideString key(path.c_str());
  CQorFileRegistry* registry = CQorFileRegistry::Instance();
  ASSERT_NE(registry, nullptr);

  CQorFileStream first(path.c_str(), false);
  ASSERT_EQ(first.Open(1), 0);
  QorStreamPtr clones[4];
  for (auto& c : clones) {
    c.reset(first.Clone());
    ASSERT_EQ(c->Open(1), 0);
  }
  EXPECT_EQ(registry->ActiveCount(key), 5);
  // The handles are captured before Close so the test can later tell which FILE* the pool hands
  // back.
  FILE* fourth = static_cast<CQorFileStream*>(clones[3].get())->Handle();
  FILE* lastPooled = static_cast<CQorFileStream*>(clones[2].get())->Handle();
  for (auto& c : clones) c->Close();
  EXPECT_EQ(registry->PooledCount(key), 3);  // the fourth handle was closed
  EXPECT_EQ(registry->ActiveCount(key), 1);

  QorStreamPtr later(first.Clone());
  ASSERT_EQ(later->Open(1), 0);
  // The next Open gets the handle clones[2] returned last, not the closed fourth one, and the
  // pooled count drops from 3 to 2.
  EXPECT_EQ(static_cast<CQorFileStream*>(later.get())->Handle(), lastPooled);
  EXPECT_NE(static_cast<CQorFileStream*>(later.get())->Handle(), fourth);
  EXPECT_EQ(registry->PooledCount(key), 2);
  later->Close();

  // Closing the last active stream also releases the pooled handles.
  first.Close();
  EXPECT_EQ(registry->ActiveCount(key), 0);
  EXPECT_EQ(registry->PooledCount(key), 0);
  // Every handle is closed: the file can be deleted.
  EXPECT_TRUE(DeleteFileW(path.c_str()));
}

// Random writes, seeks and reads across window boundaries against a model.
TEST(FileStream, MatchesModelAcrossWindowBoundaries) {
  TempDir dir;
  std::wstring path = dir / L"model.bin";
  CQorFileStream s(path.c_str(), false);
  ASSERT_EQ(s.Open(5), 0);
  std::string model;
  // Seed 11, 300 steps, writes and reads below 70000 bytes each, and half of the seeks within one
  // byte of a multiple of 65536.
  RunAgainstModel(s, 11, 300, 70000, 70000, 65536, &model);
  // An ASSERT failing inside the helper only returns from the helper, so the test must check for
  // it and stop here.
  if (HasFatalFailure()) return;
  ASSERT_EQ(s.Close(), 0);
  EXPECT_TRUE(ReadFileBytes(path) == model);
}

TEST(FileStream, SizesAndSeeksBeyondFourGigabytes) {
  TempDir dir;
  std::wstring path = dir / L"large.bin";
  // 5 GiB plus 123 bytes, so the size and the offsets need more than 32 bits.
  const int64_t size = (int64_t{5} << 30) + 123;
  {
    // The file grows by placing the pointer past the end and calling SetEndOfFile, without writing
    // 5 GiB.
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    LARGE_INTEGER at;
    at.QuadPart = size;
    ASSERT_TRUE(SetFilePointerEx(h, at, nullptr, FILE_BEGIN));
    ASSERT_TRUE(SetEndOfFile(h));
    CloseHandle(h);
  }
  CQorFileStream s(path.c_str(), false);
  ASSERT_EQ(s.Open(4), 0);
  EXPECT_EQ(s.GetSize(), size);
  ASSERT_EQ(s.Seek(-10, 2), 0);
  EXPECT_EQ(s.Tell(), size - 10);
  ASSERT_EQ(s.Write("0123456789", 10), 0);
  // Offset 3 GiB was never written and reads as 0; v starts at 1 so the check shows ReadByte
  // stored a value.
  ASSERT_EQ(s.Seek(int64_t{3} << 30, 0), 0);
  int v = 1;
  ASSERT_EQ(s.ReadByte(&v), 0);
  EXPECT_EQ(v, 0);
  ASSERT_EQ(s.Close(), 0);
  // Reopening read-only shows the ten bytes near the end reached the file; a 16-byte request
  // returns only the 10 before end of file.
  ASSERT_EQ(s.Open(1), 0);
  ASSERT_EQ(s.Seek(size - 10, 0), 0);
  char back[16];
  int64_t n = 0;
  ASSERT_EQ(s.Read(back, 16, &n), 0);
  EXPECT_EQ(n, 10);
  EXPECT_EQ(std::string(back, 10), "0123456789");
  s.Close();
  DeleteFileW(path.c_str());
}

}  // namespace
