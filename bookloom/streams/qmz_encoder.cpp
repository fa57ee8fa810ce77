// The compact XML encoder: expat events are followed through the model with
// a stack of open particles; each particle occurrence gets a structure node
// that is encoded as soon as it closes, and character data goes to typed
// value columns. The file is written only when the document matched.
#include <expat.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "byte_coder.h"
#include "qmz_codec.h"
#include "qmz_zlib_buffer.h"

namespace {

constexpr int kReadSize = 65536;
constexpr int64_t kStandaloneColumn = 16384;
// The decoder refuses elements and groups nested deeper than this; such a
// document must not be encoded either, or it would be lost.
constexpr size_t kMaxDepth = 1000;
// The XML declaration the decoder's text starts with.
constexpr uint64_t kDeclarationSize = 38;
// What one running stream (the structure's, or a standalone column's) may
// cost the decoder: a window of up to 64 KiB, the one it grows from and an
// inflater of about 40 KB, with room to spare.
constexpr uint64_t kStreamHeld = 256 << 10;

void AppendCode(std::string* out, uint32_t value) {
  ByteCode code = ByteCoderEncode(value);
  out->append(reinterpret_cast<const char*>(code.bytes), static_cast<size_t>(code.length));
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Decimal text to a 32-bit integer as strtol reads it (leading blanks, a
// sign, digits), saturating instead of overflowing.
int32_t TextToInt(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = std::min<int64_t>(value * 10 + (text[i] - '0'), int64_t{INT32_MAX} + 1);
  if (negative) return static_cast<int32_t>(-value);
  return static_cast<int32_t>(std::min<int64_t>(value, INT32_MAX));
}

// Decimal text to a double as strtod reads it, with a point whatever the C
// locale says.
double TextToDouble(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  size_t start = i;
  if (i < text.size() && text[i] == '+') ++i;
  double value = 0;
  auto result = std::from_chars(text.data() + i, text.data() + text.size(), value);
  if (result.ec == std::errc::result_out_of_range) {
    // Overflow and underflow as strtod gives them, on text rewritten for the locale.
    std::string local = text.substr(start);
    const char* point = std::localeconv()->decimal_point;
    for (char& c : local)
      if (c == '.' && point && point[0]) c = point[0];
    return std::strtod(local.c_str(), nullptr);
  }
  return result.ec == std::errc() ? value : 0.0;
}

// The XML text the decoder writes for UTF-8 text: its bytes, with the
// characters it escapes written as references.
uint64_t EscapedSize(const std::string& text) {
  static const std::array<uint8_t, 128> kAscii = [] {
    std::array<uint8_t, 128> sizes{};
    for (wchar_t c = 0; c < 128; ++c) sizes[static_cast<size_t>(c)] = static_cast<uint8_t>(XmlTextSize(&c, 1, true));
    return sizes;
  }();
  uint64_t size = 0;
  for (char c : text) {
    auto b = static_cast<unsigned char>(c);
    size += b < 0x80 ? kAscii[b] : 1;
  }
  return size;
}

bool EqualsIgnoringCase(const std::string& a, const char* b) {
  size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
  return true;
}

// The structure nodes of the open particles and their closed children.
class StructureBuilder {
 public:
  StructureBuilder() {
    nodes_.push_back(Node{});
    stack_.push_back(0);
  }

  // Appends a node for `particle` as the last child of the current node.
  void AppendNode(const QMZModelNode* particle) {
    int n = Take();
    nodes_[n].particle = particle;
    Node& parent = nodes_[stack_.back()];
    nodes_[n].prev = parent.last;
    if (parent.last >= 0)
      nodes_[parent.last].next = n;
    else
      parent.first = n;
    parent.last = n;
  }
  // The current node's last child becomes the current node.
  void Descend() { stack_.push_back(nodes_[stack_.back()].last); }
  // Encodes the current node, frees its descendants and goes up one level.
  // False when the encoding would not decode back as it was read.
  bool CloseCurrent() {
    int n = stack_.back();
    bool ok = Encode(n, &nodes_[n].bytes);
    if (ok) Reckon(n);
    FreeChildren(n);
    stack_.pop_back();
    return ok;
  }
  // Drops the current node, the last child of its parent.
  void DiscardCurrent() {
    int n = stack_.back();
    stack_.pop_back();
    Node& parent = nodes_[stack_.back()];
    parent.last = nodes_[n].prev;
    if (parent.last >= 0)
      nodes_[parent.last].next = -1;
    else
      parent.first = -1;
    Release(n);
  }

  // The root element's node (the first child of the builder's root), or null.
  const std::string* RootBytes() const {
    int r = nodes_[0].first;
    return r >= 0 ? &nodes_[r].bytes : nullptr;
  }

  // What the decoder reads of the nodes closed so far, as it counts it: the
  // structure bytes, and the elements and groups (an all group is read once
  // for each of its items). A closed node is never dropped, so both only grow
  // to what the whole document gives.
  uint64_t Bytes() const { return bytes_; }
  uint64_t Particles() const { return particles_; }

 private:
  struct Node {
    const QMZModelNode* particle = nullptr;
    int first = -1, last = -1, next = -1, prev = -1;
    std::string bytes;
  };

  int Take() {
    if (!free_.empty()) {
      int n = free_.back();
      free_.pop_back();
      nodes_[n] = Node{};
      return n;
    }
    nodes_.push_back(Node{});
    return static_cast<int>(nodes_.size()) - 1;
  }
  void Release(int n) {
    FreeChildren(n);
    // Assigning an empty string would keep the allocation; a deep document
    // would then hold every closed level's bytes at once.
    std::string().swap(nodes_[n].bytes);
    free_.push_back(n);
  }
  void FreeChildren(int n) {
    for (int c = nodes_[n].first; c >= 0;) {
      int next = nodes_[c].next;
      Release(c);
      c = next;
    }
    nodes_[n].first = nodes_[n].last = -1;
  }

  static int Position(const std::vector<QMZModelNode*>& list, const QMZModelNode* p) {
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i] == p) return static_cast<int>(i);
    return -1;
  }

  // The runs of consecutive children with one particle, attributes skipped:
  // `length` nodes from `first` on. Valid until the next call.
  struct Run {
    const QMZModelNode* particle;
    int first;
    size_t length;
  };
  const std::vector<Run>& Runs(int n) const {
    runs_.clear();
    for (int c = nodes_[n].first; c >= 0; c = nodes_[c].next) {
      const QMZModelNode* p = nodes_[c].particle;
      if (p->kind == QMZ_KIND_ATTRIBUTE) continue;
      if (runs_.empty() || runs_.back().particle != p) runs_.push_back(Run{p, c, 0});
      ++runs_.back().length;
    }
    return runs_;
  }

  // The occurrence count the decoder reads for a run, and the run's bytes.
  bool AppendRun(const Run& run, std::string* out) const {
    const QMZModelNode* p = run.particle;
    size_t length = run.length;
    if (p->kind == QMZ_KIND_ALL) {
      // An all group is read as one occurrence without a count.
      if (length != 1 || !p->ImplicitCount()) return false;
    } else if (p->ImplicitCount()) {
      if (static_cast<int64_t>(length) != p->maxOccurs) return false;
    } else {
      if (length > 0x0FFFFFFF) return false;
      AppendCode(out, static_cast<uint32_t>(length));
    }
    for (size_t c = static_cast<size_t>(run.first), left = length; left > 0; c = static_cast<size_t>(nodes_[c].next)) {
      if (nodes_[c].particle->kind == QMZ_KIND_ATTRIBUTE) continue;
      out->append(nodes_[c].bytes);
      --left;
    }
    return true;
  }

  bool Encode(int n, std::string* out) const {
    const QMZModelNode* p = nodes_[n].particle;
    if (!p) return true;
    switch (p->kind) {
      case QMZ_KIND_ELEMENT:
      case QMZ_KIND_SEQUENCE:
        return EncodeContent(n, p, out);
      case QMZ_KIND_CHOICE:
        return EncodeChoice(n, p, out);
      case QMZ_KIND_ALL:
        return EncodeAll(n, p, out);
      default:
        return true;
    }
  }

  bool Present(int n, const QMZModelNode* particle) const {
    for (int c = nodes_[n].first; c >= 0; c = nodes_[c].next)
      if (nodes_[c].particle == particle) return true;
    return false;
  }

  // Presence bitmap, then the runs, which must follow the child list as the
  // decoder walks it: in order, one run per particle, every required one.
  bool EncodeContent(int n, const QMZModelNode* p, std::string* out) const {
    int bit = 0;
    uint8_t byte = 0;
    auto addBit = [&](bool set) {
      if (set) byte = static_cast<uint8_t>(byte | (0x80 >> (bit % 8)));
      if (++bit % 8 == 0) {
        out->push_back(static_cast<char>(byte));
        byte = 0;
      }
    };
    for (const QMZModelNode* a : p->attributes)
      if (a->Optional()) addBit(Present(n, a));
    for (const QMZModelNode* c : p->children)
      if (c->Optional()) addBit(Present(n, c));
    if (bit % 8) out->push_back(static_cast<char>(byte));

    const std::vector<Run>& runs = Runs(n);
    size_t next = 0;
    for (const QMZModelNode* c : p->children) {
      if (next < runs.size() && runs[next].particle == c) {
        if (!AppendRun(runs[next++], out)) return false;
      } else if (!c->Optional()) {
        return false;
      }
    }
    return next == runs.size();
  }

  bool EncodeChoice(int n, const QMZModelNode* p, std::string* out) const {
    const std::vector<Run>& runs = Runs(n);
    if (runs.empty()) {
      out->push_back('\0');
      return true;
    }
    int k = Position(p->children, runs[0].particle);
    if (runs.size() != 1 || k < 0) return false;
    AppendCode(out, static_cast<uint32_t>(k + 1));
    return AppendRun(runs[0], out);
  }

  bool EncodeAll(int n, const QMZModelNode* p, std::string* out) const {
    uint32_t items = 0, optional = 0;
    for (int c = nodes_[n].first; c >= 0; c = nodes_[c].next) {
      const QMZModelNode* particle = nodes_[c].particle;
      // Each item is read as the child's implicit count of occurrences.
      if (Position(p->children, particle) < 0 || particle->maxOccurs != 1) return false;
      ++items;
      if (particle->Optional()) ++optional;
    }
    if (items - optional != static_cast<uint32_t>(p->children.size() - static_cast<size_t>(p->optionalChildCount)))
      return false;
    if (p->optionalChildCount > 0) AppendCode(out, optional);
    for (int c = nodes_[n].first; c >= 0; c = nodes_[c].next) {
      AppendCode(out, static_cast<uint32_t>(Position(p->children, nodes_[c].particle) + 1));
      out->append(nodes_[c].bytes);
    }
    return true;
  }

  // Adds a closed node: its bytes without its children's, which it holds.
  void Reckon(int n) {
    uint64_t children = 0, items = 0;
    for (int c = nodes_[n].first; c >= 0; c = nodes_[c].next) {
      children += nodes_[c].bytes.size();
      if (nodes_[c].particle->kind != QMZ_KIND_ATTRIBUTE) ++items;
    }
    bytes_ += nodes_[n].bytes.size() - children;
    particles_ += nodes_[n].particle->kind == QMZ_KIND_ALL ? items : 1;
  }

  std::vector<Node> nodes_;
  std::vector<int> free_;
  std::vector<int> stack_;
  mutable std::vector<Run> runs_;  // Runs' answer, kept: a node closes without allocating
  uint64_t bytes_ = 0;
  uint64_t particles_ = 0;
};

class Encoder {
 public:
  explicit Encoder(const QMZDefinition* definition)
      : model_(definition->model), columns_(model_->nodes.size()) {
    for (const QMZModelNode& n : model_->nodes)
      largestBitmap_ = std::max(largestBitmap_, (static_cast<uint64_t>(n.OptionalItemCount()) + 7) / 8);
  }

