// Inline layout: the run feeder with its font and image rules, and the
// placement of laid-out lines on pages, over real parsed documents and the
// layout library with fixed metrics.
#include <windows.h>

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "content_parser.h"
#include "default_style_sheet.h"
#include "id_generator.h"
#include "inline_layout.h"
#include "page_flow.h"
#include "style_sheet_parser.h"
#include "style_tables_lifetime.h"
#include "tag_actions.h"
#include "tag_vocabulary.h"
#include "test_support.h"
#include "text_convert.h"
#include "zip_writer.h"

namespace {

// The single content document each test parses and places in the spine.
const wchar_t kDoc[] = L"OEBPS/c.html";

std::wstring Wide(const std::string& utf8) {
  wchar_t* out = nullptr;
  int n = Utf8ToWide(utf8.c_str(), static_cast<int>(utf8.size()), &out);
  std::wstring w = n > 0 ? std::wstring(out, static_cast<size_t>(n)) : std::wstring();
  delete[] out;
  return w;
}

// Answers from a table per test and records every call.
class FakeProvider final : public IBLFontProvider {
 public:
  // Each call is logged by name; a test reads `calls` to see which questions the feeder asked.
  void Reserved0() override { calls.push_back(L"Reserved0"); }
  void Reserved1() override { calls.push_back(L"Reserved1"); }
  void OnNewPage(int32_t page) override { newPages.push_back(page); }
  // Logs the face (empty when null) and the charset, and answers with `fontPath`.
  const wchar_t* GetFontPath(const wchar_t* face, int32_t charset) override {
    calls.push_back(L"GetFontPath " + std::wstring(face ? face : L"") + L" " + std::to_wstring(charset));
    return fontPath;
  }
  // Logs the charset and the names of the faces offered, in order, then answers with `choice`.
  // With preferEmbedded set, the last offered face with sources sets the answer's node id.
  void ChooseFont(FontChoice* answer, __BLFONTFACE** faces, int32_t count, int32_t charset) override {
    std::wstring call = L"ChooseFont " + std::to_wstring(charset);
    for (int32_t i = 0; i < count; ++i) call += L" " + std::wstring(faces[i]->name);
    calls.push_back(call);
    *answer = choice;
    if (preferEmbedded)
      for (int32_t i = 0; i < count; ++i)
        if (faces[i]->hasSources) answer->fontNodeId = faces[i]->id;
  }
  void GetImageSize(__BLRAWDATA*, int32_t* width, int32_t* height) override {
    calls.push_back(L"GetImageSize");
    *width = imageWidth;
    *height = imageHeight;
  }

