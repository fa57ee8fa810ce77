/*
 * Exercises the single-value CSS parsers, each of which reads a half-open range of wide characters
 * and writes into a target struct. Most cases fill the target with marker values first, so a test
 * can tell a field the parser wrote from one it left alone when the text is rejected. The fixture
 * builds the shared style tables once for the suite and stops them after it, since unit and
 * keyword lookups read those tables. The last test starts and stops them itself to show that a
 * restart gives the same answers.
 */
#include <gtest/gtest.h>

#include <cwchar>
#include <string>

#include "archive_fixture.h"
#include "css_values.h"
#include "style_tables_lifetime.h"

using ziptest::ArchiveFixture;
using ziptest::ZipEntry;

namespace {

class CssValues : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(StartStyleTables(nullptr)); }
  static void TearDownTestSuite() { StopStyleTables(); }
};

// Keeps its own copy of the text so both pointers stay valid while the object lives; e() is one
// past the last character.
struct Text {
  explicit Text(const std::wstring& s) : text(s) {}
  const wchar_t* b() const { return text.data(); }
  const wchar_t* e() const { return text.data() + text.size(); }
  std::wstring text;
};

bool Len(const __BLLENGTH& l, int32_t unit, double value) { return l.unit == unit && l.value == value; }

// Worked cases: "-.5in" shows that a minus sign and a bare leading dot are accepted, while "+1px"
// is rejected. "3 px" gives unit 4 like "12px", so a blank before the unit is skipped. "10MM"
// matches its unit regardless of case. "12foo" and "12px !important" keep the number with unit 2,
// the unit a bare "0" gets, instead of failing.
TEST_F(CssValues, Lengths) {
  struct {
    const wchar_t* text;
    bool ok;
    int32_t unit;
    double value;
  } cases[] = {
      {L"12px", true, 4, 12},   {L"0.8em", true, 3, 0.8}, {L"-.5in", true, 8, -0.5}, {L"50%", true, 6, 50},
      {L"10MM", true, 10, 10},  {L"0", true, 2, 0},       {L"12foo", true, 2, 12},   {L"3 px", true, 4, 3},
      {L"12px !important", true, 2, 12},
      {L"+1px", false, 0, 0},   {L"px", false, 0, 0},     {L"", false, 0, 0},        {L"-", false, 0, 0},
      {L".px", false, 0, 0},    {L"9e308px", false, 0, 0},
  };
  for (const auto& c : cases) {
    Text t(c.text);
    // Unit 7 and value 7 are markers that a rejected text must leave in place, as the else branch
    // checks.
    __BLLENGTH l{7, 7};
    EXPECT_EQ(c.ok, ParseLength(t.b(), t.e(), &l)) << c.text;
    if (c.ok) {
      EXPECT_TRUE(Len(l, c.unit, c.value)) << c.text << " " << l.unit << " " << l.value;
    } else {
      EXPECT_TRUE(Len(l, 7, 7)) << c.text;
    }
  }
  // A number of 400 digits is not finite either.
  Text big(std::wstring(400, L'9') + L"px");
  // Four hundred nines overflow a double, so this text is rejected like "9e308px" and the marker
  // survives.
  __BLLENGTH l{7, 7};
  EXPECT_FALSE(ParseLength(big.b(), big.e(), &l));
  EXPECT_TRUE(Len(l, 7, 7));
}

