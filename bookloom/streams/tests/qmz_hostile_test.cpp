// The compact XML codec under hostile input, with the heap it holds measured
// by the allocation probe: a damaged file may be refused or decoded, but it
// must never cost much more memory than its own size and the text it gives.
#include <gtest/gtest.h>
#include <windows.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "alloc_probe.h"
#include "qmz_codec.h"
#include "qmz_fixture.h"
#include "test_support.h"

using namespace qmzfix;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

namespace {

// r (a int?, d double?) > b* string, choice? (s string | n int), t* (bool)
std::string HostileDefinition() {
  return Definition(Id('Q'),
                    {Elem(L"r", 4, {1, 2}, {3, 4, 7}), Attr(L"a", 1, false), Attr(L"d", 2, false),
                     Elem(L"b", 4, {}, {}, 0, -1), Group(4, {5, 6}, 0), Elem(L"s", 4), Elem(L"n", 1),
                     Elem(L"t", 0, {}, {}, 0, -1)},
                    {0});
}

Compact HostileCompact() {
  Compact c;
  c.id = Id('Q');
  c.structure = true;
  // a, d, b, choice, t present; three b; choice picks s; two t.
  c.structureBytes = Bits("11111") + Code(3) + Code(1) + Code(2);
  std::string strings = Str("one") + Str("two & three") + Str("<four>");
  c.standalone = {{3, strings}};
  c.groups = {{{5, Str("chosen")}, {1, Int(-42)}}, {{2, Dbl(2.5)}, {7, Bool(true) + Bool(false)}}};
  return c;
}

// A codec stream that only counts what is written to it, and sums it up.
class CMemoryText final : public ICodecStream {
 public:
  int Reset() override { return 0; }
  void Reload() override {}
  void Discard() override {}
  int32_t GetSize() override { return 0; }
  bool IsEof() override { return true; }
  int GetType() override { return 1; }
  int ReadByte(uint8_t* value) override {
    *value = 0xFF;
    return 0;
  }
  int PeekByte(uint8_t* value) override { return ReadByte(value); }
  int Read(void*, int32_t, int32_t* count) override {
    *count = 0;
    return 1;
  }
  int WriteByte(uint8_t) override { return 0; }
  int Write(const void* data, int32_t length) override {
    written += length;
    crc = crc32(crc, static_cast<const Bytef*>(data), static_cast<uInt>(length));
    return 0;
  }
  int Flush() override { return 0; }
  int32_t Tell() override { return 0; }
  int Seek(int32_t, int) override { return 1; }
  int Skip() override { return 1; }
  int64_t written = 0;
  uLong crc = crc32(0, nullptr, 0);
};

class QmzHostile : public testing::Test {
 protected:
  void SetUp() override {
    std::wstring path = dir_ / L"def.qmd";
    ASSERT_TRUE(WriteFileBytes(path, HostileDefinition()));
    filter_ = CreateQMZFilter(path.c_str());
    ASSERT_NE(filter_->definition->model, nullptr);
  }
  void TearDown() override { FreeQMZFilter(filter_); }

  // Decodes `compact` through a writer that only counts its text;
  // *peak gets the most heap held meanwhile, *bound what it may hold,
  // *crc the CRC-32 of the text.
  bool Decode(const std::string& compact, size_t* peak, size_t* bound = nullptr) {
    return DecodeWith(filter_, compact, peak, bound);
  }
  bool DecodeWith(QMZFilter* filter, const std::string& compact, size_t* peak, size_t* bound,
                  uLong* crc = nullptr) {
    std::wstring in = dir_ / L"in.qmz";
    EXPECT_TRUE(WriteFileBytes(in, compact));
    allocprobe::Scope scope;
    CFileStream source(in.c_str(), true);
    CMemoryText text;
    bool ok;
    {
      CXmlTextWriter writer(&text);
      ok = DecodeQMZStream(&source, &writer, filter);
    }
    *peak = scope.Get().peak;
    if (crc) *crc = text.crc;
    // Its input twice over, a record and a small window per column (a column
    // belongs to a model node), and of what it inflates no more than the
    // text it gives.
    if (bound)
      *bound = 2 * compact.size() + static_cast<size_t>(text.written) + 1024 * filter->definition->model->nodes.size() +
               (1u << 20);
    return ok;
  }

