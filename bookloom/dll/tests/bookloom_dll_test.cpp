// Bookloom.dll as a host sees it: loaded by name, its exports looked up by
// plain name, books opened, prepared and paginated with a recording
// progress sink and font provider, LythProcessor in fixed metrics.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bookloom_host.h"
#include "epub_builder.h"
#include "test_support.h"

namespace {

using epubtest::BookSpec;
using epubtest::Xhtml;

// Records every call, in order, as a string so tests can compare exact lists. Progress is rounded
// to four decimals, so 1/3 becomes "SetProgress 0.3333".
class RecordingSink final : public IBLProgressSink {
 public:
  void Reserved0() override { calls.push_back("Reserved0"); }
  void SetPhase(int32_t phase, int32_t step) override {
    calls.push_back("SetPhase " + std::to_string(phase) + " " + std::to_string(step));
  }
  void Reserved2() override { calls.push_back("Reserved2"); }
  void Begin() override { calls.push_back("Begin"); }
  void SetProgress(float fraction) override {
    char text[32];
    std::snprintf(text, sizeof text, "SetProgress %.4f", fraction);
    calls.push_back(text);
  }
  std::vector<std::string> calls;
};

// Gives fixed answers: one font path and face for every request, and 40 by 30 for every image. It
// also records each page number passed to OnNewPage.
class RecordingProvider final : public IBLFontProvider {
 public:
  void Reserved0() override {}
  void Reserved1() override {}
  void OnNewPage(int32_t page) override { pages.push_back(page); }
  const wchar_t* GetFontPath(const wchar_t*, int32_t) override { return L"C:\\fonts\\fixed.ttf"; }
  void ChooseFont(FontChoice* answer, __BLFONTFACE**, int32_t, int32_t) override {
    answer->path = L"C:\\fonts\\fixed.ttf";
    answer->faceName = L"Fixed";
  }
  void GetImageSize(__BLRAWDATA*, int32_t* width, int32_t* height) override {
    *width = 40;
    *height = 30;
  }
  std::vector<int32_t> pages;
};

// Filled once per suite by SetUpTestSuite and shared through g_bl by every test.
struct Exports {
  HMODULE module = nullptr;
  BL_InitializeFn initialize = nullptr;
  BL_CreateFileFn createFile = nullptr;
  BL_DeleteFileFn deleteFile = nullptr;
  BL_DestroyFn destroy = nullptr;
  BL_CreateRawPageProviderFn createRawPageProvider = nullptr;
};

Exports g_bl;


// Every glyph of the book with its page and link.
struct Glyph {
  // The page is 1-based, matching the loop in Glyphs.
  int32_t page;
  wchar_t c;
  double x, y;
  const __BLTARGET* target;
  const wchar_t* linkPath;
};

// Pages run from 1 up to GetPageCount inclusive, and each is reset before it is walked. Only text
// items with a record count. Each glyph copies its item's target and link path, so every glyph of
// a link carries the link's destination.
std::vector<Glyph> Glyphs(IBLBook* book) {
  std::vector<Glyph> glyphs;
  for (int32_t n = 1; n <= book->GetPageCount(); ++n) {
    IBLPage* page = book->GetPage(n);
    page->Reset();
    while (page->MoveNext()) {
      const __BLPAGEITEM* item = page->GetCurrent();
      if (item->kind != BL_PAGEITEM_TEXT || !item->record) continue;
      const __BLTEXTITEM* text = static_cast<const __BLTEXTITEM*>(item->record);
      for (int32_t i = 0; i < text->glyphCount; ++i)
        glyphs.push_back({n, static_cast<wchar_t>(text->glyphs[i].character), text->glyphs[i].x, text->glyphs[i].y,
                          item->target, item->linkPath});
    }
  }
  return glyphs;
}

// The first glyph of the first occurrence of `word`.
const Glyph* Find(const std::vector<Glyph>& glyphs, const std::wstring& word) {
  // All characters are joined into one string, so a match index is also an index into `glyphs`. A
  // word spanning items or pages is found too.
  std::wstring all;
  for (const Glyph& g : glyphs) all += g.c;
  size_t at = all.find(word);
  return at == std::wstring::npos ? nullptr : &glyphs[at];
}

// The target carries the page and position of the element starting with
// `glyph`: its page, its x, and a y on the line above the baseline.
void ExpectAt(const __BLTARGET* target, const Glyph* glyph) {
  // Within 0.01, x must equal the glyph's x. y must lie strictly between the glyph's y minus 15
  // and its y: for a glyph at y = 100, the target y must be in (85, 100).
  ASSERT_NE(nullptr, target);
  ASSERT_NE(nullptr, glyph);
  EXPECT_EQ(glyph->page, target->page);
  EXPECT_NEAR(glyph->x, target->x, 0.01);
  EXPECT_LT(target->y, glyph->y);
  EXPECT_GT(target->y, glyph->y - 15);
}

class BookloomDll : public ::testing::Test {
 protected:
  // The DLL is loaded by file name and its exports are fetched by undecorated name.
  // "BL_CreateRawPageProvider" must therefore resolve to the exported wrapper.
  static void SetUpTestSuite() {
    g_bl.module = LoadLibraryW(L"Bookloom.dll");
    ASSERT_NE(nullptr, g_bl.module);
    g_bl.initialize = reinterpret_cast<BL_InitializeFn>(GetProcAddress(g_bl.module, "BL_Initialize"));
    g_bl.createFile = reinterpret_cast<BL_CreateFileFn>(GetProcAddress(g_bl.module, "BL_CreateFile"));
    g_bl.deleteFile = reinterpret_cast<BL_DeleteFileFn>(GetProcAddress(g_bl.module, "BL_DeleteFile"));
    g_bl.destroy = reinterpret_cast<BL_DestroyFn>(GetProcAddress(g_bl.module, "BL_Destroy"));
    g_bl.createRawPageProvider =
        reinterpret_cast<BL_CreateRawPageProviderFn>(GetProcAddress(g_bl.module, "BL_CreateRawPageProvider"));
    ASSERT_TRUE(g_bl.initialize && g_bl.createFile && g_bl.deleteFile && g_bl.destroy && g_bl.createRawPageProvider);
  }