  std::vector<std::wstring> calls;
  std::vector<int32_t> newPages;
  const wchar_t* fontPath = L"C:\\fonts\\cjk.ttf";
  FontChoice choice;
  int32_t imageWidth = 0;
  int32_t imageHeight = 0;
  // With preferEmbedded set, ChooseFont answers the embedded face even in a pass that fails
  // because of it.
  bool preferEmbedded = false;  // answer a face with sources by its node id
};

// A run as pulled, with its text copied out.
struct Pulled {
  // The record holds only pointers, so the text and font path are copied into strings when the run
  // is pulled.
  BlockRunRecord record;
  std::wstring text;
  std::wstring fontPath;
};

class InlineLayout : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(StartStyleTables(AssignTagActions)); }
  static void TearDownTestSuite() { StopStyleTables(); }

  // A 400 x 100 px page with runConstant 2, which the run records are expected to carry. Logging
  // is on so LayoutCalls can count the layout calls.
  void SetUp() override {
    SetEnvironmentVariableW(L"TAVIK_STANDIN_DIR", dir_.Path().c_str());
    testsupport::SetStandinControl(dir_.Path(), L"LythProcessor", "metrics", "fixed");
    testsupport::SetStandinControl(dir_.Path(), L"LythProcessor", "log", "1");
    book_.reset(new BLBookData());
    book_->pageRect[2] = 400;
    book_->pageRect[3] = 100;
    book_->runConstant = 2;
  }
  void TearDown() override {
    if (doc_) doc_->DeletingDestructor();
    resources_.reset();
    book_.reset();
    SetEnvironmentVariableW(L"TAVIK_STANDIN_DIR", nullptr);
  }

  // Parses one document (with a style sheet in its head) and builds the
  // resources, the style table and a processor.
  void Open(const std::string& css, const std::string& body, std::vector<ziptest::ZipEntry> more = {}) {
    std::string html = "<?xml version='1.0' encoding='utf-8'?><html xmlns='http://www.w3.org/1999/xhtml'><head>"
                       "<style>" + css + "</style></head><body>" + body + "</body></html>";
    // The content document goes first in the zip, ahead of any extra entries.
    more.insert(more.begin(), ziptest::ZipEntry{"OEBPS/c.html", html, 8});
    std::wstring path = dir_.Path() + L"book.epub";
    ASSERT_TRUE(testsupport::WriteFileBytes(path, ziptest::BuildZip(more)));
    CBLBookImpl* impl = book_->impl;
    impl->container.reset(new COCFContainer(nullptr, 0));
    ASSERT_EQ(0, impl->container->Open(path.c_str()));
    CWideString sheet;
    LoadDefaultStyleSheet(&sheet);
    CBLPageStyleParser* parser = new CBLPageStyleParser();
    parser->ParseText(impl, &sheet, CWideString(L"@DefaultCSS"), 0);
    parser->DeletingDestructor();
    for (const auto& entry : more) {
      auto* item = new ManifestItem();
      item->href = Wide(entry.name).c_str();
      if (entry.name.find(".png") != std::string::npos) item->kind = BL_ITEM_IMAGE;
      impl->pathMap.emplace(item->href, item);
    }
    auto* record = new SpineRecord();
    record->item = impl->pathMap.find(CWideString(kDoc))->second;
    impl->spineMap.emplace(CWideString(kDoc), record);
    impl->spine.push_back(record);
    BLXMLParserPtr<CBLBookPageParser> content(new CBLBookPageParser());
    ASSERT_EQ(0, ParseContentDocument(impl->container.get(), CWideString(kDoc), record, impl, content.get()));
    structure_ = record->structure;
    ASSERT_NE(nullptr, structure_);
    resources_.reset(new CBLResource(book_.get()));
    ASSERT_EQ(0, resources_->Build());
    book_->resources = resources_.get();
    doc_ = new CBLStructureDoc(book_.get());
    ASSERT_EQ(0, doc_->BuildStyleTable());
    ASSERT_TRUE(doc_->AcquireProcessor());
    // The tests rely on this geometry: content starts 10 px down and is 80 px tall, so a line
    // below 90 px is off the page.
    const double margins[4] = {10, 10, 20, 20};
    doc_->SetGeometry(margins, 80);
  }

  // The document's inline items in order: what the page flow would queue.
  std::vector<StructureItem*> Inline() {
    std::vector<StructureItem*> queue;
    // Text items, images and empty items other than hr, in document order.
    for (StructureItem* item : structure_->items)
      if (item->type == BL_SI_TEXT || item->type == BL_SI_IMAGE ||
          (item->type == BL_SI_EMPTY && item->tag != BL_TAG_HR))
        queue.push_back(item);
    return queue;
  }

  std::vector<Pulled> Feed(const std::vector<StructureItem*>& queue, bool strict = true) {
    // The feeder's box is 360 x 80, so images are fitted to those bounds. Pulling stops when the
    // feeder returns false or after 100 runs, so a run stream that never ends cannot hang the
    // test.
    const double box[4] = {0, 0, 360, 80};
    CBLRunFeeder* feeder = doc_->Processor()->feeder;
    feeder->Load(queue, strict, nullptr, box);
    std::vector<Pulled> runs;
    BlockRunRecord record;
    while (CBLRunFeeder::PullTextRun(feeder, &record) && runs.size() < 100) {
      Pulled p;
      p.record = record;
      p.text = record.text ? record.text : L"";
      p.fontPath = record.fontPath ? record.fontPath : L"";
      runs.push_back(p);
    }
    return runs;
  }

  const __BLRUNINFO* Info(int32_t id) { return doc_->Processor()->feeder->RunInfo(id); }

  // Flushes the queue with a cursor at the content's left and right edges.
  __BLFLOWCURSOR Flush(const std::vector<StructureItem*>& queue, double y = 0) {
    // x0 20 and x1 380 give a 360 px line, which fits 45 characters at the fixed 8 px.
    __BLFLOWCURSOR cursor;
    cursor.x0 = 20;
    cursor.x1 = 380;
    cursor.y = y;
    cursor.queue = queue;
    FlushInline(doc_, doc_->Processor(), &cursor, false);
    return cursor;
  }

  std::vector<__BLPAGEITEM*> Items(int32_t page) {
    // Pages are numbered from 1; a page out of range gives no items.
    if (page < 1 || static_cast<size_t>(page) > book_->pages.size()) return {};
    return book_->pages[static_cast<size_t>(page) - 1]->Items();
  }
  std::wstring PlacedText() {
    // One character per text item, taken from its first glyph, over all pages in order.
    std::wstring text;
    for (CBLPage* page : book_->pages)
      for (__BLPAGEITEM* item : page->Items())
        if (item->kind == BL_PAGEITEM_TEXT && item->record)
          text += static_cast<wchar_t>(static_cast<__BLTEXTITEM*>(item->record)->glyphs[0].character);
    return text;
  }
  // The placed glyphs carry exactly the queued texts, CR LF aside.
  void ExpectConserved(const std::vector<StructureItem*>& queue) {
    std::wstring queued;
    for (StructureItem* item : queue)
      if (item->type == BL_SI_TEXT && item->Payload()) queued += item->Payload()->text.GetText();
    std::wstring placed;
    for (wchar_t c : PlacedText())
      if (c != L'\r' && c != L'\n') placed += c;
    EXPECT_EQ(queued, placed);
  }
  std::vector<__BLPIECE*> Pieces() { return doc_->Pieces().Records(); }
  std::vector<std::string> Log() { return testsupport::StandinLog(dir_.Path(), L"LythProcessor"); }
  // Counts the log lines that start with the 11 characters "LayoutBlock", one line per layout
  // pass.
  int LayoutCalls() {
    int n = 0;
    for (const std::string& line : Log()) n += line.compare(0, 11, "LayoutBlock") == 0;
    return n;
  }

  testsupport::TempDir dir_;
  std::unique_ptr<BLBookData> book_;
  std::unique_ptr<CBLResource> resources_;
  CBLStructureDoc* doc_ = nullptr;
  DocumentStructure* structure_ = nullptr;
};