  // Encodes source into compact through filter: kept and decoded back to
  // the text of CRC-32 expected when refusal is null, else refused saying
  // it, with no file. Both files go afterwards. *peak and *bound, when the
  // document was kept, are its decode's.
  void EncodeAndReadBack(QMZFilter* filter, const std::wstring& source, const std::wstring& compact, uLong expected,
                         const char* refusal, size_t* peak = nullptr, size_t* bound = nullptr) {
    testing::internal::CaptureStdout();
    bool encoded = EncodeQMZFile(source.c_str(), filter, compact.c_str());
    std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(encoded, refusal == nullptr);
    if (encoded) {
      size_t decodePeak = 0, decodeBound = 0;
      uLong crc = 0;
      EXPECT_TRUE(DecodeWith(filter, testsupport::ReadFileBytes(compact), &decodePeak, &decodeBound, &crc));
      EXPECT_EQ(crc, expected);
      if (peak) *peak = decodePeak;
      if (bound) *bound = decodeBound;
    } else {
      EXPECT_NE(said.find(refusal ? refusal : "?"), std::string::npos) << said;
      EXPECT_FALSE(testsupport::FileExists(compact));
    }
    _wremove(compact.c_str());
    _wremove(source.c_str());
  }

  TempDir dir_;
  QMZFilter* filter_ = nullptr;
};

// Mutants of every kind: bytes of the stored file changed, header words
// replaced, and the structure, columns and table changed before they are
// compressed again. Each one stays within its bound.
TEST_F(QmzHostile, MutantsStayWithinTheirMemoryBound) {
  const Compact good = HostileCompact();
  const std::string file = Build(good);
  size_t peak = 0;
  ASSERT_TRUE(Decode(file, &peak));

  std::mt19937 random(20261214);
  auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
  const uint32_t kWords[] = {0, 1, 7, 0x7F, 0x80, 0xFFFF, 0x10000, 0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu, 300000};
  const uint32_t kCodes[] = {0, 1, 2, 3, 0x7F, 0x3FFF, 0x1FFFFF, 0x0FFFFFFF};
  std::vector<std::string> mutants;
  for (int i = 0; i < 100; ++i) {  // stored bytes
    std::string m = file;
    for (size_t k = 0, n = 1 + pick(4); k < n; ++k) m[pick(m.size())] = static_cast<char>(random());
    if (pick(4) == 0) m.resize(pick(m.size()));
    mutants.push_back(m);
  }
  for (int i = 0; i < 60; ++i) {  // header words: versions, sections, lengths
    std::string m = file;
    size_t at = pick(6) == 0 ? 5 : 27 + 4 * pick(6);  // the version or a section word
    if (pick(5) == 0) at = 26;                          // the section flags
    uint32_t v = kWords[pick(sizeof kWords / sizeof kWords[0])];
    for (int b = 0; b < 4 && at + b < m.size(); ++b) m[at + b] = static_cast<char>(v >> (8 * b));
    mutants.push_back(m);
  }
  for (int i = 0; i < 140; ++i) {  // what the compressed sections hold
    Compact c = good;
    switch (pick(7)) {
      case 0: {
        std::string& s = c.structureBytes;
        s[pick(s.size())] = static_cast<char>(random());
        break;
      }
      case 1:
        c.structureBytes = Bits("11111") + Code(kCodes[pick(8)]) + Code(kCodes[pick(8)]) + Code(kCodes[pick(8)]);
        break;
      case 2: {
        std::string& column = c.standalone[0].second;
        column[pick(column.size())] = static_cast<char>(pick(3) == 0 ? 0 : random());
        if (pick(2) == 0) column.resize(pick(column.size()));
        break;
      }
      case 3:
        c.standalone.push_back({static_cast<int32_t>(pick(10)) - 1, std::string(pick(64), 'z')});
        if (pick(2) == 0) c.groups[pick(2)].push_back({static_cast<int32_t>(pick(9)), Str("g")});
        break;
      case 4:  // one column named again, and the table's counts changed to match
        c.standalone.push_back(c.standalone[0]);
        break;
      case 5:  // structure that inflates far beyond what the document reads
        c.structureBytes += std::string(pick(3u << 20), '\0');
        break;
      default: {
        c.rawTable = true;
        std::string m = Build(c);
        size_t tableAt = m.size() - (8 + 8 + 8 + 2 * 8 + 8 + 2 * 8);
        size_t at = tableAt + 4 * pick(10);
        uint32_t v = kWords[pick(sizeof kWords / sizeof kWords[0])];
        for (int b = 0; b < 4; ++b) m[at + b] = static_cast<char>(v >> (8 * b));
        mutants.push_back(m);
        continue;
      }
    }
    mutants.push_back(Build(c));
  }

  for (size_t n : {9, 40, 400}) {  // one column named many times over
    Compact c = good;
    c.standalone.assign(n, good.standalone[0]);
    mutants.push_back(Build(c));
  }

  int decoded = 0;
  size_t bound = 0;
  for (size_t i = 0; i < mutants.size(); ++i) {
    const std::string& m = mutants[i];
    if (Decode(m, &peak, &bound)) ++decoded;
    EXPECT_LE(peak, bound) << "mutant " << i << " of " << m.size() << " bytes";
  }
  EXPECT_GT(decoded, 0);
  EXPECT_LT(decoded, static_cast<int>(mutants.size()));
}

// Many small columns each would cost an inflater: a file cannot name more
// columns than the model has nodes.
TEST_F(QmzHostile, HundredsOfTinyColumnsAreRefusedCheaply) {
  Compact c = HostileCompact();
  for (int i = 0; i < 300; ++i) c.standalone.push_back({3, ""});
  c.standalone.push_back({3, "x"});
  std::string file = Build(c);
  size_t peak = 0, bound = 0;
  EXPECT_FALSE(Decode(file, &peak, &bound));
  EXPECT_LE(peak, bound);
}

// Structure that inflates to 32 MiB, of which the document reads two bytes,
// costs a window, not its size; it still counts against the limit.
TEST_F(QmzHostile, StructureIsInflatedAsItIsRead) {
  Compact c = HostileCompact();
  c.structureBytes += std::string(32u << 20, '\0');
  std::string file = Build(c);
  EXPECT_LT(file.size(), 64u << 10);
  size_t peak = 0, bound = 0;
  EXPECT_TRUE(Decode(file, &peak, &bound));
  EXPECT_LE(peak, bound);
}

// One string of 16 MiB, stored in 16 KB: decoded, refused when its zero byte
// is missing, and either way held a piece at a time, not whole, and not
// kept in the filter afterwards.
TEST_F(QmzHostile, LongStringsAreWrittenAPieceAtATime) {
  Compact c = HostileCompact();
  const std::string text(16u << 20, 'x');
  for (bool terminated : {true, false}) {
    c.standalone = {{3, Str("one") + Str("two") + text + (terminated ? std::string(1, '\0') : "")}};
    std::string file = Build(c);
    EXPECT_LT(file.size(), 64u << 10);
    size_t peak = 0, bound = 0;
    EXPECT_EQ(Decode(file, &peak, &bound), terminated);
    EXPECT_LE(peak, bound) << terminated;
    EXPECT_LE(filter_->workCapacity, 1024) << terminated;
  }
}

// A column read once costs about what it holds: a few thousand standalone
// columns of one short value each.
TEST_F(QmzHostile, ManySmallColumnsCostLittleEach) {
  const int kColumns = 3000;
  std::vector<Node> nodes = {Elem(L"r", 4)};
  std::vector<int32_t> children;
  Compact c;
  c.id = Id('W');
  c.structure = true;
  c.structureBytes = Bits(std::string(kColumns, '1'));
  for (int i = 1; i <= kColumns; ++i) {
    nodes.push_back(Elem(L"e" + std::to_wstring(i), 4, {}, {}, 0));
    children.push_back(i);
    c.standalone.push_back({i, Str("v")});
  }
  nodes[0].children = children;
  std::wstring path = dir_ / L"wide.qmd";
  ASSERT_TRUE(WriteFileBytes(path, Definition(Id('W'), nodes, {0})));
  QMZFilter* wide = CreateQMZFilter(path.c_str());
  ASSERT_NE(wide->definition->model, nullptr);
  std::string file = Build(c);
  size_t peak = 0, bound = 0;
  EXPECT_TRUE(DecodeWith(wide, file, &peak, &bound));
  EXPECT_LE(peak, bound);
  FreeQMZFilter(wide);
}

// A column the document never reads, of a model node or of none, is still
// checked to its end: one inflating to 2 GiB from 14 MB is refused once it
// passes the budget; one of 1 MiB is read and the document decoded.
TEST_F(QmzHostile, UnreadColumnsAreCheckedWithinTheBudget) {
  const std::string huge = ZeroStream(1 + 258ull * 8322547), small = ZeroStream(1 + 258 * 4065);
  const struct {
    int32_t node;
    const std::string& column;
    bool decodes;
  } cases[] = {{6, huge, false}, {42, huge, false}, {6, small, true}};
  for (const auto& k : cases) {
    Compact c = HostileCompact();
    c.packedStandalone = {{k.node, k.column}};
    size_t peak = 0, bound = 0;
    EXPECT_EQ(Decode(Build(c), &peak, &bound), k.decodes) << k.node << " " << k.column.size();
    EXPECT_LE(peak, bound) << k.node << " " << k.column.size();
  }
}

// Columns read side by side beyond the running inflaters' limit inflate
// their rests into their windows, paid from the budget: of 300 columns read
// once each, the first four hold 80 MiB more (empty strings, unread) and make
// way in turn; the last rests no longer fit, are left in their streams and,
// checked to their ends, pass the budget: the file is refused.
TEST_F(QmzHostile, SideBySideColumnsKeepTheirRestsWithinTheBudget) {
  const int kColumns = 300;
  std::vector<Node> nodes = {Elem(L"r", 4)};
  Compact c;
  c.id = Id('S');
  c.structure = true;
  c.structureBytes = Bits(std::string(kColumns, '1'));
  const std::string rest = ZeroStream(1 + 258 * 325141), one = ZeroStream(1);
  for (int i = 1; i <= kColumns; ++i) {
    nodes.push_back(Elem(L"e" + std::to_wstring(i), 4, {}, {}, 0));
    nodes[0].children.push_back(i);
    c.packedStandalone.push_back({i, i <= 4 ? rest : one});
  }
  std::wstring path = dir_ / L"side.qmd";
  ASSERT_TRUE(WriteFileBytes(path, Definition(Id('S'), nodes, {0})));
  QMZFilter* side = CreateQMZFilter(path.c_str());
  ASSERT_NE(side->definition->model, nullptr);
  size_t peak = 0, bound = 0;
  EXPECT_FALSE(DecodeWith(side, Build(c), &peak, &bound));
  EXPECT_LE(peak, bound + (256u << 20));
  FreeQMZFilter(side);
}

// Columns read in turn past the running inflaters' limit, while a group the
// document never reads fills the budget, keep no rest: each is inflated
// again from its start whenever it is read. Empty blocks after each value
// inflate to nothing, yet going over them again costs time: 257 columns of
// 2,800 rows (or 20,000) with 17 or 80 empty blocks of fixed codes, 6
// stored ones or 2 of dynamic codes, beside a group of 232 MiB, count every
// block and compressed byte gone over again and are refused within seconds,
// not decoded after minutes. Without the group the same columns keep their
// rests and decode.
TEST_F(QmzHostile, GoingBackOverColumnsCountsEveryBlock) {
  const int kColumns = 257;
  // r > row+ > c0 ... c256 (booleans); the group belongs to r, which has no value.
  std::vector<Node> nodes = {Elem(L"r", 4, {}, {1}), Elem(L"row", 4, {}, {}, 1, -1)};
  for (int i = 0; i < kColumns; ++i) {
    nodes[1].children.push_back(2 + i);
    nodes.push_back(Elem(L"c" + std::to_wstring(i), 0));
  }
  std::wstring path = dir_ / L"turn.qmd";
  ASSERT_TRUE(WriteFileBytes(path, Definition(Id('T'), nodes, {0})));
  QMZFilter* turn = CreateQMZFilter(path.c_str());
  ASSERT_NE(turn->definition->model, nullptr);
  const uint64_t groupSize = 1 + 258ull * 942905;  // 232 MiB
  const PackedGroup unread{ZeroStream(groupSize), {{0, static_cast<int32_t>(groupSize)}}};
  const struct {
    int rows;
    int empty;  // empty blocks after each value
    ZlibBits::EmptyBlock kind;
    bool group;
    bool decodes;
  } cases[] = {{2800, 17, ZlibBits::kFixed, true, false},  {2800, 80, ZlibBits::kFixed, true, false},
               {2800, 6, ZlibBits::kStored, true, false},   {2800, 2, ZlibBits::kDynamic, true, false},
               {20000, 1, ZlibBits::kFixed, true, false},   {2800, 17, ZlibBits::kFixed, false, true}};
  for (const auto& k : cases) {
    Compact c;
    c.id = Id('T');
    c.structure = true;
    c.structureBytes = Code(static_cast<uint32_t>(k.rows));
    const std::string column = SpacedStream(Bool(true), k.rows, k.empty, k.kind);
    for (int i = 0; i < kColumns; ++i) c.packedStandalone.push_back({2 + i, column});
    if (k.group) c.packedGroups = {unread};
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r>", row = "<row>";
    for (int i = 0; i < kColumns; ++i) row += "<c" + std::to_string(i) + ">true</c" + std::to_string(i) + ">";
    row += "</row>";
    uLong expected = crc32(0, nullptr, 0);
    expected = crc32(expected, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size()));
    for (int r = 0; r < k.rows; ++r)
      expected = crc32(expected, reinterpret_cast<const Bytef*>(row.data()), static_cast<uInt>(row.size()));
    expected = crc32(expected, reinterpret_cast<const Bytef*>("</r>"), 4);
    size_t peak = 0, bound = 0;
    uLong crc = 0;
    EXPECT_EQ(DecodeWith(turn, Build(c), &peak, &bound, &crc), k.decodes) << k.rows << " " << k.empty << " " << k.kind;
    if (k.decodes) {
      EXPECT_EQ(crc, expected) << k.rows << " " << k.empty;
    }
    EXPECT_LE(peak, bound + (256u << 20)) << k.rows << " " << k.empty << " " << k.kind;
  }
  FreeQMZFilter(turn);
}

