// A book of parsed spine documents laid out by the page flow with the
// layout library's fixed metrics, and readers of what lands on the pages:
// glyphs and path items in pixels.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <memory>
#include <string>
#include <vector>

#include "content_parser.h"
#include "default_style_sheet.h"
#include "page_flow.h"
#include "table_layout.h"
#include "style_sheet_parser.h"
#include "style_tables_lifetime.h"
#include "tag_actions.h"
#include "tag_vocabulary.h"
#include "test_support.h"
#include "text_convert.h"
#include "zip_writer.h"

namespace flowtest {

// Utf8ToWide allocates `out` with new[], and this helper frees it. A count of zero or less gives
// an empty string.
inline std::wstring Wide(const std::string& utf8) {
  wchar_t* out = nullptr;
  int n = Utf8ToWide(utf8.c_str(), static_cast<int>(utf8.size()), &out);
  std::wstring w = n > 0 ? std::wstring(out, static_cast<size_t>(n)) : std::wstring();
  delete[] out;
  return w;
}

// A font provider for the flow tests: it records each page announced, names no font path, answers
// every choice with a default FontChoice and reports every image as 100 x 50.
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
  // Page numbers in the order OnNewPage was called; Restart clears them.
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

// 96 / 25.4 is about 3.7795. Glyph positions are stored in millimetres, so multiplying by this
// gives pixels: 25.4 mm becomes 96 px.
const double kPx = 96 / 25.4;  // pixels per millimetre at 96 dpi

class PageFlow : public ::testing::Test {
 protected:
  // The style tables are shared by the whole suite: they are started once with the tag actions
  // before the first test and stopped after the last.
  static void SetUpTestSuite() { ASSERT_TRUE(StartStyleTables(AssignTagActions)); }
  static void TearDownTestSuite() { StopStyleTables(); }

  // Every test starts with a fresh 600 x 800 px page, fixed metrics, logging off and the page
  // counter as font provider.
  void SetUp() override {
    SetEnvironmentVariableW(L"TAVIK_STANDIN_DIR", dir_.Path().c_str());
    testsupport::SetStandinControl(dir_.Path(), L"LythProcessor", "metrics", "fixed");
    testsupport::SetStandinControl(dir_.Path(), L"LythProcessor", "log", "0");
    book_.reset(new BLBookData());
    book_->pageRect[2] = 600;
    book_->pageRect[3] = 800;
    book_->fontProvider = &counter_;
  }
  void TearDown() override {
    // The document is released before the resources and the book it was built from, and the
    // environment variable is cleared last.
    if (doc_) doc_->DeletingDestructor();
    resources_.reset();
    book_.reset();
    SetEnvironmentVariableW(L"TAVIK_STANDIN_DIR", nullptr);
  }

  // A fresh book for the next case of a table.
  void Restart() {
    // TearDown then SetUp. `doc_` is nulled so the next TearDown does not release the old document
    // again, and the structures are dropped because they belonged to the old book.
    TearDown();
    structures_.clear();
    doc_ = nullptr;
    counter_.pages.clear();
    SetUp();
  }

  // Parses one spine document per body, all with the style sheet `css`.
  void Open(const std::string& css, const std::vector<std::string>& bodies, std::vector<ziptest::ZipEntry> more = {}) {
    // Each body becomes OEBPS/c<i>.html, wrapped in an XHTML document whose head carries `css`.
    // Its name is kept so it can be parsed into the spine in body order.
    std::vector<std::string> names;
    for (size_t i = 0; i < bodies.size(); ++i) {
      names.push_back("OEBPS/c" + std::to_string(i) + ".html");
      std::string html = "<?xml version='1.0' encoding='utf-8'?><html xmlns='http://www.w3.org/1999/xhtml'><head>"
                         "<style>" + css + "</style></head>" + bodies[i] + "</html>";
      more.push_back(ziptest::ZipEntry{names.back(), html, 8});
    }
    std::wstring path = dir_.Path() + L"book.epub";
    ASSERT_TRUE(testsupport::WriteFileBytes(path, ziptest::BuildZip(more)));
    // The container opens the zip just written. The default style sheet is then parsed under the
    // name @DefaultCSS before any document is parsed.
    CBLBookImpl* impl = book_->impl;
    impl->container.reset(new COCFContainer(nullptr, 0));
    ASSERT_EQ(0, impl->container->Open(path.c_str()));
    CWideString sheet;
    LoadDefaultStyleSheet(&sheet);
    CBLPageStyleParser* parser = new CBLPageStyleParser();
    parser->ParseText(impl, &sheet, CWideString(L"@DefaultCSS"), 0);
    parser->DeletingDestructor();
    // Every zip entry, the extra ones included, gets a manifest item keyed by its href; names
    // containing ".png" are marked as images.
    for (const auto& entry : more) {
      auto* item = new ManifestItem();
      item->href = Wide(entry.name).c_str();
      if (entry.name.find(".png") != std::string::npos) item->kind = BL_ITEM_IMAGE;
      impl->pathMap.emplace(item->href, item);
    }
    // Each document is looked up by its href, appended to the spine and parsed, and its structure
    // is kept for Layout. An ASSERT failure here leaves Open early, not the test.
    for (const std::string& name : names) {
      CWideString href(Wide(name).c_str());
      auto* record = new SpineRecord();
      record->item = impl->pathMap.find(href)->second;
      impl->spineMap.emplace(href, record);
      impl->spine.push_back(record);
      BLXMLParserPtr<CBLBookPageParser> content(new CBLBookPageParser());
      ASSERT_EQ(0, ParseContentDocument(impl->container.get(), href, record, impl, content.get()));
      ASSERT_NE(nullptr, record->structure);
      structures_.push_back(record->structure);
    }
    // Resources are built before the structure document, because the document is made from the
    // book, which must already point at them. The style table and processor come last.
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
    // Spine documents are numbered from 1. Only the last result is returned, so an earlier failure
    // shows only through the glyphs that are missing.
    int32_t result = 0;
    for (size_t i = 0; i < structures_.size(); ++i)
      result = LayoutSpineDocument(doc_, static_cast<int32_t>(i + 1), structures_[i]);
    return result;
  }