// ---- the feeder -----------------------------------------------------------

TEST_F(InlineLayout, RunsSplitAtCharacterSetAndSmallCapsCase) {
  // Runs split where the character set changes and where small capitals change case. The
  // small-caps span gives "A" at 16 px and "BC" upper-cased at 16 / 1.2 with size step 1. The
  // mixed paragraph gives three runs, and the last paragraph one run with charset 0. The font path
  // depends only on whether the charset is 134.
  Open(".sc { font-variant: small-caps }",
       "<p><span class='sc'>Abc</span></p><p>\xe4\xb8\xad\xe6\x96\x87" "abc\xe4\xb8\xad</p><p>\xd0\x96\xd0\xb6</p>");
  std::vector<Pulled> runs = Feed(Inline());
  ASSERT_EQ(6u, runs.size());
  struct Expected {
    const wchar_t* text;
    double size;
    int32_t charset;
    int32_t step;
  } expected[] = {
      {L"A", 16, 0, 0}, {L"BC", 16 / 1.2, 0, 1}, {L"\u4e2d\u6587", 16, 134, 0},
      {L"abc", 16, 0, 0}, {L"\u4e2d", 16, 134, 0}, {L"\u0416\u0436", 16, 0, 0},
  };
  for (size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(expected[i].text, runs[i].text);
    EXPECT_DOUBLE_EQ(expected[i].size, runs[i].record.fontSize);
    const __BLRUNINFO* info = Info(runs[i].record.id);
    ASSERT_NE(nullptr, info);
    EXPECT_EQ(expected[i].charset, info->charset);
    EXPECT_EQ(expected[i].step, info->sizeStep);
    EXPECT_EQ(expected[i].charset == 134 ? L"F:\\Windows\\Fonts\\simsun.ttc" : L"F:\\Windows\\Fonts\\arial.ttc",
              runs[i].fontPath);
  }
  // Ids are consecutive per character.
  EXPECT_EQ(runs[0].record.id + 1, runs[1].record.id);
  EXPECT_EQ(runs[1].record.id + 2, runs[2].record.id);
}

TEST_F(InlineLayout, RunFieldsFromTheStyleEntry) {
  // The runs come in this order: the capitalized span, "a", the br's CR LF, "b", the subscript,
  // the superscript, the bold, italic and oblique spans, and the paragraph q. Capitalize
  // upper-cases the letter after the hyphen and after the digit, giving "One-Two 3Rd".
  Open(".c { text-transform: capitalize } .b { font-weight: bold } .i { font-style: italic }"
       " .o { font-style: oblique } .x { text-indent: 32px; line-height: 20px; text-align: justify }",
       "<p><span class='c'>one-two 3rd</span>a<br/>b<sub>s</sub><sup>t</sup>"
       "<span class='b'>w</span><span class='i'>y</span><span class='o'>z</span></p><p class='x'>q</p>");
  std::vector<Pulled> runs = Feed(Inline());
  ASSERT_EQ(10u, runs.size());
  EXPECT_EQ(L"One-Two 3Rd", runs[0].text);
  EXPECT_EQ(L"\r\n", runs[2].text);
  EXPECT_EQ(runs[2].record.id + 2, runs[3].record.id);  // CR LF take two ids
  EXPECT_EQ(1, runs[4].record.subscript);
  EXPECT_EQ(0, runs[4].record.superscript);
  EXPECT_DOUBLE_EQ(16 / 1.2, runs[4].record.scriptSize);
  EXPECT_EQ(1, Info(runs[4].record.id)->sizeStep);
  EXPECT_EQ(1, runs[5].record.superscript);
  EXPECT_EQ(0, runs[5].record.subscript);
  // The bold span's run is 2 in bold and 1 in italic, and the italic and oblique spans are both 2
  // in italic.
  EXPECT_EQ(2, runs[6].record.bold);
  EXPECT_EQ(1, runs[6].record.italic);
  EXPECT_EQ(2, runs[7].record.italic);
  EXPECT_EQ(2, runs[8].record.italic);
  const BlockRunRecord& x = runs[9].record;
  // Run fields come from the x class's entry: justify, the indent, the line height, and the book's
  // runConstant of 2. Each copied field equals its original.
  EXPECT_EQ(kAlignJustify, x.alignment);
  EXPECT_DOUBLE_EQ(2.0, x.indent);
  EXPECT_DOUBLE_EQ(20.0, x.lineHeight);
  EXPECT_DOUBLE_EQ(2.0, x.runConstant);
  EXPECT_EQ(1, x.fed);
  EXPECT_EQ(1, x.isText);
  EXPECT_EQ(x.alignment, x.alignmentCopy);
  EXPECT_DOUBLE_EQ(x.indent, x.indentCopy);
  EXPECT_EQ(x.isText, x.isTextCopy);
  EXPECT_DOUBLE_EQ(x.lineHeight, x.lineHeightCopy);
  EXPECT_DOUBLE_EQ(0, x.reserved96Copy);
  EXPECT_EQ(1000, x.value220);
  EXPECT_EQ(1, x.flag224);
}

