// Pages, outline, raw pages, resources and the style table of a book.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "book.h"
#include "default_style_sheet.h"
#include "font_faces.h"
#include "package_documents.h"
#include "style_sheet_parser.h"
#include "style_tables_lifetime.h"
#include "tag_actions.h"
#include "tag_vocabulary.h"
#include "test_support.h"
#include "zip_writer.h"

using ziptest::ZipEntry;

namespace {

// A book whose archive holds the given entries.
class BookWithArchive {
 public:
  // Tests a book's pages, page arena, outline, raw page provider, resources and style table,
  // building each by hand instead of through Open. BookWithArchive writes a zip into a temporary
  // folder and opens it as the fixture book's container, and AddItem registers manifest items in
  // the path map and, for images, the image list. The arena tests check alignment, zeroing and
  // distinct addresses, and that blocks are reused through the shared store. The outline tests
  // build NavPoint trees or parse an OPF guide and tour. The StyledBook suite starts the style
  // tables once, parses CSS into the book's rule table, and checks the resources and style table
  // entries built from it.
  explicit BookWithArchive(const std::vector<ZipEntry>& entries) {
    std::wstring path = dir_ / L"book.epub";
    testsupport::WriteFileBytes(path, ziptest::BuildZip(entries));
    book.impl->container.reset(new COCFContainer(nullptr, 0));
    // Open's result is kept in opened, and tests assert that it is 0 before they read entries.
    opened = book.impl->container->Open(path.c_str());
  }
  ManifestItem* AddItem(const wchar_t* href, int32_t kind = BL_ITEM_PLAIN) {
    auto* item = new ManifestItem;
    item->href = href;
    item->kind = kind;
    book.impl->pathMap.emplace(item->href, item);
    // An image item stands for one a content document showed.
    if (kind == BL_ITEM_IMAGE) {
      book.impl->images.push_back(item);
      item->inImageList = true;
    }
    return item;
  }
  const testsupport::TempDir& Dir() const { return dir_; }

  CBLBook book;
  int opened = -1;

 private:
  testsupport::TempDir dir_;
};

// The directory must end in a separator because "*" is appended directly. Only file names come
// back, no directories, and an unreadable directory gives an empty list.
std::vector<std::wstring> FilesIn(const std::wstring& dir) {
  std::vector<std::wstring> out;
  WIN32_FIND_DATAW data;
  HANDLE h = FindFirstFileW((dir + L"*").c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) return out;
  do {
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) out.push_back(data.cFileName);
  } while (FindNextFileW(h, &data));
  FindClose(h);
  return out;
}

// ---- pages ----------------------------------------------------------------

__BLPAGEITEM* Item(int32_t kind, void* record) {
  auto* item = new __BLPAGEITEM();
  item->kind = kind;
  item->record = record;
  return item;
}

__BLTEXTITEM* Text(int32_t id) {
  auto* text = new __BLTEXTITEM();
  text->id = id;
  // One zeroed glyph gives the text record an array the page has to free.
  text->glyphs = new __BLGLYPH[1]();
  text->glyphCount = 1;
  return text;
}

TEST(Page, EmptyPageHasNothingBeforeOrAfterReset) {
  CBLBook book;
  CBLPage* page = book.CreatePage();
  ASSERT_NE(nullptr, page);
  ASSERT_EQ(1u, book.pages.size());
  // The second pass shows that Reset on an empty page leaves it empty.
  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_FALSE(page->MoveNext());
    EXPECT_EQ(nullptr, page->GetCurrent());
    EXPECT_FALSE(page->MoveNext());
    page->Reset();
  }
}

