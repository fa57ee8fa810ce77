// Reading the input: encodings, and characters split by chunk edges.
#include <gtest/gtest.h>

#include "plainprint_host.h"

using pptest::Options;
using pptest::Typeset;

namespace {

const char kSample[] =
    "第一章 开始\r\n"
    "Plain text (with parentheses) and a \\ backslash.\r\n"
    "\t中文与English混排，标点“引号”。\r\n"
    "\r\n"
    "最后一行";

// The text as the runs carry it: line ends and tabs become PostScript moves.
std::string WithoutLineEnds(const std::string& s) {
  std::string out;
  for (char c : s)
    if (c != '\r' && c != '\n' && c != '\t') out += c;
  return out;
}

std::string Joined(const std::vector<std::string>& runs) {
  std::string all;
  for (const std::string& r : runs) all += r;
  return all;
}

// True when no run ends inside a two-byte character.
bool RunsHoldWholeCharacters(const std::vector<std::string>& runs) {
  for (const std::string& r : runs) {
    for (size_t i = 0; i < r.size(); ++i) {
      if (static_cast<unsigned char>(r[i]) < 0x80) continue;
      if (++i >= r.size()) return false;
    }
  }
  return true;
}

}  // namespace

TEST(Encoding, OneTextInEveryEncodingGivesTheSameOutput) {
  ASSERT_EQ(GetACP(), 936u) << "the tests need the Chinese ANSI code page (LANG=zh_CN.UTF-8)";
  const std::string gbk = pptest::Utf8ToAnsi(kSample);
  const std::string expected = pptest::MaskDate(Typeset(gbk).ps);
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"UTF-8", kSample},
      {"UTF-8 with mark", "\xEF\xBB\xBF" + std::string(kSample)},
      {"UTF-16LE", "\xFF\xFE" + pptest::Utf8ToUtf16(kSample, false)},
      {"UTF-16BE", "\xFE\xFF" + pptest::Utf8ToUtf16(kSample, true)},
  };
  for (const Case& c : cases) EXPECT_EQ(pptest::MaskDate(Typeset(c.bytes).ps), expected) << c.name;
  EXPECT_EQ(WithoutLineEnds(Joined(pptest::Runs(expected))), WithoutLineEnds(gbk));
}

TEST(Encoding, CharactersSplitAtChunkEdgesArriveWhole) {
  // Lines of mixed text (49 bytes in UTF-8, 39 in GBK), shifted so that the
  // first 8192-byte edge cuts a character or a CR LF pair.
  const std::string line = "中文字符 mixed with ASCII，再来一些。\r\n";
  struct Case {
    const char* name;
    bool utf8;
    int shift;
  } cases[] = {
      {"UTF-8, 3-byte character cut after 1 byte", true, 8},
      {"UTF-8, cut after 2 bytes", true, 7},
      {"UTF-8, no cut", true, 9},
      {"GBK, cut after the lead byte", false, 1},
      {"GBK, cut between CR and LF", false, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string unit = c.utf8 ? line : pptest::Utf8ToAnsi(line);
    std::string text = std::string(static_cast<size_t>(c.shift), 'x');
    while (text.size() < 3 * 8192) text += unit;
    pptest::Result r = Typeset(text);
    std::vector<std::string> runs = pptest::Runs(r.ps);
    EXPECT_TRUE(RunsHoldWholeCharacters(runs));
    std::string gbk = c.utf8 ? pptest::Utf8ToAnsi(text) : text;
    EXPECT_EQ(WithoutLineEnds(Joined(runs)), WithoutLineEnds(gbk));
    EXPECT_EQ(r.bytesReported, static_cast<long long>(text.size()));
    // One line break per CR LF: a split pair must not break twice.
    size_t breaks = 0;
    for (size_t at = r.ps.find(")show\r\n42.519684 "); at != std::string::npos;
         at = r.ps.find(")show\r\n42.519684 ", at + 1)) {
      ++breaks;
    }
    size_t lines = 0;
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 1)) ++lines;
    EXPECT_EQ(breaks, lines);
  }
}

TEST(Encoding, ShortFirstReadsStillSeeTheMark) {
  // More than one chunk of text, so that later chunk edges fall alike.
  std::string utf8;
  while (utf8.size() < 12000) utf8 += kSample;
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"UTF-8 with mark", "\xEF\xBB\xBF" + utf8},
      {"UTF-16LE", "\xFF\xFE" + pptest::Utf8ToUtf16(utf8, false)},
      {"UTF-16BE", "\xFE\xFF" + pptest::Utf8ToUtf16(utf8, true)},
  };
  for (const Case& c : cases) {
    const std::string expected = pptest::MaskDate(Typeset(c.bytes).ps);
    for (std::vector<int> first : {std::vector<int>{1}, std::vector<int>{2}, std::vector<int>{1, 1}}) {
      Options o;
      o.firstReads = first;
      EXPECT_EQ(pptest::MaskDate(Typeset(c.bytes, o).ps), expected) << c.name << ", first read " << first.size();
    }
  }
  // Input shorter than a mark is decided at its end.
  EXPECT_EQ(pptest::Runs(Typeset("ab", Options{{1}}).ps), std::vector<std::string>{"ab"});
  EXPECT_EQ(pptest::Runs(Typeset("\xFF\xFE", Options{{1}}).ps), std::vector<std::string>{});
}