  void OnStartDocument() {
    frames_.clear();
    frames_.push_back(Frame{});
    done_ = valid_ = reported_ = false;
  }

  void OnStartElement(const wchar_t* name, const wchar_t** attributes) {
    if (done_) {
      Report("\ninvalidate node found in startElement: %ls", name);
      valid_ = false;
      return;
    }
    const QMZModelNode* owner = frames_.back().textOwner;
    FlushPending(owner);
    if (owner && owner->text) EndValueSlot(owner);
    if (done_) return;
    if (!MatchElement(name)) {
      done_ = true;
      return;
    }
    const QMZModelNode* element = frames_.back().particle;
    if (!element->attributes.empty()) {
      int documentCount = 0, optionalMatched = 0;
      for (const wchar_t** a = attributes; a[0] && a[1]; a += 2) {
        ++documentCount;
        const QMZModelNode* match = nullptr;
        for (const QMZModelNode* m : element->attributes)
          if (m->name == a[0]) {
            match = m;
            break;
          }
        if (!match) continue;  // not in the model: dropped
        if (match->Optional()) ++optionalMatched;
        builder_.AppendNode(match);
        CountText(NameSize(match) + 4);  // ` name=""`
        if (!a[1][0] && !QMZIsStringType(match->valueType)) {
          Refuse();
          return;
        }
        std::string value;
        AppendUtf8(&value, a[1], std::wcslen(a[1]));
        AppendValue(match, value);
        if (QMZIsStringType(match->valueType)) TerminateValue(match);
      }
      int required = static_cast<int>(element->attributes.size()) - element->optionalAttributeCount;
      if (documentCount < required + optionalMatched) {
        Refuse();
        return;
      }
    }
    OpenRequiredGroups(element);
    if (frames_.size() - 1 > kMaxDepth) {
      Report("\nnesting deeper than %d levels: %ls", static_cast<int>(kMaxDepth), name);
      Refuse();
    }
  }

