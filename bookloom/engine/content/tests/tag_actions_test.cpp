/*
 * Checks the tag vocabulary and the actions that turn elements into structure items. The
 * vocabulary is looked up by name for each tag id and for whether an action is attached. The
 * remaining tests parse bodies through the ContentBook fixture and compare dumps, covering lists,
 * tables, rules, images, frames, inline elements shown as blocks, and linked style sheets with
 * imports. SpanValue is also called directly on unusual span strings.
 */
#include <gtest/gtest.h>

#include <string>

#include "content_fixture.h"
#include "tag_actions.h"
#include "tag_vocabulary.h"

using contenttest::ContentBook;
using contenttest::Html;

namespace {

// Empty fixture class, so these tests share the setup and teardown of contenttest::ContentTest.
class TagActions : public contenttest::ContentTest {};

TEST_F(TagActions, TagIdsAndActions) {
  const CBLStyleVocabulary* v = StyleVocabulary();
  ASSERT_NE(nullptr, v);
  // Ids must match whatever letter case the name is written in. Here u, head, html and script have
  // records but no action, and wherever an action exists it reports the same tag id as its record.
  struct {
    const wchar_t* name;
    int32_t id;
    bool action;
  } cases[] = {
      {L"a", 2, true},      {L"body", 14, true},  {L"br", 15, true},   {L"head", 36, false},
      {L"h1", 37, true},    {L"hr", 43, true},    {L"html", 44, false}, {L"img", 47, true},
      {L"li", 53, true},    {L"ol", 61, true},    {L"p", 64, true},    {L"table", 79, true},
      {L"td", 81, true},    {L"tr", 87, true},    {L"ul", 90, true},   {L"var", 91, true},
      {L"image", 92, true}, {L"svg:image", 93, true}, {L"BODY", 14, true}, {L"Body", 14, true},
      {L"u", 89, false},    {L"object", 60, true}, {L"script", 70, false},
  };
  for (const auto& c : cases) {
    const BLTagRecord* r = v->FindTagRecord(c.name);
    ASSERT_NE(nullptr, r) << c.name;
    EXPECT_EQ(c.id, r->tagId) << c.name;
    EXPECT_EQ(c.action, r->action != nullptr) << c.name;
    if (r->action) EXPECT_EQ(c.id, r->action->TagId()) << c.name;
  }
  // These names get no record at all; they are the kind of element the parser tests show folding
  // their text into the surrounding item.
  for (const wchar_t* name : {L"section", L"nav", L"svg", L"math"}) EXPECT_EQ(nullptr, v->FindTagRecord(name)) << name;
}

TEST_F(TagActions, ParagraphNumbersAndContextFlags) {
  ContentBook book;
  // Paragraph numbers: the whole ul with its li and p shares number 1, and the next p takes 2. The
  // hr takes 3 on its own. The table and everything within it share 4, including the hr and br
  // inside the cell, and the ol takes 5. The flag field adds one bit for ul contents, another for
  // table contents and another for ol contents; text adds the low bit.
  ASSERT_EQ(0, book.ParseDocument(Html("", "<ul><li><p>a</p></li></ul><p>b</p><hr/>"
                                           "<table><tr><td><hr/>c<br/>d</td></tr></table><ol><li><sup>e</sup></li></ol>")));
  EXPECT_EQ(L"0 t4 g14 f0x0 p0\n"
            L"1 t7 g90 f0x200 p1\n2 t9 g53 f0x200 p1\n3 t5 g64 f0x200 p1\n4 t1 g0 f0x201 p1 \"a\"\n"
            L"5 t6 g64 f0x200 p1\n6 t10 g53 f0x200 p1\n7 t8 g90 f0x200 p1\n"
            L"8 t5 g64 f0x0 p2\n9 t1 g0 f0x1 p2 \"b\"\n10 t6 g64 f0x0 p2\n"
            L"11 t3 g43 f0x0 p3\n"
            L"12 t15 g79 f0x40 p4 table frame=0 rules=0\n13 t17 g87 f0x40 p4\n14 t17 g81 f0x40 p4\n"
            L"15 t3 g43 f0x40 p4\n16 t1 g0 f0x41 p4 \"c\"\n17 t3 g15 f0x40 p4\n18 t1 g0 f0x41 p4 \"d\"\n"
            L"19 t18 g81 f0x40 p4\n20 t18 g87 f0x40 p4\n21 t16 g79 f0x40 p4\n"
            L"22 t7 g61 f0x100 p5\n23 t9 g53 f0x100 p5\n24 t1 g0 f0x111 p5 \"e\"\n25 t10 g53 f0x100 p5\n"
            L"26 t8 g61 f0x100 p5\n",
            book.Dump());
}

TEST_F(TagActions, InlineElementsDisplayedAsBlocks) {
  ContentBook book;
  // Only the span with class blk is displayed as a block. It gets start and end items and opens
  // paragraph 2, and the text after it and the plain span stay inline in that same paragraph up to
  // the p end.
  ASSERT_EQ(0, book.ParseDocument(Html("<style>span.blk { display: block }</style>",
                                       "<p>a <span class='blk'>b</span> c <span>d</span></p>")));
  EXPECT_EQ(L"0 t4 g14 f0x0 p0\n1 t5 g64 f0x0 p1\n2 t1 g0 f0x1 p1 \"a \"\n3 t5 g73 f0x0 p2\n"
            L"4 t1 g0 f0x1 p2 \"b\"\n5 t6 g73 f0x0 p2\n6 t1 g0 f0x1 p2 \" c \"\n7 t1 g0 f0x1 p2 \"d\"\n"
            L"8 t6 g64 f0x0 p2\n",
            book.Dump());
}

TEST_F(TagActions, Images) {
  ContentBook book;
  // The img without src drops out, leaving "a b " as one run. The two img elements naming i.png
  // share one image item. The image element uses href over xlink:href. The object element uses
  // data and keeps its fallback text.
  ASSERT_EQ(0, book.ParseDocument(
                   Html("", "<p>a <img/> b <img src='../Images/i.png' width='50%' height='20' align='MIDDLE'/>"
                            "<img src='../Images/i.png'/><image xlink:href='c.jpg' href='d.jpg'/>"
                            "<object data='o.svg'>alt text</object></p>"),
                   {{"OEBPS/Images/i.png", "png"}}));
  EXPECT_EQ(L"0 t4 g14 f0x0 p0\n1 t5 g64 f0x0 p1\n2 t1 g0 f0x1 p1 \"a b \"\n"
            L"3 t2 g0 f0x4 p1 image=OEBPS/Images/i.png width=50/6 height=20/4 align=2\n"
            L"4 t2 g0 f0x4 p1 image=OEBPS/Images/i.png\n"
            L"5 t2 g0 f0x4 p1 image=OEBPS/Text/d.jpg\n"
            L"6 t2 g0 f0x4 p1 image=OEBPS/Text/o.svg \"alt text\"\n7 t6 g64 f0x0 p1\n",
            book.Dump());
  BLStyledPackage& b = book.Book();
  // Three images: i.png once for both references, plus d.jpg and o.svg, which get manifest items
  // although the fixture was given no entry for them.
  ASSERT_EQ(3u, b.images.size());
  EXPECT_STREQ(L"OEBPS/Images/i.png", b.images[0]->href.GetText());
  EXPECT_EQ(BL_ITEM_IMAGE, b.images[0]->kind);
  EXPECT_EQ(b.images[0], book.Item(3)->Payload()->image->item);
  EXPECT_EQ(BL_ITEM_IMAGE, b.pathMap.at(CWideString(L"OEBPS/Text/d.jpg"))->kind);
  EXPECT_EQ(0u, b.pathMap.count(CWideString(L"OEBPS/Text/c.jpg")));
}

TEST_F(TagActions, SpanValues) {
  struct {
    const wchar_t* value;
    int32_t colspan;
  } cases[] = {{L"3x", 3}, {L"0", 1}, {L"", 1}, {L"x3", 1}, {L"99999999999", 1000}, {L"1000", 1000},
               {L"1001", 1000}, {L"007", 7}};
  for (const auto& c : cases) EXPECT_EQ(c.colspan, SpanValue(c.value, 1000)) << c.value;
  // 4294967297 would wrap to 1 in 32 bits, yet the result is the 65534 cap, so overflow clamps.
  EXPECT_EQ(65534, SpanValue(L"4294967297", 65534));
  EXPECT_EQ(1, SpanValue(nullptr, 1000));
}

TEST_F(TagActions, TableRecords) {
  ContentBook book;
  // The cell's colspan of 99999999999 clamps to 1000, the same cap used in the SpanValue cases.
  // Caption, tbody, th and the self-closing tfoot each still get a start and an end item.
  ASSERT_EQ(0, book.ParseDocument(Html("", "<table border='1' width='80%' frame='BOX' rules='cols'>"
                                           "<caption align='top'>c</caption><tbody valign='top'>"
                                           "<tr><td colspan='99999999999' rowspan='2' align='right' width='10'>x</td>"
                                           "<th>y</th></tr></tbody><tfoot align='left'/></table>")));
  EXPECT_EQ(L"0 t4 g14 f0x0 p0\n"
            L"1 t15 g79 f0x40 p1 table frame=8 rules=4 border=1/4 width=80/6\n"
            L"2 t17 g17 f0x40 p1\n3 t1 g0 f0x41 p1 \"c\"\n4 t18 g17 f0x40 p1\n"
            L"5 t17 g80 f0x40 p1 cell align=1 valign=2 colspan=1 rowspan=1\n6 t17 g87 f0x40 p1\n"
            L"7 t17 g81 f0x40 p1 cell align=2 valign=3 colspan=1000 rowspan=2 width=10/4\n"
            L"8 t1 g0 f0x41 p1 \"x\"\n9 t18 g81 f0x40 p1\n10 t17 g84 f0x40 p1\n11 t1 g0 f0x41 p1 \"y\"\n"
            L"12 t18 g84 f0x40 p1\n13 t18 g87 f0x40 p1\n14 t18 g80 f0x40 p1\n15 t17 g83 f0x40 p1\n"
            L"16 t18 g83 f0x40 p1\n17 t16 g79 f0x40 p1\n",
            book.Dump());
}

TEST_F(TagActions, FramesetAndFrames) {
  ContentBook book;
  // A frameset document with no body: the frameset and each frame become items, and each frame
  // takes its own paragraph number. Only f.html, the one frame whose file exists, joins
  // frameDocuments and the spine map.
  ASSERT_EQ(0, book.ParseDocument("<html><head/><frameset cols='25%,75%' rows=''><frame src='f.html'/>"
                                  "<frame src='none.html'/><frame/></frameset></html>",
                                  {{"OEBPS/Text/f.html", Html("", "<p>f</p>")}}));
  EXPECT_EQ(L"0 t11 g35 f0x0 p1 frameset cols=2 rows=0\n1 t13 g34 f0x0 p2\n2 t13 g34 f0x0 p3\n3 t13 g34 f0x0 p4\n",
            book.Dump());
  const FramesetRecord* f = book.Item(0)->Frameset();
  ASSERT_NE(nullptr, f);
  EXPECT_EQ(6, f->columns[0].unit);
  EXPECT_EQ(75, f->columns[1].value);
  BLStyledPackage& b = book.Book();
  ASSERT_EQ(1u, b.frameDocuments.size());
  EXPECT_STREQ(L"OEBPS/Text/f.html", b.frameDocuments[0]->item->href.GetText());
  EXPECT_EQ(BL_ITEM_FRAME, b.frameDocuments[0]->item->kind);
  EXPECT_EQ(b.frameDocuments[0], b.spineMap.at(CWideString(L"OEBPS/Text/f.html")));
  // The frame document reads like any other.
  EXPECT_EQ(0, book.Parse(L"OEBPS/Text/f.html"));
  // Its one-paragraph body gives the same four items as any one-paragraph document.
  EXPECT_EQ(4u, b.frameDocuments[0]->structure->items.size());
}

TEST_F(TagActions, LinkedSheetsAndTheirImports) {
  std::string link = "<link rel='stylesheet' type='text/css' href='../Styles/s.css'/>";
  // s.css imports t.css by a relative path, so t.css resolves beside it in Styles. d.html links
  // the same sheet for the second parse.
  std::vector<ContentBook::Entry> sheets = {{"OEBPS/Styles/s.css", "@import url(t.css); p { color: red }"},
                                            {"OEBPS/Styles/t.css", ".k { font-style: italic }"},
                                            {"OEBPS/Text/d.html", Html(link, "<p class='k'>d</p>")}};
  ContentBook book;
  ASSERT_EQ(0, book.ParseDocument(Html(link, "<p class='k'>a</p>"), sheets));
  const __BLSTYLE* s = book.StyleOf(book.Item(2));
  EXPECT_EQ(255, s->Font()->colour.red);
  EXPECT_EQ(2, s->Font()->style);
  BLStyledPackage& b = book.Book();
  ManifestItem* css = b.pathMap.at(CWideString(L"OEBPS/Styles/s.css"));
  EXPECT_EQ(BL_ITEM_STYLE_SHEET, css->kind);
  EXPECT_EQ(BL_ITEM_STYLE_SHEET, b.pathMap.at(CWideString(L"OEBPS/Styles/t.css"))->kind);
  // A second document linking the sheet does not read it again, and still
  // applies it.
  css->kind = BL_ITEM_PLAIN;
  ASSERT_EQ(0, book.Parse(L"OEBPS/Text/d.html"));
  EXPECT_EQ(BL_ITEM_PLAIN, css->kind);
  EXPECT_EQ(2, book.StyleOf(book.Item(2, L"OEBPS/Text/d.html"))->Font()->style);

  // Each link is ignored: one has more than the single rel word, one has no type, and one has a
  // type other than text/css. The sheet's item stays plain and its red rule never applies.
  for (const char* ignored : {"<link rel='stylesheet alternate' type='text/css' href='../Styles/s.css'/>",
                              "<link rel='stylesheet' href='../Styles/s.css'/>",
                              "<link rel='StyleSheet' type='text/plain' href='../Styles/s.css'/>"}) {
    ContentBook other;
    ASSERT_EQ(0, other.ParseDocument(Html(ignored, "<p>a</p>"), sheets));
    EXPECT_EQ(BL_ITEM_PLAIN, other.Book().pathMap.at(CWideString(L"OEBPS/Styles/s.css"))->kind) << ignored;
    EXPECT_NE(255, other.StyleOf(other.Item(2))->Font()->colour.red) << ignored;
  }
}

}  // namespace