// What the encoder writes, the decoder reads: 7,000 columns read side by
// side, a short value of each in one row, then 16 KB of each in the next, so
// that every column is standalone and all are open at once. One inflater
// each would pass the budget.
TEST_F(QmzHostile, ThousandsOfEncodedColumnsReadSideBySideDecode) {
  const int kColumns = 7000;
  // r > row{2} > c0 ... c6999 (strings)
  std::vector<Node> nodes = {Elem(L"r", 4, {}, {1}), Elem(L"row", 4, {}, {}, 2, 2)};
  for (int i = 0; i < kColumns; ++i) {
    nodes[1].children.push_back(2 + i);
    nodes.push_back(Elem(L"c" + std::to_wstring(i), 4));
  }
  std::wstring definition = dir_ / L"rows.qmd", source = dir_ / L"rows.xml", compact = dir_ / L"rows.qmz";
  ASSERT_TRUE(WriteFileBytes(definition, Definition(Id('R'), nodes, {0})));
  QMZFilter* rows = CreateQMZFilter(definition.c_str());
  ASSERT_NE(rows->definition->model, nullptr);
  const std::string first = "a", value(16397, 'x');  // 16,400 bytes a column
  std::string xml = "<r><row>";
  for (const std::string* text : {&first, &value}) {
    for (int i = 0; i < kColumns; ++i) {
      const std::string name = "c" + std::to_string(i);
      xml.append("<").append(name).append(">").append(*text).append("</").append(name).append(">");
    }
    xml += text == &first ? "</row><row>" : "</row></r>";
  }
  ASSERT_TRUE(WriteFileBytes(source, xml));
  ASSERT_TRUE(EncodeQMZFile(source.c_str(), rows, compact.c_str()));
  const std::string file = testsupport::ReadFileBytes(compact);
  xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + xml;
  size_t peak = 0, bound = 0;
  uLong crc = 0;
  EXPECT_TRUE(DecodeWith(rows, file, &peak, &bound, &crc));
  EXPECT_EQ(crc, crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(xml.data()), static_cast<uInt>(xml.size())));
  EXPECT_LE(peak, bound);
  FreeQMZFilter(rows);
}