// Short hex doubles each digit, so "#abc" gives 0xaa = 170, 0xbb = 187, 0xcc = 204, and 50% scales
// to 127.5, kept as 127. Colour names match regardless of case ("Red"), but the function name does
// not ("RGB"). rgba(), transparent, out-of-range or negative channels, and extra, empty or
// trailing-junk arguments are all rejected.
TEST_F(CssValues, Colours) {
  struct {
    const wchar_t* text;
    bool ok;
    int32_t red, green, blue;
  } cases[] = {
      {L"#abc", true, 170, 187, 204},         {L"#0000ff", true, 0, 0, 255},
      {L"Red", true, 255, 0, 0},              {L"rgb(100%, 0%, 50%)", true, 255, 0, 127},
      {L"rgb( 1, 2, 3)", true, 1, 2, 3},      {L"rgb(1,2,3)", true, 1, 2, 3},
      {L"rgb(1%,0,255)", true, 1, 0, 255},
      {L"#abcd", false, 0, 0, 0},             {L"#ggg", false, 0, 0, 0},
      {L"rgb(1,2,300)", false, 0, 0, 0},      {L"rgb(1,2,3x)", false, 0, 0, 0},
      {L"rgb(99999999999,0,0)", false, 0, 0, 0}, {L"rgba(1,2,3,0.5)", false, 0, 0, 0},
      {L"transparent", false, 0, 0, 0},       {L"rgb(1,2,3,4)", false, 0, 0, 0},
      {L"rgb(1,,3)  ", false, 0, 0, 0},       {L"rgb(101%,0,0)", false, 0, 0, 0},
      {L"rgb(-1,2,3)", false, 0, 0, 0},       {L"RGB(1,2,3)", false, 0, 0, 0},
  };
  for (const auto& c : cases) {
    Text t(c.text);
    // Starting from kind 2, a rejected non-empty text must clear kind to 0, and a success must set
    // kind 2 with alpha 255.
    __BLCOLOR colour{2, 255, 9, 9, 9};
    EXPECT_EQ(c.ok, ParseColour(t.b(), t.e(), &colour)) << c.text;
    EXPECT_EQ(c.ok ? 2 : 0, colour.kind) << c.text;
    if (c.ok) {
      EXPECT_EQ(c.red, colour.red) << c.text;
      EXPECT_EQ(c.green, colour.green) << c.text;
      EXPECT_EQ(c.blue, colour.blue) << c.text;
      EXPECT_EQ(255, colour.alpha) << c.text;
    }
  }
  // An empty value does not touch the colour.
  __BLCOLOR kept{2, 255, 1, 2, 3};
  EXPECT_FALSE(ParseColour(L"", L"", &kept));
  EXPECT_EQ(2, kept.kind);
}

// Box shorthand follows the CSS side order: three values give top, then left and right, then
// bottom; two give top and bottom, then left and right; a fifth value is ignored. In "x 5px" the
// unreadable first word leaves top and bottom at unit 0, value 0, while 5px still sets both
// horizontal sides.
TEST_F(CssValues, BoxShorthandAndFourSides) {
  __BLEDGES m;
  Text t(L"1px 2px 3px");
  ParseBoxShorthand(t.b(), t.e(), &m);
  EXPECT_TRUE(Len(m.top, 4, 1) && Len(m.left, 4, 2) && Len(m.right, 4, 2) && Len(m.bottom, 4, 3));
  __BLEDGES p;
  Text two(L"4px 5px");
  ParseBoxShorthand(two.b(), two.e(), &p);
  EXPECT_TRUE(Len(p.top, 4, 4) && Len(p.bottom, 4, 4) && Len(p.left, 4, 5) && Len(p.right, 4, 5));
  __BLEDGES f;
  Text four(L"1px 2px 3px 4px 5px");
  ParseBoxShorthand(four.b(), four.e(), &f);
  EXPECT_TRUE(Len(f.top, 4, 1) && Len(f.right, 4, 2) && Len(f.bottom, 4, 3) && Len(f.left, 4, 4));
  __BLEDGES bad;
  Text oneBad(L"x 5px");
  ParseBoxShorthand(oneBad.b(), oneBad.e(), &bad);
  EXPECT_TRUE(Len(bad.top, 0, 0) && Len(bad.bottom, 0, 0) && Len(bad.left, 4, 5));

  // A style and a colour are set on the left side first, so the width parse can be shown to leave
  // them alone; "thin" gives width kind 2 on all four sides.
  __BLBORDER border;
  border.sides[BL_SIDE_LEFT].style = 3;
  border.sides[BL_SIDE_LEFT].colour = {2, 255, 1, 1, 1};
  Text thin(L"thin");
  ParseFourSideWidths(thin.b(), thin.e(), &border);
  for (const auto& s : border.sides) EXPECT_EQ(2, s.widthKind);
  EXPECT_EQ(3, border.sides[BL_SIDE_LEFT].style);
  EXPECT_EQ(2, border.sides[BL_SIDE_LEFT].colour.kind);
  Text styles(L"solid dotted");
  ParseFourSideStyles(styles.b(), styles.e(), &border);
  EXPECT_EQ(5, border.sides[BL_SIDE_TOP].style);
  EXPECT_EQ(3, border.sides[BL_SIDE_RIGHT].style);
  Text colours(L"red blue");
  ParseFourSideColours(colours.b(), colours.e(), &border);
  EXPECT_EQ(255, border.sides[BL_SIDE_BOTTOM].colour.red);
  EXPECT_EQ(255, border.sides[BL_SIDE_LEFT].colour.blue);
  // A side with a word of its own that is no colour becomes unset; one that
  // copies such a word keeps its colour.
  Text notColour(L"red nope");
  ParseFourSideColours(notColour.b(), notColour.e(), &border);
  EXPECT_EQ(0, border.sides[BL_SIDE_LEFT].colour.kind);
  EXPECT_EQ(2, border.sides[BL_SIDE_RIGHT].colour.kind);
  Text oneBadColour(L"nope");
  ParseFourSideColours(oneBadColour.b(), oneBadColour.e(), &border);
  EXPECT_EQ(2, border.sides[BL_SIDE_TOP].colour.kind);
}

