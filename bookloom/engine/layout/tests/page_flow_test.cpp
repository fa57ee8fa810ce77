// Page flow over parsed documents with the layout library's fixed metrics
// (16 px text is 16 px high, baseline 12.8 px below the line top): page
// counts, margins and breaks, rules, list markers, floats, decorations as
// path items and hostile lengths.
#include "flow_fixture.h"

namespace {

using namespace flowtest;

// Builds one paragraph per number from from to to inclusive, so Paragraphs(1, 3) gives
// "<p>1</p><p>2</p><p>3</p>"; when from exceeds to the body is empty.
std::string Paragraphs(int from, int to) {
  std::string body;
  for (int i = from; i <= to; ++i) body += "<p>" + std::to_string(i) + "</p>";
  return body;
}

// ---- blocks, margins and page breaks ---------------------------------------

TEST_F(PageFlow, HundredParagraphsFillSevenPages) {
  // One hundred numbered paragraphs at 15 per page need 7 pages, the seventh holding only 91 to
  // 100.
  Open("", Paragraphs(1, 100));
  EXPECT_EQ(0, Layout());
  ASSERT_EQ(7u, book_->pages.size());
  // The page counter must have seen each page once and in order.
  EXPECT_EQ((std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7}), counter_.pages);
  for (int page = 1; page <= 7; ++page) {
    std::string expected;
    // A page's text is its numbers joined without separators, from (page - 1) * 15 + 1 up to page
    // * 15 but never past 100; page 7 expects "919293949596979899100".
    for (int i = (page - 1) * 15 + 1; i <= std::min(page * 15, 100); ++i) expected += std::to_string(i);
    EXPECT_EQ(Wide(expected), PlacedText(page)) << "page " << page;
  }
  // Body margin 8 on a page without margins; sibling margins of 17.92 add up.
  const Glyph one = Find(L'1');
  EXPECT_NEAR(8, one.x, 1e-9);
  EXPECT_NEAR(8 + 12.8, one.baseline, 1e-9);
  const Glyph two = Find(L'2');
  // The second baseline lies one 16 px line plus the first's bottom margin and the second's top
  // margin below the first, since sibling margins are summed rather than collapsed.
  EXPECT_NEAR(one.baseline + 16 + 2 * 17.92, two.baseline, 1e-9);
  ExpectConserved();
}

TEST_F(PageFlow, SpineDocumentsStartANewPageOnlyAfterContent) {
  // Four spine documents, the second with an empty body, to show that a document with no content
  // does not open a page of its own.
  Open("", {"<body><p>a</p></body>", "<body></body>", "<body><p>b</p></body>", "<body><p>c</p></body>"});
  EXPECT_EQ(0, Layout());
  // Only three pages result, because the empty document placed nothing.
  EXPECT_EQ(3u, book_->pages.size());
  EXPECT_EQ(1, Find(L'a').page);
  EXPECT_EQ(2, Find(L'b').page);
  EXPECT_EQ(3, Find(L'c').page);
  // firstPageOfSpine is indexed from 1 by spine position; the empty document's entry is the page
  // the next document starts on.
  EXPECT_EQ(1, book_->firstPageOfSpine[1]);
  EXPECT_EQ(2, book_->firstPageOfSpine[2]);  // empty: nothing stood on its page
  EXPECT_EQ(2, book_->firstPageOfSpine[3]);
  EXPECT_EQ(3, book_->firstPageOfSpine[4]);
}

TEST_F(PageFlow, PageBreaks) {
  // Class b forces a break before its block and class a forces one after it.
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
  // A break after d is recorded as a break before e, and a's requested break is dropped because it
  // already stands at the top of a page.
  EXPECT_EQ((std::vector<int32_t>{0, 0, 2, 0, 2}),
            (std::vector<int32_t>{pieces[0]->breakBefore, pieces[1]->breakBefore, pieces[2]->breakBefore,
                                  pieces[3]->breakBefore, pieces[4]->breakBefore}));
}

