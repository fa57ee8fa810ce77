// The compact XML encoder, judged by the decoder: documents go through
// encode and decode and come back in canonical form.
#include <gtest/gtest.h>
#include <windows.h>
#include <zlib.h>

#include "qmz_codec.h"
#include "qmz_fixture.h"
#include "test_support.h"

using namespace qmzfix;
using testsupport::FileExists;
using testsupport::ReadFileBytes;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

namespace {

// The decoder writes this declaration before every document, so each expected output is this text
// plus the canonical body.
const std::string kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// lib(name, year?) > seq > book* (price, avail?) > title, tag*; note? (mixed) > b*
std::string LibraryDefinition() {
  // Marking note as text lets character data between its b children survive the round trip; the
  // case below turns "one <b>two</b> three<b/>" back into the same mixed content.
  Node note = Elem(L"note", 4, {}, {10}, 0, 1);
  note.text = true;
  // Indices refer to positions in this list: 0 lib, 1 name, 2 year, 3 the sequence, 4 book, 5
  // note, 6 price, 7 avail, 8 title, 9 tag, 10 b. So lib's {1, 2} names its attributes, {3} its
  // one child group, and the final {0} makes lib the only root.
  return Definition(Id('L'),
                    {Elem(L"lib", 4, {1, 2}, {3}), Attr(L"name", 4, true), Attr(L"year", 1, false),
                     Group(3, {4, 5}), Elem(L"book", 4, {6, 7}, {8, 9}, 0, -1), note, Attr(L"price", 2, true),
                     Attr(L"avail", 0, false), Elem(L"title", 4), Elem(L"tag", 4, {}, {}, 0, -1), Elem(L"b", 4, {}, {}, 0, -1)},
                    {0});
}

// cfg > choice+ (x int | y string), all (u? bool, v double, w? string)
std::string ConfigDefinition() {
  // Nodes 0 cfg, 1 the repeated choice of 2 x and 3 y, 4 the all group of 5 u, 6 v and 7 w; cfg's
  // {1, 4} lists the choice before the all group.
  return Definition(Id('K'),
                    {Elem(L"cfg", 4, {}, {1, 4}), Group(4, {2, 3}, 1, -1), Elem(L"x", 1), Elem(L"y", 4),
                     Group(5, {5, 6, 7}), Elem(L"u", 0, {}, {}, 0), Elem(L"v", 2), Elem(L"w", 4, {}, {}, 0)},
                    {0});
}

// Two roots: beta(flag) > gamma{2}; alpha (int).
std::string TwoRootDefinition() {
  // The root list {0, 3} gives two roots, beta and alpha; gamma's counts 2, 2 demand exactly two
  // gammas.
  return Definition(Id('T'), {Elem(L"beta", 4, {1}, {2}), Attr(L"flag", 0, true), Elem(L"gamma", 4, {}, {}, 2, 2),
                              Elem(L"alpha", 1)},
                    {0, 3});
}

// m > n (int); nothing optional, nothing counted.
std::string MinimalDefinition() {
  // With no optional or counted items, the structure section has nothing to record, which keeps
  // the file in MinimalFileBytes small enough to check byte by byte.
  return Definition(Id('M'), {Elem(L"m", 4, {}, {1}), Elem(L"n", 1)}, {0});
}

// SetUp empties the model cache because a loaded model is shared by later filters with the same
// id, which would otherwise leak between tests; TearDown frees every filter made during the test.
class QmzEncode : public testing::Test {
 protected:
  void SetUp() override { ResetQMZModelCacheForTest(); }
  void TearDown() override {
    for (QMZFilter* f : filters_) FreeQMZFilter(f);
  }