TEST_F(CssValues, BorderAndSideShorthands) {
  __BLBORDER border;
  Text full(L"1px solid red");
  ParseBorderShorthand(full.b(), full.e(), &border);
  for (const auto& s : border.sides) {
    EXPECT_EQ(1, s.widthKind);
    EXPECT_TRUE(Len(s.width, 4, 1));
    EXPECT_EQ(5, s.style);
    EXPECT_EQ(2, s.colour.kind);
    EXPECT_EQ(255, s.colour.red);
  }
  Text noColour(L"1px solid");
  // Leaving out the colour clears every side's colour kind to 0 rather than keeping the red set
  // just before.
  ParseBorderShorthand(noColour.b(), noColour.e(), &border);
  for (const auto& s : border.sides) EXPECT_EQ(0, s.colour.kind);
  __BLBORDERSIDE side;
  // Parts may come in any order, and a word that fits no part is skipped, so "extra" does not make
  // the call fail; "thick" gives width kind 4.
  Text anyOrder(L"dashed thick #00f extra");
  EXPECT_TRUE(ParseSideShorthand(anyOrder.b(), anyOrder.e(), &side));
  EXPECT_EQ(4, side.style);
  EXPECT_EQ(4, side.widthKind);
  EXPECT_EQ(255, side.colour.blue);
  EXPECT_FALSE(ParseSideShorthand(L"", L"", &side));
}

TEST_F(CssValues, FontShorthand) {
  {
    __BLFONTSTYLE f;
    Text t(L"bold 12px Arial, sans-serif");
    ParseFontShorthand(t.b(), t.e(), &f);
    EXPECT_EQ(7, f.weight);
    EXPECT_EQ(1, f.sizeKind);
    EXPECT_TRUE(Len(f.size, 4, 12));
    ASSERT_EQ(2u, f.families.size());
    EXPECT_STREQ(L"Arial", f.families[0]);
    EXPECT_STREQ(L"sans-serif", f.families[1]);
  }
  {
    __BLFONTSTYLE f;
    // With a double-quoted family after the size, the size is expected with unit 2 instead of 4,
    // and no family is kept.
    Text t(L"12px \"Times New Roman\"");
    ParseFontShorthand(t.b(), t.e(), &f);
    EXPECT_EQ(1, f.sizeKind);
    EXPECT_TRUE(Len(f.size, 2, 12));
    EXPECT_TRUE(f.families.empty());
  }
  {
    __BLFONTSTYLE f;
    Text t(L"bold italic 12px serif");
    ParseFontShorthand(t.b(), t.e(), &f);
    EXPECT_EQ(7, f.weight);
    EXPECT_EQ(0, f.style);  // italic came too late for the style slot
    EXPECT_TRUE(Len(f.size, 4, 12));
    ASSERT_EQ(1u, f.families.size());
    EXPECT_STREQ(L"serif", f.families[0]);
  }
  {
    __BLFONTSTYLE f;
    // The part after the slash is the line height, here a bare number: unit 2, value 1.5. Style,
    // variant and weight fill their slots from the words before the size.
    Text t(L"italic small-caps 600 14px/1.5 'My Face'");
    ParseFontShorthand(t.b(), t.e(), &f);
    EXPECT_EQ(2, f.style);
    EXPECT_EQ(2, f.variant);
    EXPECT_EQ(6, f.weight);
    EXPECT_TRUE(Len(f.size, 4, 14));
    EXPECT_TRUE(Len(f.lineHeight, 2, 1.5));
    ASSERT_EQ(1u, f.families.size());
    EXPECT_STREQ(L"'My", f.families[0]);  // single quotes stay; the blank splits
  }
}