TEST(Page, WalksFindsByRecordIdAndFreesEveryKind) {
  CBLBook book;
  CBLPage* page = book.CreatePage();
  auto* image = new __BLIMAGEITEM();
  image->id = 7;
  auto* path = new __BLPATHITEM();
  path->elements = new __BLPATHELEMENT[3]();
  path->elementCount = 3;
  page->Append(Item(BL_PAGEITEM_TEXT, Text(5)));
  page->Append(Item(BL_PAGEITEM_PATH, path));
  page->Append(Item(BL_PAGEITEM_TEXT, nullptr));  // an item without a record
  page->Append(Item(BL_PAGEITEM_IMAGE, image));
  page->Append(Item(BL_PAGEITEM_TEXT, Text(9)));

  ASSERT_TRUE(page->MoveNext());
  __BLPAGEITEM* first = page->GetCurrent();
  EXPECT_EQ(BL_PAGEITEM_TEXT, first->kind);
  // Lookups search the records by id, whatever the item order, and skip the item without a record.
  EXPECT_EQ(9, static_cast<__BLTEXTITEM*>(page->FindItemById(9)->record)->id);
  EXPECT_EQ(image, page->FindItemById(7)->record);
  EXPECT_EQ(path, page->FindItemById(0)->record);  // path records carry 0
  EXPECT_EQ(nullptr, page->FindItemById(42));
  EXPECT_EQ(first, page->GetCurrent());  // lookups leave the cursor
  // seen starts at 1 because the first item was already reached. The record-less item still
  // counts, giving 5.
  int seen = 1;
  while (page->MoveNext()) ++seen;
  EXPECT_EQ(5, seen);
  EXPECT_EQ(nullptr, page->GetCurrent());
  page->Reset();
  ASSERT_TRUE(page->MoveNext());
  EXPECT_EQ(first, page->GetCurrent());
  // The book frees the page with its items and records (checked by the
  // heap in debug runs and by leak tools).
}

// Records of every size, across small heap blocks, virtual blocks made
// ready step by step (and trimmed between records) and requests larger
// than any step or block: each is aligned, zeroed and its own, and all
// stay written until the arena goes.
TEST(PageArena, RecordsStayDistinctZeroedAndAlignedAcrossBlocks) {
  // Each pass uses a different expectation: none, or 300 KiB.
  for (size_t expected : {size_t{0}, size_t{300 * 1024}}) {
    SCOPED_TRACE(expected);
    CBLPageArena arena;
    arena.ExpectBytes(expected);
    std::vector<std::pair<unsigned char*, size_t>> handed;
    const size_t sizes[] = {1, 24, 40, 48, 1000, 70 * 1024, 3, 200 * 1024, 16};
    for (int round = 0; round < 400; ++round) {
      const size_t n = sizes[round % 9];
      unsigned char* bytes = arena.Make<unsigned char>(n);
      __BLGLYPH* glyph = arena.Make<__BLGLYPH>(1);
      ASSERT_NE(nullptr, bytes);
      ASSERT_NE(nullptr, glyph);
      EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(glyph) % alignof(__BLGLYPH));
      EXPECT_TRUE(std::all_of(bytes, bytes + n, [](unsigned char b) { return b == 0; }));
      EXPECT_EQ(0, glyph->character);
      // Each record is filled with its round number, so a later overlap or overwrite shows up in
      // the check below.
      std::fill(bytes, bytes + n, static_cast<unsigned char>(round));
      glyph->character = static_cast<uint16_t>(round);
      handed.push_back({bytes, n});
      handed.push_back({reinterpret_cast<unsigned char*>(glyph), sizeof(__BLGLYPH)});
      // The arena is trimmed after rounds 6, 13, 20 and so on.
      if (round % 7 == 6) arena.Trim();  // what was handed out stays; more still comes
    }
    // Even indexes hold the byte records and odd indexes hold the glyphs, so pair i/2 belongs to
    // round i/2.
    for (size_t i = 0; i < handed.size(); i += 2) {
      const auto& h = handed[i];
      EXPECT_TRUE(std::all_of(h.first, h.first + h.second,
                              [i](unsigned char b) { return b == static_cast<unsigned char>(i / 2); }));
      EXPECT_EQ(static_cast<uint16_t>(i / 2), reinterpret_cast<__BLGLYPH*>(handed[i + 1].first)->character);
    }
    // Sorted by address, each record must end before the next one starts.
    std::sort(handed.begin(), handed.end());
    for (size_t i = 1; i < handed.size(); ++i)
      EXPECT_LE(handed[i - 1].first + handed[i - 1].second, handed[i].first);
    // 400/9 is 44 in integer division, and the bound counts 271 KiB per full cycle of the nine
    // sizes, so at least 44 × 277504 bytes.
    EXPECT_GE(arena.UsedBytes(), 400 / 9 * (200 + 70 + 1) * 1024u);
    arena.Clear();
    EXPECT_EQ(0u, arena.UsedBytes());
    // Clear leaves the arena able to hand out records.
    EXPECT_NE(nullptr, arena.Make<__BLTEXTITEM>());  // usable again after Clear
  }
}