  void OnCharacters(const wchar_t* text, int length) {
    if (done_ || !frames_.back().particle) {
      Report("\ninvalidate characters found: %ls", std::wstring(text, static_cast<size_t>(length)).c_str());
      valid_ = false;
      return;
    }
    const QMZModelNode* owner = frames_.back().textOwner;
    if (!owner || (!owner->text && owner->HasChildList())) return;
    AppendUtf8(&pending_, text, static_cast<size_t>(length));
    hasPending_ = true;
  }

  void OnEndElement(const wchar_t* name) {
    if (done_ || !frames_.back().particle) {
      Report("\ninvalidate node found in endElement: %ls", name);
      valid_ = false;
      return;
    }
    const QMZModelNode* owner = frames_.back().textOwner;
    FlushPending(owner);
    if (owner && (owner->text || !owner->HasChildList())) EndValueSlot(owner);
    if (done_) return;
    while (frames_.back().particle && frames_.back().particle->kind != QMZ_KIND_ELEMENT) {
      PopFrame();
      if (!frames_.back().particle) {
        done_ = true;
        return;
      }
    }
    const QMZModelNode* element = frames_.back().particle;
    if (element->name != name) {
      done_ = true;
      valid_ = false;
      Report("\ninvalidate node found in endElement: %ls", name);
      return;
    }
    PopFrame();
    if (done_) return;
    Advance(element);
    if (!frames_.back().particle && !done_) done_ = valid_ = true;
  }

