// Page flow over parsed documents with the layout library's fixed metrics
// (16 px text is 16 px high, baseline 12.8 px below the line top): page
// counts, margins and breaks, rules, list markers, floats, decorations as
// path items and hostile lengths.
#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "content_parser.h"
#include "default_style_sheet.h"
#include "page_flow.h"
#include "style_sheet_parser.h"
#include "style_tables_lifetime.h"
#include "tag_vocabulary.h"
#include "test_support.h"
#include "text_convert.h"
#include "zip_writer.h"

namespace {

// Utf8ToWide returns a new[] buffer that is freed here. A non-positive count yields an empty
// string.
std::wstring Wide(const std::string& utf8) {
  wchar_t* out = nullptr;
  int n = Utf8ToWide(utf8.c_str(), static_cast<int>(utf8.size()), &out);
  std::wstring w = n > 0 ? std::wstring(out, static_cast<size_t>(n)) : std::wstring();
  delete[] out;
  return w;
}

// Font provider for the tests: it records each page number passed to OnNewPage, answers every
// image size as 100 by 50 and answers every font choice with a default FontChoice.
class PageCounter final : public IBLFontProvider {
 public:
  void Reserved0() override {}
  void Reserved1() override {}
  void OnNewPage(int32_t page) override { pages.push_back(page); }
  const wchar_t* GetFontPath(const wchar_t*, int32_t) override { return nullptr; }
  void ChooseFont(FontChoice* answer, __BLFONTFACE**, int32_t, int32_t) override { *answer = FontChoice(); }
  void GetImageSize(__BLRAWDATA*, int32_t* width, int32_t* height) override {
    *width = 100;
    *height = 50;
  }
  std::vector<int32_t> pages;
};

// One placed glyph in pixels.
struct Glyph {
  int32_t page;
  wchar_t c;
  double x;
  double baseline;
};

// A path item with its elements copied out.
struct Path {
  int32_t page;
  __BLPATHITEM record;
  std::vector<__BLPATHELEMENT> elements;
};

// Glyphs() multiplies glyph x and y by this factor, about 3.7795, so the layout's millimetre
// coordinates become the pixel values the tests compare.
const double kPx = 96 / 25.4;  // pixels per millimetre at 96 dpi

class PageFlow : public ::testing::Test {
 protected:
  // ASSERT in this hook makes every test in the suite fail if the style tables cannot start.
  static void SetUpTestSuite() { ASSERT_TRUE(StartStyleTables()); }
  static void TearDownTestSuite() { StopStyleTables(); }

  // Points the environment variable at this test's temporary directory and writes two
  // LythProcessor controls there: fixed metrics and log 0. The page is 600 px wide and 800 px
  // high.
  void SetUp() override {
    SetEnvironmentVariableW(L"TAVIK_STANDIN_DIR", dir_.Path().c_str());
    testsupport::SetStandinControl(dir_.Path(), L"LythProcessor", "metrics", "fixed");
    testsupport::SetStandinControl(dir_.Path(), L"LythProcessor", "log", "0");
    book_.reset(new CBLBook());
    book_->pageRect[2] = 600;
    book_->pageRect[3] = 800;
    book_->fontProvider = &counter_;
  }
  // Releases the structure document through its own DeletingDestructor before the resources and
  // the book it was constructed with. doc_ and structures_ are not reset here.
  void TearDown() override {
    if (doc_) doc_->DeletingDestructor();
    resources_.reset();
    book_.reset();
    SetEnvironmentVariableW(L"TAVIK_STANDIN_DIR", nullptr);
  }

