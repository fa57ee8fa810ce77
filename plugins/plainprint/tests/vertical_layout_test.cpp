// Vertical pages: columns from right to left, runs of one kind, symbols set
// one by one, the header column and Chinese page numerals. A4 at 11 points:
// a column holds 714.33 points, a single-byte character advances 5.94
// points, a two-byte character 11. Texts are given in GBK (ANSI input).
#include <gtest/gtest.h>

#include <cstring>

#include "plainprint_host.h"

using pptest::Options;
using pptest::Typeset;

namespace {

// Expected PostScript lines, compared in order against the typeset output.
typedef std::vector<std::string> Lines;

// Turns a UTF-8 literal into ANSI code-page bytes, the form the cases below expect both in and
// out.
std::string Gbk(const char* utf8) { return pptest::Utf8ToAnsi(utf8); }

// Each case sets LYINGDOWN to 1 and then applies its own extra settings; more is captured by
// value, so the returned lambda holds its own copy.
Options Vertical(std::function<void(plugin::TextPlugInParameters*)> more = nullptr) {
  Options o;
  o.params = [more](plugin::TextPlugInParameters* p) {
    p->LYINGDOWN = 1;
    if (more) more(p);
  };
  return o;
}

// Concatenates expected line lists; a is taken by value, so the caller's list is left unchanged.
Lines operator+(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// An upright run, or an upright symbol, with the body's advance array.
Lines Up(const std::string& bytes) { return {"(" + bytes + ") w yshow"}; }
// Single-byte text (or a symbol) turned along the column, at 11 or 10 points.
Lines Turned(const std::string& bytes, bool header = false) {
  // The offsets are 0.2 and 0.8 of the font size: 2 and 8 at the header's 10 points, and 2.2 and
  // 8.8 at the body's 11.
  if (header)
    return {"2.000000 8.000000 rmoveto", "-90 rotate", "(" + bytes + ")show", "90 rotate",
            "-2.000000 -8.000000 rmoveto"};
  return {"2.200000 8.800000 rmoveto", "-90 rotate", "(" + bytes + ")show", "90 rotate", "-2.200000 -8.800000 rmoveto"};
}
// At 11 points the symbol moves 2.75 right and 5.5 down into the cell corner, and [0]xshow gives
// it no advance. Coming back 16.5 then leaves the pen one full 11-point cell lower.
Lines Corner(const std::string& bytes) {
  return {"2.750000 5.500000 rmoveto", "(" + bytes + ")[0]xshow", "-2.750000 -16.500000 rmoveto"};
}

// Columns step 13.2 points leftwards (1.2 × 11). The y, 745.850403, is the first baseline less the
// font size.
const char kColumn2[] = "528.555908 745.850403 moveto";
const char kColumn3[] = "515.355896 745.850403 moveto";
const char kColumn4[] = "502.155884 745.850403 moveto";

// The do-while makes the macro a single statement, and a failure names the case and the first
// differing line.
#define EXPECT_LINES(actual, expected, what)                                                     \
  do {                                                                                           \
    std::string difference;                                                                      \
    EXPECT_TRUE(pptest::SameLines(actual, expected, &difference)) << what << ": " << difference; \
  } while (0)

}  // namespace

TEST(VerticalLayout, BodyRuns) {
  const std::string zhong = Gbk("中");
  std::string column;
  // 64 ideographs take 704 of the column's 714.33 points, so the 65th (715) overflows and starts
  // the second column.
  for (int i = 0; i < 64; ++i) column += zhong;
  auto filter = [](plugin::TextPlugInParameters* p) { p->FILTER = 1; };
  // In the tab case, the expected 23.76-point move down equals four single-byte advances of 5.94.
  struct Case {
    const char* name;
    std::string text;
    Options options;
    Lines body;
  } cases[] = {
      {"ideographs upright, Latin turned", Gbk("中文ABC中"), Vertical(), Up(Gbk("中文")) + Turned("ABC") + Up(zhong)},
      {"corner placement", Gbk("你好。"), Vertical(), Up(Gbk("你好")) + Corner(Gbk("。"))},
      {"upright and turned symbols", Gbk("「」Ａ"), Vertical(),
       Up("") + Up(Gbk("「")) + Up("") + Up(Gbk("」")) + Up("") + Turned(Gbk("Ａ"))},
      {"the lead byte 0xAA and above stands upright", "\xAA\x40", Vertical(), Up("") + Up("\xAA\x40")},
      {"curly quotes become corner brackets", Gbk("“引”‘号’"), Vertical(),
       Up("") + Up("\xA6\xEA") + Up(Gbk("引")) + Up("\xA6\xEB") + Up("") + Up("\xA6\xE8") + Up(Gbk("号")) +
           Up("\xA6\xE9")},
      {"symbol second bytes escaped", "\xA2(\xA2)\xA2\\\xAA(", Vertical(),
       Up("") + Turned("\xA2\\(") + Up("") + Turned("\xA2\\)") + Up("") + Turned("\xA2\\\\") + Up("") + Up("\xAA\\(")},
      {"ideograph second bytes escaped", "\xB0(\xB0\\", Vertical(), Up("\xB0\\(") + Up("\xB0\\\\")},
      {"a full column moves on to the next", column + zhong + zhong, Vertical(),
       Up(column) + Lines{kColumn2} + Up(zhong + zhong)},
      {"tab ends a run of either kind, downwards", zhong + "\tA", Vertical(),
       Up(zhong) + Lines{"0 -23.760000 rmoveto"} + Turned("A")},
      {"blank columns kept", "a\r\n\r\n\r\nb", Vertical(),
       Turned("a") + Lines{kColumn2} + Turned("") + Lines{kColumn3} + Turned("") + Lines{kColumn4} + Turned("b")},
      {"blank columns filtered", "a\r\n\r\n\r\nb", Vertical(filter), Turned("a") + Lines{kColumn2} + Turned("b")},
      {"end byte ends ANSI text", zhong + "\x1A" + zhong, Vertical(), Up(zhong + "\\032")},
  };
  // Every case is typeset on its own, and only the body lines of the output are compared.
  for (const Case& c : cases) {
    EXPECT_LINES(pptest::BodyLines(Typeset(c.text, c.options).ps), c.body, c.name);
  }
}

TEST(VerticalLayout, HeaderColumnWithItsRule) {
  // The rule rises to 3 points below the first baseline, 756.850403. The body then starts 5.5 + 11
  // points further left and 11 points lower, at 523.255920.
  const Lines rule = {"-3 10.000000 rmoveto", "539.755920 753.850403 lineto", "stroke", "523.255920 742.850403 moveto"};
  // In the second case, CR LF ends the header's only column, so X is never shown. In the third, a
  // lone lead byte at the header's end stops it after AB.
  struct Case {
    std::string header;
    Lines head;
  } cases[] = {
      {"", {"541.755920 745.850403 moveto"}},
      {Gbk("竖排 H\r\nX"), Lines{"FontExtra setfont", "542.755920 746.850403 moveto", "(" + Gbk("竖排") + ") h yshow"} +
                               Turned(" H", true) + rule},
      {"AB\xB0", Lines{"FontExtra setfont", "542.755920 746.850403 moveto"} + Turned("AB", true) + rule},
  };
  for (const Case& c : cases) {
    // The header is copied into the parameter record, where the typesetter reads it when each page
    // begins.
    std::string ps =
        Typeset("body", Vertical([&](plugin::TextPlugInParameters* p) { strcpy(p->HEADER, c.header.c_str()); })).ps;
    size_t from = ps.find("%%Page: 1\r\n%%BeginPageSetup\r\n%%EndPageSetup\r\n");
    ASSERT_NE(from, std::string::npos) << "the page number is written once";
    size_t to = ps.find("FontContext setfont\r\n", from);
    // The three page-setup lines are skipped, leaving what the header adds before the body font is
    // selected.
    Lines all = pptest::Lines(ps.substr(from, to - from));
    EXPECT_LINES(Lines(all.begin() + 3, all.end()), c.head, c.header);
  }
}

TEST(VerticalLayout, PageNumbersInChineseNumerals) {
  std::string text;
  // Every line is its own column, so 4000 lines make well over a hundred pages.
  for (int i = 0; i < 4000; ++i) text += "x\r\n";
  std::string ps = Typeset(text, Vertical()).ps;
  // Stops the test early if page 105 is missing, rather than failing every lookup below.
  ASSERT_GE(pptest::PageCount(ps), 105);
  struct Case {
    int page;
    const char* numerals;
    const char* moveto;
  } cases[] = {
      {9, "九", "42.519684 53.519684 moveto"},
      {10, "一零", "42.519684 64.519684 moveto"},
      {100, "一零零", "42.519684 75.519684 moveto"},
      {105, "一零五", "42.519684 75.519684 moveto"},
  };
  for (const Case& c : cases) {
    size_t page = ps.find("%%Page: " + std::to_string(c.page) + "\r\n");
    ASSERT_NE(page, std::string::npos) << c.page;
    size_t foot = ps.find("showpage\r\n%%PageTrailer\r\n", page);
    Lines lines = pptest::Lines(ps.substr(page, foot - page));
    // The numerals come last on a page, as the three lines before showpage.
    Lines last(lines.end() - 3, lines.end());
    // The y is 42.519684 plus 11 per numeral: one numeral gives 53.519684, and two give 64.519684.
    EXPECT_LINES(last, (Lines{"FontExtra setfont", c.moveto, "(" + Gbk(c.numerals) + ") w yshow"}), c.page);
  }
}