// A document of `rows` rows of `columns` string columns read side by side,
// r > row{rows} > c0 ... c<columns - 1>: "a" in every column of the first
// row, `value` bytes of 'x' in every later one. Written a column at a time;
// *crc gets the CRC-32 of the text a decode gives back for it.
void WriteRows(const std::wstring& definitionPath, const std::wstring& sourcePath, char id, int columns, int rows,
               size_t value, uLong* crc) {
  std::vector<Node> nodes = {Elem(L"r", 4, {}, {1}), Elem(L"row", 4, {}, {}, rows, rows)};
  for (int i = 0; i < columns; ++i) {
    nodes[1].children.push_back(2 + i);
    nodes.push_back(Elem(L"c" + std::to_wstring(i), 4));
  }
  ASSERT_TRUE(WriteFileBytes(definitionPath, Definition(Id(id), nodes, {0})));
  FILE* out = _wfopen(sourcePath.c_str(), L"wb");
  ASSERT_NE(out, nullptr);
  const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
  *crc = crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(declaration.data()),
               static_cast<uInt>(declaration.size()));
  auto put = [&](const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), out);
    *crc = crc32(*crc, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size()));
  };
  const std::string first = "a", later(value, 'x');
  put("<r>");
  for (int row = 0; row < rows; ++row) {
    put("<row>");
    for (int i = 0; i < columns; ++i) {
      const std::string name = "c" + std::to_string(i);
      put("<" + name + ">" + (row == 0 ? first : later) + "</" + name + ">");
    }
    put("</row>");
  }
  put("</r>");
  ASSERT_EQ(std::fclose(out), 0);
}