  void SetUp() override {
    SetEnvironmentVariableW(L"TAVIK_STANDIN_DIR", dir_.Path().c_str());
    testsupport::SetStandinControl(dir_.Path(), L"LythProcessor", "metrics", "fixed");
    testsupport::SetStandinControl(dir_.Path(), L"LythProcessor", "log", "1");  // the start and end calls are read
  }
  void TearDown() override {
    for (IBLBook* book : books_) g_bl.deleteFile(book);
    SetEnvironmentVariableW(L"TAVIK_STANDIN_DIR", nullptr);
  }

  std::wstring Write(const std::string& bytes, const wchar_t* name = L"book.epub") {
    std::wstring path = dir_ / name;
    EXPECT_TRUE(testsupport::WriteFileBytes(path, bytes));
    return path;
  }
  // A new book of the archive, A4-like page in pixels; deleted at the end.
  IBLBook* Book(const std::wstring& path) {
    // The test folder also serves as the temp folder. A null book is not recorded, and the caller
    // must check for it.
    IBLBook* book = g_bl.createFile(path.c_str(), dir_.Path().c_str());
    if (!book) return nullptr;
    books_.push_back(book);
    const double rect[4] = {0, 0, 600, 800};
    const double margins[4] = {40, 40, 50, 50};
    book->SetPageRect(rect);
    book->SetPageMargins(margins);
    return book;
  }
  IBLBook* Book(const BookSpec& spec) { return Book(Write(spec.Build())); }
  // Removing the book from books_ stops TearDown deleting it a second time. The book must have
  // come from Book, or the erase has no valid position.
  void Delete(IBLBook* book) {
    g_bl.deleteFile(book);
    books_.erase(std::find(books_.begin(), books_.end(), book));
  }
  // Open, Prepare and Paginate; the first non-zero result, else 0.
  int32_t Run(IBLBook* book) {
    // Open receives this fixture's sink and provider, so Paginate's progress calls and page
    // numbers are recorded.
    int32_t r = book->Open(&sink_, &provider_);
    if (r == 0) r = book->Prepare(0, 0);
    if (r == 0) r = book->Paginate();
    return r;
  }
  std::vector<std::string> Log(const char* prefix) {
    std::vector<std::string> lines;
    for (const std::string& line : testsupport::StandinLog(dir_.Path(), L"LythProcessor"))
      if (line.compare(0, std::strlen(prefix), prefix) == 0) lines.push_back(line);
    return lines;
  }
  // Null maps to "(null)", so a null field and an empty string compare differently.
  static std::wstring Field(const __BLMETADATA* m, int k) { return m->fields[k] ? m->fields[k] : L"(null)"; }

