// Definition files and the compact XML decoder, on fixtures made by
// qmz_fixture.h.
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "qmz_codec.h"
#include "qmz_fixture.h"
#include "test_support.h"

using namespace qmzfix;
using testsupport::ReadFileBytes;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

namespace {

const std::string kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

class QmzDecode : public testing::Test {
 protected:
  void SetUp() override { ResetQMZModelCacheForTest(); }
  void TearDown() override {
    for (QMZFilter* f : filters_) FreeQMZFilter(f);
  }

  QMZFilter* Filter(const std::string& definition, const wchar_t* name = L"def.qmd") {
    std::wstring path = dir_ / name;
    EXPECT_TRUE(WriteFileBytes(path, definition));
    QMZFilter* f = CreateQMZFilter(path.c_str());
    filters_.push_back(f);
    return f;
  }
  bool Decode(QMZFilter* f, const std::string& compact, std::string* xml) {
    std::wstring in = dir_ / L"in.qmz", out = dir_ / L"out.xml";
    EXPECT_TRUE(WriteFileBytes(in, compact));
    bool ok = DecodeQMZFile(f, in.c_str(), out.c_str());
    *xml = ReadFileBytes(out);
    return ok;
  }
  std::string DecodeOk(QMZFilter* f, const Compact& c) {
    std::string xml;
    EXPECT_TRUE(Decode(f, Build(c), &xml));
    return xml;
  }
  // Every proper prefix of a fixture is refused, never a crash.
  void ExpectEveryCutFails(QMZFilter* f, const Compact& c) {
    std::string file = Build(c), xml;
    for (size_t cut = 0; cut < file.size(); ++cut) EXPECT_FALSE(Decode(f, file.substr(0, cut), &xml)) << cut;
  }
  bool DecodeFails(QMZFilter* f, const Compact& c) {
    std::string xml;
    return !Decode(f, Build(c), &xml);
  }