// Whatever the encoder writes, the decoder reads, up to the text it gives:
// 16,000 columns of 16,400 bytes read side by side (250.7 MiB of text, whose
// columns' rests alone pass the decoder's memory budget) decode byte for
// byte within the bound; 280 MB in two columns is more text than the decoder
// gives, and the encoder refuses it, saying so and writing nothing. 4,000
// columns of 300 rows of 200 bytes (245 MiB of text) read side by side
// leave hundreds of columns whose rests do not fit, each inflated again up
// to its place row after row: more than the decoder inflates again, so the
// encoder refuses that document too.
TEST_F(QmzHostile, DocumentsNearTheTextLimitDecodeOrAreRefusedByTheEncoder) {
  const struct {
    int columns;
    int rows;
    size_t value;
    char id;
    const char* refusal;  // null: encoded
  } cases[] = {{16000, 2, 16397, 'M', nullptr},
               {2, 8600, 16397, 'N', "more than 256 MiB of XML text"},
               {4000, 300, 200, 'O', "its decoder would not read it back"}};
  for (const auto& k : cases) {
    std::wstring definition = dir_ / L"limit.qmd", source = dir_ / L"limit.xml", compact = dir_ / L"limit.qmz";
    uLong expected = 0;
    ASSERT_NO_FATAL_FAILURE(WriteRows(definition, source, k.id, k.columns, k.rows, k.value, &expected));
    QMZFilter* rows = CreateQMZFilter(definition.c_str());
    ASSERT_NE(rows->definition->model, nullptr);
    SCOPED_TRACE(k.columns);
    size_t peak = 0, bound = 0;
    EncodeAndReadBack(rows, source, compact, expected, k.refusal, &peak, &bound);
    EXPECT_LE(peak, bound);
    FreeQMZFilter(rows);
  }
}