  testsupport::TempDir dir_;
  RecordingSink sink_;
  RecordingProvider provider_;
  std::vector<IBLBook*> books_;
};

// Starts the library for one test and stops it again.
class Started : public BookloomDll {
 protected:
  // Each test gets exactly one start. TearDown deletes the books before the matching destroy.
  void SetUp() override {
    BookloomDll::SetUp();
    ASSERT_TRUE(g_bl.initialize(nullptr));
  }
  void TearDown() override {
    BookloomDll::TearDown();
    g_bl.destroy();
  }
};

TEST_F(BookloomDll, StartsOnceAndStopsWhenTheCountReturnsToZero) {
  wchar_t module[MAX_PATH];
  GetModuleFileNameW(g_bl.module, module, MAX_PATH);
  std::wstring folder = module;
  // Cuts the module path after its last backslash, so `folder` is the DLL's directory with its
  // trailing backslash.
  folder.erase(folder.rfind(L'\\') + 1);

  ASSERT_TRUE(g_bl.initialize(nullptr));
  ASSERT_TRUE(g_bl.initialize(L"D:\\X"));  // counted only: the folder stays
  EXPECT_EQ(std::vector<std::string>{"LP_Initialize " + testsupport::Narrow(folder)}, Log("LP_"));
  g_bl.destroy();
  // Two starts and one stop leave the count at 1, so only the first LP_Initialize is logged.
  EXPECT_EQ(1u, Log("LP_").size());
  g_bl.destroy();
  EXPECT_EQ((std::vector<std::string>{"LP_Initialize " + testsupport::Narrow(folder), "LP_Destroy"}), Log("LP_"));

  // A folder given is kept as it is, without a backslash added.
  ASSERT_TRUE(g_bl.initialize(L"D:\\X"));
  g_bl.destroy();
  // Index 2 follows the first start and its LP_Destroy. The given folder appears without the
  // backslash that the default folder keeps.
  EXPECT_EQ("LP_Initialize D:\\X", Log("LP_").at(2));
}

TEST_F(BookloomDll, SurplusStopDoesNothingAndBooksLastUntilTheBalancingStop) {
  // With the count at 0, a surplus stop logs nothing.
  g_bl.destroy();  // count already 0
  EXPECT_TRUE(Log("LP_").empty());

  ASSERT_TRUE(g_bl.initialize(nullptr));
  IBLBook* book = Book(Write(epubtest::ThreeChapters().Build(), L"first.epub"));
  ASSERT_TRUE(g_bl.initialize(nullptr));
  g_bl.destroy();  // one start left: the tables stay
  EXPECT_EQ(0, Run(book));
  EXPECT_GT(book->GetPageCount(), 0);
  Delete(book);  // books go before the last stop
  g_bl.destroy();
  EXPECT_EQ("LP_Destroy", Log("LP_").back());

  // Stopped: a new book finds no tables.
  IBLBook* late = Book(Write(epubtest::ThreeChapters().Build(), L"late.epub"));
  // After the last stop, creating a book still succeeds, but Open fails with 7200. Prepare after
  // that failed Open gives 7603.
  EXPECT_EQ(7200, late->Open(nullptr, nullptr));
  EXPECT_EQ(7603, late->Prepare(0, 0));
}

TEST_F(Started, OpenCodesOfBrokenBooks) {
  BookSpec noFullPath;
  noFullPath.containerXml =
      "<?xml version='1.0'?><container xmlns='urn:oasis:names:tc:opendocument:xmlns:container'>"
      "<rootfiles><rootfile media-type='application/oebps-package+xml'/></rootfiles></container>";
  BookSpec noSpine = epubtest::ThreeChapters();
  noSpine.withSpine = false;
  struct Case {
    const char* what;
    std::wstring path;
    int32_t code;
  } cases[] = {
      {"missing file", dir_ / L"absent.epub", 6006},
      {"text renamed .epub", Write("just some text, not an archive\n", L"text.epub"), 7209},
      {"rootfile without full-path", Write(noFullPath.Build(), L"nopath.epub"), 1},
      {"package without spine", Write(noSpine.Build(), L"nospine.epub"), 7219},
      {"empty path", L"", 7601},
  };
  // Each broken book fails its first Open with its own code and any second Open with 7603. No
  // resource can be read, and the progress sink is never called.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    IBLBook* book = Book(c.path);
    ASSERT_NE(nullptr, book);
    EXPECT_EQ(c.code, book->Open(&sink_, &provider_));
    EXPECT_EQ(7603, book->Open(&sink_, &provider_));
    EXPECT_EQ(nullptr, book->ReadResource(L"OEBPS/ch1.xhtml"));
  }
  EXPECT_TRUE(sink_.calls.empty());
}