  bool Accepted() const { return done_ && valid_ && rootMatched_ && !structureFailed_; }

  size_t ValueColumns() const {
    return static_cast<size_t>(std::count_if(columns_.begin(), columns_.end(), [](const auto& c) { return c != nullptr; }));
  }

  // Whether what the decoder holds at once could reach its budget, reckoned
  // from above for a document of no more columns than it inflates side by
  // side: the structure and the group data for good, and each running
  // stream (the structure's, each standalone column's) its cost, the
  // structure's window grown to the largest bitmap besides.
  bool MayPassHeld() const {
    uint64_t held = lead_ + builder_.Bytes() + kStreamHeld + 2 * largestBitmap_;
    for (const auto& c : columns_)
      if (c) held += c->Total() >= kStandaloneColumn ? kStreamHeld : static_cast<uint64_t>(c->Total());
    return held > kQMZMaxHeld;
  }

  bool Write(const wchar_t* destinationPath, const QMZDefinition* definition) {
    QMZZlibBuffer out;
    if (!out.OpenOutput(destinationPath)) return false;
    bool values = false;
    for (const auto& c : columns_) values = values || c;
    const std::string* rootBytes = builder_.RootBytes();
    bool structure = model_->roots.size() != 1 || (rootBytes && !rootBytes->empty());
    std::string head = "??QMZ";
    int32_t version = 1;
    head.append(reinterpret_cast<const char*>(&version), 4);
    head.append(reinterpret_cast<const char*>(definition->id.data()), 16);
    head.push_back('\0');
    head.push_back(static_cast<char>((values ? 1 : 0) | (structure ? 2 : 0)));
    if (!out.Write(static_cast<int32_t>(head.size()), head.data())) return false;
    int32_t headerAt = out.Tell();
    int32_t words[6] = {};
    int wordCount = (structure ? 2 : 0) + (values ? 4 : 0);
    if (!out.Write(4 * wordCount, words)) return false;
    int32_t* w = words;
    if (structure) {
      int32_t start = out.Tell();
      if (!WriteStructure(&out, rootBytes)) return false;
      *w++ = start;
      *w++ = out.Tell() - start;
    }
    if (values) {
      int32_t start = out.Tell();
      int32_t tableAt = 0;
      if (!WriteValues(&out, &tableAt)) return false;
      *w++ = start;
      *w++ = tableAt - start;
      *w++ = tableAt;
      *w++ = out.Tell() - tableAt;
    }
    if (out.Output()->Seek(headerAt, 0) != 0 || !out.Write(4 * wordCount, words)) return false;
    out.Output()->Flush();
    out.Clear();
    return true;
  }

