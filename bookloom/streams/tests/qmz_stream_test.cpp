// CQorQMZStream (type 4) through CreateStream.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "file_stream.h"
#include "qmz_codec.h"
#include "qmz_fixture.h"
#include "qmz_stream.h"
#include "stream_factory.h"
#include "stream_utils.h"
#include "test_support.h"

using namespace qmzfix;
using testsupport::FileExists;
using testsupport::ReadFileBytes;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

namespace {

// Every successful read-back starts with this declaration, with the document text following it
// directly.
const std::string kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// doc(n: int) > item* (string)
std::string DocDefinition() {
  // SetUp writes this to doc.qmd, and every stream in these tests is built against it, including
  // the workers' streams.
  return Definition(Id('S'), {Elem(L"doc", 4, {1}, {2}), Attr(L"n", 1, true), Elem(L"item", 4, {}, {}, 0, -1)},
                    {0});
}
// Builds a document that fits the definition. Doc(2, 2) gives <doc
// n="2"><item>2-0</item><item>2-1</item></doc>, and Doc(5, 0) gives <doc n="5"></doc>. The n
// attribute is always present, unlike the "<doc></doc>" that Close rejects below.
std::string Doc(int n, int items) {
  std::string xml = "<doc n=\"" + std::to_string(n) + "\">";
  for (int i = 0; i < items; ++i) xml += "<item>" + std::to_string(n) + "-" + std::to_string(i) + "</item>";
  return xml + "</doc>";
}

// Returns bare names, not full paths, of entries whose names start with ~~QMZ. The folder is
// joined to the pattern as it stands, so it must end with a backslash. No match gives an empty
// list.
std::vector<std::wstring> TemporaryFilesIn(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW data;
  HANDLE h = FindFirstFileW((folder + L"~~QMZ*").c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) return names;
  // This is a do-while because FindFirstFileW has already filled data with the first match.
  do names.push_back(data.cFileName);
  while (FindNextFileW(h, &data));
  FindClose(h);
  return names;
}

// A type 4 stream over a file stream on `path`, opened with `mode`.
int MakeStream(const std::wstring& path, const std::wstring& definition, const std::wstring& folder, int mode,
               IQorStream** out) {
  // The inner file stream is created with QOR_MODE_CLOSE and handed over in the type 4 params;
  // only the outer stream gets mode.
  QorFileParams file{path.c_str(), 0};
  IQorStream* inner = nullptr;
  int r = CreateStream(&file, &inner, QOR_TYPE_FILE, QOR_MODE_CLOSE);
  if (r != QOR_OK) return r;
  QorQMZParams qmz{inner, definition.c_str(), folder.c_str()};
  return CreateStream(&qmz, out, QOR_TYPE_QMZ, mode);
}

int WriteText(IQorStream* s, const std::string& text) { return s->Write(text.data(), static_cast<int64_t>(text.size())); }

// ReadStreamToBuffer hands back a new[] buffer that the caller owns. On failure, size comes back
// 0, so the text is empty.
std::string ReadAll(IQorStream* s, int* result) {
  uint8_t* bytes = nullptr;
  int64_t size = 0;
  *result = ReadStreamToBuffer(s, &bytes, &size);
  std::string text(reinterpret_cast<char*>(bytes), static_cast<size_t>(size));
  delete[] bytes;
  return text;
}

class QmzStream : public testing::Test {
 protected:
  // temp_ ends in a backslash so it can be joined directly to ~~QMZ, both in TemporaryFilesIn and
  // in the prefix check below.
  void SetUp() override {
    ResetQMZModelCacheForTest();
    definition_ = dir_ / L"doc.qmd";
    ASSERT_TRUE(WriteFileBytes(definition_, DocDefinition()));
    temp_ = dir_ / L"tmp\\";
    ASSERT_TRUE(CreateDirectoryW(temp_.c_str(), nullptr));
  }
  // Clearing the hook here also covers tests that stop at a failed ASSERT, so no hook carries into
  // the next test.
  void TearDown() override { SetQMZStreamCodecHookForTest(nullptr); }