  TempDir dir_;
  std::vector<QMZFilter*> filters_;
};

// r (attribute a: int; child b: string).
std::string BasicDefinition(char id = 'A') {
  return Definition(Id(id), {Elem(L"r", 4, {1}, {2}), Attr(L"a", 1, true), Elem(L"b", 4)}, {0});
}
Compact BasicCompact(char id = 'A') {
  Compact c;
  c.id = Id(id);
  c.groups = {{{2, Str("x")}}, {{1, Int(1)}}};
  return c;
}

TEST_F(QmzDecode, BasicDocument) {
  QMZFilter* f = Filter(BasicDefinition());
  ASSERT_NE(f, nullptr);
  ASSERT_NE(f->definition->model, nullptr);
  EXPECT_EQ(DecodeOk(f, BasicCompact()), kDecl + "<r a=\"1\"><b>x</b></r>");
  ExpectEveryCutFails(f, BasicCompact());
}

TEST_F(QmzDecode, PresenceBitsChoiceAllAndCounts) {
  // 0 r: attributes z(opt, double) a(opt, bool) q(required int); children
  //   b(opt) c(opt), choice(x, y), all(u opt, v), w (repeated, explicit count)
  QMZFilter* f = Filter(Definition(
      Id('B'),
      {Elem(L"r", 4, {1, 2, 12}, {3, 4, 5, 8, 11}), Attr(L"z", 2, false), Attr(L"a", 0, false),
       Elem(L"b", 4, {}, {}, 0), Elem(L"c", 4, {}, {}, 0), Group(4, {6, 7}), Elem(L"x", 4), Elem(L"y", 1),
       Group(5, {9, 10}), Elem(L"u", 4, {}, {}, 0), Elem(L"v", 4), Elem(L"w", 1, {}, {}, 1, -1),
       Attr(L"q", 1, true)},
      {0}));
  ASSERT_NE(f->definition->model, nullptr);
  Compact c;
  c.id = Id('B');
  c.structure = true;
  // bits z a b c = 1 0 0 1; choice 2 (y); all: 1 optional present -> 2 items:
  // v then u; w three times.
  c.structureBytes = Bits("1001") + Code(2) + Code(1) + Code(2) + Code(1) + Code(3);
  c.groups = {{{4, Str("C")}, {9, Str("U")}, {10, Str("")}},
              {{1, Dbl(-2.5)}},
              {{7, Int(70)}, {11, Int(1) + Int(2) + Int(3)}, {12, Int(-9)}}};
  EXPECT_EQ(DecodeOk(f, c), kDecl +
                                "<r z=\"-2.5\" q=\"-9\"><c>C</c><y>70</y><v></v><u>U</u>"
                                "<w>1</w><w>2</w><w>3</w></r>");
  ExpectEveryCutFails(f, c);

  // A choice of 0 and one above its count write nothing; decoding goes on.
  for (uint32_t k : {0u, 3u}) {
    c.structureBytes = Bits("0000") + Code(k) + Code(0) + Code(2) + Code(0);
    c.groups = {{{10, Str("V")}}, {{12, Int(5)}}};
    EXPECT_EQ(DecodeOk(f, c), kDecl + "<r q=\"5\"><v>V</v></r>") << k;
  }
  // An all group item index 0 is damage.
  c.structureBytes = Bits("0000") + Code(0) + Code(0) + Code(0) + Code(0);
  EXPECT_TRUE(DecodeFails(f, c));
}

TEST_F(QmzDecode, MixedTextEmptyStringBooleansAndTwoRoots) {
  // roots y (mixed, children b twice) and x (bool); sorted: x, y.
  QMZFilter* f = Filter(Definition(Id('C'), {Elem(L"y", 4, {}, {2}), Elem(L"x", 0), Elem(L"b", 4, {}, {}, 2, 2)},
                                   {0, 1}));
  ASSERT_NE(f->definition->model, nullptr);
  EXPECT_EQ(f->definition->model->roots[0]->name, L"x");

  Compact c;
  c.id = Id('C');
  c.structure = true;
  c.structureBytes = Code(0);
  c.groups = {{{1, Bool(true)}}};
  EXPECT_EQ(DecodeOk(f, c), kDecl + "<x>true</x>");
  c.structureBytes = Code(1);
  c.groups = {{{2, Str("") + Str("2")}}};
  EXPECT_EQ(DecodeOk(f, c), kDecl + "<y><b></b><b>2</b></y>");

  Node mixed = Elem(L"m", 4, {}, {1});
  mixed.text = true;
  QMZFilter* g = Filter(Definition(Id('D'), {mixed, Elem(L"b", 4, {}, {}, 2, 2)}, {0}), L"mixed.qmd");
  Compact m;
  m.id = Id('D');
  m.groups = {{{0, Str("t0") + Str("") + Str("t&2")}, {1, Str("b1") + Str("b2")}}};
  EXPECT_EQ(DecodeOk(g, m), kDecl + "<m>t0<b>b1</b><b>b2</b>t&amp;2</m>");
  ExpectEveryCutFails(g, m);
}

TEST_F(QmzDecode, VersionsIdRawTableAndNoStructure) {
  QMZFilter* f = Filter(BasicDefinition());
  for (int32_t version : {0, -1, 1}) {
    Compact c = BasicCompact();
    c.version = version;
    c.magic = "abcde";  // not compared
    EXPECT_EQ(DecodeOk(f, c), kDecl + "<r a=\"1\"><b>x</b></r>") << version;
  }
  Compact c = BasicCompact();
  c.version = 2;
  EXPECT_TRUE(DecodeFails(f, c));
  std::string xml = "unchanged";
  EXPECT_FALSE(Decode(f, Build(BasicCompact('Z')), &xml));
  EXPECT_EQ(xml, "");

  c = BasicCompact();
  c.rawTable = true;
  EXPECT_EQ(DecodeOk(f, c), kDecl + "<r a=\"1\"><b>x</b></r>");

  // No structure section: a root with optional items is left out.
  QMZFilter* g = Filter(Definition(Id('E'), {Elem(L"r", 4, {1}, {}), Attr(L"a", 4, false)}, {0}), L"e.qmd");
  Compact e;
  e.id = Id('E');
  e.groups = {{{0, Str("v")}}};
  EXPECT_EQ(DecodeOk(g, e), kDecl);
}

TEST_F(QmzDecode, SharedIdUsesFirstModel) {
  QMZFilter* first = Filter(BasicDefinition('S'), L"one.qmd");
  QMZFilter* second = Filter(Definition(Id('S'), {Elem(L"other", 4)}, {0}), L"two.qmd");
  EXPECT_EQ(first->definition->model, second->definition->model);
  EXPECT_EQ(DecodeOk(second, BasicCompact('S')), kDecl + "<r a=\"1\"><b>x</b></r>");
}

TEST_F(QmzDecode, RejectedDefinitionsGiveNoModel) {
  std::string good = BasicDefinition('R');
  Node badKind = Elem(L"r", 4);
  badKind.kind = 6;
  std::string hugeCount = good;
  hugeCount[38] = '\x7F';
  std::string hugeName = good;
  hugeName[43] = '\x7F';  // length of r's name
  Node cycleA = Elem(L"a", 4, {}, {1});
  Node cycleSeq = Group(3, {0});
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"too short for an id", good.substr(0, 30)},
      {"cut inside the records", good.substr(0, good.size() - 10)},
      {"node count beyond the file", hugeCount},
      {"name longer than the file", hugeName},
      {"child index outside", Definition(Id('R'), {Elem(L"r", 4, {}, {5})}, {0})},
      {"attribute index outside", Definition(Id('R'), {Elem(L"r", 4, {-1}, {})}, {0})},
      {"root index outside", Definition(Id('R'), {Elem(L"r", 4)}, {1})},
      {"kind 6", Definition(Id('R'), {badKind}, {0})},
      {"child list naming an attribute", Definition(Id('R'), {Elem(L"r", 4, {}, {1}), Attr(L"a", 4, true)}, {0})},
      {"required content containing its ancestor", Definition(Id('R'), {cycleA, cycleSeq}, {0})},
      // The encoder searches groups without reading: these would never end.
      {"optional choice listing itself",
       Definition(Id('R'), {Elem(L"r", 4, {}, {1}), Group(4, {1, 2}, 0), Elem(L"b", 4)}, {0})},
      {"optional sequence and choice containing each other",
       Definition(Id('R'), {Elem(L"r", 4, {}, {1}), Group(3, {2}, 0), Group(4, {3, 1}, 0, -1), Elem(L"b", 4)}, {0})},
      // The encoder would take these, and the decoder refuse or garble what it wrote.
      {"child listed twice", Definition(Id('R'), {Elem(L"r", 4, {}, {1, 1}), Elem(L"b", 4, {}, {}, 0, -1)}, {0})},
      {"attribute listed twice", Definition(Id('R'), {Elem(L"r", 4, {1, 1}), Attr(L"a", 1, false)}, {0})},
      {"alternative listed twice",
       Definition(Id('R'), {Elem(L"r", 4, {}, {1}), Group(4, {2, 2}), Elem(L"b", 4)}, {0})},
      {"empty element name", Definition(Id('R'), {Elem(L"", 4)}, {0})},
      {"element name with U+0012", Definition(Id('R'), {Elem(L"a\x12", 4)}, {0})},
      {"element name U+007F", Definition(Id('R'), {Elem(L"\x7F", 4)}, {0})},
      {"element name starting with a digit", Definition(Id('R'), {Elem(L"1a", 4)}, {0})},
      {"element name with a lone surrogate", Definition(Id('R'), {Elem(L"a\xD800", 4)}, {0})},
      {"empty attribute name", Definition(Id('R'), {Elem(L"r", 4, {1}), Attr(L"", 1, false)}, {0})},
      {"attribute name with a space", Definition(Id('R'), {Elem(L"r", 4, {1}), Attr(L"a b", 1, false)}, {0})},
      {"groups nested 1,001 deep", GroupChain('R', 1001)},
  };
  for (const auto& c : cases) {
    QMZFilter* f = Filter(c.bytes, L"bad.qmd");
    ASSERT_NE(f, nullptr) << c.what;
    EXPECT_EQ(f->definition->model, nullptr) << c.what;
    EXPECT_TRUE(DecodeFails(f, BasicCompact('R'))) << c.what;
  }
  // Names outside ASCII, with a prefix, digits, dots and hyphens are XML names.
  QMZFilter* names = Filter(
      Definition(Id('N'), {Elem(L"\u00E9t\u00E9", 4, {1}), Attr(L"ns:a-b.c_1", 1, false)}, {0}), L"names.qmd");
  EXPECT_NE(names->definition->model, nullptr);
  QMZFilter* chain = Filter(GroupChain('C', 1000), L"chain.qmd");
  EXPECT_NE(chain->definition->model, nullptr);
  // A broken file does not claim its id: a good one with that id loads after it.
  QMZFilter* f = Filter(good, L"good.qmd");
  ASSERT_NE(f->definition->model, nullptr);
  EXPECT_EQ(DecodeOk(f, BasicCompact('R')), kDecl + "<r a=\"1\"><b>x</b></r>");
}