// Lines of one block follow each other by the line height, never closer
// than the text's own height; a number, `normal`, em and percentages are
// of the font size.
TEST_F(PageFlow, LineHeights) {
  // The gap is the line height, but never below the font size: 32 px text with a 10 px line height
  // still advances 32. Likewise 1.5 of 20 is 30, 2em of 10 is 20 and 250% of 10 is 25.
  struct Case {
    const char* css;
    double gap;  // baseline of "b" less baseline of "a"
  } cases[] = {
      {"p { font-size: 32px }", 32},
      {"p { font-size: 8px }", 8},
      {"p { font-size: 20px; line-height: 1.5 }", 30},
      {"p { font-size: 20px; line-height: normal }", 20},
      {"p { font-size: 10px; line-height: 2em }", 20},
      {"p { font-size: 10px; line-height: 250% }", 25},
      {"p { font-size: 20px; line-height: 40px }", 40},
      {"p { font-size: 32px; line-height: 10px }", 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.css);
    // Restart resets the fixture so each case lays out a fresh book.
    Restart();
    Open(c.css, "<p>a<br/>b</p>");
    EXPECT_EQ(0, Layout());
    EXPECT_NEAR(c.gap, Find(L'b').baseline - Find(L'a').baseline, 1e-9);
  }
}

// Each case: the style of two blocks; the second's glyph x and its baseline
// distance to the first's.
TEST_F(PageFlow, BlockGeometry) {
  // The cases cover sibling margins that add (20 + 30), a first child whose margin collapses with
  // its parent's (the larger 30 wins), and a 50 px block in a 100 px container. That block is
  // offset by (100 - 50) / 2 = 25 when centred and by 50 when right aligned. Max-width caps 80 to
  // 50, and the margin plus padding case gives x = 8 + 30 + 7 with 5 px added to the gap.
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
    Restart();
    Open(c.css, c.body);
    EXPECT_EQ(0, Layout());
    const Glyph a = Find(L'a');
    const Glyph b = Find(L'b');
    EXPECT_NEAR(c.x, b.x, 1e-9);
    EXPECT_NEAR(c.gap, b.baseline - a.baseline, 1e-9);
    ExpectConserved();
  }
}

// The page is 800 px high, so up to 200 px of top margin is absorbed at the start of a page. A 300
// px margin keeps 300 - 200 = 100 px above the first line.
TEST_F(PageFlow, AQuarterPageOfTopMarginIsAbsorbedAtTheStart) {
  const struct {
    const char* css;
    double baseline;
  } cases[] = {
      {"p { margin-top: 150px }", 8 + 12.8},
      {"p { margin-top: 200px }", 8 + 12.8},
      {"p { margin-top: 300px }", 8 + 100 + 12.8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.css);
    Restart();
    Open(c.css, "<p>a</p>");
    EXPECT_EQ(0, Layout());
    EXPECT_NEAR(c.baseline, Find(L'a').baseline, 1e-9);
  }
}

// The text starts at the larger of the page margin (10 here) and the body margin plus padding,
// e.g. 10 + 5 = 15. A body margin that would leave only 1 px of width (600 - 2 * 299.5) or of
// height (800 - 2 * 399.5) is ignored.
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
    Restart();
    // The book's page margins are all set to 10 before opening, so the body's insets are measured
    // against them.
    for (double& m : book_->margins) m = 10;
    Open(std::string(c.css) + " p { margin: 0 }", "<p>a</p>");
    EXPECT_EQ(0, Layout());
    EXPECT_NEAR(c.x, Find(L'a').x, 1e-9);
    EXPECT_NEAR(c.baseline, Find(L'a').baseline, 1e-9);
  }
}