  // Parses one spine document per body, all with the style sheet `css`.
  void Open(const std::string& css, const std::vector<std::string>& bodies, std::vector<ziptest::ZipEntry> more = {}) {
    std::vector<std::string> names;
    for (size_t i = 0; i < bodies.size(); ++i) {
      names.push_back("OEBPS/c" + std::to_string(i) + ".html");
      std::string html = "<?xml version='1.0' encoding='utf-8'?><html xmlns='http://www.w3.org/1999/xhtml'><head>"
                         "<style>" + css + "</style></head>" + bodies[i] + "</html>";
      // Bodies are appended after any extra entries. All of them go into one zip, with compression
      // method 8 (deflate).
      more.push_back(ziptest::ZipEntry{names.back(), html, 8});
    }
    std::wstring path = dir_.Path() + L"book.epub";
    ASSERT_TRUE(testsupport::WriteFileBytes(path, ziptest::BuildZip(more)));
    CBLBookImpl* impl = book_->impl;
    impl->container.reset(new COCFContainer(nullptr, 0));
    ASSERT_EQ(0, impl->container->Open(path.c_str()));
    CWideString sheet;
    LoadDefaultStyleSheet(&sheet);
    // The default sheet is parsed under the name "@DefaultCSS" before any content document, and
    // the parser is freed right after.
    CBLPageStyleParser* parser = new CBLPageStyleParser();
    parser->ParseText(impl, &sheet, CWideString(L"@DefaultCSS"), 0);
    parser->DeletingDestructor();
    // Every zip entry, extras included, becomes a manifest item keyed by its wide href. A name
    // containing ".png" is marked as an image.
    for (const auto& entry : more) {
      auto* item = new ManifestItem();
      item->href = Wide(entry.name).c_str();
      if (entry.name.find(".png") != std::string::npos) item->kind = BL_ITEM_IMAGE;
      impl->pathMap.emplace(item->href, item);
    }
    for (const std::string& name : names) {
      CWideString href(Wide(name).c_str());
      auto* record = new SpineRecord();
      // The find cannot miss, because every spine name was appended to `more` and registered in
      // the loop above.
      record->item = impl->pathMap.find(href)->second;
      impl->spineMap.emplace(href, record);
      impl->spine.push_back(record);
      BLXMLParserPtr<CBLBookPageParser> content(new CBLBookPageParser());
      ASSERT_EQ(0, ParseContentDocument(impl->container.get(), href, record, impl, content.get()));
      ASSERT_NE(nullptr, record->structure);
      structures_.push_back(record->structure);
    }
    // Resources are built only after every document is parsed. They are installed on the book
    // before the structure document is created from it.
    resources_.reset(new CBLResource(book_.get()));
    ASSERT_EQ(0, resources_->Build());
    book_->resources = resources_.get();
    doc_ = new CBLStructureDoc(book_.get());
    ASSERT_EQ(0, doc_->BuildStyleTable());
    ASSERT_TRUE(doc_->AcquireProcessor());
  }
  void Open(const std::string& css, const std::string& body) {
    Open(css, std::vector<std::string>{"<body>" + body + "</body>"});
  }

  // Lays every spine document out in order; the last result.
  int32_t Layout() {
    // Spine numbers passed to the layout are 1-based. Only the final document's result is
    // returned.
    int32_t result = 0;
    for (size_t i = 0; i < structures_.size(); ++i)
      result = LayoutSpineDocument(doc_, static_cast<int32_t>(i + 1), structures_[i]);
    return result;
  }

  // Reads only glyphs[0] of each text item, so these helpers see one character per item. Page
  // numbers are 1-based page indices.
  std::vector<Glyph> Glyphs() {
    std::vector<Glyph> glyphs;
    for (size_t p = 0; p < book_->pages.size(); ++p)
      for (__BLPAGEITEM* item : book_->pages[p]->Items())
        if (item->kind == BL_PAGEITEM_TEXT && item->record) {
          const __BLGLYPH& g = static_cast<__BLTEXTITEM*>(item->record)->glyphs[0];
          glyphs.push_back(Glyph{static_cast<int32_t>(p + 1), static_cast<wchar_t>(g.character), g.x * kPx,
                                 g.y * kPx});
        }
    return glyphs;
  }
  // The first glyph of that character.
  Glyph Find(wchar_t c) {
    for (const Glyph& g : Glyphs())
      if (g.c == c) return g;
    ADD_FAILURE() << "no glyph " << static_cast<int>(c);
    return Glyph{0, 0, 0, 0};
  }
  // Page 0 means all pages. CR and LF glyphs are skipped.
  std::wstring PlacedText(int32_t page = 0) {
    std::wstring text;
    for (const Glyph& g : Glyphs())
      if ((page == 0 || g.page == page) && g.c != L'\r' && g.c != L'\n') text += g.c;
    return text;
  }
  // The glyphs carry exactly the documents' texts.
  void ExpectConserved() {
    std::wstring texts;
    for (DocumentStructure* structure : structures_)
      for (StructureItem* item : structure->items)
        if (item->type == BL_SI_TEXT && item->Payload()) texts += item->Payload()->text.GetText();
    std::wstring placed;
    for (const Glyph& g : Glyphs())
      if (g.c != L'\r' && g.c != L'\n') placed += g.c;
    EXPECT_EQ(texts, placed);
  }
  std::vector<Path> Paths() {
    std::vector<Path> paths;
    for (size_t p = 0; p < book_->pages.size(); ++p)
      for (__BLPAGEITEM* item : book_->pages[p]->Items())
        if (item->kind == BL_PAGEITEM_PATH && item->record) {
          // The copy's elements pointer is nulled after the elements are copied into the vector,
          // so a Path keeps no pointer into page memory.
          const auto* record = static_cast<__BLPATHITEM*>(item->record);
          Path path{static_cast<int32_t>(p + 1), *record,
                    std::vector<__BLPATHELEMENT>(record->elements, record->elements + record->elementCount)};
          path.record.elements = nullptr;
          paths.push_back(path);
        }
    return paths;
  }

