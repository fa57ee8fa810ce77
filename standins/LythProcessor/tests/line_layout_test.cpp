// Line breaking and placement with the fixed metrics, where every position
// can be worked out by hand: below U+0780 a character is half the size
// wide, a CJK character the size; a line is as tall as its line height.
#include <gtest/gtest.h>

#include "lyth_test_support.h"
#include "test_support.h"

using namespace lythtest;

namespace {

class FixedLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    SetEnvironmentVariableW(L"TAVIK_STANDIN_DIR", dir_.Path().c_str());
    testsupport::SetStandinControl(dir_.Path(), L"LythProcessor", "metrics", "fixed");
  }
  void TearDown() override { SetEnvironmentVariableW(L"TAVIK_STANDIN_DIR", nullptr); }

  // Per line, the characters it holds.
  static std::vector<std::wstring> Lines(const Laid& laid) {
    std::vector<std::wstring> lines;
    for (size_t i = 0; i < laid.items.size(); ++i) {
      if (laid.lines[i].index >= int(lines.size())) lines.resize(laid.lines[i].index + 1);
      lines[laid.lines[i].index] += laid.items[i].character ? wchar_t(laid.items[i].character) : L'#';
    }
    return lines;
  }

  testsupport::TempDir dir_;
};

TEST_F(FixedLayout, WordsBreakAfterTheBlankAndEveryCharacterIsReported) {
  Feeder feeder{Text(1, L"abcde fghij", 20, 24)};
  Laid laid = LayOut(feeder, 50);
  ASSERT_EQ(laid.status, kLayoutDone);
  ASSERT_EQ(laid.items.size(), 11u);
  for (int i = 0; i < 11; ++i) EXPECT_EQ(laid.items[i].id, i + 1);
  EXPECT_EQ(laid.Characters(), feeder.AllText());
  EXPECT_EQ(Lines(laid), (std::vector<std::wstring>{L"abcde ", L"fghij"}));
  // The blank ends line 1 without width; "f" starts line 2.
  EXPECT_EQ(laid.items[5].flags, kItemHangs);
  EXPECT_EQ(laid.items[5].advance, 0);
  EXPECT_EQ(laid.items[5].x, 50);
  EXPECT_EQ(laid.items[6].x, 0);
  EXPECT_EQ(laid.items[6].line, 1);
  EXPECT_EQ(laid.lines[0].top, 0);
  EXPECT_EQ(laid.lines[0].bottom, 24);
  EXPECT_EQ(laid.lines[6].top, 24);
  EXPECT_EQ(laid.height, 48);
  // Half the leading above: (24 - 20) / 2 + 0.8 x 20.
  EXPECT_EQ(laid.items[0].baseline, 18);
  EXPECT_EQ(laid.items[6].baseline, 42);
}

TEST_F(FixedLayout, BreakOpportunities) {
  struct Case {
    std::wstring text;
    double size, width;
    std::vector<std::wstring> lines;
  } cases[] = {
      {L"中文中文", 10, 25, {L"中文", L"中文"}},
      // A closing mark never starts a line: the character before it moves down with it.
      {L"中文、中", 10, 25, {L"中", L"文、", L"中"}},
      {L"中「文中", 10, 25, {L"中", L"「文", L"中"}},  // an opening mark never ends one
      {L"中中\x3063", 10, 25, {L"中", L"中\x3063"}},  // small kana
      {L"abc中文", 10, 30, {L"abc中", L"文"}},  // Latin next to CJK breaks between them
      {L"well-known fact", 10, 40, {L"well-", L"known ", L"fact"}},
      // A closing quotation mark is also the apostrophe: the word goes on after it.
      {L"a doesn\x2019t", 10, 40, {L"a ", L"doesn\x2019t"}},
      {L"a \x201C" L"b\x201D, c", 10, 25, {L"a ", L"\x201C" L"b\x201D, ", L"c"}},
      {L"中\x201D中", 10, 20, {L"中\x201D", L"中"}},  // CJK after it may still start a line
      {L"中(中", 10, 20, {L"中", L"(中"}},  // an opening parenthesis never ends a line
      // Nor do the blanks after an opening bracket; a closing one never starts a line.
      {L"ab ( cd ef)", 10, 30, {L"ab ", L"( cd ", L"ef)"}},
      {L"ab [ 284]", 10, 30, {L"ab ", L"[ 284]"}},
      {L"ab { cd }", 10, 30, {L"ab ", L"{ cd }"}},
      {L"a (semi-)auto", 10, 60, {L"a ", L"(semi-)auto"}},
      {L"x \x201E" L"ab\x201C cd", 10, 35, {L"x \x201E" L"ab\x201C ", L"cd"}},  // a German closing quote
      {L"どこへも) へ", 10, 40, {L"どこへ", L"も) へ"}},
      // No break before a hyphen-minus but after a blank; after one, a break stays.
      {L"pass --en", 10, 30, {L"pass ", L"--en"}},
      {L"t --:--:--", 10, 45, {L"t --:--", L":--"}},
      {std::wstring(30, L'a'), 10, 50, {std::wstring(10, L'a'), std::wstring(10, L'a'), std::wstring(10, L'a')}},
      {L"ab \x3000 cd", 10, 1000, {L"ab \x3000 cd"}},
      {L"\xD840\xDC00\xD840\xDC01", 10, 15, {L"\xD840\xDC00", L"\xD840\xDC01"}},  // pairs stay whole
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testsupport::Narrow(c.text));
    Feeder feeder{Text(100, c.text, c.size, 12)};
    Laid laid = LayOut(feeder, c.width);
    EXPECT_EQ(laid.status, kLayoutDone);
    EXPECT_EQ(Lines(laid), c.lines);
    EXPECT_EQ(laid.Characters(), feeder.AllText());
  }
}