TEST(Encoding, Utf16InOddByteCounts) {
  const std::string utf8 = "甲乙丙丁 odd chunks 戊己庚辛";
  for (bool bigEndian : {false, true}) {
    std::string bytes = (bigEndian ? "\xFE\xFF" : "\xFF\xFE") + pptest::Utf8ToUtf16(utf8, bigEndian);
    for (int chunk : {1, 2, 3, 5, 7, 8191}) {
      Options o;
      o.chunks = {chunk};
      pptest::Result r = Typeset(bytes, o);
      std::string all = Joined(pptest::Runs(r.ps));
      EXPECT_EQ(all, pptest::Utf8ToAnsi(utf8)) << chunk << (bigEndian ? " BE" : " LE");
      EXPECT_TRUE(RunsHoldWholeCharacters(pptest::Runs(r.ps)));
    }
  }
}

// A host may answer every read with any number of bytes: code units and
// surrogate pairs split between reads come out as whole-chunk reading gives
// them, on the same pages (chunk ends only add zero-width breaks between
// runs).
TEST(Encoding, Utf16ReadInShortPiecesMatchesWholeReads) {
  std::string utf8;
  while (utf8.size() < 20000) utf8 += std::string(kSample) + "\r\n\xF0\xA0\x80\x80 pair\r\n";
  auto pages = [](const std::string& ps) {
    size_t n = 0;
    for (size_t at = ps.find("%%Page:"); at != std::string::npos; at = ps.find("%%Page:", at + 1)) ++n;
    return n;
  };
  for (bool bigEndian : {false, true}) {
    const std::string bytes = (bigEndian ? "\xFE\xFF" : "\xFF\xFE") + pptest::Utf8ToUtf16(utf8, bigEndian);
    const std::string whole = Typeset(bytes).ps;
    const std::string text = Joined(pptest::Runs(whole));
    ASSERT_EQ(WithoutLineEnds(text).substr(0, 20), WithoutLineEnds(pptest::Utf8ToAnsi(kSample)).substr(0, 20));
    for (std::vector<int> pieces : {std::vector<int>{1}, std::vector<int>{3}, std::vector<int>{1, 2, 5},
                                    std::vector<int>{8191}, std::vector<int>{4097, 1}}) {
      Options o;
      o.chunks = pieces;
      const std::string ps = Typeset(bytes, o).ps;
      EXPECT_EQ(Joined(pptest::Runs(ps)), text) << (bigEndian ? "BE" : "LE") << ", pieces of " << pieces[0];
      EXPECT_EQ(pages(ps), pages(whole)) << (bigEndian ? "BE" : "LE") << ", pieces of " << pieces[0];
    }
  }
}

TEST(Encoding, MarkedUtf8ReadByteByByte) {
  Options o;
  o.chunks = {1};
  pptest::Result r = Typeset("\xEF\xBB\xBF" + std::string(kSample), o);
  EXPECT_EQ(WithoutLineEnds(Joined(pptest::Runs(r.ps))), WithoutLineEnds(pptest::Utf8ToAnsi(kSample)));
}

TEST(Encoding, PureAsciiFirstChunkFixesAnsi) {
  std::string text = std::string(8190, 'a') + "\r\n" + "中文";
  pptest::Result r = Typeset(text);
  EXPECT_NE(Joined(pptest::Runs(r.ps)).find("中文"), std::string::npos);  // UTF-8 bytes kept as they are
}

// However many bytes the host hands over per read, the pages come out as with
// whole reads: a line is wrapped after its last space or punctuation even
// when a read ended inside that line, and the encoding is decided on as much
// text. Each text is longer than one chunk.
TEST(Encoding, ReadSizeNeverChangesTheLayout) {
  auto repeat = [](const std::string& unit) {
    std::string text;
    while (text.size() < 10000) text += unit;
    return text;
  };
  const std::string mixed = "中文字符 mixed with ASCII，再来一些 words ";
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"ANSI, form feeds", repeat("page\f")},
      {"ANSI, control characters", repeat("ab\x01" "cd ef\x0Bgh \x1B[1m x\x7Fy ")},
      {"ANSI, words", repeat("words ")},
      {"GBK", repeat(pptest::Utf8ToAnsi(mixed))},
      {"UTF-8", repeat(mixed)},
      {"UTF-8 opening with ASCII", repeat("ASCII first " + mixed)},
      {"UTF-16LE", "\xFF\xFE" + pptest::Utf8ToUtf16(repeat(mixed), false)},
  };
  for (const Case& c : cases) {
    const std::string whole = pptest::MaskDate(Typeset(c.bytes).ps);
    std::vector<int> sizes = {8191};
    for (int n = 1; n <= 17; ++n) sizes.push_back(n);
    for (int size : sizes) {
      Options o;
      o.chunks = {size};
      pptest::Result r = Typeset(c.bytes, o);
      EXPECT_EQ(pptest::MaskDate(r.ps), whole) << c.name << ", reads of " << size;
      EXPECT_EQ(r.bytesReported, static_cast<long long>(c.bytes.size())) << c.name << ", reads of " << size;
    }
  }
}