  testsupport::TempDir dir_;
  PageCounter counter_;
  std::unique_ptr<CBLBook> book_;
  std::unique_ptr<CBLResource> resources_;
  CBLStructureDoc* doc_ = nullptr;
  std::vector<DocumentStructure*> structures_;
};

// Bounds are inclusive: Paragraphs(1, 3) gives "<p>1</p><p>2</p><p>3</p>".
std::string Paragraphs(int from, int to) {
  std::string body;
  for (int i = from; i <= to; ++i) body += "<p>" + std::to_string(i) + "</p>";
  return body;
}

// ---- blocks, margins and page breaks ---------------------------------------

TEST_F(PageFlow, HundredParagraphsFillSevenPages) {
  // Fifteen paragraphs fit on each page, so the last page holds 91 to 100 and there are seven
  // pages. OnNewPage is reported once per page, in order.
  Open("", Paragraphs(1, 100));
  EXPECT_EQ(0, Layout());
  ASSERT_EQ(7u, book_->pages.size());
  EXPECT_EQ((std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7}), counter_.pages);
  for (int page = 1; page <= 7; ++page) {
    std::string expected;
    for (int i = (page - 1) * 15 + 1; i <= std::min(page * 15, 100); ++i) expected += std::to_string(i);
    EXPECT_EQ(Wide(expected), PlacedText(page)) << "page " << page;
  }
  // Body margin 8 on a page without margins; sibling margins of 17.92 add up.
  const Glyph one = Find(L'1');
  EXPECT_NEAR(8, one.x, 1e-9);
  EXPECT_NEAR(8 + 12.8, one.baseline, 1e-9);
  const Glyph two = Find(L'2');
  // Baseline of "1": 8 + 12.8 = 20.8. Baseline of "2": 20.8 + 16 + 35.84 = 72.64.
  EXPECT_NEAR(one.baseline + 16 + 2 * 17.92, two.baseline, 1e-9);
  ExpectConserved();
}

TEST_F(PageFlow, SpineDocumentsStartANewPageOnlyAfterContent) {
  // The empty second document makes no page of its own. firstPageOfSpine is indexed by 1-based
  // spine number and gives page 2 for it, the page the next content lands on.
  Open("", {"<body><p>a</p></body>", "<body></body>", "<body><p>b</p></body>", "<body><p>c</p></body>"});
  EXPECT_EQ(0, Layout());
  EXPECT_EQ(3u, book_->pages.size());
  EXPECT_EQ(1, Find(L'a').page);
  EXPECT_EQ(2, Find(L'b').page);
  EXPECT_EQ(3, Find(L'c').page);
  EXPECT_EQ(1, book_->firstPageOfSpine[1]);
  EXPECT_EQ(2, book_->firstPageOfSpine[2]);  // empty: nothing stood on its page
  EXPECT_EQ(2, book_->firstPageOfSpine[3]);
  EXPECT_EQ(3, book_->firstPageOfSpine[4]);
}