 private:
  struct Frame {
    const QMZModelNode* particle = nullptr;
    const QMZModelNode* textOwner = nullptr;
    int32_t counter = 0;
    int32_t childIndex = 0;
    std::vector<int32_t> seen;  // all groups: child positions met
  };

  template <typename... Args>
  void Report(const char* format, Args... args) {
    if (reported_) return;
    reported_ = true;
    std::printf(format, args...);
    std::fflush(stdout);
  }

  void Refuse() {
    done_ = true;
    valid_ = false;
  }

  ChunkList* Column(const QMZModelNode* node) {
    auto& column = columns_[static_cast<size_t>(node->index)];
    if (!column) column.reset(new ChunkList());
    return column.get();
  }

  // Adds to the XML text the decoder will write for the document; past
  // what it writes, the document is refused.
  void CountText(uint64_t bytes) {
    text_ += bytes;
    if (text_ <= kQMZMaxText) return;
    Report("\ndocument too large: more than 256 MiB of XML text");
    Refuse();
  }

  uint64_t NameSize(const QMZModelNode* node) const { return XmlTextSize(node->name.data(), node->name.size(), false); }

  void AppendValue(const QMZModelNode* node, const std::string& text) {
    ChunkList* column = Column(node);
    bool ok = true;
    switch (node->valueType) {
      case QMZ_VALUE_BOOL: {
        bool v = EqualsIgnoringCase(text, "true") || EqualsIgnoringCase(text, "1");
        ok = column->AppendByte(v ? 1 : 0);
        CountText(v ? 4 : 5);
        break;
      }
      case QMZ_VALUE_INT: {
        int32_t v = TextToInt(text);
        ok = column->Append(4, &v);
        char digits[16];
        CountText(static_cast<uint64_t>(std::to_chars(digits, digits + sizeof digits, v).ptr - digits));
        break;
      }
      case QMZ_VALUE_DOUBLE:
      case QMZ_VALUE_DOUBLE2: {
        double v = TextToDouble(text);
        ok = column->Append(8, &v);
        char digits[kQMZDoubleTextSize];
        CountText(FormatQMZDouble(v, digits));
        break;
      }
      case QMZ_VALUE_STRING:
      case QMZ_VALUE_STRING2:
      case QMZ_VALUE_STRING3:
        ok = column->Append(static_cast<int32_t>(text.size()), text.data());
        CountText(EscapedSize(text));
        break;
      default:
        break;
    }
    if (!ok) Refuse();
  }

  void TerminateValue(const QMZModelNode* node) {
    ChunkList* column = Column(node);
    if (QMZIsStringType(node->valueType) && !column->AppendByte(0)) Refuse();
  }

  void FlushPending(const QMZModelNode* owner) {
    slotHadText_ = hasPending_;
    if (hasPending_ && owner) AppendValue(owner, pending_);
    pending_.clear();
    hasPending_ = false;
  }