  // Each call expects a model to load, so a test that wants a rejected definition calls
  // CreateQMZFilter itself, as DeepChainsOfGroupsAreRefusedWhenLoaded does.
  QMZFilter* Filter(const std::string& definition) {
    // Numbering by the filters already made gives def0.qmd, def1.qmd and so on, so no definition
    // file overwrites another within a test.
    std::wstring path = dir_ / (L"def" + std::to_wstring(filters_.size()) + L".qmd");
    EXPECT_TRUE(WriteFileBytes(path, definition));
    QMZFilter* f = CreateQMZFilter(path.c_str());
    filters_.push_back(f);
    EXPECT_NE(f->definition->model, nullptr);
    return f;
  }
  // Encodes `xml`; the compact bytes, or "" when refused. *output gets stdout.
  std::string Encode(QMZFilter* f, const std::string& xml, std::string* output = nullptr) {
    std::wstring in = dir_ / L"src.xml", out = dir_ / L"out.qmz";
    // Removing the last output first makes FileExists reflect this call only; otherwise a refused
    // encode could find the file left by an earlier case.
    DeleteFileW(out.c_str());
    EXPECT_TRUE(WriteFileBytes(in, xml));
    // The encoder reports refusals on standard output, so the text is captured for
    // RefusalsWriteNothing to compare.
    testing::internal::CaptureStdout();
    bool ok = EncodeQMZFile(in.c_str(), f, out.c_str());
    std::string printed = testing::internal::GetCapturedStdout();
    if (output) *output = printed;
    // Success and a written file must go together: a refusal leaves no file behind.
    EXPECT_EQ(ok, FileExists(out)) << xml;
    return ok ? ReadFileBytes(out) : std::string();
  }
  // The sentinels "refused" and "undecodable" can never equal a kDecl-prefixed document, so a
  // failed comparison shows which stage failed.
  std::string RoundTrip(QMZFilter* f, const std::string& xml) {
    std::string compact = Encode(f, xml);
    if (compact.empty()) return "refused";
    std::wstring in = dir_ / L"rt.qmz", out = dir_ / L"rt.xml";
    EXPECT_TRUE(WriteFileBytes(in, compact));
    if (!DecodeQMZFile(f, in.c_str(), out.c_str())) return "undecodable";
    return ReadFileBytes(out);
  }