TEST_F(Started, ProgressOverEverySpineRecordWithAStructure) {
  BookSpec spec = epubtest::ThreeChapters();
  // The second chapter is missing from the archive, yet progress still steps in thirds over the
  // three spine entries.
  spec.docs[1].inArchive = false;
  IBLBook* book = Book(spec);
  ASSERT_EQ(0, book->Open(&sink_, &provider_));
  ASSERT_EQ(0, book->Prepare(0, 0));
  EXPECT_TRUE(sink_.calls.empty());  // nothing during Open and Prepare
  ASSERT_EQ(0, book->Paginate());
  EXPECT_EQ((std::vector<std::string>{"SetPhase 1 0", "Begin", "SetProgress 0.3333", "SetProgress 0.6667",
                                      "SetProgress 1.0000"}),
            sink_.calls);
}

TEST_F(Started, Metadata) {
  BookSpec all = epubtest::ThreeChapters();
  all.metadata = "<dc:title>T</dc:title><dc:language>en</dc:language><dc:creator>Ann</dc:creator>"
                 "<dc:description>D</dc:description><dc:date>2020</dc:date>";
  BookSpec titleOnly = epubtest::ThreeChapters();
  titleOnly.metadata = "<dc:title>Only</dc:title>";
  BookSpec none = epubtest::ThreeChapters();
  none.metadata = "<meta name='x' content='y'/>";

  IBLBook* book = Book(Write(titleOnly.Build(), L"t.epub"));
  EXPECT_EQ(nullptr, book->GetMetadata());
  ASSERT_EQ(0, book->Open(nullptr, nullptr));
  const __BLMETADATA* m = book->GetMetadata();
  ASSERT_NE(nullptr, m);
  EXPECT_EQ(L"Only", Field(m, 0));
  // With only a title, fields 1 to 19 are empty strings, not null.
  for (int k = 1; k < 20; ++k) EXPECT_EQ(L"", Field(m, k)) << k;

  book = Book(Write(none.Build(), L"n.epub"));
  ASSERT_EQ(0, book->Open(nullptr, nullptr));
  // Without any dc element, all 20 fields stay null.
  for (int k = 0; k < 20; ++k) EXPECT_EQ(nullptr, book->GetMetadata()->fields[k]) << k;

  book = Book(Write(all.Build(), L"a.epub"));
  ASSERT_EQ(0, book->Open(nullptr, nullptr));
  m = book->GetMetadata();
  EXPECT_EQ(L"T", Field(m, 0));
  EXPECT_EQ(L"en", Field(m, 1));
  EXPECT_EQ(L"Ann", Field(m, 3));
  EXPECT_EQ(L"", Field(m, 7));
  EXPECT_EQ(L"", Field(m, 8));
  EXPECT_EQ(L"D", Field(m, 9));
  EXPECT_EQ(L"2020", Field(m, 12));
}

