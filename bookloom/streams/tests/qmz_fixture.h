// A small writer of definition files and compact files for the codec tests,
// so that every fixture reads as what it tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "byte_coder.h"
#include "deflate_sample.h"

namespace qmzfix {

inline void PutInt(std::string* out, int32_t v) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF));
}

// One definition node record.
struct Node {
  int kind;  // 1 attribute, 2 element, 3 sequence, 4 choice, 5 all
  std::wstring name;
  int type = 4;
  int minOccurs = 1;
  int maxOccurs = 1;
  bool text = false;
  std::vector<int32_t> attributes;
  std::vector<int32_t> children;
};

inline Node Attr(const std::wstring& name, int type, bool required) {
  Node n{1, name, type};
  n.minOccurs = required ? 1 : 0;
  return n;
}
inline Node Elem(const std::wstring& name, int type, std::vector<int32_t> attributes = {},
                 std::vector<int32_t> children = {}, int minOccurs = 1, int maxOccurs = 1) {
  Node n{2, name, type, minOccurs, maxOccurs};
  n.attributes = std::move(attributes);
  n.children = std::move(children);
  return n;
}
inline Node Group(int kind, std::vector<int32_t> children, int minOccurs = 1, int maxOccurs = 1) {
  Node n{kind, L"", 4, minOccurs, maxOccurs};
  n.children = std::move(children);
  return n;
}

inline std::string Id(char fill) { return std::string(16, fill); }

inline std::string NodeRecord(const Node& n) {
  std::string out(1, static_cast<char>(n.kind));
  if (n.kind == 1 || n.kind == 2) {
    PutInt(&out, static_cast<int32_t>(n.name.size()));
    for (wchar_t c : n.name) {
      out.push_back(static_cast<char>(c & 0xFF));
      out.push_back(static_cast<char>((c >> 8) & 0xFF));
    }
    out.push_back(static_cast<char>(n.type));
  }
  if (n.kind == 1) {
    out.push_back(static_cast<char>(n.minOccurs > 0 ? 1 : 0));
  } else {
    PutInt(&out, n.minOccurs);
    PutInt(&out, n.maxOccurs);
  }
  if (n.kind == 2) {
    out.push_back(static_cast<char>(n.text ? 1 : 0));
    PutInt(&out, static_cast<int32_t>(n.attributes.size()));
    for (int32_t a : n.attributes) PutInt(&out, a);
  }
  if (n.kind != 1) {
    PutInt(&out, static_cast<int32_t>(n.children.size()));
    for (int32_t c : n.children) PutInt(&out, c);
  }
  return out;
}

inline std::string Definition(const std::string& id, const std::vector<Node>& nodes,
                              const std::vector<int32_t>& roots) {
  std::string out(22, 'D');
  out += id;
  PutInt(&out, static_cast<int32_t>(nodes.size()));
  for (const Node& n : nodes) out += NodeRecord(n);
  PutInt(&out, static_cast<int32_t>(roots.size()));
  for (int32_t r : roots) PutInt(&out, r);
  return out;
}

// r > (seq? > seq? > ... `depth` optional sequences), a* (int): the encoder
// searches the whole chain for each a.
inline std::string GroupChain(char id, int depth) {
  std::vector<Node> nodes = {Elem(L"r", 4, {}, {2, 1}), Elem(L"a", 1, {}, {}, 0, -1)};
  for (int i = 0; i < depth; ++i)
    nodes.push_back(Group(3, i + 1 < depth ? std::vector<int32_t>{i + 3} : std::vector<int32_t>{}, 0));
  return Definition(Id(id), nodes, {0});
}

// Structure bytes.
inline std::string Code(uint32_t v) {
  ByteCode c = ByteCoderEncode(v);
  return std::string(reinterpret_cast<const char*>(c.bytes), static_cast<size_t>(c.length));
}
inline std::string Bits(const std::string& pattern) {  // "101" -> one byte 0xA0
  std::string out((pattern.size() + 7) / 8, '\0');
  for (size_t i = 0; i < pattern.size(); ++i)
    if (pattern[i] == '1') out[i / 8] = static_cast<char>(out[i / 8] | (0x80 >> (i % 8)));
  return out;
}

// Column values.
inline std::string Str(const std::string& utf8) { return utf8 + std::string(1, '\0'); }
inline std::string Int(int32_t v) {
  std::string out;
  PutInt(&out, v);
  return out;
}
inline std::string Dbl(double v) {
  std::string out(8, '\0');
  std::memcpy(&out[0], &v, 8);
  return out;
}
inline std::string Bool(bool v) { return std::string(1, v ? '\1' : '\0'); }

inline int32_t LittleInt(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
  return static_cast<int32_t>(v);
}