TEST_F(CssValues, FontSizeSpacingDecorationAlign) {
  __BLFONTSTYLE f;
  Text larger(L"larger");
  // "larger" is kept as a relative step, size kind 9 with step 2; a later length switches to size
  // kind 1.
  ParseFontSize(larger.b(), larger.e(), &f);
  EXPECT_EQ(9, f.sizeKind);
  EXPECT_EQ(2, f.sizeStep);
  Text em(L"0.8em");
  ParseFontSize(em.b(), em.e(), &f);
  EXPECT_EQ(1, f.sizeKind);
  EXPECT_TRUE(Len(f.size, 3, 0.8));

  __BLLENGTH spacing;
  // Keywords match regardless of case; "normal" is stored as a zero length with unit 2.
  EXPECT_TRUE(ParseSpacing(L"NORMAL", L"NORMAL" + 6, &spacing));
  EXPECT_TRUE(Len(spacing, 2, 0));

  struct {
    const wchar_t* text;
    int32_t bits;
  } decorations[] = {{L"underline overline", 5}, {L"none underline", 17}, {L"bogus", 0}, {L"line-through blink", 10}};
  for (const auto& d : decorations) {
    Text t(d.text);
    int32_t bits = 99;
    // Each case starts from 99, so even "bogus" must overwrite the bits, with 0; several words
    // combine into one value.
    ParseDecoration(t.b(), t.e(), &bits);
    EXPECT_EQ(d.bits, bits) << d.text;
  }

  __BLBOXSTYLE box;
  Text sup(L"super");
  ParseVerticalAlign(sup.b(), sup.e(), &box);
  EXPECT_EQ(6, box.verticalAlignKind);
  Text len(L"3px");
  ParseVerticalAlign(len.b(), len.e(), &box);
  EXPECT_EQ(0, box.verticalAlignKind);
  EXPECT_TRUE(Len(box.verticalAlign, 4, 3));

  int32_t align = -1;
  // Keyword table 1 matches "Center" regardless of case, giving 3; an unknown word returns false
  // and leaves the previous value.
  EXPECT_TRUE(ParseKeyword(L"Center", L"Center" + 6, 1, &align));
  EXPECT_EQ(3, align);
  EXPECT_FALSE(ParseKeyword(L"middle", L"middle" + 6, 1, &align));
  EXPECT_EQ(3, align);

  __BLTABLESTYLE table;
  Text sp(L"2px 3px");
  ParseBorderSpacing(sp.b(), sp.e(), &table);
  EXPECT_TRUE(Len(table.horizontalSpacing, 4, 2) && Len(table.verticalSpacing, 4, 3));
}

TEST_F(CssValues, FamilyLists) {
  std::vector<CWideString> families{CWideString(L"old")};
  Text t(L" \"Times New Roman\" , 'Arial', ,serif,");
  // The old list is replaced, not extended. Blanks around items are trimmed, double quotes are
  // removed and single quotes kept. Empty items, including the one after the trailing comma, are
  // dropped.
  ParseFamilyList(t.b(), t.e(), &families);
  ASSERT_EQ(3u, families.size());
  EXPECT_STREQ(L"Times New Roman", families[0]);
  EXPECT_STREQ(L"'Arial'", families[1]);
  EXPECT_STREQ(L"serif", families[2]);
}