TEST_F(Started, CoverImageComesWithPrepareAndItsPageWithPaginate) {
  BookSpec spec = epubtest::ThreeChapters();
  const std::string png = "\x89PNG\r\n\x1a\n-cover-bytes-";
  spec.docs.insert(spec.docs.begin(), {"cover.xhtml", Xhtml("<p><img src='cover.png' alt='c'/></p>")});
  spec.manifestExtra = "<item id='cover' href='cover.png' media-type='image/png'/>";
  spec.guide = "<reference type='cover' href='cover.xhtml' title='Cover'/>";
  spec.extra.push_back({"OEBPS/cover.png", png, 0});
  IBLBook* book = Book(spec);

  // The pointer is preset to 1 and the page to -1 to prove that GetCoverImage overwrites both,
  // even before Open.
  __BLRAWDATA* image = reinterpret_cast<__BLRAWDATA*>(1);
  int32_t page = -1;
  book->GetCoverImage(&image, &page);  // before Open: no book implementation
  EXPECT_EQ(nullptr, image);
  EXPECT_EQ(0, page);
  ASSERT_EQ(0, book->Open(&sink_, &provider_));
  book->GetCoverImage(&image, &page);  // no document has shown it yet
  EXPECT_EQ(nullptr, image);

  ASSERT_EQ(0, book->Prepare(0, 0));
  book->GetCoverImage(&image, &page);
  ASSERT_NE(nullptr, image);
  EXPECT_EQ(png, std::string(reinterpret_cast<char*>(image->data), static_cast<size_t>(image->size)));
  EXPECT_EQ(std::wstring(L"png"), image->extension);
  // The cover is found at Prepare, but pages do not exist until Paginate, so the page stays 0.
  EXPECT_EQ(0, page);
  book->FreeCoverImage(&image);
  EXPECT_EQ(nullptr, image);

  ASSERT_EQ(0, book->Paginate());
  book->GetCoverImage(&image, &page);
  EXPECT_NE(nullptr, image);
  EXPECT_GT(page, 0);
  // The cover document was inserted first in the spine, so its page is the first page of spine
  // entry 1.
  EXPECT_EQ(book->GetFirstPage(1), page);
  book->FreeCoverImage(&image);
}

TEST_F(Started, ResourcesOutlineAndStructureComeWithPrepare) {
  IBLBook* book = Book(epubtest::ThreeChapters());
  ASSERT_EQ(0, book->Open(&sink_, &provider_));
  EXPECT_EQ(nullptr, book->GetOutline());
  EXPECT_EQ(nullptr, book->GetResource());
  EXPECT_EQ(nullptr, book->GetStructureDoc());
  __BLRAWDATA* raw = book->ReadResource(L"OEBPS/ch2.xhtml");
  ASSERT_NE(nullptr, raw);
  EXPECT_NE(std::string::npos, std::string(reinterpret_cast<char*>(raw->data), raw->size).find("Section"));
  // FreeCoverImage releases any raw data this book returns, here the output of ReadResource.
  book->FreeCoverImage(&raw);
  EXPECT_EQ(nullptr, book->ReadResource(L"OEBPS/none.xhtml"));

  ASSERT_EQ(0, book->Prepare(0, 0));
  ASSERT_NE(nullptr, book->GetOutline());
  ASSERT_NE(nullptr, book->GetResource());
  ASSERT_NE(nullptr, book->GetStructureDoc());
  EXPECT_NE(nullptr, book->GetStructureDoc()->GetStyleTable());
  IBLOutlineElem* first = book->GetOutline()->First();
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(std::wstring(L"One"), first->GetTitle());

  IBLRawPageProvider* pages = g_bl.createRawPageProvider(book);
  ASSERT_NE(nullptr, pages);
  // One raw page per spine document of the three.
  EXPECT_EQ(3, pages->GetCount());
  __BLRAWDATA* page = pages->GetRawPage(3);
  ASSERT_NE(nullptr, page);
  pages->FreeRawPage(page);
  pages->DeletingDestructor();
}

TEST_F(Started, NavigationNestedVeryDeepIsHandledWithoutRecursion) {
  BookSpec spec = epubtest::ThreeChapters();
  std::string open, close;
  const int depth = 100000;
  open.reserve(depth * 90);
  for (int i = 0; i < depth; ++i) {
    open += "<navPoint><navLabel><text>n</text></navLabel><content src='ch" + std::to_string(i % 3 + 1) +
            ".xhtml'/>";
    close += "</navPoint>";
  }
  spec.navMap = open + close;
  IBLBook* book = Book(spec);
  EXPECT_EQ(0, Run(book));
  ASSERT_NE(nullptr, book->GetOutline());
  IBLOutlineElem* entry = book->GetOutline()->First();
  int levels = 0;
  // The walk stops at depth + 1 levels, so an extra level or a cycle shows as a wrong count
  // instead of an endless loop.
  for (; entry && levels < depth + 1; entry = entry->FirstChild()) ++levels;
  EXPECT_EQ(depth, levels);
}

