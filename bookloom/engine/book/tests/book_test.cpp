// The book's steps driven directly: the state machine, load statuses,
// frame documents, and the library start and its count.
#include <windows.h>

#include <psapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "book.h"
#include "document_structure.h"
#include "epub_builder.h"
#include "library_state.h"
#include "structure_doc.h"
#include "test_support.h"
#include "zip_writer.h"

namespace {

using epubtest::BookSpec;
using epubtest::Xhtml;

class BookSteps : public ::testing::Test {
 protected:
  void SetUp() override {
    SetEnvironmentVariableW(L"TAVIK_STANDIN_DIR", dir_.Path().c_str());
    testsupport::SetStandinControl(dir_.Path(), L"LythProcessor", "metrics", "fixed");
    ASSERT_TRUE(StartLibrary(L"C:\\lib\\"));
  }
  void TearDown() override {
    StopLibrary();
    SetEnvironmentVariableW(L"TAVIK_STANDIN_DIR", nullptr);
  }

  std::unique_ptr<CBLBook> Book(const BookSpec& spec) {
    std::wstring path = dir_ / (L"b" + std::to_wstring(++count_) + L".epub");
    EXPECT_TRUE(testsupport::WriteFileBytes(path, spec.Build()));
    std::unique_ptr<CBLBook> book(new CBLBook(path.c_str(), dir_.Path().c_str()));
    const double rect[4] = {0, 0, 600, 800};
    const double margins[4] = {40, 40, 50, 50};
    book->SetPageRect(rect);
    book->SetPageMargins(margins);
    return book;
  }