// A cleared arena's virtual blocks wait in the shared store with what was
// written to them; the next arena takes them (a smaller one when no block
// is as large as asked), hands out zeroed records again, and the store is
// empty once released.
TEST(PageArena, FreedBlocksAreTakenAgainZeroedAndReleased) {
  // Blocks left by earlier tests are released, so the store starts empty.
  CBLPageArena::ReleaseKeptBlocks();
  std::set<unsigned char*> first;
  {
    CBLPageArena arena;
    arena.ExpectBytes(300 * 1024);
    for (int i = 0; i < 2000; ++i) {
      __BLGLYPH* glyph = arena.Make<__BLGLYPH>(1);
      ASSERT_NE(nullptr, glyph);
      // 0xFFFF is written, so a reused block that was not zeroed would fail the check below.
      glyph->character = 0xFFFF;
      first.insert(reinterpret_cast<unsigned char*>(glyph));
    }
  }
  EXPECT_GT(CBLPageArena::KeptBytes(), 0u);
  EXPECT_LT(CBLPageArena::KeptBytes(), 300u * 1024);  // only the part written to
  // The second arena asks for 2 MiB, more than any kept block holds.
  for (size_t expected : {size_t{300 * 1024}, size_t{2 * 1024 * 1024}}) {
    SCOPED_TRACE(expected);
    CBLPageArena again;
    again.ExpectBytes(expected);
    bool reused = false;
    for (int i = 0; i < 20000; ++i) {
      __BLGLYPH* glyph = again.Make<__BLGLYPH>(1);
      ASSERT_NE(nullptr, glyph);
      ASSERT_EQ(0, glyph->character);
      glyph->character = 0xFFFF;
      reused = reused || first.count(reinterpret_cast<unsigned char*>(glyph)) > 0;
    }
    // At least one address from the first arena must come back.
    EXPECT_TRUE(reused);
  }
  CBLPageArena::ReleaseKeptBlocks();
  EXPECT_EQ(0u, CBLPageArena::KeptBytes());
}

TEST(Page, NewPageIsSizedLikeThePageBefore) {
  CBLBook book;
  CBLPage* first = book.CreatePage();
  // A thousand arena items fill the first page.
  for (int i = 0; i < 1000; ++i) first->AppendFromArena(first->Arena().Make<__BLPAGEITEM>());
  CBLPage* second = book.CreatePage();
  ASSERT_NE(nullptr, second);
  // The new page reserves room for at least the previous page's item count but holds no items.
  EXPECT_GE(second->Items().capacity(), 1000u);
  EXPECT_TRUE(second->Items().empty());
}

// ---- outline --------------------------------------------------------------

NavPoint* Point(const wchar_t* label, ManifestItem* item = nullptr, const wchar_t* fragment = L"") {
  // The item is optional and the fragment defaults to empty.
  auto* point = new NavPoint;
  point->label = label;
  point->target.item = item;
  point->target.fragment = fragment;
  return point;
}

void AddChild(NavPoint* parent, NavPoint* child) {
  // The children vector is made on the first child.
  if (!parent->children) parent->children = new std::vector<NavPoint*>;
  parent->children->push_back(child);
}

std::vector<std::wstring> Titles(IBLOutline* outline) {
  std::vector<std::wstring> out;
  // Only top-level entries are walked, through First and Next.
  for (IBLOutlineElem* e = outline->First(); e; e = outline->Next(e)) out.push_back(e->GetTitle());
  return out;
}