TEST_F(CssValues, BackgroundPositionAndShorthand) {
  {
    __BLBACKGROUND bg;
    Text t(L"10px");
    // One value sets the horizontal part and puts the vertical part at 50% (unit 6).
    ParseBackgroundPosition(t.b(), t.e(), &bg);
    EXPECT_TRUE(Len(bg.horizontal, 4, 10));
    EXPECT_TRUE(Len(bg.vertical, 6, 50));
  }
  {
    __BLBACKGROUND bg;
    Text t(L"foo");
    // An unknown word, and a list of three values, are both rejected and leave both parts at unit
    // 0.
    ParseBackgroundPosition(t.b(), t.e(), &bg);
    EXPECT_TRUE(Len(bg.horizontal, 0, 0));
    EXPECT_TRUE(Len(bg.vertical, 0, 0));
    Text three(L"top left 5px");
    ParseBackgroundPosition(three.b(), three.e(), &bg);
    EXPECT_TRUE(Len(bg.horizontal, 0, 0));
  }
  BLUrlContext none;
  {
    __BLBACKGROUND bg;
    bg.colour = {2, 255, 1, 2, 3};
    Text t(L"url(a.png) no-repeat");
    // With a default context, which has no book or container, url(a.png) is stored as plain
    // "a.png"; the colour left out of the shorthand drops back to kind 0.
    ParseBackgroundShorthand(t.b(), t.e(), none, &bg);
    EXPECT_STREQ(L"a.png", bg.imageUrl);
    EXPECT_EQ(2, bg.repeat);
    EXPECT_EQ(0, bg.colour.kind);
  }
  {
    __BLBACKGROUND bg;
    Text t(L"top left");
    ParseBackgroundShorthand(t.b(), t.e(), none, &bg);
    EXPECT_TRUE(Len(bg.horizontal, 6, 0));
    EXPECT_TRUE(Len(bg.vertical, 6, 0));
  }
  {
    __BLBACKGROUND bg;
    Text t(L"#fff fixed");
    ParseBackgroundShorthand(t.b(), t.e(), none, &bg);
    EXPECT_EQ(2, bg.colour.kind);
    EXPECT_EQ(2, bg.attachment);
  }
}

TEST_F(CssValues, ListStyleShorthand) {
  BLUrlContext none;
  __BLLISTSTYLE list;
  Text t(L"square inside url(b.png)");
  ParseListStyleShorthand(t.b(), t.e(), none, &list);
  EXPECT_EQ(4, list.type);
  EXPECT_EQ(1, list.position);
  EXPECT_STREQ(L"b.png", list.imageUrl);
  __BLLISTSTYLE only;
  Text inside(L"inside");
  ParseListStyleShorthand(inside.b(), inside.e(), none, &only);
  EXPECT_EQ(0, only.type);
  EXPECT_EQ(1, only.position);
}