TEST_F(QmzDecode, UnopenablePathsThrow) {
  std::wstring missing = dir_ / L"missing.qmd";
  EXPECT_THROW(CreateQMZFilter(missing.c_str()), std::runtime_error);
  QMZFilter* f = Filter(BasicDefinition());
  std::wstring out = dir_ / L"o.xml";
  EXPECT_THROW(DecodeQMZFile(f, missing.c_str(), out.c_str()), std::runtime_error);
  EXPECT_FALSE(DecodeQMZFile(nullptr, missing.c_str(), out.c_str()));
  QMZFilter* bare = CreateQMZFilter(nullptr);
  EXPECT_FALSE(DecodeQMZFile(bare, missing.c_str(), out.c_str()));
  FreeQMZFilter(bare);
}

TEST_F(QmzDecode, DamageIsReported) {
  QMZFilter* f = Filter(Definition(
      Id('G'), {Elem(L"r", 4, {1}, {2, 3}), Attr(L"a", 1, false), Elem(L"b", 4, {}, {}, 0, -1), Group(4, {4}, 0),
                Elem(L"s", 4)},
      {0}));
  ASSERT_NE(f->definition->model, nullptr);
  Compact good;
  good.id = Id('G');
  good.structure = true;
  good.structureBytes = Bits("111") + Code(2) + Code(1);
  good.groups = {{{2, Str("p") + Str("q")}, {4, Str("s")}}, {{1, Int(7)}}};
  EXPECT_EQ(DecodeOk(f, good), kDecl + "<r a=\"7\"><b>p</b><b>q</b><s>s</s></r>");

  Compact c = good;
  c.structureBytes = Bits("111") + Code(2);  // the choice's code is missing
  EXPECT_TRUE(DecodeFails(f, c));
  c.structureBytes = Bits("111") + Code(2) + Code(0x4000).substr(0, 2);
  EXPECT_TRUE(DecodeFails(f, c));
  c.structureBytes = "";  // bitmap past the end of a present section
  c.structure = true;
  EXPECT_TRUE(DecodeFails(f, c));
  c = good;
  c.groups = {{{2, Str("p") + "q"}, {4, Str("s")}}, {{1, Int(7)}}};  // no zero byte
  EXPECT_TRUE(DecodeFails(f, c));
  c.groups = {{{2, Str("p") + Str("q")}, {4, Str("s")}}, {{1, "\x07\x00"}}};  // short integer
  EXPECT_TRUE(DecodeFails(f, c));

  // A standalone column cut short, even in values the document does not read.
  c = good;
  c.groups = {{{4, Str("s")}}, {{1, Int(7)}}};
  c.standalone = {{2, Str("p") + Str("q") + Str("unread")}};
  EXPECT_EQ(DecodeOk(f, c), kDecl + "<r a=\"7\"><b>p</b><b>q</b><s>s</s></r>");
  c.cutStandalone = 3;
  EXPECT_TRUE(DecodeFails(f, c));

  std::string file = Build(good);
  // The structure stream: header 27 + 8 + 16 bytes; damage its zlib header.
  std::string damaged = file;
  damaged[51] = '\0';
  std::string xml;
  EXPECT_FALSE(Decode(f, damaged, &xml));
  // A value table whose counts run past its end.
  Compact table = good;
  table.rawTable = true;
  std::string raw = Build(table);
  // The table: counts (8), strings group (8 + 2 x 8), integers group (8 + 8).
  raw[raw.size() - 48] = 9;  // nine standalone columns
  EXPECT_FALSE(Decode(f, raw, &xml));

  ExpectEveryCutFails(f, good);
  ExpectEveryCutFails(f, table);

  // A values section whose data block length is not above 0 is damage, not
  // a document without values.
  for (int32_t length : {0, -1, INT32_MIN}) {
    std::string bad = file;
    for (int i = 0; i < 4; ++i) bad[39 + i] = static_cast<char>(static_cast<uint32_t>(length) >> (8 * i));
    EXPECT_FALSE(Decode(f, bad, &xml)) << length;
  }
}