  testsupport::TempDir dir_;
  int count_ = 0;
};

enum Step { kOpen, kPrepare, kPaginate };

int32_t Call(CBLBook* book, Step step) {
  switch (step) {
    case kOpen:
      return book->Open(nullptr, nullptr);
    case kPrepare:
      return book->Prepare(0, 0);
    default:
      return book->Paginate();
  }
}

// The steps that bring a new book with a good archive into each state.
const std::vector<Step> kRoutes[] = {
    {},                                  // 0 new
    {},                                  // 1 open failed (empty path, below)
    {kOpen},                             // 2 opened
    {kPrepare},                          // 3: a refused Prepare
    {kOpen, kPrepare},                   // 4 prepared
    {kPaginate},                         // 5: a refused Paginate
    {kOpen, kPrepare, kPaginate},        // 6 paginated
};

TEST_F(BookSteps, StateTable) {
  struct Cell {
    int32_t from;
    Step step;
    int32_t result;
    int32_t to;
  } cells[] = {
      {0, kOpen, 0, 2},        {0, kPrepare, 7602, 3},  {0, kPaginate, 7602, 5},
      {1, kOpen, 7603, 1},     {1, kPrepare, 7603, 3},  {1, kPaginate, 7602, 5},
      {2, kOpen, 0, 2},        {2, kPrepare, 0, 4},     {2, kPaginate, 7602, 5},
      {3, kOpen, 7602, 1},     {3, kPrepare, 7604, 3},  {3, kPaginate, 7604, 5},
      {4, kOpen, 7602, 1},     {4, kPrepare, 0, 4},     {4, kPaginate, 0, 6},
      {5, kOpen, 7602, 1},     {5, kPrepare, 7602, 3},  {5, kPaginate, 7605, 5},
      {6, kOpen, 7602, 1},     {6, kPrepare, 7602, 3},  {6, kPaginate, 0, 6},
  };
  for (const Cell& c : cells) {
    SCOPED_TRACE("state " + std::to_string(c.from) + " step " + std::to_string(c.step));
    std::unique_ptr<CBLBook> book = Book(epubtest::ThreeChapters());
    if (c.from == 1) {
      book.reset(new CBLBook(L"", nullptr));
      ASSERT_EQ(7601, book->Open(nullptr, nullptr));
    }
    for (Step s : kRoutes[c.from]) Call(book.get(), s);
    ASSERT_EQ(c.from, book->state);
    size_t pages = book->pages.size();
    EXPECT_EQ(c.result, Call(book.get(), c.step));
    EXPECT_EQ(c.to, book->state);
    if (c.from == 6) EXPECT_EQ(pages, book->pages.size());  // a refusal keeps what was made
  }
}

TEST_F(BookSteps, FailedContentDocumentKeepsItsStatusAndPrepareSucceeds) {
  BookSpec spec = epubtest::ThreeChapters();
  spec.docs[1].inArchive = false;
  spec.docs.push_back({"unlisted.xhtml", Xhtml("<p>x</p>")});
  spec.docs.back().inArchive = false;
  spec.docs.back().inSpine = false;
  std::unique_ptr<CBLBook> book = Book(spec);
  ASSERT_EQ(0, book->Open(nullptr, nullptr));
  ASSERT_EQ(0, book->Prepare(0, 0));
  const std::vector<SpineRecord*>& spine = book->impl->spine;
  ASSERT_EQ(3u, spine.size());
  EXPECT_EQ(0, spine[0]->loadStatus);
  EXPECT_EQ(7210, spine[1]->loadStatus);
  ASSERT_NE(nullptr, spine[1]->structure);
  EXPECT_TRUE(spine[1]->structure->items.empty());
  EXPECT_EQ(0, spine[2]->loadStatus);
}

// SVG spine documents of the test publications have no XHTML head and
// body: they keep 7225 as load status through Prepare and Paginate and
// give no items.
TEST_F(BookSteps, SvgSpineDocumentsOfTheTestPublicationsKeepTheirStatus) {
  const std::wstring suite = testsupport::SourceDir() + L"..\\shared\\testdata\\epub-w3c\\";
  const wchar_t* const names[] = {L"pkg-spine-order-svg", L"cnt-svg-support", L"cnt-svg-css"};
  int svgRecords = 0;
  for (const wchar_t* name : names) {
    if (!testsupport::FileExists(suite + name)) GTEST_SKIP() << "test publications not found under " << testsupport::Narrow(suite);
    SCOPED_TRACE(testsupport::Narrow(name));
    std::wstring path = dir_ / (std::wstring(name) + L".epub");
    ASSERT_TRUE(testsupport::WriteFileBytes(path, ziptest::BuildZip(ziptest::EntriesOfFolder(suite + name))));
    std::unique_ptr<CBLBook> book(new CBLBook(path.c_str(), dir_.Path().c_str()));
    const double rect[4] = {0, 0, 600, 800};
    const double margins[4] = {40, 40, 50, 50};
    book->SetPageRect(rect);
    book->SetPageMargins(margins);
    ASSERT_EQ(0, book->Open(nullptr, nullptr));
    ASSERT_EQ(0, book->Prepare(96, 0));
    ASSERT_EQ(0, book->Paginate());
    const std::vector<SpineRecord*>& spine = book->impl->spine;
    for (size_t i = 0; i < spine.size(); ++i) {
      std::wstring href = spine[i]->item->href.GetText();
      bool svg = href.size() > 4 && href.compare(href.size() - 4, 4, L".svg") == 0;
      SCOPED_TRACE(testsupport::Narrow(href));
      if (svg) {
        ++svgRecords;
        EXPECT_EQ(7225, spine[i]->loadStatus);
        EXPECT_TRUE(!spine[i]->structure || spine[i]->structure->items.empty());
      } else {
        EXPECT_EQ(0, spine[i]->loadStatus);
      }
    }
  }
  EXPECT_GT(svgRecords, 0);
}

TEST_F(BookSteps, FrameDocumentsLoadOnceEachAfterTheirFrameset) {
  auto frameset = [](const std::string& a, const std::string& b) {
    return "<?xml version='1.0'?><html xmlns='http://www.w3.org/1999/xhtml'><head><title>f</title></head>"
           "<frameset cols='50%,50%'><frame src='" + a + "'/>" + (b.empty() ? "" : "<frame src='" + b + "'/>") +
           "</frameset></html>";
  };
  BookSpec spec;
  spec.docs.push_back({"main.xhtml", frameset("left.xhtml", "right.xhtml")});
  spec.docs.push_back({"left.xhtml", frameset("right.xhtml", "")});  // the two name each other
  spec.docs.back().inSpine = false;
  spec.docs.push_back({"right.xhtml", frameset("left.xhtml", "")});
  spec.docs.back().inSpine = false;
  spec.docs.push_back({"after.xhtml", Xhtml("<p>after</p>")});
  std::unique_ptr<CBLBook> book = Book(spec);
  ASSERT_EQ(0, book->Open(nullptr, nullptr));
  ASSERT_EQ(0, book->Prepare(0, 0));
  CBLBookImpl* impl = book->impl;
  for (const wchar_t* name : {L"OEBPS/left.xhtml", L"OEBPS/right.xhtml"}) {
    auto found = impl->spineMap.find(CWideString(name));
    ASSERT_NE(impl->spineMap.end(), found);
    EXPECT_EQ(0, found->second->loadStatus);
    EXPECT_NE(nullptr, found->second->structure);
  }
  EXPECT_TRUE(impl->frameDocuments.empty());
  EXPECT_EQ(2u, impl->spine.size());
}

// The characters of a page's text items.
std::wstring PageText(CBLBook* book, size_t page) {
  std::wstring text;
  for (__BLPAGEITEM* item : book->pages[page]->Items())
    if (item->kind == BL_PAGEITEM_TEXT && item->record) {
      const __BLTEXTITEM* t = static_cast<__BLTEXTITEM*>(item->record);
      for (int32_t i = 0; i < t->glyphCount; ++i) text += static_cast<wchar_t>(t->glyphs[i].character);
    }
  return text;
}

// A spine document without structure (its file missing, or an href with a
// fragment that finds no document) puts nothing on the page and takes
// nothing off it: the document after it starts on a page of its own.
TEST_F(BookSteps, TheDocumentAfterASkippedOneStartsAFreshPage) {
  for (const char* skipped : {"missing.xhtml", "a.xhtml#part"}) {
    SCOPED_TRACE(skipped);
    BookSpec spec;
    spec.docs.push_back({"a.xhtml", Xhtml("<p>first</p>")});
    spec.docs.push_back({skipped, ""});
    spec.docs.back().inArchive = false;
    spec.docs.push_back({"c.xhtml", Xhtml("<p>second</p>")});
    std::unique_ptr<CBLBook> book = Book(spec);
    ASSERT_EQ(0, book->Open(nullptr, nullptr));
    ASSERT_EQ(0, book->Prepare(0, 0));
    ASSERT_EQ(0, book->Paginate());
    ASSERT_EQ(2, book->GetPageCount());
    EXPECT_EQ(L"first", PageText(book.get(), 0));
    EXPECT_EQ(L"second", PageText(book.get(), 1));
    EXPECT_EQ(1, book->GetFirstPage(2));
    EXPECT_EQ(2, book->GetFirstPage(3));
  }
}

// Counts the pages the host is told of.
class PageCounter final : public IBLFontProvider {
 public:
  void Reserved0() override {}
  void Reserved1() override {}
  void OnNewPage(int32_t page) override { pages.push_back(page); }
  const wchar_t* GetFontPath(const wchar_t*, int32_t) override { return nullptr; }
  void ChooseFont(FontChoice* answer, __BLFONTFACE**, int32_t, int32_t) override { *answer = FontChoice(); }
  void GetImageSize(__BLRAWDATA*, int32_t* width, int32_t* height) override { *width = *height = 10; }
  std::vector<int32_t> pages;
};

// First pages and link targets name pages the book has, even when the last
// document only moves the cursor on.
TEST_F(BookSteps, FirstPagesAndTargetsStayWithinTheBook) {
  BookSpec spec;
  spec.docs.push_back({"a.xhtml", Xhtml("<p><a href='b.xhtml'>to b</a></p>")});
  spec.docs.push_back({"b.xhtml", Xhtml("<div></div>")});
  std::unique_ptr<CBLBook> book = Book(spec);
  ASSERT_EQ(0, book->Open(nullptr, nullptr));
  ASSERT_EQ(0, book->Prepare(0, 0));
  ASSERT_EQ(0, book->Paginate());
  ASSERT_EQ(1, book->GetPageCount());
  EXPECT_EQ(1, book->GetFirstPage(1));
  EXPECT_EQ(1, book->GetFirstPage(2));
  int32_t links = 0;
  for (__BLPAGEITEM* item : book->pages[0]->Items())
    if (item->target) {
      ++links;
      EXPECT_EQ(1, item->target->page);
    }
  EXPECT_GT(links, 0);
}

// Whether Paginate ends at the page limit or not, the host has been told of
// exactly the pages the book answers, in order.
TEST_F(BookSteps, HostileSizesLeaveTheAnnouncedPagesAndTheCountAlike) {
  const char* const sheets[] = {
      "p { margin-top: 1e308px }",
      "p { padding-top: 1e308px }",
      "p { height: 1e308px }",
      "body { margin: 1e308px }",
      "* { font-size: 1e308px; line-height: 1e308px }",
      "* { width: 1e308px; height: 1e308px; margin: 1e308px; padding: 1e308px; font-size: 1e308px; "
      "line-height: 1e308px; text-indent: 1e308px; border: 1e308px solid }",
  };
  for (const char* css : sheets) {
    SCOPED_TRACE(css);
    BookSpec spec;
    spec.docs.push_back({"a.xhtml", Xhtml("<p>a</p><p>b</p><p>c</p>", std::string("<style>") + css + "</style>")});
    std::unique_ptr<CBLBook> book = Book(spec);
    PageCounter counter;
    ASSERT_EQ(0, book->Open(nullptr, &counter));
    ASSERT_EQ(0, book->Prepare(0, 0));
    book->Paginate();
    EXPECT_EQ(static_cast<int32_t>(counter.pages.size()), book->GetPageCount());
    for (size_t i = 0; i < counter.pages.size(); ++i) EXPECT_EQ(static_cast<int32_t>(i + 1), counter.pages[i]);
  }
}

// A small book whose text would pass the page items' budget ends at the
// page limit before its records take the memory there is, whether one block
// passes it alone, the book as a whole, or a table cell being measured.
TEST_F(BookSteps, PageItemBudgetEndsPaginateAtThePageLimit) {
  const size_t budget = static_cast<size_t>(kBLMaxPageItems);
  std::string words;
  while (words.size() < budget) words += "word ";
  words.resize(budget);
  words.back() = 'x';  // no blank at the paragraph's end to collapse
  const struct {
    const char* name;
    std::string body;
  } cases[] = {
      {"blanks in pre", "<pre>" + std::string(budget + 1, ' ') + "</pre>"},
      {"a paragraph after another", "<p>a</p><p>" + words + "</p>"},
      {"a table cell", "<table><tr><td>" + words + "x</td></tr></table>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BookSpec spec;
    spec.docs.push_back({"a.xhtml", Xhtml(c.body)});
    std::unique_ptr<CBLBook> book = Book(spec);
    ASSERT_EQ(0, book->Open(nullptr, nullptr));
    ASSERT_EQ(0, book->Prepare(0, 0));
    PROCESS_MEMORY_COUNTERS before = {};
    GetProcessMemoryInfo(GetCurrentProcess(), &before, sizeof before);
    EXPECT_EQ(8, book->Paginate());
    PROCESS_MEMORY_COUNTERS after = {};
    GetProcessMemoryInfo(GetCurrentProcess(), &after, sizeof after);
    // A new peak, if any, stays within a fraction of what the records
    // would take (about a gigabyte here).
    const size_t bound = 256u << 20;
    EXPECT_LE(after.PeakPagefileUsage, std::max(before.PeakPagefileUsage, before.PagefileUsage + bound));
    EXPECT_LE(book->GetPageCount(), 2);
  }
}

// Image resources are the images the content shows, in the order of first
// use; an image only a style sheet names is none.
TEST_F(BookSteps, ImageResourcesInFirstUseOrder) {
  BookSpec spec;
  spec.docs.push_back({"a.xhtml", Xhtml("<p><img src='z.png'/><img src='a.png'/><img src='z.png'/><img src='m.png'/></p>",
                                        "<style>p { background: url(m.png) } body { background: url(bg.png) }</style>")});
  spec.manifestExtra = "<item id='u' href='unused.png' media-type='image/png'/>";
  for (const char* name : {"OEBPS/bg.png", "OEBPS/m.png", "OEBPS/unused.png"}) spec.extra.push_back({name, "png", 0});
  std::unique_ptr<CBLBook> book = Book(spec);
  ASSERT_EQ(0, book->Open(nullptr, nullptr));
  ASSERT_EQ(0, book->Prepare(0, 0));
  std::vector<int32_t> ids;
  for (const wchar_t* name : {L"OEBPS/z.png", L"OEBPS/a.png", L"OEBPS/m.png"}) {
    ids.push_back(FindResourceIdByPath(name, book->resources));
    EXPECT_GT(ids.back(), 0) << testsupport::Narrow(name);
  }
  EXPECT_LT(ids[0], ids[1]);
  EXPECT_LT(ids[1], ids[2]);
  EXPECT_EQ(0, FindResourceIdByPath(L"OEBPS/bg.png", book->resources));
  EXPECT_EQ(0, FindResourceIdByPath(L"OEBPS/unused.png", book->resources));
  int32_t count = 0;
  book->resources->Reset(BL_RESOURCE_IMAGE);
  while (book->resources->MoveNext(BL_RESOURCE_IMAGE)) ++count;
  EXPECT_EQ(3, count);
}

TEST(LibraryStart, AFailedStartDoesNotCount) {
  testsupport::TempDir dir;
  SetEnvironmentVariableW(L"TAVIK_STANDIN_DIR", dir.Path().c_str());
  testsupport::SetStandinControl(dir.Path(), L"LythProcessor", "log", "1");
  SetLibraryModule(reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x10)));  // no such module: no folder
  EXPECT_FALSE(StartLibrary(nullptr));
  EXPECT_EQ(0, LibraryStartCount());
  EXPECT_EQ(nullptr, LibraryFolder());
  SetLibraryModule(nullptr);

  ASSERT_TRUE(StartLibrary(L"D:\\X"));
  EXPECT_EQ(1, LibraryStartCount());
  EXPECT_STREQ(L"D:\\X", LibraryFolder());
  EXPECT_EQ(1, TableState());
  StopLibrary();
  StopLibrary();  // surplus: nothing
  EXPECT_EQ(0, LibraryStartCount());
  EXPECT_EQ(0, TableState());
  EXPECT_EQ((std::vector<std::string>{"LP_Initialize D:\\X", "LP_Destroy"}),
            testsupport::StandinLog(dir.Path(), L"LythProcessor"));
  SetEnvironmentVariableW(L"TAVIK_STANDIN_DIR", nullptr);
}

}  // namespace