  // Ends one value of an element: the decoder reads one here. A number or
  // boolean without text would store nothing and shift the whole column.
  void EndValueSlot(const QMZModelNode* owner) {
    if (owner->kind == QMZ_KIND_ELEMENT && !QMZIsStringType(owner->valueType) && owner->valueType <= 6 &&
        !slotHadText_) {
      Refuse();
      return;
    }
    TerminateValue(owner);
  }

  void PushFrame(const QMZModelNode* p) {
    Frame f;
    f.particle = p;
    const QMZModelNode* owner = frames_.back().textOwner;
    f.textOwner = (owner && owner->text && p->kind != QMZ_KIND_ELEMENT) ? owner : p;
    frames_.push_back(std::move(f));
    if (p->kind == QMZ_KIND_ELEMENT) CountText(2 * NameSize(p) + 5);  // "<name" ">" "</name>"
    builder_.AppendNode(p);
    builder_.Descend();
  }

  void PopFrame() {
    frames_.pop_back();
    if (!builder_.CloseCurrent()) {
      structureFailed_ = true;
      Refuse();
    }
    CountStructure();
  }

  // The decoder holds every structure byte and counts every element and
  // group it reads: past either limit the document is refused as soon as
  // the nodes closed so far pass it.
  void CountStructure() {
    if (lead_ + builder_.Bytes() > kQMZMaxHeld) {
      Report("\ndocument too large: more than 256 MiB of structure");
      Refuse();
    } else if (builder_.Particles() > kQMZMaxParticles) {
      Report("\ndocument too large: more than 268435456 elements and groups");
      Refuse();
    }
  }

  bool MatchElement(const wchar_t* name) {
    if (!frames_.back().particle) {
      for (size_t i = 0; i < model_->roots.size(); ++i)
        if (model_->roots[i]->name == name) {
          if (rootMatched_) return false;
          rootMatched_ = true;
          rootPosition_ = static_cast<uint32_t>(i);
          if (model_->roots.size() >= 2) lead_ = static_cast<uint64_t>(ByteCoderEncode(rootPosition_).length);
          PushFrame(model_->roots[i]);
          return true;
        }
      return false;
    }
    for (;;) {
      if (MatchChild(name)) return true;
      const QMZModelNode* top = frames_.back().particle;
      if (!top || top->kind == QMZ_KIND_ELEMENT) return false;
      PopFrame();
      if (done_) return false;
    }
  }

  bool MatchChild(const wchar_t* name) {
    Frame& f = frames_.back();
    const QMZModelNode* p = f.particle;
    if (!p || !p->HasChildList()) return false;
    size_t start = (p->kind == QMZ_KIND_ELEMENT || p->kind == QMZ_KIND_SEQUENCE) ? static_cast<size_t>(f.childIndex) : 0;
    return FindChild(name, frames_.size() - 1, start);
  }

  bool FindChild(const wchar_t* name, size_t frameAt, size_t start) {
    const QMZModelNode* p = frames_[frameAt].particle;
    for (size_t i = start; i < p->children.size(); ++i) {
      const QMZModelNode* c = p->children[i];
      if (c->kind == QMZ_KIND_ELEMENT) {
        if (c->name != name) continue;
        Select(frameAt, i);
        PushFrame(c);
        return true;
      }
      PushFrame(c);
      if (MatchChild(name)) {
        Select(frameAt, i);
        return true;
      }
      frames_.pop_back();
      builder_.DiscardCurrent();
    }
    return false;
  }

  void Select(size_t frameAt, size_t position) {
    Frame& f = frames_[frameAt];
    if (static_cast<size_t>(f.childIndex) != position) {
      f.childIndex = static_cast<int32_t>(position);
      f.counter = 0;
    }
  }

  // Required groups before the first element child open at once, so that
  // they exist even when nothing inside them occurs.
  void OpenRequiredGroups(const QMZModelNode* element) {
    for (const QMZModelNode* c : element->children) {
      if (c->kind == QMZ_KIND_ELEMENT) return;
      if (c->minOccurs > 0) {
        PushFrame(c);
        OpenRequiredGroups(c);
        return;
      }
    }
  }

