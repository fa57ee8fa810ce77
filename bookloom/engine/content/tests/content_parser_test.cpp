/*
 * Checks how a content document becomes a flat list of structure items. Each case parses HTML
 * through the ContentBook fixture and compares one of three things: the text dump of the items,
 * the style an item resolves to, or the style tables the parse filled. The cases cover whitespace
 * and elements outside the vocabulary, result codes and the argument checks of
 * ParseContentDocument, and independence from the size of each stream read. They also cover
 * inline, class, id and embedded sheets, link and image path resolution, and very deep nesting.
 * Every test or loop pass builds its own ContentBook, so no book state carries from one case to
 * the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content_fixture.h"
#include "tag_vocabulary.h"
#include "../../streams/tests/probe_stream.h"

using contenttest::ContentBook;
using contenttest::Html;

namespace {

// Empty fixture class, so every test here gets the setup and teardown of contenttest::ContentTest.
class ContentParser : public contenttest::ContentTest {};

// ---- items ----------------------------------------------------------------

TEST_F(ContentParser, ItemsOfABody) {
  // Each case pairs a body with its expected dump. In the dump lines, the g field matches the tag
  // ids checked in the tag action tests (14 for body, 64 for p). Text items carry their text in
  // quotes. The last field grows by one with each new block, e.g. p1 then p2 for two paragraphs.
  struct {
    const char* body;
    const wchar_t* dump;
  } cases[] = {
      {"<p>a <b>b</b> c</p>",
       L"0 t4 g14 f0x0 p0\n1 t5 g64 f0x0 p1\n2 t1 g0 f0x1 p1 \"a \"\n3 t1 g0 f0x1 p1 \"b\"\n"
       L"4 t1 g0 f0x1 p1 \" c\"\n5 t6 g64 f0x0 p1\n"},
      // Blanks between blocks give no item; leading blanks after a block
      // boundary are dropped.
      {"\n  <p>\n x </p>\n\t <p>y</p>\n",
       L"0 t4 g14 f0x0 p0\n1 t5 g64 f0x0 p1\n2 t1 g0 f0x1 p1 \"x \"\n3 t6 g64 f0x0 p1\n"
       L"4 t5 g64 f0x0 p2\n5 t1 g0 f0x1 p2 \"y\"\n6 t6 g64 f0x0 p2\n"},
      // Elements outside the vocabulary add their text to the item around them.
      {"<p>a <section>b <svg xmlns='http://www.w3.org/2000/svg'>c</svg></section> d</p>",
       L"0 t4 g14 f0x0 p0\n1 t5 g64 f0x0 p1\n2 t1 g0 f0x1 p1 \"a b c d\"\n3 t6 g64 f0x0 p1\n"},
      // Program and style-sheet source is not page text.
      {"<p>a<script>var x = 1;</script> b<style>p { }</style></p>",
       L"0 t4 g14 f0x0 p0\n1 t5 g64 f0x0 p1\n2 t1 g0 f0x1 p1 \"a b\"\n3 t6 g64 f0x0 p1\n"},
      // Names ignore case.
      {"<P CLASS='k'>a</P>", L"0 t4 g14 f0x0 p0\n1 t5 g64 f0x0 p1\n2 t1 g0 f0x1 p1 \"a\"\n3 t6 g64 f0x0 p1\n"},
      // Soft hyphens go; white-space pre keeps text as it came.
      {"<p>a\xC2\xAD" "b</p><pre> x\n  y </pre>",
       L"0 t4 g14 f0x0 p0\n1 t5 g64 f0x0 p1\n2 t1 g0 f0x1 p1 \"ab\"\n3 t6 g64 f0x0 p1\n"
       L"4 t5 g66 f0x0 p2\n5 t1 g0 f0x1 p2 \" x\\x0a  y \"\n6 t6 g66 f0x0 p2\n"},
  };
  // A fresh book per case keeps items of one body out of the next case's dump; the body is
  // streamed into each message so a failure names its case.
  for (const auto& c : cases) {
    ContentBook book;
    ASSERT_EQ(0, book.ParseDocument(Html("", c.body))) << c.body;
    EXPECT_EQ(std::wstring(c.dump), book.Dump()) << c.body;
  }
}

// As the first dump case shows, items 2 to 5 of this body are the runs "a ", "b", " c" and the p
// end marker, so items 2 and 3 differ only by the b element around the second run.
TEST_F(ContentParser, InlineTextTakesItsElementsStyle) {
  ContentBook book;
  ASSERT_EQ(0, book.ParseDocument(Html("", "<p>a <b>b</b> c</p>")));
  const __BLSTYLE* a = book.StyleOf(book.Item(2));
  const __BLSTYLE* b = book.StyleOf(book.Item(3));
  ASSERT_NE(nullptr, a);
  ASSERT_NE(nullptr, b);
  EXPECT_NE(a->Font()->weight, b->Font()->weight);
  // Item 4 is the text after the b element closes, so it must fall back to the same style id as
  // the text before it.
  EXPECT_EQ(a->id, book.Item(4)->styleId);
  EXPECT_EQ(0, book.Item(5)->styleId);  // end markers carry no style
}

// ---- result codes -----------------------------------------------------------

TEST_F(ContentParser, ResultCodes) {
  // Whole documents, not Html-wrapped bodies: a body placed before the head, a missing body, or a
  // missing head each give BL_E_CONTENT_NO_BODY, while a mismatched end tag gives BL_E_XML_SYNTAX.
  struct {
    std::string text;
    int result;
  } cases[] = {
      {"<html><body><p>x</p></body><head></head></html>", BL_E_CONTENT_NO_BODY},
      {"<html><head><title>t</title></head></html>", BL_E_CONTENT_NO_BODY},
      {"<html><body><p>x</p></body></html>", BL_E_CONTENT_NO_BODY},
      {"<html><head></head><body><p>x</b></body></html>", BL_E_XML_SYNTAX},
      // Cut off after the last complete tag: what was read stands.
      {"<html><head></head><body><p>x</p>", 0},
  };
  for (const auto& c : cases) {
    ContentBook book;
    EXPECT_EQ(c.result, book.ParseDocument(c.text)) << c.text;
    // A document refused for want of a body must leave no items behind.
    if (c.result == BL_E_CONTENT_NO_BODY) EXPECT_TRUE(book.Structure()->items.empty()) << c.text;
  }
  // The opened book holds only c.html, so asking for missing.html fails when opening, not when
  // parsing.
  ContentBook book;
  ASSERT_EQ(0, book.Open({{"OEBPS/Text/c.html", Html("", "")}}));
  EXPECT_EQ(BL_E_CONTENT_OPEN, book.Parse(L"OEBPS/Text/missing.html"));
  SpineRecord record;
  CWideString path(contenttest::kDocPath);
  // Each call nulls or empties one argument in turn (container, spine record, book, path, parser),
  // and every one must be refused with BL_E_CONTENT_ARGS.
  EXPECT_EQ(BL_E_CONTENT_ARGS, ParseContentDocument(nullptr, path, &record, &book.Book(), book.Parser()));
  EXPECT_EQ(BL_E_CONTENT_ARGS, ParseContentDocument(book.Container(), path, nullptr, &book.Book(), book.Parser()));
  EXPECT_EQ(BL_E_CONTENT_ARGS, ParseContentDocument(book.Container(), path, &record, nullptr, book.Parser()));
  EXPECT_EQ(BL_E_CONTENT_ARGS, ParseContentDocument(book.Container(), CWideString(), &record, &book.Book(), book.Parser()));
  EXPECT_EQ(BL_E_CONTENT_ARGS, ParseContentDocument(book.Container(), path, &record, &book.Book(), nullptr));
}

TEST_F(ContentParser, ReadSizesDoNotChangeTheResult) {
  // One document with an entity, multibyte UTF-8, a link, a list, an image and a table is parsed
  // with the probe stream capping each read at every listed size. Every dump must equal the first,
  // so no token, entity or multibyte sequence may depend on where a read ends.
  std::string doc = Html("<title>T&amp;t</title><style>.r { color: red }</style>",
                         "<h1 id='top'>Caf\xC3\xA9 \xE6\x9C\xAC</h1><p class='r'>a <a href='#top'>b <i>c</i></a> d</p>"
                         "<ul><li>x<br clear='all'/>y</li></ul><img src='i.png'/><table><tr><td colspan='2'>t</td></tr>"
                         "</table>");
  std::wstring reference;
  for (int64_t cap : {0, 1, 2, 3, 5, 7, 64, 1000}) {
    ContentBook book;
    // The fixture's entry for the document is empty; the real text reaches the parser through the
    // probe stream handed to Parse after Begin.
    ASSERT_EQ(0, book.Open({{"OEBPS/Text/c.html", ""}}));
    SpineRecord* record = book.Record(contenttest::kDocPath);
    ASSERT_TRUE(book.Parser()->Begin(&book.Book(), book.Container(), record, CWideString(contenttest::kDocPath)));
    CProbeStream::Probe probe;
    probe.readCap = cap;
    QorStreamPtr stream(new CProbeStream(doc, &probe));
    EXPECT_EQ(0, book.Parser()->Parse(stream.get()));
    book.Parser()->ResetState();
    std::wstring dump = std::wstring(record->structure->title.GetText()) + L"\n" + book.Dump(true);
    // The first pass, with cap 0, sets the reference that every later cap is compared with.
    if (cap == 0) reference = dump;
    EXPECT_EQ(reference, dump) << cap;
  }
  // The title's entity comes out decoded, and the heading's UTF-8 sequences arrive as the wide
  // characters listed, whatever the read size.
  EXPECT_NE(std::wstring::npos, reference.find(L"T&t\n"));
  EXPECT_NE(std::wstring::npos, reference.find(L"\"Caf\u00E9 \u672C\""));
}

// ---- styles ------------------------------------------------------------------

TEST_F(ContentParser, InlineStylesGetASyntheticClassInTheDocumentSheet) {
  // No built-in rules: the document's sheet, made for the body's style
  // attribute, takes the book's 7th id.
  ContentBook book(false, 7);
  // The rule under the synthetic key belongs to sheet 7. It holds both the centre alignment and
  // the red colour of the second p, and item 5, that p's text, must resolve to the same values.
  ASSERT_EQ(0, book.ParseDocument("<html><head/><body style='margin:0'><p align='left'>a</p>"
                                  "<p align='center' style='color:red'>b</p></body></html>"));
  auto& buckets = book.Book().styleTables.keyBuckets;
  ASSERT_EQ(1u, buckets.count(CWideString(L".@CSSIN7_2")));
  const BLRuleList& rules = buckets[CWideString(L".@CSSIN7_2")].rules;
  ASSERT_EQ(1u, rules.size());
  EXPECT_EQ(7, rules[0].sheetKey);
  EXPECT_EQ(3, rules[0].style->Text()->align);  // center
  EXPECT_EQ(255, rules[0].style->Font()->colour.red);
  const __BLSTYLE* b = book.StyleOf(book.Item(5));
  ASSERT_NE(nullptr, b);
  EXPECT_EQ(255, b->Font()->colour.red);
  EXPECT_EQ(3, b->Text()->align);
}

TEST_F(ContentParser, AnInlineStyleStylesItsOwnElementOnly) {
  ContentBook book;
  // The style attribute's value tries to close its block and add a p rule. The checks require that
  // it colours only its own p, that every p tag rule keeps sheet key 0, and that the second p
  // still appears in the dump.
  ASSERT_EQ(0, book.ParseDocument(Html("", "<p style='color:red}p{display:none'>a</p><p>b</p>")));
  EXPECT_EQ(255, book.StyleOf(book.Item(2))->Font()->colour.red);
  for (const __BLRULEENTRY& rule : book.Book().styleTables.tagBuckets[BL_TAG_P]) EXPECT_EQ(0, rule.sheetKey);
  EXPECT_EQ(L"0 t4 g14 f0x0 p0\n1 t5 g64 f0x0 p1\n2 t1 g0 f0x1 p1 \"a\"\n3 t6 g64 f0x0 p1\n"
            L"4 t5 g64 f0x0 p2\n5 t1 g0 f0x1 p2 \"b\"\n6 t6 g64 f0x0 p2\n",
            book.Dump());

  ContentBook longAlign;
  std::string align(5000, 'x');
  // A 5000-character align value must still parse, giving the same four items as any one-paragraph
  // body.
  EXPECT_EQ(0, longAlign.ParseDocument(Html("", "<p align='" + align + "'>a</p>")));
  EXPECT_EQ(4u, longAlign.Structure()->items.size());
}

TEST_F(ContentParser, ClassesAndIds) {
  ContentBook book;
  // The second p has two classes separated by two blanks, plus an id, so its text (item 5) must
  // carry all three rules: red, italic (style 2) and a 3px indent.
  ASSERT_EQ(0, book.ParseDocument(
                   Html("<style>.a { color: red } .b { font-style: italic } #x { text-indent: 3px }</style>",
                        "<p>z</p><p class='a  b' id='x'>t</p><p id='x'>u</p><p id=''>v</p><a name='n'>w</a>")));
  const __BLSTYLE* s = book.StyleOf(book.Item(5));
  ASSERT_NE(nullptr, s);
  EXPECT_EQ(255, s->Font()->colour.red);
  EXPECT_EQ(2, s->Font()->style);
  EXPECT_EQ(3, s->Text()->indent.value);
  const auto& ids = book.Structure()->idMap;
  // Only id attributes mark targets (a name does not).
  ASSERT_EQ(1u, ids.size());
  // Item 4 is the block start of the second p; neither the later p with the same id nor the empty
  // id adds an entry.
  EXPECT_EQ(4, ids.at(CWideString(L"x")));  // the first p with that id, at its block start
}

TEST_F(ContentParser, StyleElementsShareTheDocumentSheet) {
  ContentBook book;
  // Both style elements in the head must feed one sheet: the p tag rule and the .k class rule end
  // up with the same non-zero sheet key, and both apply to the same text.
  ASSERT_EQ(0, book.ParseDocument(Html("<style>p { color: red }</style><style>.k { font-style: italic }</style>",
                                       "<p class='k'>a</p>")));
  const __BLSTYLE* s = book.StyleOf(book.Item(2));
  EXPECT_EQ(255, s->Font()->colour.red);
  EXPECT_EQ(2, s->Font()->style);
  int32_t pSheet = 0;
  // Rules with sheet key 0 are passed over, leaving the key that the document's style elements
  // were given.
  for (const __BLRULEENTRY& rule : book.Book().styleTables.tagBuckets[BL_TAG_P])
    if (rule.sheetKey != 0) pSheet = rule.sheetKey;
  EXPECT_NE(0, pSheet);
  EXPECT_EQ(pSheet, book.Book().styleTables.keyBuckets[CWideString(L".k")].rules[0].sheetKey);

  // An empty style element takes no sheet (no id).
  ContentBook plain;
  ASSERT_EQ(0, plain.ParseDocument(Html("", "<p>a</p>")));
  ContentBook empty;
  ASSERT_EQ(0, empty.ParseDocument(Html("<style></style>", "<p>a</p>")));
  // Matching fallbackId against a book parsed with no style element shows that an empty one draws
  // no id.
  EXPECT_EQ(plain.Book().fallbackId, empty.Book().fallbackId);
}

TEST_F(ContentParser, AStyleElementInTheBodyFeedsTheSheet) {
  ContentBook book;
  // A style element inside the body adds no item to the dump, yet its rule still colours the
  // paragraph after it.
  ASSERT_EQ(0, book.ParseDocument(Html("", "<style>p { color: red }</style><p>a</p>")));
  EXPECT_EQ(L"0 t4 g14 f0x0 p0\n1 t5 g64 f0x0 p1\n2 t1 g0 f0x1 p1 \"a\"\n3 t6 g64 f0x0 p1\n", book.Dump());
  EXPECT_EQ(255, book.StyleOf(book.Item(2))->Font()->colour.red);
}

// ---- links and paths ---------------------------------------------------------

TEST_F(ContentParser, ReferencesResolveAgainstBaseAndDocument) {
  ContentBook book;
  // The base href points one folder up and back into Text, so p.jpg resolves beside the document
  // as OEBPS/Text/p.jpg.
  ASSERT_EQ(0, book.ParseDocument(Html("<base href='../Text/'/>", "<p><img src='p.jpg'/></p>")));
  ASSERT_NE(nullptr, book.Item(2));
  EXPECT_STREQ(L"OEBPS/Text/p.jpg", book.Item(2)->Payload()->image->path.GetText());

  ContentBook links;
  // The d.html entry lets the first link resolve to a manifest item. The a element nested in the
  // second link does not start a link of its own, so "o" comes out as plain text.
  ASSERT_EQ(0, links.ParseDocument(
                   Html("", "<p>x <a href='d.html#n' target='_TOP'>two words</a> y <a href='#note1'>n<a>o</a></a></p>"
                            "<p id='note1'>note</p>"),
                   {{"OEBPS/Text/d.html", "<html/>"}}));
  EXPECT_EQ(L"0 t4 g14 f0x0 p0\n1 t5 g64 f0x0 p1\n2 t1 g0 f0x1 p1 \"x \"\n"
            L"3 t1 g0 f0x9 p1 \"two words\" link=OEBPS/Text/d.html#n kind=4\n4 t1 g0 f0x1 p1 \" y \"\n"
            L"5 t1 g0 f0x9 p1 \"n\" link=OEBPS/Text/c.html#note1 kind=0\n6 t1 g0 f0x1 p1 \"o\"\n"
            L"7 t6 g64 f0x0 p1\n8 t5 g64 f0x0 p2\n9 t1 g0 f0x1 p2 \"note\"\n10 t6 g64 f0x0 p2\n",
            links.Dump());
  const LinkTarget* note = links.Item(5)->Payload()->link;
  // A fragment-only href points back to the document's own manifest item and keeps the fragment
  // without its hash.
  EXPECT_EQ(links.Record(contenttest::kDocPath)->item, note->item);
  EXPECT_STREQ(L"note1", note->fragment.GetText());
  EXPECT_STREQ(L"n", links.Item(3)->Payload()->link->fragment.GetText());
  EXPECT_NE(nullptr, links.Item(3)->Payload()->link->item);
}

// ---- depth --------------------------------------------------------------------

TEST_F(ContentParser, DeepNestingKeepsAllTextWithBoundedStyleChains) {
  // A hundred thousand nested divs alternate classes a and b, each holding one x. All x letters
  // must survive into text items. No key of the inheritance or merge caches may exceed 1000
  // entries, yet the longest must reach at least 900.
  const int depth = 100000;
  std::string body;
  // An opening tag with its x is 16 characters and a closing tag 6, so 22 per level fits within
  // the 24 reserved.
  body.reserve(depth * 24);
  for (int i = 0; i < depth; ++i) body += i % 2 ? "<div class='b'>x" : "<div class='a'>x";
  for (int i = 0; i < depth; ++i) body += "</div>";
  ContentBook book;
  ASSERT_EQ(0, book.ParseDocument(Html("<style>.a { color: red } .b { color: blue }</style>", body)));
  size_t letters = 0;
  for (const StructureItem* item : book.Structure()->items) {
    if (item->type != BL_SI_TEXT) continue;
    // Counts x letters one code unit at a time, so runs that merged several divs' text are counted
    // in full.
    for (int32_t i = 0; i < item->Payload()->text.GetLength(); ++i) letters += item->Payload()->text.GetText()[i] == L'x';
  }
  EXPECT_EQ(static_cast<size_t>(depth), letters);
  size_t longest = 0;
  for (const auto& entry : book.Book().styleTables.inheritanceCache) longest = std::max(longest, entry.first.size());
  for (const auto& entry : book.Book().styleTables.mergeCache) longest = std::max(longest, entry.first.size());
  EXPECT_LE(longest, 1000u);
  EXPECT_GE(longest, 900u);  // the chains did grow with the nesting
}

}  // namespace