TEST_F(QmzDecode, RunawayCountsAndNestingAreBounded) {
  // r: b (explicit count), e (optional, containing itself optionally).
  QMZFilter* f = Filter(Definition(
      Id('H'), {Elem(L"r", 4, {}, {1, 2}), Elem(L"b", 4, {}, {}, 1, -1), Elem(L"e", 4, {}, {2}, 0)}, {0}));
  ASSERT_NE(f->definition->model, nullptr);
  Compact c;
  c.id = Id('H');
  c.structure = true;
  c.structureBytes = Bits("0") + Code(0x0FFFFFFF);
  auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(DecodeFails(f, c));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));

  c.structureBytes = Bits("1") + Code(0);
  for (int i = 0; i < 2000; ++i) c.structureBytes += Bits("1");
  c.structureBytes += Bits("0");  // complete, but 2,002 deep
  EXPECT_TRUE(DecodeFails(f, c));

  c.structureBytes = Bits("1") + Code(0);
  for (int i = 0; i < 900; ++i) c.structureBytes += Bits("1");
  c.structureBytes += Bits("0");
  std::string expected = kDecl + "<r>";
  for (int i = 0; i < 901; ++i) expected += "<e>";
  for (int i = 0; i < 901; ++i) expected += "</e>";
  EXPECT_EQ(DecodeOk(f, c), expected + "</r>");
}