  TempDir dir_;
  std::wstring definition_;
  std::wstring temp_;
};

// The first document is flushed, then a second one is written. After Close, the compact file must
// hold only the second document, and tmp must hold no ~~QMZ file.
TEST_F(QmzStream, WritesOnlyTheLastDocumentAndReadsItBack) {
  std::wstring compact = dir_ / L"doc.qmz";
  IQorStream* raw = nullptr;
  ASSERT_EQ(MakeStream(compact, definition_, temp_, QOR_MODE_WRITE, &raw), 0);
  QorStreamPtr writer(raw);
  EXPECT_EQ(writer->GetType(), 4);
  ASSERT_EQ(WriteText(writer.get(), Doc(1, 3)), 0);
  ASSERT_EQ(writer->Flush(), 0);
  ASSERT_EQ(WriteText(writer.get(), Doc(2, 2)), 0);
  ASSERT_EQ(writer->Close(), 0);
  writer.reset();
  EXPECT_TRUE(TemporaryFilesIn(temp_).empty());

  // The inner file holds exactly the compact form of the second document.
  ASSERT_TRUE(WriteFileBytes(dir_ / L"second.xml", Doc(2, 2)));
  // The expected bytes come from encoding the same text with the file codec and the same
  // definition, apart from the stream.
  QMZFilter* f = CreateQMZFilter(definition_.c_str());
  ASSERT_TRUE(EncodeQMZFile((dir_ / L"second.xml").c_str(), f, (dir_ / L"second.qmz").c_str()));
  FreeQMZFilter(f);
  EXPECT_EQ(ReadFileBytes(compact), ReadFileBytes(dir_ / L"second.qmz"));

  ASSERT_EQ(MakeStream(compact, definition_, temp_, QOR_MODE_READ, &raw), 0);
  QorStreamPtr reader(raw);
  int r = -1;
  EXPECT_EQ(ReadAll(reader.get(), &r), kDecl + Doc(2, 2));
  EXPECT_EQ(r, 0);
  // GetSize gives the length of the decoded text, not the size of the compact file.
  EXPECT_EQ(reader->GetSize(), static_cast<int64_t>((kDecl + Doc(2, 2)).size()));
  EXPECT_TRUE(TemporaryFilesIn(temp_).empty());
}

// With an empty inner file, PeekByte succeeds with -1 as its value, IsEof holds, and no temporary
// file is left.
TEST_F(QmzStream, EmptyInnerStreamEndsAtOnce) {
  std::wstring empty = dir_ / L"empty.qmz";
  ASSERT_TRUE(WriteFileBytes(empty, ""));
  IQorStream* raw = nullptr;
  ASSERT_EQ(MakeStream(empty, definition_, temp_, QOR_MODE_READ, &raw), 0);
  QorStreamPtr reader(raw);
  int value = 0;
  EXPECT_EQ(reader->PeekByte(&value), 0);
  EXPECT_EQ(value, -1);
  EXPECT_TRUE(reader->IsEof());
  EXPECT_TRUE(TemporaryFilesIn(temp_).empty());
}

// This is global because the hook is a plain function pointer with no context argument.
std::vector<std::wstring> g_seen;
void RecordPaths(const wchar_t* source, const wchar_t* destination) {
  g_seen.push_back(source);
  g_seen.push_back(destination);
}

TEST_F(QmzStream, FolderWithoutSeparatorGetsTheFilesInside) {
  std::wstring folder = temp_.substr(0, temp_.size() - 1);
  g_seen.clear();
  SetQMZStreamCodecHookForTest(RecordPaths);
  IQorStream* raw = nullptr;
  ASSERT_EQ(MakeStream(dir_ / L"x.qmz", definition_, folder, QOR_MODE_WRITE, &raw), 0);
  ASSERT_EQ(WriteText(raw, Doc(3, 1)), 0);
  EXPECT_EQ(raw->Close(), 0);
  // No QorStreamPtr holds this stream, so it is freed through DeletingDestructor.
  raw->DeletingDestructor();
  // One Close gives one hook call, which records two paths, source first.
  ASSERT_EQ(g_seen.size(), 2u);
  for (const std::wstring& p : g_seen) {
    // Both paths sit inside the folder with names starting ~~QMZ, so the stream added the missing
    // separator. Neither file exists after Close.
    EXPECT_EQ(p.rfind(temp_ + L"~~QMZ", 0), 0u);
    EXPECT_FALSE(FileExists(p));
  }
  EXPECT_EQ(g_seen[0].substr(g_seen[0].size() - 3), L"src");
  EXPECT_EQ(g_seen[1].substr(g_seen[1].size() - 3), L"des");
  EXPECT_TRUE(TemporaryFilesIn(dir_.Path()).empty());
}

// Deleting the source from the hook makes the read below end with 6008 and empty text.
void RemoveSource(const wchar_t* source, const wchar_t*) { DeleteFileW(source); }
// Puts a directory where the destination file goes, so Close fails with 6007.
void BlockDestination(const wchar_t*, const wchar_t* destination) {
  DeleteFileW(destination);
  CreateDirectoryW(destination, nullptr);
}

TEST_F(QmzStream, CodecFailuresBecomeStreamCodes) {
  std::wstring compact = dir_ / L"c.qmz";
  IQorStream* raw = nullptr;
  ASSERT_EQ(MakeStream(compact, definition_, temp_, QOR_MODE_WRITE, &raw), 0);
  ASSERT_EQ(WriteText(raw, Doc(4, 1)), 0);
  SetQMZStreamCodecHookForTest(BlockDestination);
  EXPECT_EQ(raw->Close(), 6007);
  raw->DeletingDestructor();
  // Removes the ~~QMZ directory that BlockDestination made, since the later check expects tmp to
  // be empty.
  for (const std::wstring& name : TemporaryFilesIn(temp_)) RemoveDirectoryW((temp_ + name).c_str());

  // A document that does not fit the definition.
  SetQMZStreamCodecHookForTest(nullptr);
  ASSERT_EQ(MakeStream(compact, definition_, temp_, QOR_MODE_WRITE, &raw), 0);
  ASSERT_EQ(WriteText(raw, "<doc></doc>"), 0);
  // The codec prints its rejection to stdout. Capturing it lets the exact text be checked.
  testing::internal::CaptureStdout();
  EXPECT_EQ(raw->Close(), 6007);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\ninvalidate node found in endElement: doc");
  raw->DeletingDestructor();
  // A valid document is written again so the next read has good compact data to work on.
  ASSERT_EQ(MakeStream(compact, definition_, temp_, QOR_MODE_WRITE, &raw), 0);
  ASSERT_EQ(WriteText(raw, Doc(4, 1)), 0);
  EXPECT_EQ(raw->Close(), 0);
  raw->DeletingDestructor();

  SetQMZStreamCodecHookForTest(RemoveSource);
  ASSERT_EQ(MakeStream(compact, definition_, temp_, QOR_MODE_READ, &raw), 0);
  QorStreamPtr reader(raw);
  int r = 0;
  EXPECT_EQ(ReadAll(reader.get(), &r), "");
  EXPECT_EQ(r, 6008);
  // No temporary file remains, even after a failed decode.
  EXPECT_TRUE(TemporaryFilesIn(temp_).empty());

  // Damaged compact data.
  reader.reset();
  SetQMZStreamCodecHookForTest(nullptr);
  // Overwrites the compact file with nine bytes followed by Id('S'). Decoding this gives 6008 and
  // empty text.
  ASSERT_TRUE(WriteFileBytes(compact, std::string("??QMZ\1\0\0\0", 9) + Id('S')));
  ASSERT_EQ(MakeStream(compact, definition_, temp_, QOR_MODE_READ, &raw), 0);
  QorStreamPtr damaged(raw);
  EXPECT_EQ(ReadAll(damaged.get(), &r), "");
  EXPECT_EQ(r, 6008);
}

TEST_F(QmzStream, FactoryRefusals) {
  IQorStream* raw = nullptr;
  // Append mode is refused with 6009. An empty or missing definition path is refused with 6005.
  EXPECT_EQ(MakeStream(dir_ / L"a.qmz", definition_, temp_, QOR_MODE_APPEND, &raw), 6009);
  EXPECT_EQ(MakeStream(dir_ / L"a.qmz", L"", temp_, QOR_MODE_CLOSE, &raw), 6005);
  EXPECT_EQ(MakeStream(dir_ / L"a.qmz", dir_ / L"missing.qmd", temp_, QOR_MODE_CLOSE, &raw), 6005);
  ASSERT_EQ(MakeStream(dir_ / L"a.qmz", definition_, L"", QOR_MODE_CLOSE, &raw), 0);  // system folder
  QorStreamPtr made(raw);
  // A clone is another type 4 stream, and it starts closed.
  QorStreamPtr clone(made->Clone());
  ASSERT_TRUE(clone);
  EXPECT_EQ(clone->GetType(), 4);
  EXPECT_FALSE(clone->IsOpen());
}

// Run as a child process by ProcessesShareTheFolder: converts 50 documents.
TEST(QmzStreamWorker, ConvertsFiftyDocuments) {
  wchar_t folder[MAX_PATH] = {};
  if (!GetEnvironmentVariableW(L"TAVIK_QMZ_WORKER_DIR", folder, MAX_PATH)) GTEST_SKIP() << "run by another test";
  std::wstring base = folder;
  // The process id makes each worker's compact file its own, while both workers share doc.qmd and
  // tmp.
  std::wstring own = base + L"w" + std::to_wstring(GetCurrentProcessId()) + L".qmz";
  for (int i = 0; i < 50; ++i) {
    IQorStream* raw = nullptr;
    ASSERT_EQ(MakeStream(own, base + L"doc.qmd", base + L"tmp\\", QOR_MODE_WRITE, &raw), 0);
    // i % 5 gives 0 to 4 items, so some of the 50 documents have no items.
    ASSERT_EQ(WriteText(raw, Doc(i, i % 5)), 0);
    ASSERT_EQ(raw->Close(), 0);
    raw->DeletingDestructor();
    ASSERT_EQ(MakeStream(own, base + L"doc.qmd", base + L"tmp\\", QOR_MODE_READ, &raw), 0);
    QorStreamPtr reader(raw);
    int r = -1;
    ASSERT_EQ(ReadAll(reader.get(), &r), kDecl + Doc(i, i % 5)) << i;
    ASSERT_EQ(r, 0);
  }
  DeleteFileW(own.c_str());
}

TEST_F(QmzStream, ProcessesShareTheFolder) {
  wchar_t exe[MAX_PATH];
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  // Children copy the environment when they are created, so both variables are cleared once both
  // children have started.
  SetEnvironmentVariableW(L"TAVIK_QMZ_WORKER_DIR", dir_.Path().c_str());
  SetEnvironmentVariableW(L"TAVIK_QMZ_TEMP_SEED", L"4242");  // both draw the same numbers
  std::wstring command = L"\"" + std::wstring(exe) + L"\" --gtest_filter=QmzStreamWorker.*";
  PROCESS_INFORMATION processes[2] = {};
  for (PROCESS_INFORMATION& p : processes) {
    STARTUPINFOW si{sizeof(si)};
    // CreateProcessW may write into its command line, so it gets a writable, null-terminated copy.
    std::vector<wchar_t> line(command.begin(), command.end());
    line.push_back(L'\0');
    ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &p));
  }
  SetEnvironmentVariableW(L"TAVIK_QMZ_WORKER_DIR", nullptr);
  SetEnvironmentVariableW(L"TAVIK_QMZ_TEMP_SEED", nullptr);
  for (PROCESS_INFORMATION& p : processes) {
    EXPECT_EQ(WaitForSingleObject(p.hProcess, 240000), WAIT_OBJECT_0);
    // code starts at 99, so if GetExitCodeProcess fails, the check fails too. The wait above
    // allows each child up to 240000 ms.
    DWORD code = 99;
    GetExitCodeProcess(p.hProcess, &code);
    EXPECT_EQ(code, 0u);
    CloseHandle(p.hProcess);
    CloseHandle(p.hThread);
  }
  // After both workers finish, the shared tmp folder holds no temporary file.
  EXPECT_TRUE(TemporaryFilesIn(temp_).empty());
}

}  // namespace