TEST_F(PageFlow, PageBreaks) {
  Open(".b { page-break-before: always } .a { page-break-after: always }",
       "<p class='b'>a</p><p>b</p><p class='b'>c</p><p class='a'>d</p><p>e</p>");
  EXPECT_EQ(0, Layout());
  EXPECT_EQ(1, Find(L'a').page);  // first block of a page: no empty page
  EXPECT_EQ(1, Find(L'b').page);
  EXPECT_EQ(2, Find(L'c').page);
  EXPECT_EQ(2, Find(L'd').page);
  EXPECT_EQ(3, Find(L'e').page);
  EXPECT_NEAR(8 + 12.8, Find(L'e').baseline, 1e-9);  // the top margin is absorbed after a break
  std::vector<__BLPIECE*> pieces = doc_->Pieces().Records();
  ASSERT_EQ(5u, pieces.size());
  // "a" asks for a break but, as the first block, records 0. "e" records 2 because "d" asked for a
  // break after it.
  EXPECT_EQ((std::vector<int32_t>{0, 0, 2, 0, 2}),
            (std::vector<int32_t>{pieces[0]->breakBefore, pieces[1]->breakBefore, pieces[2]->breakBefore,
                                  pieces[3]->breakBefore, pieces[4]->breakBefore}));
}