TEST_F(InlineLayout, ListBulletAndMissingStyleEntry) {
  Open("", "<ul><li>x</li></ul>");
  StructureItem* li = nullptr;
  for (StructureItem* item : structure_->items)
    if (item->type == BL_SI_LIST_ITEM_START) li = item;
  ASSERT_NE(nullptr, li);
  ASSERT_TRUE(li->flags & BL_FLAG_UL);
  auto* marker = new ItemPayload();
  marker->text = L"  \u2022  ";
  li->payload = marker;  // freed with the item
  std::vector<Pulled> runs = Feed({li});
  ASSERT_EQ(1u, runs.size());
  // The marker of a ul item runs two size steps down: 16 / 1.44, which is 16 / 1.2 / 1.2.
  EXPECT_DOUBLE_EQ(16 / 1.44, runs[0].record.fontSize);
  EXPECT_EQ(2, Info(runs[0].record.id)->sizeStep);

  StructureItem orphan;
  orphan.type = BL_SI_TEXT;
  // No style entry has this id, so the run takes the default entry: left alignment, 16 px font and
  // line height, no indent, and 1 in bold and italic.
  orphan.styleId = 987654;
  auto* payload = new ItemPayload();
  payload->text = L"hi";
  orphan.payload = payload;
  runs = Feed({&orphan});
  ASSERT_EQ(1u, runs.size());
  const BlockRunRecord& r = runs[0].record;
  EXPECT_EQ(kAlignLeft, r.alignment);
  EXPECT_EQ(1, r.bold);
  EXPECT_EQ(1, r.italic);
  EXPECT_DOUBLE_EQ(16, r.fontSize);
  EXPECT_DOUBLE_EQ(16, r.lineHeight);
  EXPECT_DOUBLE_EQ(0, r.indent);
  // The item lives on the stack, so its payload is destroyed by hand.
  DestroyItemPayload(&orphan);
}

TEST_F(InlineLayout, FeedingTwiceGivesTheSameRunsAndLeavesTextsAlone) {
  Open(".sc { font-variant: small-caps; text-transform: capitalize }",
       "<p><span class='sc'>mixed \xe4\xb8\xad case</span></p>");
  std::vector<StructureItem*> queue = Inline();
  std::wstring before = queue[0]->Payload()->text.GetText();
  // The strict feed and the lenient feed must give the same texts, ids and sizes. Case changes are
  // made on the run, so the item's payload keeps its source text, as the check after the feeds
  // shows.
  std::vector<Pulled> first = Feed(queue);
  std::vector<Pulled> second = Feed(queue, false);
  ASSERT_GT(first.size(), 3u);
  ASSERT_EQ(first.size(), second.size());
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i].text, second[i].text);
    EXPECT_EQ(first[i].record.id, second[i].record.id);
    EXPECT_DOUBLE_EQ(first[i].record.fontSize, second[i].record.fontSize);
  }
  EXPECT_EQ(before, queue[0]->Payload()->text.GetText());
}

// ---- fonts ------------------------------------------------------------------

TEST_F(InlineLayout, ChooseFontSeesFacesByModeAndItsAnswerPicksTheNode) {
  // Emb has a src, so it is a face with sources; Plain has none. `tempFolder` gives the feeder a
  // place for the embedded font's temporary file.
  Open("@font-face { font-family: Emb; src: url(m.ttf) } p { font-family: Emb, Plain }",
       "<p>a</p><p>b</p>", {ziptest::ZipEntry{"OEBPS/m.ttf", "font bytes", 8}});
  book_->tempFolder = dir_.Path().c_str();
  FakeProvider provider;
  book_->fontProvider = &provider;
  std::vector<StructureItem*> queue = Inline();
  const __BLSTYLEEXT* entry = doc_->StyleTable()->FindById(queue[0]->styleId);
  ASSERT_NE(CBLStyleTable::DefaultEntry(), entry);
  // The embedded face's node: its temporary font file becomes the path.
  __BLFONTNODE* embedded = nullptr;
  for (__BLFONTNODE* node : resources_->fontNodes.Records())
    if (node->hasSources) embedded = node;
  ASSERT_NE(nullptr, embedded);
  // Answering with the embedded node's id makes that node's font data file the run's font path,
  // and the style entry is expected to keep the node id.
  provider.choice.fontNodeId = embedded->id;
  std::vector<Pulled> runs = Feed(queue);
  ASSERT_EQ(2u, runs.size());
  EXPECT_EQ(L"ChooseFont 0 Emb Plain", provider.calls[0]);
  const int32_t kData = BL_RESOURCE_FONT_DATA;
  auto* data = static_cast<__BLFONTDATA*>(resources_->Find(embedded->fontDataId, &kData));
  ASSERT_NE(nullptr, data);
  ASSERT_NE(nullptr, data->filePath);
  EXPECT_EQ(std::wstring(data->filePath), runs[0].fontPath);
  EXPECT_EQ(embedded->id, entry->fontNodeId);
  EXPECT_EQ(embedded->id, Info(runs[0].record.id)->fontNodeId);

  // Lenient: only faces without sources; an answer with id 0 makes one
  // node for its path, face, weight and style, reused next time.
  provider.calls.clear();
  // In the lenient pass only Plain is offered. An answer with node id 0 and a path adds one font
  // node, and the second run reuses it, so the count grows by exactly 1.
  provider.choice = FontChoice();
  provider.choice.path = L"C:\\fonts\\plain.ttf";
  provider.choice.faceName = L"Plain";
  size_t nodes = resources_->fontNodes.Count();
  runs = Feed(queue, false);
  ASSERT_EQ(2u, runs.size());
  EXPECT_EQ(L"ChooseFont 0 Plain", provider.calls[0]);
  EXPECT_EQ(L"C:\\fonts\\plain.ttf", runs[0].fontPath);
  EXPECT_EQ(nodes + 1, resources_->fontNodes.Count());
  EXPECT_EQ(Info(runs[0].record.id)->fontNodeId, Info(runs[1].record.id)->fontNodeId);
}

