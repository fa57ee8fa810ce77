/*
 * Tests the style sheet parser, which files each rule of a sheet into the book's style tables.
 * Rules go by tag into tagBuckets, with BL_TAG_UNKNOWN for selectors whose subject names no tag;
 * by class text into keyBuckets; and into universalRules for "*". A fresh parser is made for each
 * test. Text comes either straight from a string through ParseText, or from an archive file
 * through ParseSheet, which also queues imported sheets on a worklist the caller drives. Result
 * codes, imports, font faces, @media skipping and the built-in default sheet are checked.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "archive_fixture.h"
#include "default_style_sheet.h"
#include "font_faces.h"
#include "style_sheet_parser.h"
#include "style_tables_lifetime.h"
#include "tag_vocabulary.h"

using ziptest::BuildZip;
using ziptest::ZipEntry;

namespace {

class StyleSheets : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(StartStyleTables(nullptr)); }
  static void TearDownTestSuite() { StopStyleTables(); }

  void SetUp() override { parser_ = new CBLPageStyleParser(); }
  // The parser is freed through its DeletingDestructor, not through delete.
  void TearDown() override { parser_->DeletingDestructor(); }

  // The key is stored as sheetKey on each entry the text files; 3 is the value the first test
  // reads back.
  int Parse(const std::wstring& css, int32_t key = 3) {
    CWideString text(css.c_str());
    return parser_->ParseText(&book_, &text, CWideString(L"OEBPS/css/s.css"), key);
  }
  // Opens an archive that the book then owns.
  void OpenArchive(const std::vector<ZipEntry>& entries) {
    // The zip is written to a temporary file and opened from disk; Open returns 0 on success, and
    // the book keeps the container.
    testsupport::WriteFileBytes(dir_ / L"b.epub", BuildZip(entries));
    book_.container.reset(new COCFContainer(nullptr, 0));
    ASSERT_EQ(0, book_.container->Open((dir_ / L"b.epub").c_str()));
  }
  int ReadSheet(const wchar_t* path, std::vector<__BLSHEET*>* worklist = nullptr, __BLSHEET** out = nullptr) {
    // Registers the sheet with the book before parsing it, and hands it back through out even when
    // the parse fails, so tests can check its loaded flag.
    __BLSHEET* sheet = RegisterSheet(&book_, CWideString(path), nullptr);
    if (out) *out = sheet;
    return parser_->ParseSheet(&book_, book_.container.get(), sheet, worklist);
  }
  const BLRuleList* Tag(int32_t tag) {
    auto it = book_.styleTables.tagBuckets.find(tag);
    // Returns null when no rule was filed for the tag, so tests can check that a rule was dropped.
    return it == book_.styleTables.tagBuckets.end() ? nullptr : &it->second;
  }
  const __BLSTYLE* TagStyle(int32_t tag, size_t i = 0) {
    const BLRuleList* list = Tag(tag);
    return list && list->size() > i ? (*list)[i].style : nullptr;
  }

  testsupport::TempDir dir_;
  BLStyledPackage book_;
  CBLPageStyleParser* parser_ = nullptr;
};

// Unlike the exact check in the value tests, this one allows a tolerance of 1e-12.
bool Len(const __BLLENGTH& l, int32_t unit, double value) { return l.unit == unit && std::abs(l.value - value) < 1e-12; }

TEST_F(StyleSheets, RulesAndSelectors) {
  ASSERT_EQ(0, Parse(L"p{color:#0000ff}"));
  const __BLSTYLE* p = TagStyle(BL_TAG_P);
  ASSERT_NE(nullptr, p);
  EXPECT_EQ(255, p->Font()->colour.blue);
  EXPECT_EQ(3, (*Tag(BL_TAG_P))[0].sheetKey);

  // A selector group files the rule under each of its tags; back() is read because p already holds
  // the entry from the first rule. "1.12em 0" spreads as top and bottom, then left and right, with
  // the 0 stored as unit 2.
  ASSERT_EQ(0, Parse(L"h4, p ,blockquote{margin:1.12em 0}", 4));
  for (int32_t tag : {int32_t{40}, int32_t{BL_TAG_P}, int32_t{13}}) {  // h4, p, blockquote
    const BLRuleList* list = Tag(tag);
    ASSERT_NE(nullptr, list) << tag;
    const __BLSTYLE* s = list->back().style;
    EXPECT_TRUE(Len(s->Margin()->top, 3, 1.12) && Len(s->Margin()->bottom, 3, 1.12)) << tag;
    EXPECT_TRUE(Len(s->Margin()->left, 2, 0) && Len(s->Margin()->right, 2, 0)) << tag;
  }
  // "*" goes to universalRules and ".a.b" to keyBuckets under its full text. "ul li.x" goes to the
  // ".x" bucket under tag li, with ul as its one ancestor.
  ASSERT_EQ(0, Parse(L"a:hover { color: red } * { margin: 0 } .a.b { color: red } div>p { color: red }"
                     L" ul li.x { color: red }"));
  EXPECT_NE(nullptr, Tag(BL_TAG_UNKNOWN));
  // a:hover and div>p both name no tag: one entry of tag 1 holds both.
  EXPECT_EQ(1u, Tag(BL_TAG_UNKNOWN)->size());
  EXPECT_EQ(1u, book_.styleTables.universalRules.size());
  ASSERT_EQ(1u, book_.styleTables.keyBuckets.count(CWideString(L".a.b")));
  const BLKeyBucket& x = book_.styleTables.keyBuckets[CWideString(L".x")];
  ASSERT_EQ(1u, x.tags.count(BL_TAG_LI));
  ASSERT_EQ(1u, x.tags.at(BL_TAG_LI)[0].ancestors.size());
  EXPECT_EQ(BL_TAG_UL, x.tags.at(BL_TAG_LI)[0].ancestors[0].tag);
}

TEST_F(StyleSheets, KeptQuirks) {
  struct {
    const wchar_t* css;
    int32_t tag;     // where a rule should be filed (0: none filed for h1)
    bool filed;
  } cases[] = {
      {L"h1 { color: red !important }", BL_TAG_H1, true},
      {L"p{color:red}; h1{color:blue}", BL_TAG_H1, false},       // ";" drops the next rule
      {L"h1 /* c */ { color: red }", BL_TAG_H1, false},          // comment before "{"
      {L"@media print { h1 { color: red } } h2 { color: blue }", BL_TAG_H1, false},
      {L"/*/ h1{color:red} */", BL_TAG_H1, false},
      {L"h1 { bogus: 1 }", BL_TAG_H1, false},
      {L"h1 { color: red } }} {{ h2 { color: blue", BL_TAG_H1, true},
  };
  for (const auto& c : cases) {
    BLStyledPackage book;
    CWideString text(c.css);
    // Each case parses into a fresh book and checks only whether any entry was filed for h1.
    EXPECT_EQ(0, parser_->ParseText(&book, &text, CWideString(L"s.css"), 1)) << c.css;
    EXPECT_EQ(c.filed, book.styleTables.tagBuckets.count(c.tag) == 1) << c.css;
  }
  // A colour ending in !important is not read, so the kind stays 0, and a length reads as a bare
  // 12 with unit 2; the rule is still filed.
  ASSERT_EQ(0, Parse(L"h1 { color: red !important; width: 12px !important }"));
  EXPECT_EQ(0, TagStyle(BL_TAG_H1)->Font()->colour.kind);
  EXPECT_TRUE(Len(TagStyle(BL_TAG_H1)->Box()->width, 2, 12));
  BLStyledPackage media;
  CWideString text(L"@media print { p { color: red } } h1 { color: blue }");
  // Only h1 is filed: the p rule inside @media print is skipped.
  parser_->ParseText(&media, &text, CWideString(L"s.css"), 1);
  EXPECT_EQ(1u, media.styleTables.tagBuckets.size());
  EXPECT_EQ(1u, media.styleTables.tagBuckets.count(BL_TAG_H1));
}