TEST(Outline, NextFindsTheSuccessorWhereverTheCursorStands) {
  CBLBook book;
  for (const wchar_t* t : {L"one", L"two", L"three"}) book.impl->outlineRoots.push_back(Point(t));
  CBLOutline outline(book.impl);
  outline.Build();
  // A second book gives an element that does not belong to outline.
  CBLBook other;
  other.impl->outlineRoots.push_back(Point(L"elsewhere"));
  CBLOutline foreign(other.impl);
  foreign.Build();

  ASSERT_EQ(3u, outline.Entries().size());
  IBLOutlineElem* first = outline.First();
  IBLOutlineElem* second = outline.Entries()[1];
  IBLOutlineElem* third = outline.Entries()[2];
  EXPECT_EQ(third, outline.Next(second));  // cursor left on the first
  EXPECT_EQ(nullptr, outline.Next(third));
  // An element from another outline has no successor here.
  EXPECT_EQ(nullptr, outline.Next(foreign.First()));
  EXPECT_EQ(nullptr, outline.Next(nullptr));
  EXPECT_EQ(second, outline.Next(first));
  EXPECT_EQ((std::vector<std::wstring>{L"one", L"two", L"three"}), Titles(&outline));
  // A new entry has no mark and no children.
  EXPECT_FALSE(first->GetMark());
  EXPECT_EQ(nullptr, first->FirstChild());
}

TEST(Outline, NestedPointsKeepTheirTreeAndTargets) {
  CBLBook book;
  ManifestItem chapter;
  // Before pagination, a target's page holds its item's spine position, so entry A reads 4.
  chapter.spinePosition = 4;
  NavPoint* a = Point(L"A", &chapter, L"top");
  NavPoint* b = Point(L"B");  // src outside the manifest: no item
  AddChild(a, Point(L"A.1", &chapter));
  AddChild(a, Point(L"A.2"));
  AddChild((*a->children)[0], Point(L"A.1.1"));
  book.impl->outlineRoots = {a, b};
  CBLOutline outline(book.impl);
  outline.Build();
  ASSERT_EQ(2u, outline.Entries().size());
  IBLOutlineElem* ea = outline.First();
  EXPECT_EQ(4, ea->GetTarget()->page);
  EXPECT_STREQ(L"top", ea->GetTarget()->fragment);
  // A point without an item gets page 0, and its empty fragment becomes null.
  EXPECT_EQ(0, outline.Entries()[1]->GetTarget()->page);
  EXPECT_EQ(nullptr, outline.Entries()[1]->GetTarget()->fragment);
  IBLOutlineElem* a1 = ea->FirstChild();
  ASSERT_NE(nullptr, a1);
  EXPECT_STREQ(L"A.1", a1->GetTitle());
  IBLOutlineElem* a2 = ea->NextChild(a1);
  ASSERT_NE(nullptr, a2);
  EXPECT_STREQ(L"A.2", a2->GetTitle());
  EXPECT_EQ(nullptr, ea->NextChild(a2));
  ASSERT_NE(nullptr, a1->FirstChild());
  EXPECT_STREQ(L"A.1.1", a1->FirstChild()->GetTitle());
  EXPECT_EQ(nullptr, a2->FirstChild());
}

TEST(Outline, GuideAndTourWithoutNavigation) {
  const std::string opf =
      "<?xml version='1.0'?><package xmlns='http://www.idpf.org/2007/opf' version='2.0'>"
      "<manifest><item id='c' href='cover.xhtml' media-type='application/xhtml+xml'/>"
      "<item id='t' href='text.xhtml' media-type='application/xhtml+xml'/></manifest>"
      "<spine><itemref idref='c'/><itemref idref='t'/></spine>"
      "<guide><reference type='cover' title='Cover' href='cover.xhtml'/>"
      "<reference type='text' title='Start' href='text.xhtml#s'/></guide>"
      "<tour><site title='Site 1' href='text.xhtml'/><site title='Site 2' href='elsewhere.xhtml'/></tour>"
      "</package>";
  BookWithArchive b({ZipEntry{"OEBPS/content.opf", opf, 8}});
  ASSERT_EQ(0, b.opened);
  BLXMLParserPtr<CBLOPFParser> reader(new CBLOPFParser);
  // The OPF is parsed straight into the implementation. With no navigation document, the outline
  // comes from the guide and then the tour.
  ASSERT_EQ(0, ParseOPFDocument(b.book.impl, reader.get(), b.book.impl->container.get(), CWideString(L"OEBPS/content.opf")));
  CBLOutline outline(b.book.impl);
  outline.Build();
  EXPECT_EQ((std::vector<std::wstring>{L"Cover", L"Start", L"Site 1", L"Site 2"}), Titles(&outline));
  for (CBLOutlineElem* e : outline.Entries()) EXPECT_EQ(nullptr, e->FirstChild());
  // Pages 1 and 2 are the spine positions of cover.xhtml and text.xhtml.
  EXPECT_EQ(1, outline.Entries()[0]->GetTarget()->page);
  EXPECT_EQ(2, outline.Entries()[1]->GetTarget()->page);
  EXPECT_STREQ(L"s", outline.Entries()[1]->GetTarget()->fragment);
  EXPECT_EQ(0, outline.Entries()[3]->GetTarget()->page);  // not in the manifest
}