// The encoder counts the text the decoder gives exactly, whatever its values:
// a document of every kind of value, escapes and names beyond ASCII, padded
// with one long string, decodes to exactly the limit and is encoded; one
// byte more and the encoder refuses it.
TEST_F(QmzHostile, TheEncoderCountsTheDecodedTextExactly) {
  // r (a int, d double, s string) > é* (string), n (int), f (double), b (bool), p (string)
  std::vector<Node> nodes = {Elem(L"r", 4, {1, 2, 3}, {4, 5, 6, 7, 8}), Attr(L"a", 1, true), Attr(L"d", 2, true),
                             Attr(L"s", 4, true), Elem(L"\u00e9", 4, {}, {}, 0, -1), Elem(L"n", 1),
                             Elem(L"f", 2), Elem(L"b", 0), Elem(L"p", 4)};
  std::wstring definition = dir_ / L"exact.qmd", source = dir_ / L"exact.xml", compact = dir_ / L"exact.qmz";
  ASSERT_TRUE(WriteFileBytes(definition, Definition(Id('X'), nodes, {0})));
  QMZFilter* exact = CreateQMZFilter(definition.c_str());
  ASSERT_NE(exact->definition->model, nullptr);
  const std::string head =
      "<r s=\"&lt;&amp;&gt;&quot;'\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80\" d=\"-2.50\" a=\" +0042\">"
      "<\xc3\xa9>a&lt;b&amp;c</\xc3\xa9><\xc3\xa9></\xc3\xa9><\xc3\xa9>\xe4\xb8\xad&gt;\"'</\xc3\xa9>"
      "<n>-7</n><f>1e300</f><b>TRUE</b><p>";
  const std::string tail = "</p></r>";
  auto encode = [&](uint64_t padding) {
    FILE* out = _wfopen(source.c_str(), L"wb");
    EXPECT_NE(out, nullptr);
    std::fwrite(head.data(), 1, head.size(), out);
    const std::string block(1u << 20, 'x');
    for (uint64_t left = padding; left > 0;) {
      size_t n = static_cast<size_t>(std::min<uint64_t>(left, block.size()));
      std::fwrite(block.data(), 1, n, out);
      left -= n;
    }
    std::fwrite(tail.data(), 1, tail.size(), out);
    std::fclose(out);
    testing::internal::CaptureStdout();
    bool ok = EncodeQMZFile(source.c_str(), exact, compact.c_str());
    testing::internal::GetCapturedStdout();
    return ok;
  };
  auto decodedSize = [&]() {
    CFileStream in(compact.c_str(), true);
    CMemoryText text;
    bool ok;
    {
      CXmlTextWriter writer(&text);
      ok = DecodeQMZStream(&in, &writer, exact);
    }
    EXPECT_TRUE(ok);
    return static_cast<uint64_t>(text.written);
  };
  ASSERT_TRUE(encode(1));
  const uint64_t fixed = decodedSize() - 1;
  const uint64_t fits = kQMZMaxText - fixed;
  EXPECT_TRUE(encode(fits));
  EXPECT_EQ(decodedSize(), kQMZMaxText);
  _wremove(compact.c_str());
  EXPECT_FALSE(encode(fits + 1));
  EXPECT_FALSE(testsupport::FileExists(compact));
  _wremove(source.c_str());
  FreeQMZFilter(exact);
}