TEST_F(CssValues, UrlListFindsAndCreatesItems) {
  ArchiveFixture f;
  ASSERT_EQ(0, f.Open({ZipEntry{"OEBPS/img/a.png", "png", 0}, ZipEntry{"OEBPS/fonts/f.ttf", "ttf", 0},
                       ZipEntry{"OEBPS/img/listed.png", "png", 0}}));
  BLPackage book;
  auto* listed = new ManifestItem();
  listed->href = L"OEBPS/img/listed.png";
  book.pathMap[listed->href] = listed;
  // The sheet path gives the folder that relative urls resolve against: "../img/a.png" from
  // OEBPS/css/s.css becomes OEBPS/img/a.png.
  BLUrlContext context{&book, f.Container(), CWideString(L"OEBPS/css/s.css")};
  std::vector<CWideString> urls;
  std::vector<ManifestItem*> items;

  Text t(L"url(../img/a.png) url( \"../img/listed.png\" ) url(../img/none.png) url('../img/a.png') url() url(\" \")");
  // Of the six urls, url() and the blank quoted one are dropped, leaving four. Blanks and double
  // quotes inside url() are stripped, while single quotes become part of the path. Only a.png and
  // listed.png give items: none.png is not in the archive and the quoted path matches nothing, so
  // the map grows by exactly one.
  ParseUrlList(t.b(), t.e(), context, BL_URL_IMAGE, &urls, &items);
  ASSERT_EQ(4u, urls.size());
  EXPECT_STREQ(L"OEBPS/img/a.png", urls[0]);
  EXPECT_STREQ(L"OEBPS/css/'../img/a.png'", urls[3]);  // single quotes stay
  ASSERT_EQ(2u, items.size());
  EXPECT_EQ(BL_URL_IMAGE, items[0]->kind);
  EXPECT_STREQ(L"OEBPS/img/a.png", items[0]->href);
  EXPECT_EQ(listed, items[1]);
  EXPECT_EQ(BL_URL_IMAGE, listed->kind);  // kind 0 takes the kind
  EXPECT_EQ(2u, book.pathMap.size());  // no item for what the archive lacks

  // A second call finds the same item; a kind already set stays.
  std::vector<ManifestItem*> again;
  // The end pointer 17 characters in, 4 + 12 + 1, covers just the first url.
  ParseUrlList(t.b(), t.b() + 17, context, BL_URL_FONT, &urls, &again);
  ASSERT_EQ(1u, again.size());
  EXPECT_EQ(items[0], again[0]);
  EXPECT_EQ(BL_URL_IMAGE, again[0]->kind);

  Text font(L"url(../fonts/f.ttf) format('truetype')");
  // items held two entries before this call; the expected count of one shows that each call
  // replaces the list, and that format('truetype') adds no item.
  ParseUrlList(font.b(), font.e(), context, BL_URL_FONT, &urls, &items);
  ASSERT_EQ(1u, items.size());
  EXPECT_EQ(BL_URL_FONT, items[0]->kind);

  // Image slots: an item sets url and item; a url alone only the url.
  CWideString url;
  ManifestItem* item = nullptr;
  Text quoted(L"url('x.png')");
  // Because the quotes stay in the path, no item matches; the call still returns true, sets the
  // url and leaves item null.
  EXPECT_TRUE(ParseImageReference(quoted.b(), quoted.e(), context, &url, &item));
  EXPECT_STREQ(L"OEBPS/css/'x.png'", url);
  EXPECT_EQ(nullptr, item);
  EXPECT_FALSE(ParseImageReference(L"url()", L"url()" + 5, context, &url, &item));
  EXPECT_FALSE(ParseImageReference(L"URL(a)", L"URL(a)" + 6, context, &url, &item));
  Text found(L"url(../img/a.png)");
  EXPECT_TRUE(ParseImageReference(found.b(), found.e(), context, &url, &item));
  EXPECT_EQ(book.pathMap[CWideString(L"OEBPS/img/a.png")], item);
}

TEST_F(CssValues, SplitterRules) {
  auto split = [](const wchar_t* s, wchar_t sep, bool protect) {
    return SplitCssValue(s, s + std::wcslen(s), sep, protect);
  };
  EXPECT_EQ((std::vector<std::wstring>{L"a", L"b"}), split(L"  a   b ", L' ', true));
  EXPECT_EQ((std::vector<std::wstring>{L"a(x y)", L"b"}), split(L"a(x y) b", L' ', true));
  EXPECT_EQ((std::vector<std::wstring>{L"a(x", L"y)", L"b"}), split(L"a(x y) b", L' ', false));
  EXPECT_EQ((std::vector<std::wstring>{L"a", L"b(c d"}), split(L"a b(c d", L' ', true));
  // With ',' and no protection, a doubled separator is not collapsed: the second comma begins the
  // next piece, ",b".
  EXPECT_EQ((std::vector<std::wstring>{L"a", L",b"}), split(L"a,,b", L',', false));
}