TEST(Outline, HundredThousandLevelsBuildAndFree) {
  CBLBook book;
  // A single chain of 100000 points, each the only child of the one before.
  NavPoint* root = Point(L"0");
  NavPoint* at = root;
  for (int i = 1; i < 100000; ++i) {
    NavPoint* child = Point(L"n");
    AddChild(at, child);
    at = child;
  }
  book.impl->outlineRoots.push_back(root);
  {
    CBLOutline outline(book.impl);
    outline.Build();
    int depth = 0;
    for (IBLOutlineElem* e = outline.First(); e; e = e->FirstChild()) ++depth;
    // Depth is counted by following FirstChild. The scope then ends the outline, so its teardown
    // covers the whole chain inside the test.
    EXPECT_EQ(100000, depth);
  }
}

// ---- raw pages ------------------------------------------------------------

TEST(RawPages, ReadsSpineDocumentsByPosition) {
  // The archive holds a document, a 4-byte PNG, and a file whose extension is 40 characters long.
  BookWithArchive b({ZipEntry{"OEBPS/a.xhtml", "<html/>", 8}, ZipEntry{"OEBPS/img/a.png", std::string("\x89PNG", 4), 0},
                     ZipEntry{"OEBPS/x." + std::string(40, 'e'), "long", 0}});
  ASSERT_EQ(0, b.opened);
  CBLRawPageProvider provider(&b.book);
  EXPECT_EQ(0, provider.GetCount());  // before Open: no spine
  ManifestItem* doc = b.AddItem(L"OEBPS/a.xhtml");
  auto* docRecord = new SpineRecord{doc};
  auto* bare = new SpineRecord{};  // no manifest item
  b.book.impl->spineMap.emplace(CWideString(L"OEBPS/a.xhtml"), docRecord);
  b.book.impl->spineMap.emplace(CWideString(L"bare"), bare);
  // Position 1 is the document and position 2 is the record without an item.
  b.book.impl->spine = {docRecord, bare};
  ASSERT_EQ(2, provider.GetCount());
  // 0 and 3 are out of range, and 2 has no manifest item.
  EXPECT_EQ(nullptr, provider.GetRawPage(0));
  EXPECT_EQ(nullptr, provider.GetRawPage(3));
  EXPECT_EQ(nullptr, provider.GetRawPage(2));
  __BLRAWDATA* page = provider.GetRawPage(1);
  ASSERT_NE(nullptr, page);
  EXPECT_EQ("<html/>", std::string(reinterpret_cast<char*>(page->data), page->size));
  // The extension is the part of the entry name after the dot.
  EXPECT_STREQ(L"xhtml", page->extension);
  provider.FreeRawPage(page);
  provider.FreeRawPage(nullptr);

  IBLRawPageProvider* orphan = BL_CreateRawPageProvider(nullptr);
  ASSERT_NE(nullptr, orphan);
  // Without a book the count is 0, so every page number is out of range.
  EXPECT_EQ(0, orphan->GetCount());
  EXPECT_EQ(nullptr, orphan->GetRawPage(1));
  orphan->DeletingDestructor();

  __BLRAWDATA* png = b.book.impl->ReadResource(L"OEBPS/img/a.png");
  ASSERT_NE(nullptr, png);
  EXPECT_STREQ(L"png", png->extension);
  EXPECT_EQ(4, png->size);
  // FreeCoverImage frees any raw record and nulls the pointer.
  b.book.FreeCoverImage(&png);
  EXPECT_EQ(nullptr, png);

  // A hostile extension never overruns the record.
  std::wstring name = L"OEBPS/x." + std::wstring(40, L'e');
  __BLRAWDATA* longer = b.book.impl->ReadResource(name.c_str());
  ASSERT_NE(nullptr, longer);
  // The extension is cut to 31 characters.
  EXPECT_EQ(std::wstring(31, L'e'), longer->extension);
  FreeRawData(longer);
  EXPECT_EQ(nullptr, b.book.impl->ReadResource(L"OEBPS/missing.png"));
  EXPECT_EQ(nullptr, b.book.impl->ReadResource(L""));
}