  void Advance(const QMZModelNode* x) {
    Frame* top = &frames_.back();
    if (top->particle && top->particle->kind == QMZ_KIND_ELEMENT) {
      if (x->maxOccurs != -1 && x->maxOccurs <= top->counter) {
        ++top->childIndex;
        top->counter = 0;
      }
    }
    while (x && !done_) {
      top = &frames_.back();
      const QMZModelNode* p = top->particle;
      if (!p || p->kind == QMZ_KIND_ELEMENT) return;
      ++top->counter;
      switch (p->kind) {
        case QMZ_KIND_SEQUENCE:
          if (x->maxOccurs != -1 && x->maxOccurs <= top->counter) {
            ++top->childIndex;
            top->counter = 0;
          }
          if (!p->HasChildList() || static_cast<int32_t>(p->children.size()) > top->childIndex) return;
          PopFrame();
          x = p;
          break;
        case QMZ_KIND_CHOICE:
          if (x->maxOccurs == -1 || top->counter < x->maxOccurs) return;
          x = p;
          PopFrame();
          break;
        case QMZ_KIND_ALL: {
          if (std::find(top->seen.begin(), top->seen.end(), top->childIndex) != top->seen.end()) {
            Refuse();
            Report("\nerror syntax of ALL: %ls", p->name.c_str());
            return;
          }
          top->seen.push_back(top->childIndex);
          if (top->seen.size() < p->children.size()) return;
          x = p;
          PopFrame();
          break;
        }
        default:
          return;  // the loader admits no other kind here
      }
    }
  }

  bool WriteStructure(QMZZlibBuffer* out, const std::string* rootBytes) {
    if (!rootBytes) return true;
    if (model_->roots.size() == 1 && rootBytes->empty()) return true;
    if (!out->BeginDeflate()) return false;
    std::string lead;
    if (model_->roots.size() >= 2) AppendCode(&lead, rootPosition_);
    return out->Write(static_cast<int32_t>(lead.size()), lead.data()) &&
           out->Write(static_cast<int32_t>(rootBytes->size()), rootBytes->data()) && out->FinishDeflate();
  }

  static bool WriteColumn(QMZZlibBuffer* out, const ChunkList& column) {
    for (size_t i = 0; i < column.ChunkCount(); ++i)
      if (!out->Write(column.ChunkLength(i), column.ChunkData(i))) return false;
    return true;
  }

  static void PutInt(std::string* out, int64_t v) {
    int32_t i = static_cast<int32_t>(v);
    out->append(reinterpret_cast<const char*>(&i), 4);
  }

  bool WriteValues(QMZZlibBuffer* out, int32_t* tableAt) {
    std::string standaloneEntries;
    int32_t standalone = 0;
    std::vector<size_t> groups[3];  // strings, doubles, integers and booleans
    for (size_t n = 0; n < columns_.size(); ++n) {
      const ChunkList* column = columns_[n].get();
      if (!column) continue;
      if (column->Total() >= kStandaloneColumn) {
        int32_t before = out->Tell();
        if (!out->BeginDeflate() || !WriteColumn(out, *column) || !out->FinishDeflate()) return false;
        PutInt(&standaloneEntries, static_cast<int64_t>(n));
        PutInt(&standaloneEntries, out->Tell() - before);
        ++standalone;
        continue;
      }
      int type = model_->nodes[n].valueType;
      groups[type == 2 || type == 3 ? 1 : (type == 0 || type == 1) ? 2 : 0].push_back(n);
    }
    std::string groupEntries;
    int32_t groupCount = 0;
    for (const std::vector<size_t>& members : groups) {
      if (members.empty()) continue;
      ++groupCount;
      int32_t before = out->Tell();
      if (!out->BeginDeflate()) return false;
      for (size_t n : members)
        if (!WriteColumn(out, *columns_[n])) return false;
      if (!out->FinishDeflate()) return false;
      PutInt(&groupEntries, static_cast<int64_t>(members.size()));
      PutInt(&groupEntries, out->Tell() - before);
      for (size_t n : members) {
        PutInt(&groupEntries, static_cast<int64_t>(n));
        PutInt(&groupEntries, columns_[n]->Total());
      }
    }
    std::string table;
    PutInt(&table, standalone);
    PutInt(&table, groupCount);
    table += standaloneEntries + groupEntries;
    *tableAt = out->Tell();
    const uint8_t lead[2] = {0, 1};
    return out->Write(2, lead) && out->BeginDeflate() &&
           out->Write(static_cast<int32_t>(table.size()), table.data()) && out->FinishDeflate();
  }