// The content of one zlib stream (the bytes after it are ignored).
inline std::string Inflated(const std::string& packed) {
  z_stream z{};
  inflateInit(&z);
  std::string out;
  char buffer[4096];
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  z.avail_in = static_cast<uInt>(packed.size());
  int r;
  do {
    z.next_out = reinterpret_cast<Bytef*>(buffer);
    z.avail_out = sizeof buffer;
    r = inflate(&z, Z_NO_FLUSH);
    out.append(buffer, sizeof buffer - z.avail_out);
  } while (r == Z_OK);
  inflateEnd(&z);
  return out;
}

// A zlib stream written a few bits at a time, made far faster than zlib
// would make it and in shapes zlib never makes.
class ZlibBits {
 public:
  // Bits of the stream, the first in the lowest bit of `value`.
  void Put(uint32_t value, int n) {
    bits_ |= static_cast<uint64_t>(value) << held_;
    held_ += n;
    while (held_ >= 8) {
      out_.push_back(static_cast<char>(bits_ & 0xFF));
      bits_ >>= 8;
      held_ -= 8;
    }
  }
  // A block of fixed codes holding `bytes` as literals.
  void LiteralBlock(const std::string& bytes) {
    Put(0x2, 3);  // not the last block; fixed codes
    for (char c : bytes) {
      auto v = static_cast<uint8_t>(c);
      if (v < 144)
        Code(0x30u + v, 8);
      else
        Code(0x190u + (v - 144u), 9);
    }
    Put(0, 7);  // end of block
  }
  enum EmptyBlock { kFixed, kStored, kDynamic };
  // A block that inflates to nothing: 10 bits of fixed codes; 5 bytes
  // stored; or about 12 bytes of dynamic codes, whose tables zlib builds.
  void Empty(EmptyBlock kind) {
    if (kind == kFixed) {
      Put(0x2, 3);
      Put(0, 7);
    } else if (kind == kStored) {
      Put(0, 3);
      if (held_ > 0) Put(0, 8 - held_);
      Put(0, 16);
      Put(0xFFFF, 16);
    } else {
      Put(0x4, 3);  // not the last block; dynamic codes
      Put(0, 5);    // 257 literal and length codes
      Put(0, 5);    // one distance code
      Put(14, 4);   // 18 code length codes, in their order:
      const int order[18] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1};
      for (int symbol : order) Put(symbol == 18 ? 1 : symbol == 0 || symbol == 1 ? 2 : 0, 3);
      // 18 (code 0) for lengths of 0, 1 (code 11) and 0 (code 10):
      Code(0, 1);  // 138 literals of no code,
      Put(127, 7);
      Code(0, 1);  // 118 more,
      Put(107, 7);
      Code(3, 2);  // the end of block in 1 bit,
      Code(2, 2);  // no distance;
      Code(0, 1);  // then the end of block
    }
  }
  // The last block, empty, and the Adler-32 of what the stream inflates to.
  std::string Finish(uint32_t adler) {
    Put(0x3, 3);
    Put(0, 7);
    if (held_ > 0) Put(0, 8 - held_);
    for (int shift = 24; shift >= 0; shift -= 8) out_.push_back(static_cast<char>(adler >> shift));
    return std::move(out_);
  }

 private:
  // A Huffman code, sent from its first bit.
  void Code(uint32_t code, int n) {
    uint32_t reversed = 0;
    for (int i = 0; i < n; ++i) reversed |= ((code >> i) & 1u) << (n - 1 - i);
    Put(reversed, n);
  }

  std::string out_ = "\x78\x01";
  uint64_t bits_ = 0;
  int held_ = 0;
};

// One zlib stream of `count` zero bytes (count - 1 a multiple of 258): a
// zero, then 257 more copied at distance 1, copies of 258 bytes at distance
// 258 (which zlib inflates far faster than at distance 1), 20 bits each, and
// a last zero, all in fixed codes. Gigabytes in a few megabytes.
inline std::string ZeroStream(uint64_t count) {
  ZlibBits z;
  z.Put(0x2, 3);   // not the last block; fixed codes
  z.Put(0x0C, 8);  // literal 0 (code 00110000, sent from its first bit)
  if (count > 1) {
    z.Put(0x23, 8);  // length 257 (11000100, then 30 in 5 bits), distance 1 (00000)
    z.Put(30, 5);
    z.Put(0, 5);
    for (uint64_t n = 259; n < count; n += 258) {
      z.Put(0xA3, 8);  // length 258 (11000101), distance 258 (10000, then 1 in 7 bits)
      z.Put(0x01, 5);
      z.Put(1, 7);
    }
    z.Put(0x0C, 8);
  }
  z.Put(0, 7);     // end of block
  return z.Finish(static_cast<uint32_t>(count % 65521) << 16 | 1);
}