// ---- resources and style table -----------------------------------------

class StyledBook : public ::testing::Test {
 protected:
  // The tables are started once for the suite and stopped after it.
  static void SetUpTestSuite() { ASSERT_TRUE(StartStyleTables(AssignTagActions)); }
  static void TearDownTestSuite() { StopStyleTables(); }
  void SetUp() override { parser_ = new CBLPageStyleParser(); }
  void TearDown() override { parser_->DeletingDestructor(); }
  // The sheet path makes url(../fonts/m.ttf) resolve to OEBPS/fonts/m.ttf. key is the sheet key
  // that Computed later lists.
  void Parse(CBLBook* book, const std::wstring& css, int32_t key = 1) {
    CWideString text(css.c_str());
    ASSERT_EQ(0, parser_->ParseText(book->impl, &text, CWideString(L"OEBPS/css/s.css"), key));
  }
  CBLPageStyleParser* parser_ = nullptr;
};

TEST_F(StyledBook, FacesBecomeNodesAndFontData) {
  // m.ttf exists in the archive, but gone.ttf exists only in the manifest.
  BookWithArchive b({ZipEntry{"OEBPS/fonts/m.ttf", "font bytes", 8}, ZipEntry{"OEBPS/img/a.png", "png", 0}});
  ASSERT_EQ(0, b.opened);
  b.AddItem(L"OEBPS/fonts/m.ttf");
  b.AddItem(L"OEBPS/fonts/gone.ttf");
  b.AddItem(L"OEBPS/img/a.png", BL_ITEM_IMAGE);
  Parse(&b.book,
        L"@font-face { font-family: A; src: url(../fonts/m.ttf) } @font-face { font-family: B; src: url(../fonts/m.ttf) }"
        L" @font-face { font-family: C; src: url(../fonts/gone.ttf) }");
  CBLResource resources(&b.book);
  ASSERT_EQ(0, resources.Build());

  int moves = 0;
  while (resources.MoveNext(BL_RESOURCE_FONT_NODE)) ++moves;
  // One move succeeds per face. After the failed fourth move the cursor stays on the third node.
  EXPECT_EQ(3, moves);
  auto* third = static_cast<__BLFONTNODE*>(resources.GetCurrent(BL_RESOURCE_FONT_NODE));
  ASSERT_NE(nullptr, third);
  EXPECT_EQ(resources.fontNodes.Records()[2], third);
  EXPECT_FALSE(resources.MoveNext(5));
  EXPECT_EQ(nullptr, resources.GetCurrent(5));

  // Two faces naming one file: two data records, the path names the first.
  ASSERT_EQ(3u, resources.fontData.Count());
  __BLFONTNODE* a = resources.fontNodes.Records()[0];
  __BLFONTNODE* bn = resources.fontNodes.Records()[1];
  EXPECT_NE(a->fontDataId, bn->fontDataId);
  // The path lookup gives the id of the first data record made for that file.
  EXPECT_EQ(a->fontDataId, FindResourceIdByPath(L"OEBPS/fonts/m.ttf", &resources));
  // An entry that cannot be read: no bytes, but its id and path entry.
  __BLFONTDATA* gone = resources.fontData.Records()[2];
  EXPECT_EQ(nullptr, gone->bytes);
  EXPECT_EQ(gone->id, FindResourceIdByPath(L"OEBPS/fonts/gone.ttf", &resources));
  // The one image comes from the image list that AddItem filled.
  ASSERT_EQ(1u, resources.images.Count());
  EXPECT_EQ(resources.images.Records()[0]->id, FindResourceIdByPath(L"OEBPS/img/a.png", &resources));
  // An unknown path gives 0.
  EXPECT_EQ(0, FindResourceIdByPath(L"OEBPS/other", &resources));

  // No temporary folder: the record comes back without a file.
  const int32_t kData = BL_RESOURCE_FONT_DATA;
  auto* found = static_cast<__BLFONTDATA*>(resources.Find(a->fontDataId, &kData));
  ASSERT_NE(nullptr, found);
  EXPECT_EQ(nullptr, found->filePath);

  // Ids of faces, nodes, data, images, styles and sheets never collide.
  std::vector<int32_t> ids;
  for (auto* n : resources.fontNodes.Records()) ids.push_back(n->id);
  for (auto* d : resources.fontData.Records()) ids.push_back(d->id);
  for (auto* i : resources.images.Records()) ids.push_back(i->id);
  for (auto& s : b.book.impl->styleTables.stylesById) ids.push_back(s.first);
  for (auto& s : b.book.impl->styleTables.sheets) ids.push_back(s.second->id);
  // A node added after Build also takes a fresh id.
  ids.push_back(FindOrAddFontNode(&resources, L"c:\\f.ttf", L"F", 4, 1));
  std::sort(ids.begin(), ids.end());
  // After sorting, no two neighbouring ids are equal.
  EXPECT_EQ(ids.end(), std::adjacent_find(ids.begin(), ids.end()));
}

