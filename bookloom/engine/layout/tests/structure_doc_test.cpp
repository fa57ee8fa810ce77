// The structure document: its pieces, its style table and its pool of
// block layout processors.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "structure_doc.h"
#include "style_tables_lifetime.h"
#include "tag_actions.h"
#include "test_support.h"

namespace {

class StructureDoc : public ::testing::Test {
 protected:
  void SetUp() override {
    SetEnvironmentVariableW(L"TAVIK_STANDIN_DIR", dir_.Path().c_str());
    testsupport::SetStandinControl(dir_.Path(), L"LythProcessor", "log", "1");
    book_.pageRect[2] = 600;
    book_.pageRect[3] = 800;
  }
  // The variable is cleared so that a later test does not find a directory that belongs to this
  // one.
  void TearDown() override { SetEnvironmentVariableW(L"TAVIK_STANDIN_DIR", nullptr); }
  std::vector<std::string> Log() { return testsupport::StandinLog(dir_.Path(), L"LythProcessor"); }

  // The piece is taken from the document, given a fresh id from the book and two item ids (1 and
  // 2), and registered in Pieces() under that id, so both GetCount() and FindById() can see it.
  __BLPIECE* AddPiece(CBLStructureDoc* doc) {
    __BLPIECE* piece = doc->NewPiece();
    piece->id = NextId(book_.impl);
    piece->itemIds = doc->NewIdArray(2);
    piece->itemIds[0] = 1;
    piece->itemIds[1] = 2;
    piece->itemIdCount = 2;
    doc->Pieces().Add(piece, piece->id);
    return piece;
  }

  testsupport::TempDir dir_;
  BLBookData book_;
};

// A cursor starts before the first piece. MoveNext() returns false once it passes the end, but
// GetCurrent() stays on the last piece, and Reset() goes back to before the first.
TEST_F(StructureDoc, PiecesWalkAndStayOnTheLast) {
  auto* doc = new CBLStructureDoc(&book_);
  EXPECT_EQ(0, doc->GetCount());
  EXPECT_FALSE(doc->MoveNext());
  __BLPIECE* one = AddPiece(doc);
  __BLPIECE* two = AddPiece(doc);
  EXPECT_EQ(nullptr, doc->GetCurrent());  // before the first MoveNext
  ASSERT_TRUE(doc->MoveNext());
  EXPECT_EQ(one, doc->GetCurrent());
  ASSERT_TRUE(doc->MoveNext());
  EXPECT_FALSE(doc->MoveNext());
  EXPECT_EQ(two, doc->GetCurrent());
  EXPECT_EQ(2, doc->GetCount());
  EXPECT_EQ(one, doc->FindById(one->id));
  EXPECT_EQ(nullptr, doc->FindById(-5));
  doc->Reset();
  EXPECT_EQ(nullptr, doc->GetCurrent());
  // After SetValue(3), a hyphen and a digit count as break characters and a letter does not.
  doc->SetValue(3);
  EXPECT_TRUE(doc->IsBreakCharacter(L'-'));
  EXPECT_TRUE(doc->IsBreakCharacter(L'7'));
  EXPECT_FALSE(doc->IsBreakCharacter(L'a'));
  doc->DeletingDestructor();
  EXPECT_TRUE(Log().empty());  // never paginated: no layout library call
}

TEST_F(StructureDoc, BuildsItsStyleTable) {
  // StartStyleTables must succeed before any style is created. The style is placed in computedById
  // so that BuildStyleTable can carry its weight of 7 across as fontWeight.
  ASSERT_TRUE(StartStyleTables(AssignTagActions));
  __BLSTYLE* style = CreateStyle(NextId(book_.impl));
  style->EditFont()->weight = 7;
  book_.impl->styleTables.computedById[style->id] = style;
  auto* doc = new CBLStructureDoc(&book_);
  EXPECT_EQ(nullptr, doc->GetStyleTable());
  ASSERT_EQ(0, doc->BuildStyleTable());
  IBLStyleTable* table = doc->GetStyleTable();
  ASSERT_NE(nullptr, table);
  EXPECT_EQ(table, doc->StyleTable());
  EXPECT_EQ(7, table->FindById(style->id)->fontWeight);
  doc->DeletingDestructor();
  // With no book, BuildStyleTable returns 1 instead of the 0 it returns on success.
  CBLStructureDoc orphan(nullptr);
  EXPECT_EQ(1, orphan.BuildStyleTable());
}

TEST_F(StructureDoc, AcquireCreatesOneProcessorAndDestroyFreesIt) {
  auto* doc = new CBLStructureDoc(&book_);
  ASSERT_TRUE(doc->AcquireProcessor());
  __BLPROCESSORENTRY* entry = doc->Processor();
  ASSERT_NE(nullptr, entry);
  EXPECT_EQ(1, entry->number);
  ASSERT_NE(nullptr, entry->feeder);
  // An empty queue ends the pull at once.
  BlockRunRecord run;
  EXPECT_FALSE(CBLRunFeeder::PullTextRun(entry->feeder, &run));
  const double box[4] = {0, 0, 100, 100};
  entry->feeder->Load({}, false, nullptr, box);
  EXPECT_FALSE(entry->feeder->Strict());
  EXPECT_FALSE(CBLRunFeeder::PullTextRun(entry->feeder, &run));
  EXPECT_EQ((std::vector<std::string>{"CreateHTMLBlockProcessor box=0,0,600,800 -> set"}), Log());
  // The deleting destructor is the only place here that releases the processor, so the Destroy
  // entry first appears after it.
  doc->DeletingDestructor();
  EXPECT_EQ((std::vector<std::string>{"CreateHTMLBlockProcessor box=0,0,600,800 -> set", "DestroyHTMLBlockProcessor"}),
            Log());
}

TEST_F(StructureDoc, RefusedProcessorFailsTheAcquire) {
  testsupport::SetStandinControl(dir_.Path(), L"LythProcessor", "create", "null");
  auto* doc = new CBLStructureDoc(&book_);
  EXPECT_FALSE(doc->AcquireProcessor());
  EXPECT_EQ(nullptr, doc->Processor());
  doc->DeletingDestructor();
  EXPECT_EQ((std::vector<std::string>{"CreateHTMLBlockProcessor box=0,0,600,800 -> null"}), Log());
}

}  // namespace