  TempDir dir_;
  std::vector<QMZFilter*> filters_;
};

TEST_F(QmzEncode, RoundTripsInCanonicalForm) {
  QMZFilter* lib = Filter(LibraryDefinition());
  QMZFilter* cfg = Filter(ConfigDefinition());
  QMZFilter* two = Filter(TwoRootDefinition());
  // The canonical form puts attributes in definition order, writes booleans as true or false and
  // numbers in the decoder's form ("1e3" becomes 1000), drops whitespace between elements,
  // attributes outside the model and the source's own declaration, and writes <b/> as <b></b>.
  const struct {
    QMZFilter* filter;
    std::string xml;
    std::string canonical;  // empty: the document itself
  } cases[] = {
      {lib, "<lib name=\"n\"></lib>", ""},
      {lib,
       "<?xml version=\"1.0\"?>\n<lib year=\"-2024\" name=\"A &amp; B\">\n  <book avail=\"TRUE\" price=\"12.5\">\n"
       "    <title>T&lt;1&gt;</title>\n  </book>\n  <book price=\"1e3\"><title></title><tag>a</tag><tag>b</tag>"
       "<tag>\xE4\xB8\xAD</tag></book>\n  <note>one <b>two</b> three<b/></note>\n</lib>\n",
       "<lib name=\"A &amp; B\" year=\"-2024\"><book price=\"12.5\" avail=\"true\"><title>T&lt;1&gt;</title></book>"
       "<book price=\"1000\"><title></title><tag>a</tag><tag>b</tag><tag>\xE4\xB8\xAD</tag></book>"
       "<note>one <b>two</b> three<b></b></note></lib>"},
      {lib, "<lib name=\"x\" xmlns:q=\"urn:q\" q:other=\"dropped\"><note></note></lib>",
       "<lib name=\"x\"><note></note></lib>"},
      {cfg, "<cfg><x>1</x><y>a</y><x>-2</x><v>0.25</v></cfg>", ""},
      {cfg, "<cfg> <y>only</y> <w>W</w> <v>3</v> <u>1</u> </cfg>",
       "<cfg><y>only</y><w>W</w><v>3</v><u>true</u></cfg>"},
      {two, "<alpha> 42 </alpha>", "<alpha>42</alpha>"},
      {two, "<beta flag=\"0\"><gamma>1</gamma><gamma>2</gamma></beta>", "<beta flag=\"false\"><gamma>1</gamma><gamma>2</gamma></beta>"},
  };
  for (const auto& c : cases) {
    std::string expected = kDecl + (c.canonical.empty() ? c.xml : c.canonical);
    EXPECT_EQ(RoundTrip(c.filter, c.xml), expected) << c.xml;
  }
}

TEST_F(QmzEncode, MinimalFileBytes) {
  QMZFilter* f = Filter(MinimalDefinition());
  std::string file = Encode(f, "<m><n>5</n></m>");
  ASSERT_GE(file.size(), 43u);
  // Nine bytes of magic and a little-endian 1, then the 16-byte id, then two more bytes fill the
  // 27 bytes before the section words.
  EXPECT_EQ(file.substr(0, 27), std::string("??QMZ\1\0\0\0", 9) + Id('M') + std::string("\0\1", 2));
  auto word = [&](size_t at) { return LittleInt(file, at); };
  // Four little-endian words at 27, 31, 35 and 39 give the data start, data length, table offset
  // and table length; the header ends at 43, which is why the file must be at least that long.
  int32_t start = word(27), dataLength = word(31), tableAt = word(35), tableLength = word(39);
  EXPECT_EQ(start, 43);
  EXPECT_EQ(tableAt, start + dataLength);
  EXPECT_EQ(static_cast<size_t>(tableAt + tableLength), file.size());
  // The table follows the data block directly and ends the file; its zlib stream starts two bytes
  // in.
  EXPECT_EQ(file.substr(static_cast<size_t>(tableAt), 2), std::string("\0\1", 2));
  // The only value, n's integer 5, inflates to its four bytes.
  EXPECT_EQ(Inflated(file.substr(static_cast<size_t>(start), static_cast<size_t>(dataLength))), Int(5));
  // One group of one member: node 1 with its 4 bytes.
  std::string table = Inflated(file.substr(static_cast<size_t>(tableAt) + 2));
  // Table words: standalone count 0, group count 1, then the group's member count 1 and length,
  // then member node 1 with length 4.
  EXPECT_EQ(table, Int(0) + Int(1) + Int(1) + Int(dataLength) + Int(1) + Int(4));
}

// A string column of 16,383 bytes plus its zero (16,384 in all) moves out of the groups into the
// standalone list; at 16,382 plus the zero it stays grouped.
TEST_F(QmzEncode, ColumnsStandAloneFrom16384BytesAndGroupsInTypeOrder) {
  // r > s (string), d (double), i (int), k (bool)
  QMZFilter* f = Filter(Definition(Id('C'), {Elem(L"r", 4, {}, {1, 2, 3, 4}), Elem(L"s", 4), Elem(L"d", 2),
                                              Elem(L"i", 1), Elem(L"k", 0)},
                                   {0}));
  for (size_t length : {16382u, 16383u}) {
    std::string text(length, 'z');
    std::string xml = "<r><s>" + text + "</s><d>1.5</d><i>7</i><k>true</k></r>";
    std::string file = Encode(f, xml);
    ASSERT_FALSE(file.empty());
    int32_t tableAt = LittleInt(file, 35);
    std::string table = Inflated(file.substr(static_cast<size_t>(tableAt) + 2));
    if (length == 16383) {  // 16,384 bytes with the zero: standalone
      // Layout here: standalone count 1 at 0, group count 2 at 4, standalone node 1 at 8, then the
      // doubles group (count 1 at 16, node 2 at 24) and the integer and boolean group (count 2 at
      // 32, nodes 3 and 4 at 40 and 48).
      ASSERT_EQ(LittleInt(table, 0), 1);
      EXPECT_EQ(LittleInt(table, 8), 1);
      EXPECT_EQ(LittleInt(table, 4), 2);  // doubles, then integers and booleans
      EXPECT_EQ(LittleInt(table, 16), 1);
      EXPECT_EQ(LittleInt(table, 24), 2);
      EXPECT_EQ(LittleInt(table, 32), 2);
      EXPECT_EQ(LittleInt(table, 40), 3);
      EXPECT_EQ(LittleInt(table, 48), 4);
    } else {
      // With no standalone column there are three groups; the string group's single member is node
      // 1 with 16,383 bytes at offsets 16 and 20.
      ASSERT_EQ(LittleInt(table, 0), 0);
      EXPECT_EQ(LittleInt(table, 4), 3);  // strings, doubles, integers and booleans
      EXPECT_EQ(LittleInt(table, 16), 1);
      EXPECT_EQ(LittleInt(table, 20), 16383);
    }
    EXPECT_EQ(RoundTrip(f, xml), kDecl + xml);
  }
}

TEST_F(QmzEncode, RefusalsWriteNothing) {
  QMZFilter* lib = Filter(LibraryDefinition());
  QMZFilter* cfg = Filter(ConfigDefinition());
  QMZFilter* minimal = Filter(MinimalDefinition());
  // r > all* (a, b): the decoder reads no run count for an all group.
  QMZFilter* allRuns = Filter(Definition(Id('R'), {Elem(L"r", 4, {}, {1}), Group(5, {2, 3}, 1, -1),
                                                     Elem(L"a", 4), Elem(L"b", 4)},
                                         {0}));
  // Each entity repeats the one before it sixteen times, so &g; would expand to 16 to the sixth
  // power, 16,777,216 copies of a's text; the encoder refuses it and prints nothing.
  const std::string laughs =
      "<!DOCTYPE m [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">"
      "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
      "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
      "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
      "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">"
      "<!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">"
      "<!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\">]><m><n>&g;</n></m>";
  const struct {
    const char* what;
    QMZFilter* filter;
    std::string xml;
    std::string message;
  } cases[] = {
      {"element not in the model", minimal, "<m><zz/><n>1</n></m>", "\ninvalidate node found in endElement: zz"},
      {"unknown root", minimal, "<q/>", "\ninvalidate node found in endElement: q"},
      {"wrong end tag", minimal, "<m><n>1</m></n>", ""},
      // These refuse silently; the next event is the one reported.
      {"too few attributes", lib, "<lib year=\"1\"></lib>", "\ninvalidate node found in endElement: lib"},
      {"empty non-string attribute", lib, "<lib name=\"a\" year=\"\"></lib>",
       "\ninvalidate node found in endElement: lib"},
      {"repeated child of an all group", cfg, "<cfg><x>1</x><v>1</v><v>2</v></cfg>", "\nerror syntax of ALL: "},
      {"parse error before the root ends", minimal, "<m><n>1</n>", ""},
      {"empty numeric element", minimal, "<m><n></n></m>", "\ninvalidate node found in endElement: m"},
      {"self-closed numeric element", minimal, "<m><n/></m>", "\ninvalidate node found in endElement: m"},
      {"all group needing a run count", allRuns, "<r><a>1</a><b>2</b></r>", ""},
      {"required child missing", minimal, "<m></m>", ""},
      {"billion laughs", minimal, laughs, ""},
  };
  // A refusal must yield no file and exactly the expected printed text, where an empty message
  // means nothing was printed.
  for (const auto& c : cases) {
    std::string printed;
    EXPECT_EQ(Encode(c.filter, c.xml, &printed), "") << c.what;
    EXPECT_EQ(printed, c.message) << c.what;
  }
  // Text or markup after the root element still lets the file be written.
  EXPECT_NE(Encode(minimal, "<m><n>1</n></m><junk/>"), "");
  EXPECT_NE(Encode(minimal, "<m><n>1</n></m>trailing"), "");
}

TEST_F(QmzEncode, NumbersIgnoreLocaleAndSaturate) {
  QMZFilter* f = Filter(Definition(Id('N'), {Elem(L"r", 4, {}, {1, 2}), Elem(L"i", 1, {}, {}, 1, -1),
                                              Elem(L"d", 2, {}, {}, 1, -1)},
                                   {0}));
  // The name is copied because the pointer setlocale returns may be overwritten by the next
  // setlocale call, and the copy restores the locale for later tests.
  std::string previous = std::setlocale(LC_ALL, nullptr);
  std::setlocale(LC_ALL, "German_Germany.1252");
  // Under a locale whose decimal mark is a comma, "2.5" must still read as two and a half;
  // integers saturate at the int32 limits, " +17x" keeps its leading digits, and 1e999 becomes
  // inf.
  std::string out = RoundTrip(f, "<r><i>99999999999</i><i>-99999999999</i><i> +17x</i><d>2.5</d><d>1e999</d></r>");
  std::setlocale(LC_ALL, previous.c_str());
  EXPECT_EQ(out, kDecl + "<r><i>2147483647</i><i>-2147483648</i><i>17</i><d>2.5</d><d>inf</d></r>");
}

TEST_F(QmzEncode, SourceInAFolderOutsideTheCodePage) {
  QMZFilter* f = Filter(MinimalDefinition());
  // These characters may not exist in the process's narrow code page, so encoding only succeeds if
  // the wide path reaches the file system unchanged.
  std::wstring folder = dir_ / L"\x4E2D\x6587";
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  std::wstring in = folder + L"\\\x6587.xml", out = folder + L"\\out.qmz";
  ASSERT_TRUE(WriteFileBytes(in, "<m><n>3</n></m>"));
  EXPECT_TRUE(EncodeQMZFile(in.c_str(), f, out.c_str()));
  EXPECT_TRUE(FileExists(out));
}

// The encoder refuses what its decoder would refuse: nesting deeper than
// 1,000 levels (elements and groups alike) is not written, so nothing is
// stored that cannot be read back.
TEST_F(QmzEncode, NestingTheDecoderRefusesIsNotEncoded) {
  // e > e? ; and through a required sequence: f > seq > f?
  QMZFilter* plain = Filter(Definition(Id('N'), {Elem(L"e", 4, {}, {0}, 0)}, {0}));
  // Each f level costs two nesting levels, the element and its required sequence, so 500 f's reach
  // 1,000 and are kept while 501 go past the limit.
  QMZFilter* grouped = Filter(Definition(Id('P'), {Elem(L"f", 4, {}, {1}, 0), Group(3, {0})}, {0}));
  // The lambda builds depth opening tags followed by depth closing tags, the deepest nesting the
  // name allows.
  auto nested = [](const char* name, int depth) {
    std::string open = std::string("<") + name + ">", close = std::string("</") + name + ">";
    std::string xml;
    for (int i = 0; i < depth; ++i) xml += open;
    for (int i = 0; i < depth; ++i) xml += close;
    return xml;
  };
  const struct {
    QMZFilter* filter;
    const char* name;
    int depth;
    bool kept;
  } cases[] = {
      {plain, "e", 1000, true}, {plain, "e", 1001, false}, {plain, "e", 5000, false},
      {grouped, "f", 500, true}, {grouped, "f", 501, false},
  };
  for (const auto& c : cases) {
    std::string xml = nested(c.name, c.depth);
    std::string result = RoundTrip(c.filter, xml);
    if (c.kept)
      EXPECT_EQ(result, kDecl + xml) << c.depth;
    else
      EXPECT_EQ(result, "refused") << c.depth;
  }
}

// The encoder searches nested groups by recursion: a definition nesting
// more than it can walk is refused when it loads, one at the limit encodes.
TEST_F(QmzEncode, DeepChainsOfGroupsAreRefusedWhenLoaded) {
  std::wstring path = dir_ / L"deep.qmd";
  ASSERT_TRUE(WriteFileBytes(path, GroupChain('D', 10000)));
  // CreateQMZFilter is called directly because Filter would fail the test when no model loads,
  // which is the outcome expected here.
  QMZFilter* deep = CreateQMZFilter(path.c_str());
  filters_.push_back(deep);
  ASSERT_EQ(deep->definition->model, nullptr);
  const std::string xml = "<r><a>1</a><a>2</a></r>";
  std::wstring in = dir_ / L"src.xml", out = dir_ / L"deep.qmz";
  ASSERT_TRUE(WriteFileBytes(in, xml));
  // Without a model the encoder refuses the document, and no file is written.
  EXPECT_FALSE(EncodeQMZFile(in.c_str(), deep, out.c_str()));

  // A chain of 1,000 groups sits at the limit, so it loads and round trips.
  QMZFilter* limit = Filter(GroupChain('E', 1000));
  EXPECT_EQ(RoundTrip(limit, xml), kDecl + "<r><a>1</a><a>2</a></r>");
}

}  // namespace