TEST_F(StyledBook, FontFileIsWrittenOnFindAndDeletedWithTheResources) {
  // The embedded NUL makes the entry 10 bytes, which checks that the file is written as binary.
  BookWithArchive b({ZipEntry{"OEBPS/fonts/m.ttf", std::string("font\0bytes", 10), 8}});
  b.AddItem(L"OEBPS/fonts/m.ttf");
  Parse(&b.book, L"@font-face { font-family: A; src: url(../fonts/m.ttf) }");
  testsupport::TempDir temp;
  // The temporary folder is set before Build, which still writes nothing.
  b.book.tempFolder = temp.Path().c_str();
  std::wstring path;
  {
    CBLResource resources(&b.book);
    ASSERT_EQ(0, resources.Build());
    EXPECT_TRUE(FilesIn(temp.Path()).empty());
    const int32_t kData = BL_RESOURCE_FONT_DATA;
    int32_t id = resources.fontData.Records()[0]->id;
    auto* data = static_cast<__BLFONTDATA*>(resources.Find(id, &kData));
    ASSERT_NE(nullptr, data);
    ASSERT_NE(nullptr, data->filePath);
    path = data->filePath;
    std::vector<std::wstring> files = FilesIn(temp.Path());
    ASSERT_EQ(1u, files.size());
    // Written font files take names that start with "BL".
    EXPECT_EQ(0u, files[0].find(L"BL"));
    EXPECT_EQ(std::string("font\0bytes", 10), testsupport::ReadFileBytes(path));
    // A second Find gives the same record and writes no second file.
    EXPECT_EQ(data, resources.Find(id, &kData));  // the same file again
    EXPECT_EQ(1u, FilesIn(temp.Path()).size());
  }
  // Destroying the resources at the end of the scope deletes the file.
  EXPECT_FALSE(testsupport::FileExists(path));
}

TEST_F(StyledBook, FindOrAddFontNodeKeepsOneNodePerKey) {
  CBLBook book;
  CBLResource resources(&book);
  int32_t one = FindOrAddFontNode(&resources, L"c:\\f.ttf", L"Face", 4, 1);
  EXPECT_NE(0, one);
  EXPECT_EQ(one, FindOrAddFontNode(&resources, L"c:\\f.ttf", L"Face", 4, 1));
  // The weight is part of the key, so weight 7 makes a second node.
  int32_t bold = FindOrAddFontNode(&resources, L"c:\\f.ttf", L"Face", 7, 1);
  EXPECT_NE(0, bold);
  EXPECT_NE(one, bold);
  // A null path or face name gives 0 and adds no node.
  EXPECT_EQ(0, FindOrAddFontNode(&resources, nullptr, L"Face", 4, 1));
  EXPECT_EQ(0, FindOrAddFontNode(&resources, L"c:\\f.ttf", nullptr, 4, 1));
  const int32_t kNode = BL_RESOURCE_FONT_NODE;
  auto* node = static_cast<__BLFONTNODE*>(resources.Find(bold, &kNode));
  ASSERT_NE(nullptr, node);
  EXPECT_STREQ(L"Face", node->faceName);
  // The family name is the face name pointer itself.
  EXPECT_EQ(node->faceName, node->familyName);
  EXPECT_EQ(7, node->weight);
  CBLResource bare(nullptr);
  // Resources without a book fail Build with 1.
  EXPECT_EQ(1, bare.Build());
}

