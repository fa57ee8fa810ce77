// Horizontal pages: runs, escapes, wrapping, tabs, blank lines, header and
// page foot. A4 at 11 points: a line holds 510.24 points, a single-byte
// character advances 5.94 points, a two-byte character 11.
#include <gtest/gtest.h>

#include <cstring>

#include "plainprint_host.h"
#include "test_support.h"

using pptest::Options;
using pptest::Typeset;

namespace {

typedef std::vector<std::string> Lines;

Options Params(std::function<void(plugin::TextPlugInParameters*)> f) {
  Options o;
  o.params = std::move(f);
  return o;
}

// Lines of the first page between its setup and the body font.
Lines PageHead(const std::string& ps) {
  size_t from = ps.find("%%EndPageSetup\r\n") + 16;
  size_t to = ps.find("FontContext setfont\r\n", from);
  Lines lines;
  while (from < to) {
    size_t end = ps.find("\r\n", from);
    lines.push_back(ps.substr(from, end - from));
    from = end + 2;
  }
  return lines;
}

std::string Show(const std::string& bytes) { return "(" + bytes + ")show"; }

const char kLine2[] = "42.519684 760.996826 moveto";
const char kLine3[] = "42.519684 747.796814 moveto";
const char kLine4[] = "42.519684 734.596802 moveto";

}  // namespace