  const QMZModel* model_;
  std::vector<Frame> frames_;
  StructureBuilder builder_;
  std::vector<std::unique_ptr<ChunkList>> columns_;
  std::string pending_;
  bool hasPending_ = false;
  bool slotHadText_ = false;
  bool done_ = false;
  bool valid_ = false;
  bool reported_ = false;
  bool rootMatched_ = false;
  bool structureFailed_ = false;
  uint32_t rootPosition_ = 0;
  uint64_t lead_ = 0;  // structure bytes before the root's: its position among several roots
  uint64_t text_ = kDeclarationSize;
  uint64_t largestBitmap_ = 0;
};

void XMLCALL StartHandler(void* data, const XML_Char* name, const XML_Char** attributes) {
  static_cast<Encoder*>(data)->OnStartElement(name, attributes);
}
void XMLCALL EndHandler(void* data, const XML_Char* name) {
  static_cast<Encoder*>(data)->OnEndElement(name);
}
void XMLCALL TextHandler(void* data, const XML_Char* text, int length) {
  static_cast<Encoder*>(data)->OnCharacters(text, length);
}

// Whether the decoder reads the file at `path` whole; its text is
// discarded (the decoder still counts it).
bool DecodesBack(const wchar_t* path, QMZFilter* filter) {
  CFileStream written(path, true);
  CXmlTextWriter discard(nullptr);
  return DecodeQMZStream(&written, &discard, filter);
}

struct ParserDeleter {
  void operator()(XML_Parser p) const { XML_ParserFree(p); }
};
struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};

}  // namespace

bool EncodeQMZFile(const wchar_t* sourcePath, QMZFilter* filter, const wchar_t* destinationPath) {
  if (!sourcePath || !filter || !filter->definition || !destinationPath) return false;
  if (!filter->definition->model) return false;
  bool opened = false;  // a file of that name from before is left alone until then
  try {
    auto encoder = std::make_unique<Encoder>(filter->definition);
    std::unique_ptr<XML_ParserStruct, ParserDeleter> parser(XML_ParserCreate(nullptr));
    if (!parser) return false;
    XML_SetUserData(parser.get(), encoder.get());
    XML_SetElementHandler(parser.get(), StartHandler, EndHandler);
    XML_SetCharacterDataHandler(parser.get(), TextHandler);

    encoder->OnStartDocument();
    {
      std::unique_ptr<FILE, FileCloser> source(_wfopen(sourcePath, L"rb"));
      if (!source) return false;
      for (;;) {
        void* buffer = XML_GetBuffer(parser.get(), kReadSize);
        if (!buffer) break;
        int got = static_cast<int>(std::fread(buffer, 1, kReadSize, source.get()));
        if (XML_ParseBuffer(parser.get(), got, got < kReadSize) != XML_STATUS_OK || got < kReadSize) break;
      }
    }
    if (!encoder->Accepted()) return false;
    opened = true;
    if (!encoder->Write(destinationPath, filter->definition)) {
      _wremove(destinationPath);
      return false;
    }
    // Past the columns the decoder inflates side by side, what it holds and
    // goes back over depends on how the document reads them; near its
    // memory budget, what its windows and inflaters hold besides does: only
    // a decode tells whether it stays within the decoder's bounds. The
    // document's columns are let go first: the decoder takes memory of its
    // own.
    const bool readBack = encoder->ValueColumns() > kQMZMaxOpenStreams || encoder->MayPassHeld();
    parser.reset();
    encoder.reset();
    if (readBack && !DecodesBack(destinationPath, filter)) {
      _wremove(destinationPath);
      std::printf("\ndocument refused: its decoder would not read it back");
      std::fflush(stdout);
      return false;
    }
    return true;
  } catch (const std::bad_alloc&) {
    if (opened) _wremove(destinationPath);
    return false;
  }
}