// The output limit holds for the text as written: a double's text can run
// to 316 bytes, so 900,000 of them (a compact file of a few kilobytes) are
// far beyond 256 MiB.
TEST_F(QmzDecode, OutputLimitCountsTheWrittenText) {
  QMZFilter* f = Filter(Definition(Id('O'), {Elem(L"r", 4, {}, {1}), Elem(L"d", 2, {}, {}, 0, -1)}, {0}));
  ASSERT_NE(f->definition->model, nullptr);
  auto build = [](uint32_t count) {
    Compact c;
    c.id = Id('O');
    c.structure = true;
    c.structureBytes = Bits("1") + Code(count);
    std::string column;
    for (uint32_t i = 0; i < count; ++i) column += Dbl(-1.7e308);
    c.standalone = {{1, column}};
    return Build(c);
  };
  // Decoded through a writer without a stream: the count is the decoder's.
  auto decodes = [&](const std::string& compact) {
    std::wstring in = dir_ / L"big.qmz";
    EXPECT_TRUE(WriteFileBytes(in, compact));
    CFileStream source(in.c_str(), true);
    CXmlTextWriter writer(nullptr);
    return DecodeQMZStream(&source, &writer, f);
  };
  std::string huge = build(900000);
  EXPECT_LT(huge.size(), 64u * 1024);
  EXPECT_FALSE(decodes(huge));
  EXPECT_TRUE(decodes(build(1000)));
  std::string xml;
  ASSERT_TRUE(Decode(f, build(2), &xml));
  EXPECT_EQ(xml.size(), kDecl.size() + 7 + 2 * (7 + FormatQMZDouble(-1.7e308).size()));
}