TEST_F(InlineLayout, DefaultStyleEntryIsNeverWritten) {
  Open("", "<p>a</p>");
  FakeProvider provider;
  provider.choice.path = L"C:\\fonts\\plain.ttf";
  provider.choice.faceName = L"Plain";
  book_->fontProvider = &provider;
  StructureItem orphan;
  orphan.type = BL_SI_TEXT;
  // No style entry has this id, so the default entry is used. ChooseFont is offered no faces, and
  // the default entry's fontNodeId stays 0 even after an answer with a path.
  orphan.styleId = 987654;
  auto* payload = new ItemPayload();
  payload->text = L"x";
  orphan.payload = payload;
  std::vector<Pulled> runs = Feed({&orphan});
  ASSERT_EQ(1u, runs.size());
  EXPECT_EQ(L"ChooseFont 0", provider.calls[0]);
  EXPECT_EQ(0, CBLStyleTable::DefaultEntry()->fontNodeId);
  DestroyItemPayload(&orphan);
}

// ---- images -----------------------------------------------------------------

TEST_F(InlineLayout, ImageRunsAskForTheObjectFontAndFitTheirBox) {
  // No provider is set yet, so the image run gets the font path for charset 134. The 800 x 600
  // image in the 360 x 80 box is scaled by 80 / 600: the width becomes 106.67, expected as 106,
  // and the height 80.
  Open("", "<p><img src='a.png' alt=''/></p>", {ziptest::ZipEntry{"OEBPS/a.png", "png", 0}});
  std::vector<StructureItem*> queue = Inline();
  ASSERT_EQ(1u, queue.size());
  ASSERT_EQ(1u, resources_->images.Count());
  __BLIMAGEDATA* image = resources_->images.Records()[0];
  image->width = 800;
  image->height = 600;
  std::vector<Pulled> runs = Feed(queue);  // no provider
  ASSERT_EQ(1u, runs.size());
  EXPECT_EQ(kBlockRunObject, runs[0].record.kind);
  EXPECT_EQ(kObjectImage, runs[0].record.objectType);
  EXPECT_EQ(L"F:\\Windows\\Fonts\\simsun.ttc", runs[0].fontPath);
  // The feeder's box is 360 x 80: the height decides.
  EXPECT_DOUBLE_EQ(106, runs[0].record.objectX1);
  EXPECT_DOUBLE_EQ(80, runs[0].record.objectY1);

  FakeProvider provider;
  book_->fontProvider = &provider;
  // With a provider set, the image run's font path comes from GetFontPath for charset 134.
  runs = Feed(queue);
  EXPECT_EQ(L"GetFontPath Simsun 134", provider.calls.at(0));
  EXPECT_EQ(L"C:\\fonts\\cjk.ttf", runs.at(0).fontPath);

  // The resource's size is used when it is set, and GetImageSize is asked when it is zero. In the
  // cases: 800 x 600 into 400 wide halves to 400 x 300. Zero with no provider gives 1 x 0. 1000000
  // square into 400 x 1000 gives 400 x 400. 1000000 x 500000 under DBL_MAX gives 400 x 200. 300 x
  // 200 fits and stays as it is. The outputs start at -5 so each one is seen to be written.
  struct Case {
    int32_t width, height;          // the resource's
    int32_t answerW, answerH;       // GetImageSize's
    bool provider;
    double maxW, maxH;
    int32_t outW, outH;
  } cases[] = {
      {800, 600, 0, 0, true, 400, 1000, 400, 300},
      {0, 0, 0, 0, false, 400, 1000, 1, 0},
      {0, 0, 1000000, 1000000, true, 400, 1000, 400, 400},
      {0, 0, 1000000, 500000, true, 400, DBL_MAX, 400, 200},
      {300, 200, 0, 0, true, 400, DBL_MAX, 300, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answerW);
    image->width = c.width;
    image->height = c.height;
    provider.imageWidth = c.answerW;
    provider.imageHeight = c.answerH;
    book_->fontProvider = c.provider ? &provider : nullptr;
    int32_t w = -5, h = -5;
    FitImageSize(queue[0], doc_, &w, &h, c.maxW, c.maxH);
    EXPECT_EQ(c.outW, w);
    EXPECT_EQ(c.outH, h);
  }
  // No resource for the path: width 1.
  StructureItem lost;
  // An image item whose path matches no resource; its payload is destroyed by hand at the end.
  lost.type = BL_SI_IMAGE;
  auto* payload = new ItemPayload();
  payload->image = new ImageReference();
  payload->image->path = L"OEBPS/none.png";
  lost.payload = payload;
  int32_t w = 0, h = 0;
  FitImageSize(&lost, doc_, &w, &h, 400, 1000);
  EXPECT_EQ(1, w);
  DestroyItemPayload(&lost);
}