// Each case: the style of two blocks; the second's glyph x and its baseline
// distance to the first's.
TEST_F(PageFlow, BlockGeometry) {
  struct Case {
    const char* name;
    const char* css;
    const char* body;
    double x;    // of "b"
    double gap;  // baseline of "b" less baseline of "a"
  } cases[] = {
      {"sibling margins add up", "p { margin: 0 } .x { margin-bottom: 20px } .y { margin-top: 30px }",
       "<p class='x'>a</p><p class='y'>b</p>", 8, 16 + 50},
      {"first child collapses with its parent",
       "p, div { margin: 0 } .o { margin-top: 20px } .i { margin-top: 30px }",
       "<p>a</p><div class='o'><p class='i'>b</p></div>", 8, 16 + 30},
      {"centred",
       "p, div { margin: 0 } .c { width: 100px; text-align: center } .w { width: 50px; text-align: left }",
       "<p>a</p><div class='c'><p class='w'>b</p></div>", 8 + 25, 16},
      {"right", "p, div { margin: 0 } .c { width: 100px; text-align: right } .w { width: 50px; text-align: left }",
       "<p>a</p><div class='c'><p class='w'>b</p></div>", 8 + 50, 16},
      {"max-width",
       "p, div { margin: 0 } .c { width: 100px; text-align: right }"
       " .w { width: 80px; max-width: 50px; text-align: left }",
       "<p>a</p><div class='c'><p class='w'>b</p></div>", 8 + 50, 16},
      {"margin and padding", "p, div { margin: 0 } .w { margin-left: 30px; padding: 5px 0 0 7px }",
       "<p>a</p><p class='w'>b</p>", 8 + 30 + 7, 16 + 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // TearDown leaves doc_ and structures_ pointing at freed objects, so both are cleared before
    // SetUp gives a fresh book for the next case.
    TearDown();
    structures_.clear();
    doc_ = nullptr;
    SetUp();
    Open(c.css, c.body);
    EXPECT_EQ(0, Layout());
    const Glyph a = Find(L'a');
    const Glyph b = Find(L'b');
    EXPECT_NEAR(c.x, b.x, 1e-9);
    EXPECT_NEAR(c.gap, b.baseline - a.baseline, 1e-9);
    ExpectConserved();
  }
}

TEST_F(PageFlow, BodyMarginsWidenThePageMarginsWhileContentRemains) {
  struct Case {
    const char* css;
    double x;
    double baseline;
  } cases[] = {
      {"body { margin: 20px 30px }", 30, 20 + 12.8},
      {"body { margin: 4px }", 10, 10 + 12.8},          // the page margins are larger
      {"body { margin: 0 299.5px }", 10, 10 + 12.8},    // 1 px of width would remain: ignored
      {"body { margin: 399.5px 0 }", 10, 10 + 12.8},    // 1 px of height would remain: ignored
      {"body { margin: 10px; padding: 5px }", 15, 15 + 12.8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.css);
    TearDown();
    structures_.clear();
    doc_ = nullptr;
    SetUp();
    // Page margins of 10 on every side. The larger of the body and page margins wins, so body
    // margin 20/30 puts "a" at x 30 and baseline 20 + 12.8.
    for (double& m : book_->margins) m = 10;
    Open(std::string(c.css) + " p { margin: 0 }", "<p>a</p>");
    EXPECT_EQ(0, Layout());
    EXPECT_NEAR(c.x, Find(L'a').x, 1e-9);
    EXPECT_NEAR(c.baseline, Find(L'a').baseline, 1e-9);
  }
}

TEST_F(PageFlow, ClampRangeKeepsARangeWiderThanNothing) {
  struct Case {
    // The first case: 0..100 with insets 10 and 20 gives 10..80. When the left inset plus the
    // right one exceed the width, the left one is kept alone (60..100). When the left inset alone
    // leaves nothing, the range is unchanged.
    double x0, x1, left, right, r0, r1;
  } cases[] = {
      {0, 100, 10, 20, 10, 80},
      {0, 100, 100, 0, 0, 100},   // the left inset would leave nothing
      {0, 100, 60, 50, 60, 100},  // the right one would cross the left
      {5, 5, 1, 1, 5, 5},
  };
  for (const Case& c : cases) {
    double x0, x1;
    ClampRange(c.x0, c.x1, c.left, c.right, &x0, &x1);
    EXPECT_DOUBLE_EQ(c.r0, x0);
    EXPECT_DOUBLE_EQ(c.r1, x1);
  }
}

// ---- pages by division and the page limit ----------------------------------

TEST_F(PageFlow, AdvancePagesStepsLikeTheLoop) {
  Open("", "<p>a</p>");
  book_->margins[0] = 10;
  const double margins[4] = {10, 10, 0, 0};
  // Top margin 10 and 780 px of content make the page bottom y = 790.
  doc_->SetGeometry(margins, 780);
  struct Case {
    double y;
    int32_t page;
    double y2;
    int32_t page2;
  } cases[] = {
      {790.0001, 1, 790.0001, 1},  // within the tolerance: no step
      {791, 1, 11, 2},
      {790 + 780 * 3.5, 2, 400, 6},
      {790 + 780 * 4, 1, 790, 5},  // exactly at the bottom stays there
  };
  for (const Case& c : cases) {
    double y = c.y;
    int32_t page = c.page;
    AdvancePages(doc_, &y, &page);
    EXPECT_EQ(c.page2, page) << c.y;
    EXPECT_NEAR(c.y2, y, 1e-6) << c.y;
  }
  EXPECT_EQ(6u, book_->pages.size());
  EXPECT_FALSE(doc_->PageLimitReached());

  // A position about 1.3 billion pages down stops at kBLMaxPages + 1 and sets the limit flag.
  double y = 1e12;
  int32_t page = 1;
  AdvancePages(doc_, &y, &page);
  EXPECT_TRUE(doc_->PageLimitReached());
  EXPECT_EQ(kBLMaxPages + 1, page);
  EXPECT_EQ(6u, book_->pages.size());  // nothing is made past the limit
}

TEST_F(PageFlow, HostileLengthsEndWithinThePageLimit) {
  // A result of 8 goes with the page limit being reached. In every case, "a" is placed and the
  // page count stays within maxPages.
  struct Case {
    const char* name;
    const char* css;
    std::string body;
    int32_t result;
    size_t maxPages;
  } cases[] = {
      {"margin-top 1e12px", ".h { margin-top: 1e12px }", "<p>a</p><p class='h'>b</p>", 8, 1},
      {"height 1e300px", ".h { height: 1e300px; border: 1px solid }", "<p class='h'>a</p><p>b</p>", 0, 1},
      // A line taller than the page starts a page per character.
      {"5000 px lines", ".h { line-height: 5000px }",
       "<p>a</p><p class='h'>" + std::string(200000, 'x') + "</p>", 8, static_cast<size_t>(kBLMaxPages)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    structures_.clear();
    doc_ = nullptr;
    SetUp();
    Open(c.css, c.body);
    EXPECT_EQ(c.result, Layout());
    EXPECT_EQ(c.result == 8, doc_->PageLimitReached());
    EXPECT_LE(book_->pages.size(), c.maxPages);
    EXPECT_EQ(L'a', Find(L'a').c);
  }
}

}  // namespace
