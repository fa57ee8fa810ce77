// What the plug-in does with input the host should not give it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "plainprint_host.h"

using pptest::Options;
using pptest::Typeset;

namespace {

// Options that carry only a callback which edits the parameters; every other option keeps its
// default.
Options Params(std::function<void(plugin::TextPlugInParameters*)> f) {
  Options o;
  o.params = std::move(f);
  return o;
}

// Concatenates the runs so the text can be compared however it was split into runs.
std::string Joined(const std::vector<std::string>& runs) {
  std::string all;
  for (const std::string& r : runs) all += r;
  return all;
}

}  // namespace

// Each case gives the name that is set, the body font expected in the output (null means the name
// itself) and the extra font paired with it. Names with a space, a parenthesis or a slash, an
// empty name and a 128-byte name all fall back to SSJ.
TEST(Decisions, FontNameMustBeAPostScriptName) {
  struct Case {
    std::string name;
    const char* body;
    const char* extra;
  } cases[] = {
      {"KTJ", "KTJ", "HTJ"},
      {"SSF", "SSF", "HTF"},
      {std::string(127, 'J'), nullptr, "HTJ"},
      {"bad name", "SSJ", "HTJ"},
      {"x) def /y (", "SSJ", "HTJ"},
      {"a/b", "SSJ", "HTJ"},
      {"", "SSJ", "HTJ"},
      {std::string(128, 'F'), "SSJ", "HTJ"},
  };
  for (const Case& c : cases) {
    std::string ps =
        Typeset("x", Params([&](plugin::TextPlugInParameters* p) { strcpy(p->FONTNAME, c.name.c_str()); })).ps;
    std::string body = c.body ? c.body : c.name;
    EXPECT_NE(ps.find("\r\n/FontContext /" + body + " findfont 11.000000 scalefont def\r\n"), std::string::npos)
        << c.name;
    EXPECT_NE(ps.find("\r\n/FontExtra /" + std::string(c.extra) + " findfont 10 scalefont def\r\n"), std::string::npos)
        << c.name;
    EXPECT_NE(ps.find("%%PageResources: font " + body + " " + c.extra + "\r\n"), std::string::npos) << c.name;
  }
}

TEST(Decisions, OversizedFontsStillMoveOn) {
  // A font too large for any line (or column) within the page limit, and a
  // glyph longer than the line (10 mm paper): one line per page, one glyph
  // per line, in both layouts.
  struct Case {
    float size;
    float paper;
    int vertical;
  } cases[] = {{1000, 210, 0}, {100, 10, 0}, {1000, 210, 1}, {100, 10, 1}, {1000, 1, 0}, {1000, 1, 1}};
  for (const Case& c : cases) {
    Options o = Params([&](plugin::TextPlugInParameters* p) {
      p->FONTSIZE = c.size;
      p->LYINGDOWN = c.vertical;
    });
    // The paper is square: 1 mm leaves no room for even one line, and 10 mm (about 28.3 points) is
    // shorter than one 100-point glyph.
    o.paperWidth = o.paperHeight = c.paper;
    pptest::Result r = Typeset("ab cd\r\nef", o);
    // Every byte except the CR LF still arrives, so "ab cd" plus "ef" gives "ab cdef".
    EXPECT_EQ(Joined(pptest::Runs(r.ps)), "ab cdef") << c.size << " vertical " << c.vertical;
    // The page bound shows that the layout kept consuming input instead of looping.
    EXPECT_LE(pptest::PageCount(r.ps), 8) << c.size << " vertical " << c.vertical;
  }
}

TEST(Decisions, RefusedSettingsStartNothingAndPullsFail) {
  const pptest::Exports& e = pptest::Plain();
  struct Case {
    float fontSize, width, height;
    int vertical;
  } cases[] = {
      {0, 210, 297, 0},     {-11, 210, 297, 0},   {std::numeric_limits<float>::quiet_NaN(), 210, 297, 0},
      {11, 0, 297, 0},      {11, 210, -1, 1},     {1e-30f, 210, 297, 0},
      {1e-30f, 210, 297, 1}, {3e38f, 210, 297, 0}, {3e38f, 210, 297, 1},
      {2e5f, 210, 297, 0},  {2e5f, 210, 297, 1},  {0.99f, 210, 297, 0},
      {1001, 210, 297, 1},  {std::numeric_limits<float>::infinity(), 210, 297, 0},
      {11, 3e38f, 297, 0},  {11, 210, 0.5f, 1},   {11, 10001, 297, 0},
  };
  for (const Case& c : cases) {
    plugin::TextPlugInParameters params;
    e.setDefaults(&params);
    params.FONTSIZE = c.fontSize;
    params.LYINGDOWN = c.vertical;
    pptest::CFeed feed("text", {});
    void* h = e.initialize(&params, nullptr, &pptest::CFeed::Read, &feed, nullptr);
    EXPECT_EQ(e.setPaperSize(h, c.width, c.height), nullptr) << c.fontSize << " " << c.width;
    char buffer[512];
    int size = sizeof buffer;
    // With no typesetter, the pull fails at once and reports zero bytes.
    EXPECT_EQ(e.pull(h, buffer, &size), kPullFailed);
    EXPECT_EQ(size, 0);
    e.close(h);
    // Because the refused worker never started, the host's text is never read.
    EXPECT_EQ(feed.calls.load(), 0);
  }
}

// A pull fails until a worker runs. After the end, each pull keeps reporting the end with no
// bytes.
TEST(Decisions, PullsThatCannotDeliverFailAtOnce) {
  const pptest::Exports& e = pptest::Plain();
  plugin::TextPlugInParameters params;
  e.setDefaults(&params);
  pptest::CFeed feed("text", {});
  void* h = e.initialize(&params, nullptr, &pptest::CFeed::Read, &feed, nullptr);
  char buffer[300];
  int size = sizeof buffer;
  EXPECT_EQ(e.pull(h, buffer, &size), kPullFailed);  // before the paper size
  EXPECT_EQ(size, 0);
  void* worker = e.setPaperSize(h, 210, 297);
  ASSERT_NE(worker, nullptr);
  EXPECT_EQ(e.setPaperSize(h, 100, 100), worker);  // changes nothing
  // 259 bytes is one short of the 260 the loop below uses. A buffer too small for an output piece
  // fails with size 0 instead of delivering part of a piece.
  size = 259;
  EXPECT_EQ(e.pull(h, buffer, &size), kPullFailed);
  EXPECT_EQ(size, 0);
  std::string ps;
  for (;;) {
    size = 260;
    int result = e.pull(h, buffer, &size);
    ps.append(buffer, size);
    // The size bytes are kept even from the last pull, whose nonzero result ends the loop.
    if (result != 0) break;
  }
  // The first paper size stayed in force: 210 by 297 mm is 595.275591 by 841.889764 points, at 72
  // points per 25.4 mm.
  EXPECT_NE(ps.find("%%BoundingBox: 0.000000 0.000000 595.275591 841.889764\r\n"), std::string::npos);
  size = 260;
  EXPECT_EQ(e.pull(h, buffer, &size), 1);  // the end stays the end
  EXPECT_EQ(size, 0);
  size = 10;
  EXPECT_EQ(e.pull(h, buffer, &size), 1);  // also with a buffer too small for a piece
  EXPECT_EQ(size, 0);
  e.close(h);
  // Close ignores a null handle, and a pull on a null handle fails.
  e.close(nullptr);
  size = 300;
  EXPECT_EQ(e.pull(nullptr, buffer, &size), kPullFailed);
}