TEST_F(FixedLayout, AGlyphWiderThanTheBoxTakesALineOfItsOwn) {
  Feeder feeder{Text(1, L"中中中", 10, 12)};
  Laid laid = LayOut(feeder, 5);
  EXPECT_EQ(laid.status, kLayoutOverflow);
  EXPECT_EQ(Lines(laid), (std::vector<std::wstring>{L"中", L"中", L"中"}));
  EXPECT_EQ(laid.height, 36);
}

TEST_F(FixedLayout, CarriageReturnLineFeedBreaksTheLine) {
  Feeder feeder{Text(1, L"ab\r\ncd\r\n\r\nef", 10, 12)};
  Laid laid = LayOut(feeder, 1000);
  EXPECT_EQ(Lines(laid), (std::vector<std::wstring>{L"ab\r\n", L"cd\r\n", L"\r\n", L"ef"}));
  EXPECT_EQ(laid.Characters(), feeder.AllText());
  EXPECT_EQ(laid.height, 48);  // the empty line keeps its height
  const BlockItemRecord* cr = laid.ById(3);
  ASSERT_TRUE(cr);
  EXPECT_EQ(cr->advance, 0);
  EXPECT_EQ(cr->x, 10);
  EXPECT_EQ(laid.lines[2].flags & kLineEndsWithBreak, kLineEndsWithBreak);
}

TEST_F(FixedLayout, FirstLineIndent) {
  RunSpec run = Text(1, L"abcd efgh ijkl", 10, 12);
  run->indent = 2;
  Feeder feeder{run};
  Laid laid = LayOut(feeder, 50);
  // 20 px of indent leave room for one word on line 1.
  EXPECT_EQ(Lines(laid), (std::vector<std::wstring>{L"abcd ", L"efgh ijkl"}));
  EXPECT_EQ(laid.items[0].x, 20);
  EXPECT_EQ(laid.ById(6)->x, 0);
}

TEST_F(FixedLayout, Alignment) {
  // "abcd efgh ijkl" at size 10 in 50 px: "abcd efgh " then "ijkl"; words are 20 px, blanks 5.
  struct Case {
    int32_t alignment;
    const wchar_t* text;
    int id;
    double x;
  } cases[] = {
      {kAlignLeft, L"abcd efgh ijkl", 6, 25},     {kAlignLeft, L"abcd efgh ijkl", 11, 0},
      {kAlignRight, L"abcd efgh ijkl", 1, 5},     {kAlignRight, L"abcd efgh ijkl", 11, 30},
      {kAlignCentre, L"abcd efgh ijkl", 1, 2.5},  {kAlignCentre, L"abcd efgh ijkl", 11, 15},
      {kAlignJustify, L"abcd efgh ijkl", 6, 30},  // the spare 5 px go to the one blank
      {kAlignJustify, L"abcd efgh ijkl", 11, 0},  // the last line stays
      {kAlignJustify, L"ab cd\r\nef", 4, 15},     // a line ended by CR LF stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "alignment " << c.alignment << " id " << c.id);
    RunSpec run = Text(1, c.text, 10, 12);
    run->alignment = c.alignment;
    Feeder feeder{run};
    Laid laid = LayOut(feeder, 50);
    const BlockItemRecord* item = laid.ById(c.id);
    ASSERT_TRUE(item);
    EXPECT_DOUBLE_EQ(item->x, c.x);
  }
}