// A file cannot claim more columns than the model has nodes, nor structure
// that inflates beyond the limit (a few hundred kilobytes of zlib data
// standing for hundreds of megabytes).
TEST_F(QmzDecode, HostileSizesAreRefused) {
  QMZFilter* f = Filter(Definition(Id('S'), {Elem(L"r", 4, {}, {1}), Elem(L"b", 4, {}, {}, 0, -1)}, {0}));
  ASSERT_NE(f->definition->model, nullptr);
  Compact c;
  c.id = Id('S');
  c.structure = true;
  c.structureBytes = Bits("1") + Code(1);
  c.standalone = {{1, Str("x")}, {0, ""}};
  EXPECT_EQ(DecodeOk(f, c), kDecl + "<r><b>x</b></r>");
  c.standalone.push_back({1, Str("y")});  // three columns, two nodes
  EXPECT_TRUE(DecodeFails(f, c));
  c.standalone = {{1, Str("x")}};
  c.groups = {{{0, ""}, {1, ""}}};  // one standalone and two members
  EXPECT_TRUE(DecodeFails(f, c));
  c.groups.clear();

  // Structure: the bytes the document reads, then 270 MiB of zeros.
  Compact padded = c;
  // The read bytes and the zeros in one stream.
  z_stream z{};
  deflateInit(&z, Z_BEST_COMPRESSION);
  std::string head = c.structureBytes;
  std::string out(1 << 20, '\0');
  z.next_in = reinterpret_cast<Bytef*>(&head[0]);
  z.avail_in = static_cast<uInt>(head.size());
  z.next_out = reinterpret_cast<Bytef*>(&out[0]);
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_NO_FLUSH);
  static const std::string zeros(1 << 20, '\0');
  int r = Z_OK;
  for (size_t left = 270u << 20; r != Z_STREAM_END;) {
    size_t take = std::min(left, zeros.size());
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
    z.avail_in = static_cast<uInt>(take);
    left -= take;
    if (z.avail_out < 65536) {
      size_t used = out.size() - z.avail_out;
      out.resize(out.size() * 2);
      z.next_out = reinterpret_cast<Bytef*>(&out[used]);
      z.avail_out = static_cast<uInt>(out.size() - used);
    }
    r = deflate(&z, left == 0 ? Z_FINISH : Z_NO_FLUSH);
  }
  out.resize(z.total_out);
  deflateEnd(&z);
  padded.packedStructure = out;
  EXPECT_LT(out.size(), 1u << 20);
  EXPECT_TRUE(DecodeFails(f, padded));
  // The same read bytes with a little padding still decode.
  padded.packedStructure.clear();
  padded.structureBytes = c.structureBytes + std::string(1000, '\0');
  EXPECT_EQ(DecodeOk(f, padded), kDecl + "<r><b>x</b></r>");
}

// XML has no form for U+0001 to U+001F other than tab, line feed and
// carriage return: a string holding one cannot be decoded.
TEST_F(QmzDecode, ControlCharactersAreRefused) {
  QMZFilter* f = Filter(Definition(Id('C'), {Elem(L"r", 4, {1}), Attr(L"a", 4, true)}, {0}));
  ASSERT_NE(f->definition->model, nullptr);
  Compact c;
  c.id = Id('C');
  c.groups = {{{1, Str("a\tb\nc\rd")}, {0, Str("")}}};
  EXPECT_EQ(DecodeOk(f, c), kDecl + "<r a=\"a\tb\nc\rd\"></r>");
  for (char control : {'\x01', '\x08', '\x0B', '\x0C', '\x1F'}) {
    c.groups = {{{1, Str(std::string("x") + control)}, {0, Str("")}}};
    EXPECT_TRUE(DecodeFails(f, c)) << static_cast<int>(control);
  }
  // Nor U+FFFE and U+FFFF; U+FFFD beside them is a character.
  c.groups = {{{1, Str("x\xEF\xBF\xBD")}, {0, Str("")}}};
  EXPECT_EQ(DecodeOk(f, c), kDecl + "<r a=\"x\xEF\xBF\xBD\"></r>");
  for (const char* noncharacter : {"\xEF\xBF\xBE", "x\xEF\xBF\xBFy"}) {
    c.groups = {{{1, Str(noncharacter)}, {0, Str("")}}};
    EXPECT_TRUE(DecodeFails(f, c)) << noncharacter;
    c.groups = {{{1, Str("")}, {0, Str(noncharacter)}}};
    EXPECT_TRUE(DecodeFails(f, c)) << noncharacter;
  }
}

// A file without a structure section reads codes as zero without a word on
// standard output, however many it reads.
TEST_F(QmzDecode, AbsentStructurePrintsNothing) {
  QMZFilter* f = Filter(Definition(Id('A'), {Elem(L"b", 4), Elem(L"a", 4, {}, {}, 0, -1)}, {0, 1}));
  ASSERT_NE(f->definition->model, nullptr);
  Compact c;
  c.id = Id('A');
  c.standalone = {{1, Str("v")}};
  testing::internal::CaptureStdout();
  std::string xml;
  bool ok = Decode(f, Build(c), &xml);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_TRUE(ok);
  EXPECT_EQ(xml, kDecl + "<a>v</a>");
}

}  // namespace