// Every parser survives hostile text: nothing read outside it, targets left
// as the rules say.
TEST_F(CssValues, HostileInput) {
  BLUrlContext none;
  std::wstring texts[] = {L"", L"   \t ", L"url(", L"rgb(1,2", L"(", std::wstring(10000, L','),
                          std::wstring(1 << 20, L'w'), L"-/12px", L"#", L"\"", L"url(\"", L"/ / /"};
  for (const std::wstring& s : texts) {
    // The text lives in an exact-size buffer so that a read past it shows up.
    std::unique_ptr<wchar_t[]> exact(new wchar_t[s.size() + 1]);
    std::copy(s.begin(), s.end(), exact.get());
    // The sentinel sits right after the text instead of a terminator, so a parser that read past
    // e() would see 'Q' rather than an end.
    exact[s.size()] = L'Q';
    const wchar_t* b = exact.get();
    const wchar_t* e = b + s.size();
    // One style record takes every parser's output through its Edit accessors; the checks after
    // the calls confirm that no text here sets a margin, a border width or a list image.
    __BLSTYLE style;
    __BLFONTSTYLE* font = style.EditFont();
    __BLLENGTH length{5, 5};
    ParseLength(b, e, &length);
    __BLCOLOR colour{2, 255, 1, 1, 1};
    ParseColour(b, e, &colour);
    ParseFontSize(b, e, font);
    ParseFontShorthand(b, e, font);
    ParseFamilyList(b, e, &font->families);
    ParseDecoration(b, e, &style.EditText()->decoration);
    ParseVerticalAlign(b, e, style.EditBox());
    ParseBoxShorthand(b, e, style.EditMargin());
    ParseBorderShorthand(b, e, style.EditBorder());
    ParseFourSideColours(b, e, style.EditBorder());
    ParseFourSideWidths(b, e, style.EditBorder());
    ParseFourSideStyles(b, e, style.EditBorder());
    ParseBorderSpacing(b, e, style.EditTable());
    ParseBackgroundPosition(b, e, style.EditBackground());
    ParseBackgroundShorthand(b, e, none, style.EditBackground());
    ParseListStyleShorthand(b, e, none, style.EditList());
    // The length marker 5 must survive every text, so none of these texts is a valid length; the
    // colour is checked only for the empty text, the one case where it must stay untouched.
    EXPECT_EQ(5, length.unit) << s.size();
    EXPECT_EQ(0, style.Margin()->top.unit) << s.size();
    EXPECT_EQ(0, style.Border()->sides[0].widthKind) << s.size();
    EXPECT_TRUE(style.List()->imageUrl.IsEmpty());
    if (s.empty()) EXPECT_EQ(2, colour.kind);
  }
}

// Stopping and starting the tables again gives the same answers.
TEST(StyleTables, StartStopStartAgain) {
  // Collects one answer per table: the colour and unit lookups, the default style's font weight
  // (or -1 when there is none), and whether the empty style still has no font group.
  auto answers = [] {
    std::vector<int32_t> out;
    __BLCOLOR c;
    ParseColour(L"teal", L"teal" + 4, &c);
    out.push_back(c.kind);
    out.push_back(c.green);
    __BLLENGTH l;
    ParseLength(L"2pc", L"2pc" + 3, &l);
    out.push_back(l.unit);
    out.push_back(DefaultStyle() ? DefaultStyle()->Font()->weight : -1);
    out.push_back(EmptyStyle() && !EmptyStyle()->Font() ? 1 : 0);
    return out;
  };
  ASSERT_TRUE(StartStyleTables(nullptr));
  ASSERT_TRUE(StartStyleTables(nullptr));  // a second start keeps what is built
  std::vector<int32_t> first = answers();
  StopStyleTables();
  EXPECT_EQ(nullptr, StyleVocabulary());
  EXPECT_EQ(nullptr, DefaultStyle());
  __BLLENGTH l{0, 0};
  ParseLength(L"2pc", L"2pc" + 3, &l);
  EXPECT_EQ(2, l.unit);  // without the tables no unit is known
  ASSERT_TRUE(StartStyleTables(nullptr));
  EXPECT_EQ(first, answers());
  EXPECT_EQ((std::vector<int32_t>{2, 128, 11, 4, 1}), first);
  StopStyleTables();
}

}  // namespace
