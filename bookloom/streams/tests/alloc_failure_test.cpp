// Operations that allocate fail cleanly, with a result code, when memory
// runs out at any of their allocations.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "alloc_probe.h"
#include "file_registry.h"
#include "qmz_codec.h"
#include "qmz_fixture.h"
#include "stream_factory.h"
#include "test_support.h"

namespace {

// Opening a file stream through the factory, with the N-th allocation
// failing for N = 0, 1, 2... until it succeeds: no exception, a result
// code, and no handle left open.
TEST(StreamFactoryAllocation, FileStreamCreationFailsWithCodes) {
  testsupport::TempDir dir;
  std::wstring path = dir / L"f.bin";
  ASSERT_TRUE(testsupport::WriteFileBytes(path, "file bytes"));
  CWideString key(path.c_str());
  // A second pass opens while another stream of the path is open, so the
  // pooled-handle road is taken as well.
  for (bool otherOpen : {false, true}) {
    IQorStream* other = nullptr;
    QorFileParams params{path.c_str(), 1};
    if (otherOpen) {
      ASSERT_EQ(0, CreateStream(&params, &other, QOR_TYPE_FILE, QOR_MODE_READ));
      IQorStream* pooled = nullptr;
      ASSERT_EQ(0, CreateStream(&params, &pooled, QOR_TYPE_FILE, QOR_MODE_READ));
      pooled->DeletingDestructor();
      ASSERT_EQ(1, CQorFileRegistry::Instance()->PooledCount(key));
    }
    bool succeeded = false;
    for (long failAt = 0; failAt < 200 && !succeeded; ++failAt) {
      IQorStream* out = nullptr;
      int r = -1;
      bool threw = false;
      bool refused = false;
      {
        allocprobe::Scope scope(failAt);
        try {
          r = CreateStream(&params, &out, QOR_TYPE_FILE, QOR_MODE_READ);
        } catch (...) {
          threw = true;
        }
        refused = scope.Refused();
      }
      ASSERT_FALSE(threw) << failAt;
      if (r == 0) {
        ASSERT_NE(nullptr, out);
        out->DeletingDestructor();
        succeeded = !refused;
        continue;
      }
      EXPECT_TRUE(r == QOR_E_FAIL || r == QOR_E_CREATE || r == QOR_E_NOMEMORY) << failAt << " " << r;
      EXPECT_EQ(nullptr, out);
      EXPECT_EQ(otherOpen ? 1 : 0, CQorFileRegistry::Instance()->ActiveCount(key)) << failAt;
    }
    EXPECT_TRUE(succeeded);
    if (other) other->DeletingDestructor();
    EXPECT_EQ(0, CQorFileRegistry::Instance()->ActiveCount(key));
    EXPECT_EQ(0, CQorFileRegistry::Instance()->PooledCount(key));
  }
  // Every handle was closed: the file can be deleted.
  EXPECT_TRUE(DeleteFileW(path.c_str()));
}

// Encoding a document over an older file of the same name, with the N-th
// allocation failing for N = 0, 1, 2... until it succeeds: false, no
// exception, and the destination either the older file as it was (memory
// ran out while the document was read, as at the first allocation) or
// gone, never a file cut short.
TEST(QmzEncodeAllocation, AFailedEncodeLeavesTheOlderFileOrNone) {
  using namespace qmzfix;
  testsupport::TempDir dir;
  std::wstring definition = dir / L"a.qmd", source = dir / L"a.xml", compact = dir / L"a.qmz";
  // r (n int) > b* (string)
  const std::vector<Node> nodes = {Elem(L"r", 4, {1}, {2}), Attr(L"n", 1, true), Elem(L"b", 4, {}, {}, 0, -1)};
  ASSERT_TRUE(testsupport::WriteFileBytes(definition, Definition(Id('L'), nodes, {0})));
  ASSERT_TRUE(testsupport::WriteFileBytes(source, "<r n=\"7\"><b>one</b><b>two</b></r>"));
  QMZFilter* filter = CreateQMZFilter(definition.c_str());
  ASSERT_NE(filter->definition->model, nullptr);
  const std::string older = "an older file";
  bool succeeded = false;
  for (long failAt = 0; failAt < 2000 && !succeeded; ++failAt) {
    ASSERT_TRUE(testsupport::WriteFileBytes(compact, older));
    bool encoded = false, threw = false, refused = false;
    testing::internal::CaptureStdout();  // what a refusal says
    {
      allocprobe::Scope scope(failAt);
      try {
        encoded = EncodeQMZFile(source.c_str(), filter, compact.c_str());
      } catch (...) {
        threw = true;
      }
      refused = scope.Refused();
    }
    testing::internal::GetCapturedStdout();
    ASSERT_FALSE(threw) << failAt;
    succeeded = encoded && !refused;
    if (encoded) continue;
    const bool kept = testsupport::FileExists(compact);
    if (kept) {
      EXPECT_EQ(testsupport::ReadFileBytes(compact), older) << failAt;
    }
    if (failAt == 0) {
      EXPECT_TRUE(kept);
    }
  }
  EXPECT_TRUE(succeeded);
  FreeQMZFilter(filter);
}

}  // namespace