// An XML file written a piece at a time, a piece any number of times over;
// crc is the CRC-32 of the text a decode gives back for it: the declaration,
// then the same pieces.
class XmlFile {
 public:
  explicit XmlFile(const std::wstring& path) : file_(_wfopen(path.c_str(), L"wb")) {
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    crc = crc32(crc, reinterpret_cast<const Bytef*>(declaration.data()), static_cast<uInt>(declaration.size()));
  }
  void Put(const std::string& piece, uint64_t times = 1) {
    std::string run;
    while (times > 0) {
      run.clear();
      for (; times > 0 && run.size() < (1u << 20); --times) run += piece;
      std::fwrite(run.data(), 1, run.size(), file_);
      crc = crc32(crc, reinterpret_cast<const Bytef*>(run.data()), static_cast<uInt>(run.size()));
    }
  }
  bool Close() { return file_ && std::fclose(file_) == 0; }

  uLong crc = crc32(0, nullptr, 0);

 private:
  FILE* file_;
};

// Whatever the encoder keeps, its decoder reads whole, for every limit the
// decoder has; a document past one is refused, saying so, with no file.
// Elements of 8,000 or 2,048 optional attributes, none given, hold a
// kilobyte or 256 bytes of presence bits each: 300 MB of structure from
// 2.1 MB of XML is more than the decoder holds. 262,000 of them beside 255
// columns read side by side (256 with the elements' own) are less, but not
// with the columns' inflaters; 250,000 fit with them. Elements of 995
// nested sequences and an all group of two items count 1,000 elements and
// groups each, as the decoder counts them: 268,435,456 in all are read, one
// more is too many.
TEST_F(QmzHostile, TheEncoderKeepsOnlyWhatItsDecoderReads) {
  enum Shape { kAttributes, kBesideColumns, kParticles };
  const struct {
    Shape shape;
    int width;            // optional attributes of an element, or nested sequences
    int count;            // elements of that kind
    int plain;            // further elements of one particle each
    char id;              // of the definition, apart from every other test's
    const char* refusal;  // null: kept, and decoded whole
  } cases[] = {{kAttributes, 8000, 300000, 0, 'a', "more than 256 MiB of structure"},
               {kAttributes, 2048, 1100000, 0, 'b', "more than 256 MiB of structure"},
               {kBesideColumns, 8000, 262000, 0, 'c', "its decoder would not read it back"},
               {kBesideColumns, 8000, 250000, 0, 'd', nullptr},
               {kParticles, 995, 268435, 455, 'e', nullptr},
               {kParticles, 995, 268435, 456, 'f', "more than 268435456 elements and groups"}};
  for (const auto& k : cases) {
    std::vector<Node> nodes;
    std::wstring definition = dir_ / L"keep.qmd", source = dir_ / L"keep.xml", compact = dir_ / L"keep.qmz";
    XmlFile xml(source);
    if (k.shape == kParticles) {
      // r > a* (s1 > s2 > ... > all (x, y)), b* (strings)
      nodes = {Elem(L"r", 4, {}, {1, 2}), Elem(L"a", 4, {}, {6}, 0, -1), Elem(L"b", 4, {}, {}, 0, -1),
               Elem(L"x", 4), Elem(L"y", 4), Group(5, {3, 4})};
      for (int i = 0; i < k.width; ++i) nodes.push_back(Group(3, {i + 1 < k.width ? 7 + i : 5}));
      xml.Put("<r>");
      xml.Put("<a><x></x><y></y></a>", static_cast<uint64_t>(k.count));
      xml.Put("<b></b>", static_cast<uint64_t>(k.plain));
      xml.Put("</r>");
    } else {
      // r > e* (string; a0? ... a<width - 1>?), and beside columns row{2} > c0 ... c254 (strings)
      const int kColumns = 255, attributesAt = k.shape == kBesideColumns ? 3 + kColumns : 2;
      nodes = {Elem(L"r", 4, {}, {1}), Elem(L"e", 4, {}, {}, 0, -1)};
      if (k.shape == kBesideColumns) {
        nodes[0].children.push_back(2);
        nodes.push_back(Elem(L"row", 4, {}, {}, 2, 2));
        for (int i = 0; i < kColumns; ++i) {
          nodes[2].children.push_back(3 + i);
          nodes.push_back(Elem(L"c" + std::to_wstring(i), 4));
        }
      }
      for (int i = 0; i < k.width; ++i) {
        nodes[1].attributes.push_back(attributesAt + i);
        nodes.push_back(Attr(L"a" + std::to_wstring(i), 4, false));
      }
      xml.Put("<r>");
      xml.Put("<e></e>", static_cast<uint64_t>(k.count));
      if (k.shape == kBesideColumns) {
        for (const std::string& value : {std::string("a"), std::string(16397, 'x')}) {
          xml.Put("<row>");
          for (int i = 0; i < kColumns; ++i) {
            const std::string name = "c" + std::to_string(i);
            xml.Put("<" + name + ">" + value + "</" + name + ">");
          }
          xml.Put("</row>");
        }
      }
      xml.Put("</r>");
    }
    ASSERT_TRUE(xml.Close());
    ASSERT_TRUE(WriteFileBytes(definition, Definition(Id(k.id), nodes, {0})));
    QMZFilter* filter = CreateQMZFilter(definition.c_str());
    ASSERT_NE(filter->definition->model, nullptr);
    SCOPED_TRACE(k.id);
    EncodeAndReadBack(filter, source, compact, xml.crc, k.refusal);
    FreeQMZFilter(filter);
  }
}