// One zlib stream of `value` `count` times, each in a block of its own with
// `empty` empty blocks of `kind` after it: it inflates to the values alone.
inline std::string SpacedStream(const std::string& value, int count, int empty, ZlibBits::EmptyBlock kind) {
  ZlibBits z;
  uLong adler = adler32(0, nullptr, 0);
  for (int i = 0; i < count; ++i) {
    z.LiteralBlock(value);
    for (int k = 0; k < empty; ++k) z.Empty(kind);
    adler = adler32(adler, reinterpret_cast<const Bytef*>(value.data()), static_cast<uInt>(value.size()));
  }
  return z.Finish(static_cast<uint32_t>(adler));
}

using ColumnBytes = std::pair<int32_t, std::string>;  // node index, column

// A group stored as it is: its zlib stream, and each member's node index and
// length in what the stream inflates to.
struct PackedGroup {
  std::string stream;
  std::vector<std::pair<int32_t, int32_t>> members;
};

struct Compact {
  std::string magic = "??QMZ";
  int32_t version = 1;
  std::string id;
  bool structure = false;        // write a structure section
  std::string structureBytes;    // decompressed
  std::string packedStructure;   // when not empty: the stored structure stream as it is
  std::vector<ColumnBytes> standalone;
  std::vector<ColumnBytes> packedStandalone;  // stored streams as they are, after `standalone`
  std::vector<std::vector<ColumnBytes>> groups;
  std::vector<PackedGroup> packedGroups;  // after `groups`
  bool values = true;            // write a values section (when there are columns)
  bool rawTable = false;         // table stored uncompressed (flag byte 0)
  size_t cutStandalone = 0;      // bytes dropped from the end of each standalone stream
};

inline std::string Build(const Compact& c) {
  std::string structure = !c.structure                 ? std::string()
                          : !c.packedStructure.empty() ? c.packedStructure
                                                       : Deflated(c.structureBytes, false);
  std::string block, table;
  PutInt(&table, static_cast<int32_t>(c.standalone.size() + c.packedStandalone.size()));
  PutInt(&table, static_cast<int32_t>(c.groups.size() + c.packedGroups.size()));
  for (const ColumnBytes& col : c.standalone) {
    std::string packed = Deflated(col.second, false);
    packed.resize(packed.size() - c.cutStandalone);
    block += packed;
    PutInt(&table, col.first);
    PutInt(&table, static_cast<int32_t>(packed.size()));
  }
  for (const ColumnBytes& col : c.packedStandalone) {
    block += col.second;
    PutInt(&table, col.first);
    PutInt(&table, static_cast<int32_t>(col.second.size()));
  }
  for (const auto& group : c.groups) {
    std::string joined;
    for (const ColumnBytes& col : group) joined += col.second;
    std::string packed = Deflated(joined, false);
    block += packed;
    PutInt(&table, static_cast<int32_t>(group.size()));
    PutInt(&table, static_cast<int32_t>(packed.size()));
    for (const ColumnBytes& col : group) {
      PutInt(&table, col.first);
      PutInt(&table, static_cast<int32_t>(col.second.size()));
    }
  }
  for (const PackedGroup& group : c.packedGroups) {
    block += group.stream;
    PutInt(&table, static_cast<int32_t>(group.members.size()));
    PutInt(&table, static_cast<int32_t>(group.stream.size()));
    for (const auto& member : group.members) {
      PutInt(&table, member.first);
      PutInt(&table, member.second);
    }
  }
  std::string storedTable = std::string(1, '\0') + std::string(1, c.rawTable ? '\0' : '\1') +
                            (c.rawTable ? table : Deflated(table, false));
  bool values = c.values && (!c.standalone.empty() || !c.packedStandalone.empty() || !c.groups.empty() ||
                              !c.packedGroups.empty());

  std::string out = c.magic;
  PutInt(&out, c.version);
  out += c.id;
  out.push_back('\0');
  out.push_back(static_cast<char>((c.structure ? 2 : 0) | (values ? 1 : 0)));
  int32_t at = static_cast<int32_t>(out.size()) + (c.structure ? 8 : 0) + (values ? 16 : 0);
  if (c.structure) {
    PutInt(&out, at);
    PutInt(&out, static_cast<int32_t>(structure.size()));
    at += static_cast<int32_t>(structure.size());
  }
  if (values) {
    PutInt(&out, at);
    PutInt(&out, static_cast<int32_t>(block.size()));
    PutInt(&out, at + static_cast<int32_t>(block.size()));
    PutInt(&out, static_cast<int32_t>(storedTable.size()));
  }
  out += structure;
  if (values) out += block + storedTable;
  return out;
}

}  // namespace qmzfix