TEST_F(InlineLayout, ImageReferenceSizesIgnoreTheirUnits) {
  // The width attribute is read as 50 px, and the height keeps the provider's 200 : 100 ratio: 50
  // × 100 / 200 = 25.
  Open("", "<p><img src='a.png' alt='' width='50%'/></p>", {ziptest::ZipEntry{"OEBPS/a.png", "png", 0}});
  FakeProvider provider;
  provider.imageWidth = 200;
  provider.imageHeight = 100;
  book_->fontProvider = &provider;
  int32_t w = 0, h = 0;
  FitImageSize(Inline().at(0), doc_, &w, &h, 400, 1000);
  EXPECT_EQ(50, w);  // 50 pixels, not half of anything
  EXPECT_EQ(25, h);
}

// ---- placement ----------------------------------------------------------------

TEST_F(InlineLayout, FiveCharactersBecomeFiveTextItemsInOnePiece) {
  // Each character becomes its own text item with one glyph, and the one piece lists their ids in
  // page order. Page 1 is announced once, and the cursor ends one 16 px line down with its queue
  // emptied.
  Open("", "<p>abcde</p>");
  FakeProvider provider;
  book_->fontProvider = &provider;
  __BLFLOWCURSOR cursor = Flush(Inline());
  ExpectConserved(Inline());
  EXPECT_EQ(std::vector<int32_t>{1}, provider.newPages);
  std::vector<__BLPAGEITEM*> items = Items(1);
  ASSERT_EQ(5u, items.size());
  ASSERT_EQ(1u, Pieces().size());
  __BLPIECE* piece = Pieces()[0];
  ASSERT_EQ(5, piece->itemIdCount);
  for (size_t i = 0; i < items.size(); ++i) {
    auto* text = static_cast<__BLTEXTITEM*>(items[i]->record);
    ASSERT_NE(nullptr, text);
    EXPECT_EQ(1, text->glyphCount);
    EXPECT_EQ(L'a' + static_cast<int>(i), text->glyphs[0].character);
    EXPECT_EQ(text->id, piece->itemIds[i]);
    EXPECT_EQ(piece->id, items[i]->pieceId);
    EXPECT_NEAR(16 * 25.4 / 96, text->size, 1e-4);  // 4.2333 mm
    EXPECT_EQ(0, text->charset);
  }
  // The first glyph stands at the cursor's x0: 20 px.
  EXPECT_NEAR(20 * 25.4 / 96, static_cast<__BLTEXTITEM*>(items[0]->record)->glyphs[0].x, 1e-9);
  EXPECT_EQ(1, piece->page);
  EXPECT_EQ(1, piece->newParagraph);
  EXPECT_EQ(0, piece->breakBefore);
  EXPECT_DOUBLE_EQ(16, cursor.y);
  EXPECT_TRUE(cursor.queue.empty());
}

TEST_F(InlineLayout, ImagesBecomeImageItemsInMillimetres) {
  Open("", "<p><img src='a.png' alt=''/></p>", {ziptest::ZipEntry{"OEBPS/a.png", "png", 0}});
  // The image is placed at the cursor's x of 20 px and the content top of 10 px, sized as the
  // feeder fitted it; all four are stored in millimetres.
  __BLIMAGEDATA* image = resources_->images.Records().at(0);
  image->width = 800;
  image->height = 600;
  Flush(Inline());
  std::vector<__BLPAGEITEM*> items = Items(1);
  ASSERT_EQ(1u, items.size());
  ASSERT_EQ(BL_PAGEITEM_IMAGE, items[0]->kind);
  auto* placed = static_cast<__BLIMAGEITEM*>(items[0]->record);
  ASSERT_NE(nullptr, placed);
  EXPECT_EQ(image->id, placed->imageId);
  EXPECT_NEAR(106 * 25.4 / 96, placed->width, 1e-9);  // 800 x 600 fitted into 360 x 80
  EXPECT_NEAR(80 * 25.4 / 96, placed->height, 1e-9);
  EXPECT_NEAR(20 * 25.4 / 96, placed->x, 1e-9);
  EXPECT_NEAR(10 * 25.4 / 96, placed->y, 1e-9);
  ASSERT_EQ(1u, Pieces().size());
  EXPECT_EQ(placed->id, Pieces()[0]->itemIds[0]);
}

TEST_F(InlineLayout, AdvancePagesMakesAndAnnouncesThePagesReached) {
  Open("", "<p>a</p>");
  FakeProvider provider;
  book_->fontProvider = &provider;
  // The content ends at 90 px, so 95 is past it. The page advances to 2 and y drops by the 80 px
  // of content, to 15. Both pages are made and announced.
  double y = 95;  // below the content (10 + 80)
  int32_t page = 1;
  AdvancePages(doc_, &y, &page);
  EXPECT_EQ(2, page);
  EXPECT_DOUBLE_EQ(15, y);
  EXPECT_EQ((std::vector<int32_t>{1, 2}), provider.newPages);
  // y 15 is inside page 2, so the second call makes and announces nothing.
  AdvancePages(doc_, &y, &page);  // pages that exist are not made again
  EXPECT_EQ(2u, book_->pages.size());
  EXPECT_EQ(2u, provider.newPages.size());
}