// The computed style of one element whose rules the CSS gives.
const __BLSTYLE* Computed(CBLBook* book, int32_t tag, const std::vector<int32_t>& sheets) {
  std::vector<ElementRecord> path(1);
  path[0].tag = tag;
  // The element style comes from the listed sheets and is then inherited from a chain holding only
  // that element's id.
  const __BLSTYLE* element = ComputeElementStyle(book->impl, path, sheets);
  if (!element) return nullptr;
  return ComputeInheritedStyle(book->impl, {element->id});
}

TEST_F(StyledBook, StyleTableEntriesResolveAgainstTheBook) {
  CBLBook book;
  // A page 600 wide and 800 high, so width: 50% becomes 300.
  book.pageRect[2] = 600;
  book.pageRect[3] = 800;
  Parse(&book,
        L"p { font-size: x-large; margin-left: 50%; width: 50%; text-align: left } "
        L"li { font-size: larger } td { font-size: 0px }");
  CWideString builtIn;
  LoadDefaultStyleSheet(&builtIn);
  // The built-in sheet has key 0 and an empty path.
  ASSERT_EQ(0, parser_->ParseText(book.impl, &builtIn, CWideString(L""), 0));
  // p draws on both sheets, li and td only on the parsed CSS, and h1 only on the built-in sheet.
  const __BLSTYLE* p = Computed(&book, BL_TAG_P, {0, 1});
  const __BLSTYLE* span = Computed(&book, BL_TAG_LI, {1});
  const __BLSTYLE* em = Computed(&book, BL_TAG_TD, {1});
  const __BLSTYLE* h1 = Computed(&book, BL_TAG_H1, {0});
  ASSERT_TRUE(p && span && em && h1);

  CBLStyleTable table(&book);
  ASSERT_EQ(0, table.Build());
  const __BLSTYLEEXT* ep = table.FindById(p->id);
  ASSERT_NE(table.DefaultEntry(), ep);
  EXPECT_DOUBLE_EQ(23.04, ep->fontSize);
  EXPECT_DOUBLE_EQ(8, ep->margins[2]);
  EXPECT_EQ(300, ep->width);
  EXPECT_EQ(p, ep->style);
  EXPECT_DOUBLE_EQ(19.2, table.FindById(span->id)->fontSize);
  EXPECT_DOUBLE_EQ(20, table.FindById(em->id)->fontSize);
  const __BLSTYLEEXT* eh = table.FindById(h1->id);
  EXPECT_DOUBLE_EQ(32, eh->fontSize);
  EXPECT_EQ(7, eh->fontWeight);
  EXPECT_DOUBLE_EQ(10.72, eh->margins[0]);
  EXPECT_DOUBLE_EQ(10.72, eh->margins[1]);

  // Unknown ids and a cursor outside the table give the shared default.
  const __BLSTYLEEXT* fallback = table.FindById(99999);
  EXPECT_EQ(table.DefaultEntry(), fallback);
  EXPECT_EQ(fallback, table.GetCurrent());
  EXPECT_EQ(1, fallback->fontStyle);
  EXPECT_EQ(4, fallback->fontWeight);
  EXPECT_EQ(255, fallback->colour.alpha);
  uint32_t walked = 0;
  while (table.MoveNext()) ++walked;
  // The walk visits one entry per computed style and then stops.
  EXPECT_EQ(book.impl->styleTables.computedById.size(), walked);
  EXPECT_FALSE(table.MoveNext());
  CBLStyleTable bare(nullptr);
  EXPECT_EQ(1, bare.Build());
}

TEST(StyleTable, NegativeAlignBecomesOne) {
  // This test is outside the StyledBook suite, so it starts the style tables itself.
  ASSERT_TRUE(StartStyleTables(AssignTagActions));
  CBLBook book;
  __BLSTYLE* style = CreateStyle(NextId(book.impl));
  ASSERT_NE(nullptr, style);
  style->EditText()->align = -1;
  // The style is put straight into the computed map, bypassing the cascade.
  book.impl->styleTables.computedById[style->id] = style;
  CBLStyleTable table(&book);
  ASSERT_EQ(0, table.Build());
  EXPECT_EQ(1, table.FindById(style->id)->align);
  EXPECT_EQ(4, table.FindById(style->id)->fontWeight);  // no font group: the default
}

}  // namespace