// Closed levels give their bytes back: a document 900 levels deep, each
// level with fifty choices, holds about its own structure (and its open
// nodes) at once, not every level's copy of everything below it.
TEST(QmzEncodeMemory, DeepDocumentsHoldNoClosedLevelsBytes) {
  TempDir dir;
  // e > c* (x | y), e?
  std::string definition =
      Definition(Id('E'), {Elem(L"e", 4, {}, {1, 4}), Group(4, {2, 3}, 0, -1), Elem(L"x", 4), Elem(L"y", 4),
                           Elem(L"e", 4, {}, {1, 4}, 0)},
                 {0});
  // The nested e is node 4, a copy of e that refers to itself.
  std::wstring definitionPath = dir / L"deep.qmd";
  ASSERT_TRUE(WriteFileBytes(definitionPath, definition));
  QMZFilter* filter = CreateQMZFilter(definitionPath.c_str());
  ASSERT_NE(filter->definition->model, nullptr);
  std::string level;
  for (int i = 0; i < 25; ++i) level += "<x></x><y></y>";
  std::string xml;
  const int kDepth = 900;
  for (int i = 0; i < kDepth; ++i) xml += "<e>" + level;
  for (int i = 0; i < kDepth; ++i) xml += "</e>";
  std::wstring source = dir / L"deep.xml", compact = dir / L"deep.qmz";
  ASSERT_TRUE(WriteFileBytes(source, xml));
  size_t peak = 0;
  {
    allocprobe::Scope scope;
    testing::internal::CaptureStdout();
    bool ok = EncodeQMZFile(source.c_str(), filter, compact.c_str());
    testing::internal::GetCapturedStdout();
    peak = scope.Get().peak;
    EXPECT_TRUE(ok);
  }
  // The structure is about 50 bytes a level and its open nodes about 3 KB;
  // every level holding a copy of all below it would be 20 MB more.
  EXPECT_LT(peak, 12u << 20);
  FreeQMZFilter(filter);
}

}  // namespace