TEST_F(FixedLayout, InlineObjectStandsOnTheBaseline) {
  Feeder feeder{Text(1, L"ab", 10, 12), Object(3, 30, 40), Text(4, L"cd", 10, 12)};
  Laid laid = LayOut(feeder, 100);
  ASSERT_EQ(laid.items.size(), 5u);
  const BlockItemRecord& object = laid.items[2];
  EXPECT_EQ(object.kind, kBlockItemObject);
  EXPECT_EQ(object.id, 3);
  EXPECT_EQ(object.character, 0);
  EXPECT_EQ(object.right - object.left, 30);
  EXPECT_EQ(object.bottom - object.top, 40);
  EXPECT_EQ(object.left, 10);
  EXPECT_EQ(object.bottom, object.baseline);
  EXPECT_GE(laid.lines[2].bottom, 40);
  EXPECT_EQ(laid.ById(4)->x, 40);
  EXPECT_EQ(laid.ById(4)->id, 4);
  EXPECT_EQ(laid.items[0].baseline, object.baseline);
  EXPECT_EQ(laid.Characters(), feeder.AllText());
}

TEST_F(FixedLayout, FloatsShortenTheLinesBesideThem) {
  // Lines are 20 px tall: the first three start inside the float's 50 px.
  for (bool right : {false, true}) {
    SCOPED_TRACE(right ? "right" : "left");
    Feeder feeder{Float(40, 50, right), Text(1, std::wstring(40, L'a'), 10, 20)};
    Laid laid = LayOut(feeder, 100);
    EXPECT_EQ(laid.items.size(), 40u);  // the placeholder is no item
    std::vector<std::wstring> lines = Lines(laid);
    ASSERT_EQ(lines.size(), 4u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(lines[i].size(), 12u) << i;
    EXPECT_EQ(lines[3].size(), 4u);
    for (int id : {1, 13, 25}) EXPECT_EQ(laid.ById(id)->x, right ? 0 : 40) << id;
    EXPECT_EQ(laid.ById(37)->x, 0);
  }
}

TEST_F(FixedLayout, AWordTooWideBesideAFloatGoesBelowIt) {
  Feeder feeder{Float(95, 30, false), Text(1, L"ab", 20, 20)};
  Laid laid = LayOut(feeder, 100);
  ASSERT_EQ(laid.items.size(), 2u);
  EXPECT_EQ(laid.lines[0].top, 30);
  EXPECT_EQ(laid.items[0].x, 0);
}

TEST_F(FixedLayout, LineHeightIsTheLargestOfItsRuns) {
  RunSpec sup = Text(3, L"2", 20, 30);
  sup->superscript = 1;
  sup->scriptSize = 20 / 1.2;
  RunSpec sub = Text(4, L"x", 20, 30);
  sub->subscript = 1;
  sub->scriptSize = 20 / 1.2;
  Feeder feeder{Text(1, L"ab", 10, 16), sup, sub};
  Laid laid = LayOut(feeder, 1000);
  EXPECT_DOUBLE_EQ(laid.height, 30);
  const BlockItemRecord* a = laid.ById(1);
  EXPECT_DOUBLE_EQ(laid.ById(3)->baseline, a->baseline - 20.0 / 3);
  EXPECT_DOUBLE_EQ(laid.ById(4)->baseline, a->baseline + 20.0 / 3);
  EXPECT_DOUBLE_EQ(laid.ById(3)->advance, 20 / 1.2 / 2);
}

TEST_F(FixedLayout, LinesAreNeverCloserThanTheirGlyphs) {
  // 32 px text given a 16 px line height wraps onto three lines 32 px apart.
  Feeder feeder{Text(1, L"aaaa bbbb cccc", 32, 16)};
  Laid laid = LayOut(feeder, 100);
  ASSERT_EQ(laid.LineCount(), 3);
  EXPECT_DOUBLE_EQ(laid.ById(6)->baseline - laid.ById(1)->baseline, 32);
  EXPECT_DOUBLE_EQ(laid.ById(11)->baseline - laid.ById(6)->baseline, 32);
  EXPECT_DOUBLE_EQ(laid.height, 96);
}

}  // namespace