// Every rule nested in an @media block goes with the block, however many
// and however deep; the rules after the block are read.
TEST_F(StyleSheets, MediaBlocksGoWithEveryRuleInThem) {
  struct {
    const wchar_t* css;
    std::set<int32_t> tags;  // the tags that get a rule
  } cases[] = {
      {L"@media (prefers-color-scheme: dark) { body { color: #eee } a { color: #ccc } h1 { color: #ccc }"
       L" .x { color: red } * { margin: 0 } } h2 { color: blue }",
       {BL_TAG_H2}},
      {L"@media screen { @supports (display: grid) { h1 { color: red } a { color: red } } p { color: red } }"
       L" h2 { color: blue }",
       {BL_TAG_H2}},
      {L"@media print { p { color: red } } h1 { color: blue }", {BL_TAG_H1}},
      {L"h1 { color: red } @media x { a { color: red } p { color: red }", {BL_TAG_H1}},  // never closed
      // After a ";" between rules the next "}" still ends the skip.
      {L"p { color: red }; h1 { a { color: red } } h2 { color: blue }", {BL_TAG_P, BL_TAG_H2}},
      // A "{" in a value drops its rule; the skip steps over the string or
      // url() it stands in, so the next "}" ends the rule.
      {L"p::before{content:\"{\"} h1{color:#0000ff} h2{color:blue}", {BL_TAG_H1, BL_TAG_H2}},
      {L"p::before{content:'{'} h1{color:blue}", {BL_TAG_H1}},
      {L"p::before{content:\"\\\"{\"} h1{color:blue}", {BL_TAG_H1}},  // escaped quote
      {L"p::before{content:'\\'{'} h1{color:blue}", {BL_TAG_H1}},
      {L"p{background:url(a{b.png)} h1{color:blue}", {BL_TAG_H1}},
      {L"p{background:URL(a{b.png)} h1{color:blue}", {BL_TAG_H1}},
      {L"p{background:url(a\\){b.png)} h1{color:blue}", {BL_TAG_H1}},  // escaped ")"
      {L"p{background:url(\"a{b.png\")} h1{color:blue}", {BL_TAG_H1}},
      {L"p{background:url( 'a)b{c.png' )} h1{color:blue}", {BL_TAG_H1}},
      {L"p::before{content:\"{\n} h1{color:blue}", {BL_TAG_H1}},  // a line break ends a string
      {L"p::before{content:\"a;b{c\"} h1{color:blue}", {BL_TAG_H1}},   // the string began before the ";"
      // A comment is skipped wherever it stands, a quote inside it too.
      {L"p{color:red /* { */} h1{color:blue}", {BL_TAG_P, BL_TAG_H1}},
      // Outside a skip quotes mean nothing: a "}" in a string ends the rule.
      {L"p{font-family:\"a}b\"} h1{color:blue}", {BL_TAG_P, BL_TAG_H1}},
      // Inside a skipped block strings, url() and comments hide their braces.
      {L"@media print{ p::before{content:\"{\"} h1{color:red} } h2{color:blue}", {BL_TAG_H2}},
      {L"@media print{ p::before{content:\"}\"} h1{color:red} } h2{color:blue}", {BL_TAG_H2}},
      {L"@media print{ p::before{content:'}'} h1{color:red} } h2{color:blue}", {BL_TAG_H2}},
      {L"@media print{ p::before{content:\"\\\"}\"} h1{color:red} } h2{color:blue}", {BL_TAG_H2}},
      {L"@media print{ p{background:url(a{b.png)} h1{color:red} } h2{color:blue}", {BL_TAG_H2}},
      {L"@media print{ p{background:url(a}b.png)} h1{color:red} } h2{color:blue}", {BL_TAG_H2}},
      {L"@media print{ p{background:url(\"a}b.png\")} h1{color:red} } h2{color:blue}", {BL_TAG_H2}},
      {L"@media print{ p::before{content:\"}\n} h1{color:red} } h2{color:blue}", {BL_TAG_H2}},
      {L"@media print{ p::before{content:\"/*\"} } h2{color:blue}", {BL_TAG_H2}},
      {L"@media print{ p{color:red /* it's } */} h1{color:red} } h2{color:blue}", {BL_TAG_H2}},
      {L"@media print{ p{color:red} /* } */ h1{color:red} } h2{color:blue}", {BL_TAG_H2}},
      {L"@media print{ p{color:red} \"}\" h1{color:red} } h2{color:blue}", {BL_TAG_H2}},
      // A string, url() or comment left open runs to the end of the text.
      {L"h1{color:red} @media x{ p{content:\"{ } } h2{color:blue}", {BL_TAG_H1}},
      {L"h1{color:red} @media x{ p{background:url(a{ } } h2{color:blue}", {BL_TAG_H1}},
      {L"h1{color:red} @media x{ p{color:red} /* } } h2{color:blue}", {BL_TAG_H1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testsupport::Narrow(c.css));
    BLStyledPackage book;
    CWideString text(c.css);
    // Each case has a fresh book. keyBuckets and universalRules must be empty, which shows that
    // rules such as .x and * inside a skipped block were not filed either.
    EXPECT_EQ(0, parser_->ParseText(&book, &text, CWideString(L"s.css"), 1));
    std::set<int32_t> tags;
    for (const auto& bucket : book.styleTables.tagBuckets) tags.insert(bucket.first);
    EXPECT_EQ(c.tags, tags);
    EXPECT_TRUE(book.styleTables.keyBuckets.empty());
    EXPECT_TRUE(book.styleTables.universalRules.empty());
  }
}

TEST_F(StyleSheets, ResultCodes) {
  CWideString text(L"p{}");
  CWideString empty;
  // ParseText returns 7208 for a null book, 1 for null text and 7215 for empty text.
  EXPECT_EQ(7208, parser_->ParseText(nullptr, &text, CWideString(L"x"), 1));
  EXPECT_EQ(1, parser_->ParseText(&book_, nullptr, CWideString(L"x"), 1));
  EXPECT_EQ(7215, parser_->ParseText(&book_, &empty, CWideString(L"x"), 1));

  // Builds a UTF-16 little-endian sheet by hand: the FF FE mark, then each ASCII character
  // followed by a zero byte.
  std::string utf16 = "\xFF\xFE";
  for (char c : std::string("p{color:red}")) utf16 += std::string(1, c) + '\0';
  std::string odd = utf16.substr(0, utf16.size() - 3);  // "p{color:re" and half a unit
  OpenArchive({ZipEntry{"s/le.css", utf16, 8}, ZipEntry{"s/odd.css", odd, 0}, ZipEntry{"s/zero.css", std::string("\xFF\xFE\0\0p\0", 6), 0},
               ZipEntry{"s/empty.css", "", 0}, ZipEntry{"s/bom8.css", "\xEF\xBB\xBFh1{color:red} p{color:red}", 0}});
  __BLSHEET* sheet = nullptr;
  EXPECT_EQ(0, ReadSheet(L"s/le.css", nullptr, &sheet));
  EXPECT_TRUE(sheet->loaded);
  EXPECT_EQ(255, TagStyle(BL_TAG_P)->Font()->colour.red);
  EXPECT_EQ(0, ReadSheet(L"s/odd.css"));
  // A mark followed by a zero unit fails with 7212, as a file with no bytes does, while the half
  // unit cut off the end of odd.css is tolerated.
  EXPECT_EQ(7212, ReadSheet(L"s/zero.css"));
  EXPECT_EQ(7212, ReadSheet(L"s/empty.css"));
  // A missing file gives 7211 yet leaves the sheet marked loaded, and a null container gives 7208.
  EXPECT_EQ(7211, ReadSheet(L"s/missing.css", nullptr, &sheet));
  EXPECT_TRUE(sheet->loaded);  // never tried again
  EXPECT_EQ(7208, parser_->ParseSheet(&book_, nullptr, sheet, nullptr));
  // A UTF-8 mark stays in front of the first selector, which names no tag.
  BLStyledPackage other;
  // The container moves to a second book so the UTF-8 sheet is filed into empty tables.
  other.container = std::move(book_.container);
  __BLSHEET* bom = RegisterSheet(&other, CWideString(L"s/bom8.css"), nullptr);
  EXPECT_EQ(0, parser_->ParseSheet(&other, other.container.get(), bom, nullptr));
  EXPECT_EQ(1u, other.styleTables.tagBuckets.count(BL_TAG_UNKNOWN));
  EXPECT_EQ(0u, other.styleTables.tagBuckets.count(BL_TAG_H1));
  EXPECT_EQ(1u, other.styleTables.tagBuckets.count(BL_TAG_P));
}

TEST_F(StyleSheets, QuotedImportUrlsNameTheSheetInside) {
  // Both url() spellings, double-quoted and single-quoted with blanks, queue the path inside the
  // quotes, resolved against the sheet's folder.
  OpenArchive({ZipEntry{"OEBPS/css/main.css", "@import url(\"b.css\");\n@import url( 'c.css' );\np{}", 8}});
  std::vector<__BLSHEET*> worklist;
  __BLSHEET* main = nullptr;
  ASSERT_EQ(0, ReadSheet(L"OEBPS/css/main.css", &worklist, &main));
  ASSERT_EQ(2u, worklist.size());
  EXPECT_STREQ(L"OEBPS/css/b.css", worklist[0]->path);
  EXPECT_STREQ(L"OEBPS/css/c.css", worklist[1]->path);
}

TEST_F(StyleSheets, ImportsAndFontFaces) {
  // main.css imports a.css and b.css, but only a.css exists, and a.css imports itself. Of the
  // three @font-face blocks, only the first has both a family and a src.
  OpenArchive({ZipEntry{"OEBPS/css/main.css",
                        "@import url(a.css);\n@import \"b.css\";\nh1 { color: red }\n"
                        "@font-face { font-family: \"My Font\"; src: url(../fonts/m.ttf) }\n"
                        "@font-face { font-family: NoSrc }\n@font-face { src: url(../fonts/m.ttf) }",
                        8},
               ZipEntry{"OEBPS/css/a.css", "@import \"a.css\";\np{color:red}", 0},
               ZipEntry{"OEBPS/fonts/m.ttf", "font", 0}});
  std::vector<__BLSHEET*> worklist;
  __BLSHEET* main = nullptr;
  ASSERT_EQ(0, ReadSheet(L"OEBPS/css/main.css", &worklist, &main));
  ASSERT_EQ(2u, worklist.size());
  EXPECT_STREQ(L"OEBPS/css/a.css", worklist[0]->path);
  EXPECT_STREQ(L"OEBPS/css/b.css", worklist[1]->path);
  EXPECT_EQ(2u, main->imports.size());
  EXPECT_NE(nullptr, TagStyle(BL_TAG_H1));
  // The worklist is driven as the content parser drives it.
  for (size_t i = 0; i < worklist.size(); ++i) {
    // Indexing is used instead of a range loop because ParseSheet may append to the worklist while
    // it is walked, so the size is read again each round.
    if (!worklist[i]->loaded) parser_->ParseSheet(&book_, book_.container.get(), worklist[i], &worklist);
  }
  EXPECT_TRUE(worklist[1]->loaded);  // missing, marked loaded
  // a.css importing itself is recorded in its imports but adds no second worklist entry.
  EXPECT_EQ(2u, worklist.size());
  EXPECT_EQ(1u, worklist[0]->imports.size());
  // Only the face with both a family and a src is kept: the family name loses its quotes, and the
  // src resolves against the css folder to the archive's font file.
  ASSERT_EQ(1u, book_.styleTables.fontFamilies.size());
  const BLFontFamily* family = book_.styleTables.fontFamilies.begin()->second;
  EXPECT_STREQ(L"My Font", family->name);
  ASSERT_EQ(1u, family->faces.size());
  EXPECT_EQ(1, family->faces[0]->hasSources);
  EXPECT_STREQ(L"OEBPS/fonts/m.ttf", reinterpret_cast<ManifestItem*>(family->faces[0]->sources.items[0])->href);
  // In-memory text skips imports.
  BLStyledPackage memory;
  CWideString text(L"@import \"x.css\"; p { color: red }");
  EXPECT_EQ(0, parser_->ParseText(&memory, &text, CWideString(L"s.css"), 1));
  EXPECT_TRUE(memory.styleTables.sheets.empty());
  EXPECT_EQ(1u, memory.styleTables.tagBuckets.count(BL_TAG_P));
}

TEST_F(StyleSheets, HostileTexts) {
  // Every text, however broken, must return 0. The huge family name of 10 << 20 = 10,485,760
  // characters must come through whole, as the check after the loop shows.
  std::wstring huge = L"p { font-family: " + std::wstring(10 << 20, L'f') + L" }";
  std::wstring texts[] = {L"p { color: red", L"p { content: \"}\" ; color: red }", L"/* never closed p{color:red}",
                          std::wstring(100000, L'{'), std::wstring(100000, L'}'), L"\"'\"'{", huge,
                          L"@", L"@import", L"@import \"", L"@charset", L"@import url(", L"p{}}}}"};
  for (const std::wstring& t : texts) {
    BLStyledPackage book;
    CWideString text(t.c_str());
    EXPECT_EQ(0, parser_->ParseText(&book, &text, CWideString(L"s.css"), 1)) << t.size();
  }
  BLStyledPackage book;
  CWideString text(huge.c_str());
  parser_->ParseText(&book, &text, CWideString(L"s.css"), 1);
  ASSERT_EQ(1u, book.styleTables.tagBuckets.count(BL_TAG_P));
  EXPECT_EQ(size_t{10 << 20}, static_cast<size_t>(book.styleTables.tagBuckets[BL_TAG_P][0].style->Font()->families[0].GetLength()));
}

TEST_F(StyleSheets, BuiltInSheet) {
  CWideString sheet;
  LoadDefaultStyleSheet(&sheet);
  // The built-in sheet is parsed under key 0, which every entry it files carries, as the td, th
  // and tr checks show.
  ASSERT_EQ(0, parser_->ParseText(&book_, &sheet, CWideString(L"@DefaultCSS"), 0));
  // Each of the 40 rules gets an entry (and an id) per subject, except where
  // it joins the entry of an earlier rule with that subject (table, th...).
  size_t entries = book_.styleTables.universalRules.size();
  // Every entry, universal or per tag, gets its own id in stylesById, so the two counts must
  // match.
  for (const auto& bucket : book_.styleTables.tagBuckets) entries += bucket.second.size();
  EXPECT_EQ(entries, book_.styleTables.stylesById.size());
  // Counted by hand from the sheet: 60 subjects, 4 of them with an ancestor.
  EXPECT_EQ(60u, entries);
  EXPECT_TRUE(book_.styleTables.universalRules.empty());
  EXPECT_TRUE(book_.styleTables.keyBuckets.empty());
  const __BLSTYLE* h1 = TagStyle(BL_TAG_H1);
  ASSERT_NE(nullptr, h1);
  EXPECT_EQ(1, h1->Font()->sizeKind);
  EXPECT_TRUE(Len(h1->Font()->size, 3, 2));
  EXPECT_TRUE(Len(h1->Margin()->top, 3, 0.67) && Len(h1->Margin()->bottom, 3, 0.67));
  EXPECT_EQ(7, h1->Font()->weight);  // from row 20
  for (int32_t tag : {int32_t{BL_TAG_TD}, int32_t{BL_TAG_TH}, int32_t{BL_TAG_TR}}) {
    const __BLSTYLE* s = TagStyle(tag);
    ASSERT_NE(nullptr, s) << tag;
    EXPECT_EQ(-1, s->Box()->verticalAlignKind) << tag;  // 'inherit' sets nothing
    EXPECT_EQ(0, (*Tag(tag))[0].sheetKey);
  }
  EXPECT_EQ(17, TagStyle(BL_TAG_TD)->Box()->display);
  // "ol ul" and the like are entries with an ancestor part.
  const BLRuleList* ul = Tag(BL_TAG_UL);
  ASSERT_NE(nullptr, ul);
  // ul has one entry of its own plus two with an ancestor, kept in the order the sheet lists them.
  ASSERT_EQ(3u, ul->size());
  EXPECT_EQ(0u, (*ul)[0].ancestors.size());
  EXPECT_EQ(61, (*ul)[1].ancestors[0].tag);  // ol ul
  EXPECT_EQ(BL_TAG_UL, (*ul)[2].ancestors[0].tag);  // ul ul
}

}  // namespace