TEST_F(InlineLayout, MillimetresFollowTheResolution) {
  Open("", "<p>a</p>");
  // At resolution 96, x 96 px becomes 25.4 mm. The run info's size step of 2 gives 16 / 1.44 =
  // 11.11 px, which is 2.9398 mm.
  book_->resolution = 96;
  StructureItem* item = Inline().at(0);
  BlockItemRecord record = {};
  record.kind = kBlockItemCharacter;
  record.x = 96;
  record.character = L'a';
  __BLRUNINFO bullet = {0, 0, 2, 0};
  __BLPAGEITEM* pageItem = MakePageItem(doc_, item, bullet, record);
  ASSERT_NE(nullptr, pageItem);
  auto* text = static_cast<__BLTEXTITEM*>(pageItem->record);
  EXPECT_DOUBLE_EQ(25.4, text->glyphs[0].x);
  EXPECT_NEAR(2.9398, text->size, 1e-4);
  // The page item was never put on a page, so it and its record are freed here.
  delete[] text->glyphs;
  delete text;
  delete pageItem;
  // Kinds other than characters and inline objects get no record.
  record.kind = kBlockItemPlacedObject;
  pageItem = MakePageItem(doc_, item, bullet, record);
  ASSERT_NE(nullptr, pageItem);
  EXPECT_EQ(BL_PAGEITEM_TEXT, pageItem->kind);
  EXPECT_EQ(nullptr, pageItem->record);
  delete pageItem;
}

TEST_F(InlineLayout, InlineDecorationBoxesOnePerPieceAndLine) {
  // Five words of eight characters a line; the underlined span crosses
  // from the first line into the second.
  Open(".u { text-decoration: underline }",
       "<p>aaaaaaa bbbbbbb ccccccc <span class='u'>ddddddd eeeeeee fffffff</span> ggg</p>");
  // Only boxes with decoration bit 1 set are kept. Each word with its space takes 64 px, and the
  // span starts at the fourth word: 20 + 3 × 64 = 212. The second box starts a line at 20 and
  // covers the seven letters of "fffffff".
  Flush(Inline());
  ExpectConserved(Inline());
  std::vector<BLInlineDecoration> boxes;
  for (const BLInlineDecoration& box : doc_->InlineDecorations())
    if (box.decoration & 1) boxes.push_back(box);
  ASSERT_EQ(2u, boxes.size());
  EXPECT_DOUBLE_EQ(20 + 3 * 64, boxes[0].left);
  EXPECT_DOUBLE_EQ(20 + 5 * 64 - 8, boxes[0].right);  // the hanging space takes no width
  // The span's two boxes sit on consecutive lines, so the second starts where the first ends.
  EXPECT_DOUBLE_EQ(boxes[0].bottom, boxes[1].top);
  EXPECT_DOUBLE_EQ(20, boxes[1].left);
  EXPECT_DOUBLE_EQ(20 + 7 * 8, boxes[1].right);
  EXPECT_EQ(1, boxes[1].page);
  EXPECT_DOUBLE_EQ(360, boxes[1].cursorWidth);
}

TEST_F(InlineLayout, ParagraphSplitOverTwoPages) {
  // 360 px wide, 8 px per character in fixed metrics: five words of eight
  // a line; 16 px lines, 80 px of content: five lines a page.
  std::string words;
  // 35 words make 7 lines: five on page 1 and two on page 2. Piece 0 is on page 1; piece 1
  // continues the paragraph on page 2 without starting a new one.
  for (int i = 0; i < 35; ++i) words += "abcdefg ";
  Open("", "<p>" + words + "</p><p>y<br/>z</p>");
  FakeProvider provider;
  book_->fontProvider = &provider;
  std::vector<StructureItem*> queue = Inline();
  __BLFLOWCURSOR cursor = Flush(queue);
  EXPECT_EQ(2, cursor.page);
  EXPECT_EQ((std::vector<int32_t>{1, 2}), provider.newPages);
  std::vector<__BLPIECE*> pieces = Pieces();
  ASSERT_GE(pieces.size(), 5u);
  EXPECT_EQ(1, pieces[0]->page);
  EXPECT_EQ(2, pieces[1]->page);
  EXPECT_EQ(1, pieces[0]->newParagraph);
  EXPECT_EQ(0, pieces[1]->newParagraph);
  // The second page starts at the content top.
  auto* first = static_cast<__BLTEXTITEM*>(Items(2).at(0)->record);
  auto* onFirstPage = static_cast<__BLTEXTITEM*>(Items(1).at(0)->record);
  EXPECT_DOUBLE_EQ(onFirstPage->glyphs[0].y, first->glyphs[0].y);
  // y, br, z: the br's piece breaks the line.
  EXPECT_EQ(1, pieces[3]->breakBefore);
  EXPECT_EQ(0, pieces[4]->breakBefore);
  ExpectConserved(queue);
}

TEST_F(InlineLayout, ALineThatDoesNotFitMovesWholeToTheNextPage) {
  Open("", "<p>ab</p>");
  // From y 70 only 10 px remain, less than a 16 px line. The whole line moves to page 2, page 1
  // stays empty, and the cursor ends one line down at 16.
  __BLFLOWCURSOR cursor = Flush(Inline(), 70);  // 10 px left on the page
  EXPECT_EQ(2, cursor.page);
  EXPECT_TRUE(Items(1).empty());
  ASSERT_EQ(2u, Items(2).size());
  EXPECT_DOUBLE_EQ(16, cursor.y);
  // The line stands at the content top (10 px) of page 2.
  auto* text = static_cast<__BLTEXTITEM*>(Items(2)[0]->record);
  // Between 10 and 26 px means within the first 16 px line under page 2's content top; the
  // recorded position also names page 2.
  EXPECT_GT(text->glyphs[0].y, 10 * 25.4 / 96);
  EXPECT_LT(text->glyphs[0].y, 26 * 25.4 / 96);
  EXPECT_EQ(2, doc_->FindPosition(Inline()[0]->index, 0).page);
}