  std::vector<Glyph> Glyphs() {
    std::vector<Glyph> glyphs;
    // Pages are walked in order and numbered from 1. Only text items with a record count, and only
    // their first glyph is taken, which is converted to pixels.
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
    // In page order. When no glyph matches, a failure is added and a zero glyph returned, so the
    // test goes on.
    for (const Glyph& g : Glyphs())
      if (g.c == c) return g;
    ADD_FAILURE() << "no glyph " << static_cast<int>(c);
    return Glyph{0, 0, 0, 0};
  }
  std::wstring PlacedText(int32_t page = 0) {
    // Page 0 means all pages; CR and LF glyphs are dropped.
    std::wstring text;
    for (const Glyph& g : Glyphs())
      if ((page == 0 || g.page == page) && g.c != L'\r' && g.c != L'\n') text += g.c;
    return text;
  }
  // The glyphs carry exactly the documents' texts, line breaks and list
  // markers aside; cells place their texts in row order, small capitals
  // show capitals.
  void ExpectConserved(bool anyOrder = false, bool anyCase = false) {
    // The texts of every structure's text items, in document order, form the expected side.
    std::wstring texts;
    for (DocumentStructure* structure : structures_)
      for (StructureItem* item : structure->items)
        if (item->type == BL_SI_TEXT && item->Payload()) texts += item->Payload()->text.GetText();
    std::wstring placed;
    for (const Glyph& g : Glyphs())
      if (g.c != L'\r' && g.c != L'\n') placed += g.c;
    // Each marker stands whole before its item's text.
    size_t from = 0;
    for (DocumentStructure* structure : structures_)
      for (StructureItem* item : structure->items)
        if (item->type == BL_SI_LIST_ITEM_START && item->Payload()) {
          const std::wstring marker = item->Payload()->text.GetText();
          const size_t at = placed.find(marker, from);
          EXPECT_NE(std::wstring::npos, at) << "marker " << testing::PrintToString(marker);
          if (at == std::wstring::npos) continue;
          placed.erase(at, marker.size());
          from = at;
        }
    // Upper-casing both sides lets small capitals, placed as capitals, match the lower-case
    // source.
    if (anyCase) {
      for (wchar_t& c : texts) c = static_cast<wchar_t>(std::towupper(c));
      for (wchar_t& c : placed) c = static_cast<wchar_t>(std::towupper(c));
    }
    // Sorting both sides compares the characters as a multiset, for cells whose texts are placed
    // in row order.
    if (anyOrder) {
      std::sort(texts.begin(), texts.end());
      std::sort(placed.begin(), placed.end());
    }
    EXPECT_EQ(texts, placed);
  }
  std::vector<Path> Paths() {
    // Each path record is copied along with its elementCount elements. Its `elements` pointer is
    // then cleared, so only the copied vector is read.
    std::vector<Path> paths;
    for (size_t p = 0; p < book_->pages.size(); ++p)
      for (__BLPAGEITEM* item : book_->pages[p]->Items())
        if (item->kind == BL_PAGEITEM_PATH && item->record) {
          const auto* record = static_cast<__BLPATHITEM*>(item->record);
          Path path{static_cast<int32_t>(p + 1), *record,
                    std::vector<__BLPATHELEMENT>(record->elements, record->elements + record->elementCount)};
          path.record.elements = nullptr;
          paths.push_back(path);
        }
    return paths;
  }

  // `doc_` is owned by hand and released through DeletingDestructor in TearDown; `structures_`
  // holds the parsed structures in spine order.
  testsupport::TempDir dir_;
  PageCounter counter_;
  std::unique_ptr<BLBookData> book_;
  std::unique_ptr<CBLResource> resources_;
  CBLStructureDoc* doc_ = nullptr;
  std::vector<DocumentStructure*> structures_;
};

}  // namespace flowtest