TEST(Layout, BodyRuns) {
  const std::string zhong = pptest::Utf8ToAnsi("中");
  std::string wide46;
  for (int i = 0; i < 46; ++i) wide46 += zhong;
  auto filter = [](plugin::TextPlugInParameters* p) { p->FILTER = 1; };
  // A chunk is 8192 bytes however the host reads. Zero bytes fill the first
  // one up to where a case needs its end: each ends an empty run of no width.
  const std::string zeros8102(8102, '\0'), zeros8186(8186, '\0');
  auto join = [](std::initializer_list<Lines> parts) {
    Lines all;
    for (const Lines& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
  };
  struct Case {
    const char* name;
    std::string text;
    Options options;
    Lines body;
  } cases[] = {
      {"line that fits", "Hello World\r\nnext", {}, {Show("Hello World"), kLine2, Show("next")}},
      {"escaped parentheses", "a(b)c", {}, {Show("a\\("), Show("b\\)"), Show("c")}},
      {"escaped backslash", "a\\b", {}, {Show("a\\\\"), Show("b")}},
      {"second bytes escaped",
       "\xB0(\xB0)\xB0\\x",
       {},
       {Show("\xB0\\("), Show("\xB0\\)"), Show("\xB0\\\\"), Show("x")}},
      {"tab advance", "x\ty", {}, {Show("x"), "23.760000 0 rmoveto", Show("y")}},
      {"blank lines kept", "a\r\n\r\n\r\nb", {}, {Show("a"), kLine2, Show(""), kLine3, Show(""), kLine4, Show("b")}},
      {"blank lines filtered", "a\r\n\r\n\r\nb", Params(filter), {Show("a"), kLine2, Show("b")}},
      {"end byte ends ANSI text",
       "ab\x1A"
       "cd",
       {},
       {Show("ab\\032")}},
      {"end byte escaped in UTF-8",
       "中\x1A"
       "cd",
       {},
       {Show(zhong + "\\032"), Show("cd")}},
      {"long word cut at the margin",
       std::string(100, 'x'),
       {},
       {Show(std::string(85, 'x')), kLine2, Show(std::string(15, 'x'))}},
      {"overflowing word moves whole, space stays up",
       std::string(80, 'a') + " " + std::string(10, 'b'),
       {},
       {Show(std::string(80, 'a') + " "), kLine2, Show(std::string(10, 'b'))}},
      {"two-byte character keeps 10 points clear", wide46, {}, {Show(wide46.substr(0, 90)), kLine2, Show(zhong)}},
      {"a space opening a run is a break point", std::string(79, 'a') + "( " + std::string(10, 'b'), {},
       {Show(std::string(79, 'a') + "\\("), Show(" "), kLine2, Show(std::string(10, 'b'))}},
      {"the overflowing byte starts the next line", std::string(85, 'a') + " b", {},
       {Show(std::string(85, 'a')), kLine2, Show(" b")}},
      {"a trail byte that looks like a letter is no break point",
       std::string(80, 'a') +
           "\xB0"
           "A" +
           std::string(10, 'b'),
       {},
       {Show(std::string(80, 'a') + "\xB0"
                                    "A"),
        kLine2, Show(std::string(10, 'b'))}},
      // 85 characters fill a line exactly; the end of the decoded first chunk
      // falls right after them and must not take room on the line.
      {"a chunk's end has no width",
       "\xE4\xB8\xAD\r\n" + zeros8102 + std::string(85, 'x') + "\r\nz",
       {},
       join({{Show(zhong), kLine2}, Lines(8102, Show("")),
             {Show(std::string(85, 'x')), Show(""), kLine3, Show("z")}})},
      // A CR at the end of a decoded chunk breaks the line; the LF opening the
      // next chunk belongs to it and is skipped without width.
      {"CR LF split by a decoded chunk's end",
       "\xE4\xB8\xAD\r\n" + zeros8186 + "\r\n" + std::string(85, 'x'),
       {},
       join({{Show(zhong), kLine2}, Lines(8186, Show("")), {Show(""), kLine3, Show(""), Show(std::string(85, 'x'))}})},
  };
  for (const Case& c : cases) {
    std::string difference;
    EXPECT_TRUE(pptest::SameLines(pptest::BodyLines(Typeset(c.text, c.options).ps), c.body, &difference))
        << c.name << ": " << difference;
  }
}

TEST(Layout, HeaderShowsItsFirstLineOverARule) {
  struct Case {
    const char* header;
    Lines head;
  } cases[] = {
      {"", {"42.519684 774.196838 moveto"}},
      {"H1\r\nH2",
       {"FontExtra setfont", "42.519684 775.196838 moveto", Show("H1"), "0 -3 rmoveto", "42.519684 772.196838 lineto",
        "stroke", "42.519684 755.696838 moveto"}},
      {"AB\xB0",
       {"FontExtra setfont", "42.519684 775.196838 moveto", Show("AB"), "0 -3 rmoveto", "42.519684 772.196838 lineto",
        "stroke", "42.519684 755.696838 moveto"}},
  };
  for (const Case& c : cases) {
    Options o = Params([&](plugin::TextPlugInParameters* p) { strcpy(p->HEADER, c.header); });
    std::string ps = Typeset("body", o).ps;
    EXPECT_EQ(PageHead(ps), c.head) << c.header;
  }
}

TEST(Layout, PagesAreNumberedAndCounted) {
  std::string text;
  for (int i = 0; i < 700; ++i) text += "line " + std::to_string(i) + "\r\n";
  std::string ps = Typeset(text).ps;
  int pages = pptest::PageCount(ps);
  ASSERT_GE(pages, 12);
  EXPECT_NE(ps.find("(.12.) show\r\nshowpage\r\n%%PageTrailer\r\n\r\n%%Page: 13 13\r\n"), std::string::npos);
  EXPECT_NE(ps.find("297.637817 (.12.)stringwidth pop 2 div sub 28.346457 moveto\r\n"), std::string::npos);
  EXPECT_NE(ps.find("%%Tailer\r\n%%Pages: " + std::to_string(pages) + "\r\n%%EOF\r\n"), std::string::npos);
}

TEST(Layout, EmptyInputGivesOnePage) {
  std::string golden =
      testsupport::ReadFileBytes(testsupport::SourceDir() + L"plugins\\plainprint\\tests\\golden\\empty_a4.ps");
  ASSERT_FALSE(golden.empty());
  EXPECT_EQ(pptest::MaskDate(Typeset("").ps), golden);
}