TEST_F(Started, PagesAndFirstPages) {
  IBLBook* book = Book(epubtest::ThreeChapters());
  ASSERT_EQ(0, Run(book));
  const int32_t count = book->GetPageCount();
  ASSERT_GE(count, 3);  // every chapter starts a page
  // Pages are 1-based, so 0 and count + 1 are out of range.
  EXPECT_EQ(nullptr, book->GetPage(0));
  EXPECT_EQ(nullptr, book->GetPage(count + 1));
  EXPECT_NE(nullptr, book->GetPage(count));
  EXPECT_EQ(0, book->GetFirstPage(0));
  // With three chapters, spine index 0 and index 4 both give 0.
  EXPECT_EQ(0, book->GetFirstPage(4));
  EXPECT_EQ(1, book->GetFirstPage(1));
  EXPECT_LT(book->GetFirstPage(1), book->GetFirstPage(2));
  EXPECT_LT(book->GetFirstPage(2), book->GetFirstPage(3));
  ASSERT_EQ(static_cast<size_t>(count), provider_.pages.size());  // OnNewPage once per page, in order
  for (int32_t i = 0; i < count; ++i) EXPECT_EQ(i + 1, provider_.pages[static_cast<size_t>(i)]);

  // A refused Open keeps what pagination made.
  EXPECT_EQ(7602, book->Open(&sink_, &provider_));
  EXPECT_EQ(count, book->GetPageCount());
  EXPECT_NE(nullptr, book->GetPage(1));
  EXPECT_EQ(7603, book->Open(&sink_, &provider_));
}

TEST_F(Started, LinkAndOutlineTargetsGetPagesAndPositions) {
  IBLBook* book = Book(epubtest::ThreeChapters());
  ASSERT_EQ(0, Run(book));
  std::vector<Glyph> glyphs = Glyphs(book);

  const Glyph* toSec = Find(glyphs, L"to sec");
  ASSERT_NE(nullptr, toSec);
  ExpectAt(toSec->target, Find(glyphs, L"Section"));

  // A link to a whole document targets its first page with x and y of 0.
  const Glyph* toTwo = Find(glyphs, L"to two");
  ASSERT_NE(nullptr, toTwo);
  ASSERT_NE(nullptr, toTwo->target);
  EXPECT_EQ(book->GetFirstPage(2), toTwo->target->page);
  EXPECT_EQ(0.0, toTwo->target->x);
  EXPECT_EQ(0.0, toTwo->target->y);

  // "#note1" names an element of its own document.
  const Glyph* note = Find(glyphs, L"note");
  ASSERT_NE(nullptr, note);
  ExpectAt(note->target, Find(glyphs, L"The note."));

  IBLOutline* outline = book->GetOutline();
  IBLOutlineElem* one = outline->First();
  IBLOutlineElem* two = outline->Next(one);
  IBLOutlineElem* three = outline->Next(two);
  ASSERT_TRUE(one && two && three);
  ExpectAt(one->GetTarget(), Find(glyphs, L"One"));
  ExpectAt(two->GetTarget(), Find(glyphs, L"Two"));
  ExpectAt(three->GetTarget(), Find(glyphs, L"Three"));
  IBLOutlineElem* sec = two->FirstChild();
  ASSERT_NE(nullptr, sec);
  ExpectAt(sec->GetTarget(), Find(glyphs, L"Section"));
}

TEST_F(Started, PageLimitFailsPaginate) {
  BookSpec spec = epubtest::ThreeChapters();
  // The 1e12px top margin pushes content past the page limit. Paginate returns 8, and later calls
  // report the failed state.
  spec.docs[0].xhtml = Xhtml("<p style='margin-top: 1e12px'>far down</p><p>after</p>");
  IBLBook* book = Book(spec);
  ASSERT_EQ(0, book->Open(&sink_, &provider_));
  ASSERT_EQ(0, book->Prepare(0, 0));
  EXPECT_EQ(8, book->Paginate());
  EXPECT_EQ(7605, book->Paginate());  // the failed state
  EXPECT_LE(book->GetPageCount(), 100000);
}

}  // namespace
