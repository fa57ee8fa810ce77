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

// One zlib stream of `count` zero bytes (count - 1 a multiple of 258): a
// zero, then copies of 258 bytes at distance 1 in fixed codes, 13 bits
// each. Gigabytes in a few megabytes, made far faster than zlib would.
inline std::string ZeroStream(uint64_t count) {
  std::string out = "\x78\x01";
  uint64_t bits = 0;
  int held = 0;
  auto put = [&](uint32_t value, int n) {
    bits |= static_cast<uint64_t>(value) << held;
    held += n;
    while (held >= 8) {
      out.push_back(static_cast<char>(bits & 0xFF));
      bits >>= 8;
      held -= 8;
    }
  };
  put(0x2, 3);   // not the last block; fixed codes
  put(0x0C, 8);  // literal 0 (code 00110000, sent from its first bit)
  for (uint64_t n = 1; n < count; n += 258) put(0xA3, 13);  // length 258 (11000101), distance 1 (00000)
  put(0, 7);     // end of block
  put(0x3, 3);   // the last block: fixed codes,
  put(0, 7);     // empty
  if (held > 0) put(0, 8 - held);
  const uint32_t adler = static_cast<uint32_t>(count % 65521) << 16 | 1;
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(adler >> shift));
  return out;
}

using ColumnBytes = std::pair<int32_t, std::string>;  // node index, column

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
  PutInt(&table, static_cast<int32_t>(c.groups.size()));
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
  std::string storedTable = std::string(1, '\0') + std::string(1, c.rawTable ? '\0' : '\1') +
                            (c.rawTable ? table : Deflated(table, false));
  bool values = c.values && (!c.standalone.empty() || !c.packedStandalone.empty() || !c.groups.empty());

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