TEST_F(InlineLayout, ALineTallerThanThePageStartsAPageAtEachItem) {
  // A 200 px line is taller than the 80 px of content, so each of the three characters starts a
  // page of its own (pages 2 to 4) and page 1 stays empty.
  Open("p { line-height: 200px }", "<p>abc</p>");
  __BLFLOWCURSOR cursor = Flush(Inline());
  ExpectConserved(Inline());
  EXPECT_EQ(4, cursor.page);
  for (int32_t page = 2; page <= 4; ++page) EXPECT_EQ(1u, Items(page).size()) << page;
  EXPECT_TRUE(Items(1).empty());
}

TEST_F(InlineLayout, PositionMapKeepsFirstPositionsAndFindsTheLowerBound) {
  Open("", "<p>a</p><p>b</p>");
  EXPECT_EQ(0, doc_->FindPosition(1, 0).page);  // empty map: zeros
  std::vector<StructureItem*> queue = Inline();
  // b is placed first at y 0 and a at 40, so their positions differ by 40 px. Placing b again at
  // 60 keeps b's first position.
  Flush({queue[1]});
  Flush({queue[0]}, 40);
  Flush({queue[1]}, 60);  // a second layout does not move the first position
  BLPosition b = doc_->FindPosition(queue[1]->index, 0);
  BLPosition a = doc_->FindPosition(queue[0]->index, 0);
  EXPECT_NEAR(40 * 25.4 / 96, a.y - b.y, 1e-9);
  // An index with no exact entry finds the next entry at or above it, here b's; an index below
  // every entry finds the first.
  EXPECT_DOUBLE_EQ(b.y, doc_->FindPosition(queue[0]->index + 1, 0).y);  // lower bound
  EXPECT_DOUBLE_EQ(a.y, doc_->FindPosition(-1, 0).y);
  EXPECT_DOUBLE_EQ(a.y, doc_->FindPosition(queue[1]->index + 100, 0).y);  // none above: the first
  // A second argument of 5 finds nothing and gives zeros.
  EXPECT_EQ(0, doc_->FindPosition(0, 5).page);
}

TEST_F(InlineLayout, LinksShareOneTargetOrCarryTheirPath) {
  // The six items are "in", a space and "out". The internal link's two items share one target and
  // have no path. The space has neither. The external link's items have no target and share one
  // path string.
  Open("", "<p><a href='c.html#n'>in</a> <a href='http://example.org/x'>out</a></p>");
  std::vector<StructureItem*> queue = Inline();
  Flush(queue);
  ExpectConserved(queue);
  std::vector<__BLPAGEITEM*> items = Items(1);
  ASSERT_EQ(6u, items.size());
  ASSERT_NE(nullptr, items[0]->target);
  EXPECT_EQ(items[0]->target, items[1]->target);
  EXPECT_EQ(nullptr, items[0]->linkPath);
  EXPECT_EQ(nullptr, items[2]->target);
  EXPECT_EQ(nullptr, items[2]->linkPath);
  EXPECT_EQ(nullptr, items[3]->target);
  ASSERT_NE(nullptr, items[3]->linkPath);
  EXPECT_EQ(std::wstring(L"http://example.org/x"), items[3]->linkPath);
  EXPECT_EQ(items[3]->linkPath, items[5]->linkPath);
}

TEST_F(InlineLayout, AFailedStrictLayoutIsRetriedWithFacesWithoutSources) {
  // The embedded file is no font: the strict pass names it and fails; the
  // lenient one is not offered it and lays the block out.
  Open("@font-face { font-family: Emb; src: url(m.ttf) } p { font-family: Emb, Plain }", "<p>ab</p>",
       {ziptest::ZipEntry{"OEBPS/m.ttf", "font bytes", 8}});
  // The embedded file is no font, so the strict pass that uses it fails. The lenient pass is not
  // offered Emb and succeeds, which makes two LayoutBlock calls and places both characters.
  book_->tempFolder = dir_.Path().c_str();
  FakeProvider provider;
  provider.preferEmbedded = true;
  provider.choice.path = L"C:\\missing\\plain.ttf";
  provider.choice.faceName = L"Plain";
  book_->fontProvider = &provider;
  Flush(Inline());
  EXPECT_EQ(2, LayoutCalls());
  EXPECT_EQ(2u, Items(1).size());
}

TEST_F(InlineLayout, ASecondFailurePlacesNothingAndTheWalkGoesOn) {
  // With this control both passes fail. Nothing is placed and no piece is made, the cursor keeps
  // its y of 20, and the queue is still emptied so the flow moves on.
  testsupport::SetStandinControl(dir_.Path(), L"LythProcessor", "layout", "0");
  Open("", "<p>ab</p>");
  __BLFLOWCURSOR cursor = Flush(Inline(), 20);
  EXPECT_EQ(2, LayoutCalls());
  EXPECT_TRUE(Items(1).empty());
  EXPECT_DOUBLE_EQ(20, cursor.y);
  EXPECT_TRUE(cursor.queue.empty());
  EXPECT_TRUE(Pieces().empty());
}

}  // namespace