// ClampRange narrows x0..x1 by the two insets. If the left inset alone would empty the range, the
// whole range is kept (0..100); if the right inset would cross the left, only the left one applies
// (60..100). A zero-width range stays as it is.
TEST_F(PageFlow, ClampRangeKeepsARangeWiderThanNothing) {
  struct Case {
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

// ---- lines ------------------------------------------------------------------

// At any width that holds its longest word, a word goes on after its
// apostrophe or closing quotation mark on the same line, and an opening
// parenthesis stays with what it opens.
TEST_F(PageFlow, LinesBreakNeitherAfterAnApostropheNorAfterAnOpeningParenthesis) {
  // The text mixes right single quotes, right double quotes, nested parentheses and CJK words, and
  // is repeated three times so that many widths break lines at different places.
  const std::string text = "It doesn’t matter: the package’s scripts (中文 or (see) this) say “don’t”, and we’re done. ";
  // Widths from 80 to 300 px in 6 px steps each put line ends at different points of the text.
  for (int width = 80; width <= 300; width += 6) {
    SCOPED_TRACE(width);
    Restart();
    Open("p { width: " + std::to_string(width) + "px }", "<p>" + text + text + text + "</p>");
    EXPECT_EQ(0, Layout());
    const std::vector<Glyph> glyphs = Glyphs();
    for (size_t i = 0; i + 1 < glyphs.size(); ++i) {
      const Glyph& a = glyphs[i];
      const Glyph& b = glyphs[i + 1];
      // A pair is bound after an opening parenthesis, or after U+2019 or U+201D when a letter
      // follows; sharing a page and a baseline means sharing a line.
      const bool bound = a.c == L'(' || ((a.c == 0x2019 || a.c == 0x201D) && std::iswalpha(b.c));
      if (bound) {
        EXPECT_TRUE(a.page == b.page && a.baseline == b.baseline) << "line break after glyph " << i;
      }
    }
    ExpectConserved();
  }
}

// At any width that holds its longest word, an opening bracket keeps what
// follows it on its line even across blanks, a closing bracket stays with
// what it closes, and no line breaks between the hyphens of an option.
TEST_F(PageFlow, LinesKeepBracketsAndDoubleHyphensWithTheirText) {
  // The text holds brackets with blanks inside them, a closing parenthesis right after CJK text,
  // and runs of double hyphens as in command-line options and times.
  const std::string text = "dnmalloc ( Dnmalloc Site) ok ( 8/ 9) [ 284] { x } (semi-)automatically どこへも) へ "
                           "pass --enable-deterministic at --:--:-- now. ";
  auto opens = [](wchar_t c) { return c == L'(' || c == L'[' || c == L'{'; };
  auto closes = [](wchar_t c) { return c == L')' || c == L']' || c == L'}'; };
  for (int width = 180; width <= 400; width += 6) {
    SCOPED_TRACE(width);
    Restart();
    Open("p { width: " + std::to_string(width) + "px }", "<p>" + text + text + text + "</p>");
    EXPECT_EQ(0, Layout());
    const std::vector<Glyph> glyphs = Glyphs();
    auto sameLine = [&](size_t i, size_t k) {
      return glyphs[i].page == glyphs[k].page && glyphs[i].baseline == glyphs[k].baseline;
    };
    for (size_t i = 0; i + 1 < glyphs.size(); ++i) {
      size_t next = i + 1;
      while (next + 1 < glyphs.size() && glyphs[next].c == L' ') ++next;
      // A closing bracket is bound to the glyph before it, and the second of two hyphens to the
      // first.
      const bool bound = closes(glyphs[i + 1].c) || (glyphs[i].c == L'-' && glyphs[i + 1].c == L'-');
      EXPECT_TRUE(!opens(glyphs[i].c) || sameLine(i, next)) << "line break after glyph " << i;
      EXPECT_TRUE(!bound || sameLine(i, i + 1)) << "line break after glyph " << i;
    }
    ExpectConserved();
  }
}

// ---- pages by division and the page limit ----------------------------------

TEST_F(PageFlow, AdvancePagesStepsLikeTheLoop) {
  Open("", "<p>a</p>");
  book_->margins[0] = 10;
  const double margins[4] = {10, 10, 0, 0};
  // The content height of 780 below a top margin of 10 puts the bottom of every page at 790.
  doc_->SetGeometry(margins, 780);
  // AdvancePages lowers y by 780 per page stepped until y is at most 790. For example, 790 + 780 *
  // 3.5 on page 2 steps four pages to page 6 with y = 400, and 790 + 780 * 4 on page 1 lands
  // exactly on 790 on page 5.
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
  // The furthest page reached by the cases is 6, so six pages exist.
  EXPECT_EQ(6u, book_->pages.size());
  EXPECT_FALSE(doc_->PageLimitReached());

  // A y of 1e12 would need far more pages than the limit allows.
  double y = 1e12;
  int32_t page = 1;
  AdvancePages(doc_, &y, &page);
  EXPECT_TRUE(doc_->PageLimitReached());
  // The page number goes one past the limit, which marks the overflow.
  EXPECT_EQ(kBLMaxPages + 1, page);
  EXPECT_EQ(6u, book_->pages.size());  // nothing is made past the limit
}

TEST_F(PageFlow, HostileLengthsEndWithinThePageLimit) {
  // A result of 8 goes with a reached page limit (checked below). A 1e12 px margin and 5000 px
  // lines hit the limit, while a 1e300 px high bordered block ends normally on one page.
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
    Restart();
    Open(c.css, c.body);
    EXPECT_EQ(c.result, Layout());
    EXPECT_EQ(c.result == 8, doc_->PageLimitReached());
    EXPECT_LE(book_->pages.size(), c.maxPages);
    // Whatever happens later, the first paragraph's glyph is still placed.
    EXPECT_EQ(L'a', Find(L'a').c);
  }
}

// ---- rules, list markers and floats ----------------------------------------

void ExpectElements(const std::vector<__BLPATHELEMENT>& elements, std::vector<std::vector<double>> expected) {
  ASSERT_EQ(expected.size(), elements.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(static_cast<int32_t>(expected[i][0]), elements[i].command);
    EXPECT_NEAR(expected[i][1], elements[i].x, 1e-9);
    EXPECT_NEAR(expected[i][2], elements[i].y, 1e-9);
  }
}

// The path commands as doubles, for use in expected rows.
const double M = BL_PATH_MOVE, L = BL_PATH_LINE, C = BL_PATH_CLOSE;

TEST_F(PageFlow, RulesTakeTheirStyleOverTheDefaults) {
  Open("p, div { margin: 0 } .c { text-align: center }"
       " hr.s { color: #ff0000; width: 100px; height: 3px; margin: 2px 0 4px }",
       "<p>a</p><hr/><p>b</p><div class='c'><hr class='s'/></div><p>c</p>");
  EXPECT_EQ(0, Layout());
  // a 0..16, 8 above the rule at 24, 8 below: b 32..48; 2 above: 50, 4 below: c at 54.
  EXPECT_NEAR(8 + 32 + 12.8, Find(L'b').baseline, 1e-9);
  EXPECT_NEAR(8 + 54 + 12.8, Find(L'c').baseline, 1e-9);
  std::vector<Path> paths = Paths();
  ASSERT_EQ(2u, paths.size());
  for (const Path& path : paths) {
    EXPECT_EQ(1, path.record.stroke);
    EXPECT_EQ(0, path.record.fill);
    EXPECT_EQ(1, path.record.dash);
  }
  // Sides are ordered by their records: the thinner, black rule first.
  EXPECT_DOUBLE_EQ(1, paths[0].record.strokeWidth);
  EXPECT_EQ(2, paths[0].record.strokeColour.kind);
  EXPECT_EQ(0, paths[0].record.strokeColour.red);
  // The default rule spans the full content width from 592 back to 8, at y 24 plus half its 1 px
  // stroke.
  ExpectElements(paths[0].elements, {{M, 592, 8 + 24.5}, {L, 8, 8 + 24.5}});
  EXPECT_DOUBLE_EQ(3, paths[1].record.strokeWidth);
  EXPECT_EQ(255, paths[1].record.strokeColour.red);
  // The styled rule is 100 px wide and centred in the 584 px content width, so it runs from 8 +
  // (584 - 100) / 2 = 250 to 350, at y 50 plus half its 3 px stroke.
  ExpectElements(paths[1].elements, {{M, 350, 8 + 50 + 1.5}, {L, 250, 8 + 50 + 1.5}});
  ExpectConserved();
}

// Each marker is five characters padded with blanks. Numbers a style cannot show come out as five
// blanks: 100 or 0 in two-digit decimals, 11 for type 7, 13 for type 8, 27 for type 11, and any
// number for type 1.
TEST_F(PageFlow, ListMarkerTexts) {
  struct Case {
    int32_t n;
    int32_t type;
    const wchar_t* text;
  } cases[] = {
      {1, 2, L"  \u2022  "},   {1, 3, L"  \u25e6  "},   {1, 4, L"  \u25aa  "},   {7, 5, L"  7. "},
      {42, 5, L" 42. "},       {7, 6, L" 07. "},        {99, 6, L" 99. "},       {100, 5, L"     "},
      {0, 5, L"     "},        {10, 7, L"  \u2179. "},  {11, 7, L"     "},       {12, 8, L"  \u216b. "},
      {13, 8, L"     "},       {3, 9, L"  \u03b3. "},   {26, 10, L"  z. "},      {27, 11, L"     "},
      {1, 1, L"     "},
  };
  for (const Case& c : cases) {
    // Five marker characters plus the terminator.
    wchar_t text[6];
    MakeListMarker(c.n, c.type, text);
    EXPECT_EQ(std::wstring(c.text), std::wstring(text)) << c.n << " " << c.type;
  }
}

TEST_F(PageFlow, ListMarkersStandOutsideOrStartTheFirstLine) {
  std::string items;
  // A hundred items, so that the last marker number exceeds what two decimal digits can hold.
  for (int i = 0; i < 100; ++i) items += "<li>x</li>";
  Open("ol { margin-top: 0; margin-bottom: 0 } p { margin: 0 } .in { list-style-position: inside }",
       "<ol><li>a</li><li><p>b</p></li></ol><ol class='in'><li>c</li></ol><ol>" + items + "</ol>");
  EXPECT_EQ(0, Layout());
  std::vector<Glyph> glyphs = Glyphs();
  // Outside: the marker stands left of the item on its first line.
  const Glyph a = Find(L'a');
  // The item text is indented 40 px from the body's 8 px edge.
  EXPECT_NEAR(8 + 40, a.x, 1e-9);
  const Glyph one = Find(L'1');
  EXPECT_NEAR(a.baseline, one.baseline, 1e-9);
  EXPECT_LT(one.x, a.x);
  EXPECT_GT(one.x, 8 + 5);
  const Glyph b = Find(L'b');
  const Glyph two = Find(L'2');
  EXPECT_NEAR(b.baseline, two.baseline, 1e-9);
  // Inside: the marker starts the first line and pushes the text along.
  const Glyph c = Find(L'c');
  EXPECT_GT(c.x, 8 + 40);
  // Exactly one '1' on c's baseline shows that the inside marker was placed inline with c's line.
  int32_t markerOne = 0;
  for (const Glyph& g : glyphs)
    if (g.c == L'1' && std::fabs(g.baseline - c.baseline) < 1e-9) ++markerOne;
  EXPECT_EQ(1, markerOne);
  // The hundredth item's marker is blank.
  StructureItem* last = nullptr;
  // The last list item start in the structure belongs to the hundredth item.
  for (StructureItem* item : structures_[0]->items)
    if (item->type == BL_SI_LIST_ITEM_START) last = item;
  ASSERT_TRUE(last && last->Payload());
  EXPECT_EQ(std::wstring(L"     "), last->Payload()->text.GetText());
  ExpectConserved();
}

// An item that starts with a block: its marker stands on the block's first
// line, at the top of a page and after other text alike.
TEST_F(PageFlow, AMarkerStandsOnItsItemsFirstLine) {
  // The three bodies put the item's block at the top of a page, after another paragraph, and
  // inside a padded div.
  for (const char* body : {"<ol><li><p>b</p></li></ol>", "<p>a</p><ol><li><p>b</p><p>c</p></li></ol>",
                           "<ol><li><div style='padding-top: 5px'><p>b</p></div></li></ol>"}) {
    SCOPED_TRACE(body);
    Restart();
    Open("", body);
    EXPECT_EQ(0, Layout());
    EXPECT_NEAR(Find(L'b').baseline, Find(L'1').baseline, 1e-9);
  }
}

TEST_F(PageFlow, FloatsShortenTheLinesBesideThem) {
  struct Case {
    const char* name;
    std::string body;
    // Floats are 100 px wide and text beside them starts 110 px from the body edge. In the first
    // case b sits beside the second float at 48 px, the three 16 px lines of the first float. A
    // float of 584 px fills the content width (592 - 8), so a moves below it.
    double aX, aBaseline, bX, bBaseline;
  } cases[] = {
      {"float block", "<div class='f'>F<br/>G<br/>H</div><p>aaa</p><div class='f'>I</div><p>b</p>",
       8 + 110, 8 + 12.8, 8 + 110, 8 + 48 + 12.8},
      {"float right", "<div class='r'>F</div><p>a</p><p>b</p>", 8, 8 + 12.8, 8, 8 + 16 + 12.8},
      {"float image", "<p><img class='f' src='a.png' alt=''/>a</p><p>b</p>", 8 + 110, 8 + 12.8, 8 + 110,
       8 + 16 + 12.8},
      {"as wide as its range", "<div class='w'>F</div><p>a</p><p>b</p>", 8, 8 + 16 + 12.8, 8, 8 + 32 + 12.8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    Open("p, div { margin: 0 } .f { float: left; width: 100px } .r { float: right; width: 100px }"
         " .w { float: left; width: 584px }",
         std::vector<std::string>{"<body>" + c.body + "</body>"}, {ziptest::ZipEntry{"OEBPS/a.png", "png", 0}});
    EXPECT_EQ(0, Layout());
    EXPECT_NEAR(c.aX, Find(L'a').x, 1e-9);
    EXPECT_NEAR(c.aBaseline, Find(L'a').baseline, 1e-9);
    EXPECT_NEAR(c.bX, Find(L'b').x, 1e-9);
    EXPECT_NEAR(c.bBaseline, Find(L'b').baseline, 1e-9);
    if (c.body.find("class='r'") != std::string::npos) {
      // A right float ends at the content's right edge, 592.
      EXPECT_NEAR(592 - 100, Find(L'F').x, 1e-9);
    }
    ExpectConserved();
  }
}

// ---- borders, backgrounds and path items -----------------------------------

TEST_F(PageFlow, BorderSidesBecomePolylines) {
  struct Case {
    const char* name;
    const char* css;
    // The block spans x 8..592 and y 8..24, one 16 px line. Four equal sides form one closed path,
    // while two adjacent sides form an open polyline through their shared corner.
    std::vector<std::vector<double>> elements;
  } cases[] = {
      {"four equal sides", ".b { border: 2px solid #ff0000 }",
       {{M, 8, 24}, {L, 8, 8}, {L, 592, 8}, {L, 592, 24}, {L, 8, 24}, {C, 1, 0}}},
      {"left and bottom", ".b { border-left: 2px solid; border-bottom: 2px solid }",
       {{M, 592, 24}, {L, 8, 24}, {L, 8, 8}}},
      {"top and right", ".b { border-top: 2px solid; border-right: 2px solid }",
       {{M, 8, 8}, {L, 592, 8}, {L, 592, 24}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    Open(std::string("div { margin: 0 } ") + c.css, "<div class='b'>a</div>");
    EXPECT_EQ(0, Layout());
    std::vector<Path> paths = Paths();
    ASSERT_EQ(1u, paths.size());
    EXPECT_EQ(1, paths[0].record.stroke);
    EXPECT_EQ(1, paths[0].record.dash);
    EXPECT_DOUBLE_EQ(2, paths[0].record.strokeWidth);
    EXPECT_EQ(1, paths[0].record.one);
    ExpectElements(paths[0].elements, c.elements);
    // Paths are in pixels, glyphs in millimetres.
    EXPECT_NEAR(8 * 25.4 / 96, static_cast<__BLTEXTITEM*>(book_->pages[0]->Items()[0]->record)->glyphs[0].x,
                1e-9);
  }
}

TEST_F(PageFlow, ABorderedBlockOverThreePages) {
  std::string lines;
  // At 49 lines of 16 px per 784 px page, 120 lines fill two pages and leave 22 for the third.
  for (int i = 0; i < 120; ++i) lines += "x<br/>";
  Open("div { margin: 0 } .b { border: 1px solid }", "<div class='b'>" + lines + "</div>");
  EXPECT_EQ(0, Layout());
  ASSERT_EQ(3u, book_->pages.size());
  std::vector<Path> paths = Paths();
  ASSERT_EQ(3u, paths.size());
  EXPECT_EQ(1, paths[0].page);
  // The first page's piece has left, top and right sides only; the bottom is left open where the
  // block continues.
  ExpectElements(paths[0].elements, {{M, 8, 792}, {L, 8, 8}, {L, 592, 8}, {L, 592, 792}});
  EXPECT_EQ(2, paths[1].page);
  // The middle page's piece has only the two vertical sides, drawn as separate subpaths.
  ExpectElements(paths[1].elements, {{M, 8, 792}, {L, 8, 8}, {M, 592, 8}, {L, 592, 792}});
  EXPECT_EQ(3, paths[2].page);
  // The bottom border lies 22 lines of 16 px below the page's top margin.
  const double end = 8 + 22 * 16;
  ExpectElements(paths[2].elements, {{M, 592, 8}, {L, 592, end}, {L, 8, end}, {L, 8, 8}});
  ExpectConserved();
}

TEST_F(PageFlow, TextDecorationsAndBackgrounds) {
  Open("p { margin: 0 } .u { text-decoration: underline line-through } .g { background-color: #00ff00 }"
       " body { background-color: #0000ff }",
       "<p>a<span class='u'>bc</span></p><p class='g'>d</p><p>e</p>");
  EXPECT_EQ(0, Layout());
  const Glyph b = Find(L'b');
  std::vector<Path> paths = Paths();
  ASSERT_EQ(3u, paths.size());
  // Inline borders, then block backgrounds (the paragraph's, the page's).
  const Path& line = paths[0];
  EXPECT_EQ(1, line.record.stroke);
  EXPECT_DOUBLE_EQ(1.0, line.record.strokeWidth);
  ASSERT_EQ(5u, line.elements.size());
  // The underline runs from x1 back to x0, and x0 must be b's start.
  const double x0 = line.elements[1].x, x1 = line.elements[0].x;
  EXPECT_NEAR(b.x, x0, 1e-9);
  EXPECT_GT(x1, x0);
  // The underline lies at the text's bottom (24) and the line-through at 16, both between the same
  // x ends.
  ExpectElements(line.elements, {{M, x1, 24}, {L, x0, 24}, {M, x0, 16}, {L, x1, 16}, {C, 0, 0}});
  for (size_t i = 1; i < 3; ++i) {
    EXPECT_EQ(0, paths[i].record.stroke);
    EXPECT_EQ(1, paths[i].record.fill);
  }
  EXPECT_EQ(255, paths[1].record.fillColour.green);
  // The d paragraph's background covers its 16 px line, 24..40, across the content width.
  ExpectElements(paths[1].elements, {{M, 8, 24}, {L, 592, 24}, {L, 592, 40}, {L, 8, 40}, {C, 1, 0}});
  EXPECT_EQ(255, paths[2].record.fillColour.blue);
  // The body's background covers the whole 600 x 800 page.
  ExpectElements(paths[2].elements, {{M, 0, 0}, {L, 600, 0}, {L, 600, 800}, {L, 0, 800}, {C, 1, 0}});
  ExpectConserved();
}

TEST_F(PageFlow, BodyBackgroundOnEveryPageOfItsDocument) {
  // Twenty paragraphs at 15 per page put the second document on pages 2 and 3, and only those
  // pages get its background.
  Open("", {"<body><p>a</p></body>", "<body style='background-color: #0000ff'>" + Paragraphs(1, 20) + "</body>",
            "<body><p>z</p></body>"});
  EXPECT_EQ(0, Layout());
  ASSERT_EQ(4u, book_->pages.size());
  std::vector<int32_t> pages;
  for (const Path& path : Paths()) pages.push_back(path.page);
  EXPECT_EQ((std::vector<int32_t>{2, 3}), pages);
}

TEST_F(PageFlow, EmissionOrderAndDroppedPages) {
  Open("p { margin: 0 } .u { text-decoration: underline; background-color: #00ff00 }"
       " .b { border: 3px dashed; background-color: #ff0000 }",
       "<p class='b'><span class='u'>a</span></p>");
  EXPECT_EQ(0, Layout());
  std::vector<Path> paths = Paths();
  ASSERT_EQ(4u, paths.size());
  // Inline border, inline background, block border, block background.
  EXPECT_DOUBLE_EQ(1.0, paths[0].record.strokeWidth);
  EXPECT_EQ(255, paths[1].record.fillColour.green);
  EXPECT_EQ(3, paths[2].record.dash);
  EXPECT_DOUBLE_EQ(3.0, paths[2].record.strokeWidth);
  EXPECT_EQ(255, paths[3].record.fillColour.red);

  // Decorations for a page the book does not have are dropped.
  const __BLSTYLEEXT* entry = nullptr;
  // The last block start in the structure gives the style entry used for the decorations added by
  // hand.
  for (StructureItem* item : structures_[0]->items)
    if (item->type == BL_SI_BLOCK_START) entry = doc_->StyleTable()->FindById(item->styleId);
  ASSERT_NE(nullptr, entry);
  // The box begins on page 9 of a one-page book, so every decoration added below targets a missing
  // page.
  BLBoxGeometry box;
  box.x0 = 8;
  box.x1 = 100;
  box.startPage = 9;
  box.endPage = 2000000000;
  box.yStart = 8;
  box.yEnd = 100;
  BLDecorationMaps* maps = DecorationMapsOf(doc_);
  AddBoxDecorations(doc_, maps, box, entry, false);
  AddInlineDecorations(doc_, maps, entry, BL_DECO_TEXT | BL_DECO_BORDER, 8, 8, 20, 20, 9, 584);
  AddRuleLine(doc_, maps, 9, 8, 100, 8, 1, __BLCOLOR());
  EmitBorderPaths(doc_, maps, true);
  EmitBorderPaths(doc_, maps, false);
  EmitBackgroundPaths(doc_, maps, true);
  EmitBackgroundPaths(doc_, maps, false);
  // The count is unchanged: each emission dropped the decorations for page 9.
  EXPECT_EQ(4u, Paths().size());
}

TEST_F(PageFlow, BorderWidthsTakeTheBooksResolutionAndFontSize) {
  struct Case {
    const char* css;
    int32_t resolution;
    double fontSize, stroke;
  } cases[] = {
      {".b { border: 3pt solid }", 300, 16, 12.5},
      {".b { border: 1em solid }", 96, 24, 24},
      {".b { border: 2px solid }", 300, 24, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.css);
    Restart();
    book_->resolution = c.resolution;
    book_->defaultFontSize = c.fontSize;
    Open(std::string("div { margin: 0 } ") + c.css, "<div class='b'>a</div>");
    EXPECT_EQ(0, Layout());
    std::vector<Path> paths = Paths();
    ASSERT_EQ(1u, paths.size());
    EXPECT_DOUBLE_EQ(c.stroke, paths[0].record.strokeWidth);
  }
}

// A floated list or table keeps its enclosing block open: the block's
// border goes round its own text and stops before the next block.
TEST_F(PageFlow, AFloatedListOrTableStaysInsideItsBlock) {
  for (const char* floated : {"<ul class='f'><li>x</li></ul>", "<table class='f'><tr><td>x</td></tr></table>"}) {
    SCOPED_TRACE(floated);
    Restart();
    // The float's width and zero margins keep it beside the text t inside the bordered div.
    Open("div, p { margin: 0 } .b { border: 2px solid } .f { float: left; width: 100px; margin: 0 }",
         std::string("<div class='b'>") + floated + "t</div><p>z</p>");
    EXPECT_EQ(0, Layout());
    std::vector<Path> paths = Paths();
    ASSERT_EQ(1u, paths.size());
    EXPECT_DOUBLE_EQ(2, paths[0].record.strokeWidth);
    // The border's vertical extent is taken over every element except close commands, which carry
    // no point.
    double top = 1e9, bottom = -1e9;
    for (const __BLPATHELEMENT& e : paths[0].elements)
      if (e.command != BL_PATH_CLOSE) {
        top = std::min(top, e.y);
        bottom = std::max(bottom, e.y);
      }
    EXPECT_LT(top, Find(L't').baseline);
    EXPECT_GT(bottom, Find(L't').baseline);
    EXPECT_GT(Find(L'z').baseline, bottom);
    ExpectConserved();
  }
}

TEST_F(PageFlow, BorderStrokeStyles) {
  struct Case {
    int32_t style, widthKind;
    double width;
    int32_t dash;
    double stroke;
  } cases[] = {
      {3, 2, 0, 2, 1.0}, {4, 3, 0, 3, 1.5}, {6, 4, 0, 4, 2.0}, {5, 1, 2.5, 1, 2.5},
      {7, 2, 0, 1, 1.0}, {10, 2, 0, 1, 1.0}, {1, 0, 0, 0, 0},  {0, 9, 0, 0, 0},
  };
  for (const Case& c : cases) {
    __BLBORDERSIDE side;
    side.style = c.style;
    side.widthKind = c.widthKind;
    side.width.unit = 4;
    side.width.value = c.width;
    // Starting both outputs at -1 makes a value the call leaves unset fail the check.
    int32_t dash = -1;
    double stroke = -1;
    BorderStrokeStyle(side, &dash, &stroke);
    EXPECT_EQ(c.dash, dash) << c.style;
    EXPECT_DOUBLE_EQ(c.stroke, stroke) << c.style;
  }
  // A null entry gives no inline decoration flags.
  EXPECT_EQ(0, InlineDecorationFlags(nullptr));
}

}  // namespace
