/*
 * Builds the runs a test feeds to the layout library, serves them through a C callback, and runs
 * one whole layout into plain vectors. It also writes small TrueType files byte by byte for the
 * font tests. Text, Object and Float fill a reset BlockRunRecord. Feeder::Add then stores the
 * run's strings and points the record at them. LayOut creates a processor, sets the box, rewinds
 * the feeder, lays out, and copies each item with its line before destroying the processor.
 * BuildFont places its tables behind a table directory, writing every number big-endian.
 */
#include "lyth_test_support.h"

#include <cstring>

namespace lythtest {

// The record's text and font pointers are left unset here; Feeder::Add points them at its own
// copies of the strings.
RunSpec Text(int id, const std::wstring& text, double size, double lineHeight, const std::wstring& font) {
  RunSpec run;
  BlockRunRecord& r = run.record;
  ResetBlockRunRecord(&r);
  r.id = id;
  r.kind = kBlockRunText;
  r.fontSize = size;
  r.lineHeight = lineHeight;
  r.fed = 1;
  r.isText = 1;
  run.text = text;
  run.font = font;
  return run;
}

RunSpec Object(int id, double width, double height) {
  RunSpec run;
  BlockRunRecord& r = run.record;
  ResetBlockRunRecord(&r);
  r.id = id;
  r.kind = kBlockRunObject;
  r.objectType = kObjectImage;
  r.objectX1 = width;
  r.objectY1 = height;
  r.fed = 1;
  r.isObject = 1;
  return run;
}

// A float is an id-0 object with the placeholder type, and its alignment picks the side it stands
// on.
RunSpec Float(double width, double height, bool right) {
  RunSpec run = Object(0, width, height);
  run->objectType = kObjectFloatPlaceholder;
  run->alignment = right ? kAlignRight : kAlignLeft;
  return run;
}

// The strings go into a deque because push_back there keeps earlier elements in place, so the
// c_str pointers stored in earlier records stay valid. Records that are not text keep the pointers
// ResetBlockRunRecord gave them.
void Feeder::Add(const RunSpec& run) {
  BlockRunRecord r = run.record;
  if (r.kind == kBlockRunText) {
    texts_.push_back(run.text);
    r.text = texts_.back().c_str();
    texts_.push_back(run.font);
    r.fontPath = texts_.back().c_str();
  }
  runs_.push_back(r);
}

std::wstring Feeder::AllText() const {
  std::wstring all;
  for (const BlockRunRecord& r : runs_)
    if (r.kind == kBlockRunText && r.text) all += r.text;
  return all;
}

// The context is the Feeder passed at creation. Once next_ reaches the end, every call returns
// false until Restart sets it back to 0.
bool LYTH_CALL Feeder::Pull(void* context, BlockRunRecord* run) {
  Feeder* f = static_cast<Feeder*>(context);
  if (f->next_ >= f->runs_.size()) return false;
  *run = f->runs_[f->next_++];
  return true;
}

std::wstring Laid::Characters() const {
  std::wstring s;
  for (const BlockItemRecord& item : items)
    if (item.kind == kBlockItemCharacter) s += wchar_t(item.character);
  return s;
}

const BlockItemRecord* Laid::ById(int id) const {
  for (const BlockItemRecord& item : items)
    if (item.id == id) return &item;
  return nullptr;
}

// If creation fails, status stays -1 and the result is empty. The box height is the largest
// double, so the layout is bounded only by width; the log shows it as 1.79769e+308. The walk stops
// at the first failed read, and Close comes only after the walk.
Laid LayOut(Feeder& feeder, double width) {
  Laid laid;
  const double page[4] = {0, 0, 600, 800};
  ILythBlockProcessor* p = CreateHTMLBlockProcessor(page, 0, 0, &feeder, &Feeder::Pull, 0);
  if (!p) return laid;
  const double box[4] = {0, 0, width, 1.7976931348623157e308};
  p->SetLayoutBox(box);
  feeder.Restart();
  laid.status = p->LayoutBlock();
  if (ILythLayoutResult* r = p->GetLayoutResult()) {
    laid.height = r->GetHeight();
    r->Rewind();
    while (r->MoveNext()) {
      BlockItemRecord item;
      BlockLineRecord line;
      if (!r->GetItem(&item) || !r->GetItemLine(&line)) break;
      laid.items.push_back(item);
      laid.lines.push_back(line);
    }
    r->Close();
  }
  DestroyHTMLBlockProcessor(p);
  return laid;
}

// The Unix path is mapped onto drive Z: with backslashes, where Wine shows the Unix root by
// default.
std::wstring SystemFont(const wchar_t* unixPath) {
  std::wstring path = std::wstring(L"Z:") + unixPath;
  for (auto& c : path)
    if (c == L'/') c = L'\\';
  return GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES ? std::wstring() : path;
}

}  // namespace lythtest

namespace lythtest {

namespace {

// TrueType stores its numbers big-endian, so the high byte goes first.
void U16(std::string* s, uint32_t v) {
  s->push_back(char(v >> 8));
  s->push_back(char(v));
}
void U32(std::string* s, uint32_t v) {
  U16(s, v >> 16);
  U16(s, v & 0xFFFF);
}

// Format 12 has a 16-byte header and one 12-byte group per mapping, with start and end both set to
// the code. Format 4 needs a closing 0xFFFF segment, so there is one segment more than there are
// mappings. Its length is 16 + 8 × segments; two mappings give 3 segments and 40 bytes. Each delta
// is glyph minus code modulo 65536: 'A' (65) to glyph 1 gives 0xFFC0. Delta 1 sends 0xFFFF to
// glyph 0, and all range offsets are zero.
std::string CharacterMap(const FontSpec& spec) {
  std::string sub;
  if (spec.format12) {
    U16(&sub, 12);
    U16(&sub, 0);
    U32(&sub, uint32_t(16 + 12 * spec.map.size()));
    U32(&sub, 0);
    U32(&sub, uint32_t(spec.map.size()));
    for (auto& m : spec.map) {
      U32(&sub, m.first);
      U32(&sub, m.first);
      U32(&sub, m.second);
    }
  } else {
    size_t segs = spec.map.size() + 1;
    U16(&sub, 4);
    U16(&sub, uint32_t(16 + 8 * segs));
    U16(&sub, 0);
    U16(&sub, uint32_t(segs * 2));
    U16(&sub, 0);
    U16(&sub, 0);
    U16(&sub, 0);
    for (auto& m : spec.map) U16(&sub, m.first);
    U16(&sub, 0xFFFF);
    U16(&sub, 0);
    for (auto& m : spec.map) U16(&sub, m.first);
    U16(&sub, 0xFFFF);
    for (auto& m : spec.map) U16(&sub, (m.second - m.first) & 0xFFFF);
    U16(&sub, 1);
    for (size_t i = 0; i < segs; ++i) U16(&sub, 0);
  }
  // The header has version 0 and one encoding record, platform 3 with encoding 10 or 1. Its
  // subtable starts at offset 12, which is the 4-byte header plus the 8-byte record.
  std::string cmap;
  U16(&cmap, 0);
  U16(&cmap, 1);
  U16(&cmap, 3);
  U16(&cmap, spec.format12 ? 10 : 1);
  U32(&cmap, 12);
  return cmap + sub;
}

}  // namespace

// head is 54 zero bytes with version 1.0 and unitsPerEm at 18. hhea holds the ascender at 4, the
// descender at 6 (-200 is written as 0xFF38) and the metric count at 34. maxp is version 0.5 with
// the glyph count. hmtx gives each glyph its advance and a left side bearing of 0.
std::string BuildFont(const FontSpec& spec) {
  std::string head(54, '\0'), hhea(36, '\0'), maxp, hmtx;
  PutU32(&head, 0, 0x00010000);
  PutU16(&head, 18, spec.unitsPerEm);
  PutU32(&hhea, 0, 0x00010000);
  PutU16(&hhea, 4, uint16_t(spec.ascender));
  PutU16(&hhea, 6, uint16_t(spec.descender));
  PutU16(&hhea, 34, uint16_t(spec.advances.size()));
  U32(&maxp, 0x00005000);
  U16(&maxp, uint32_t(spec.advances.size()));
  for (uint16_t a : spec.advances) {
    U16(&hmtx, a);
    U16(&hmtx, 0);
  }
  // The tags are listed in ascending order, the order the table directory keeps.
  std::vector<std::pair<const char*, std::string>> tables = {
      {"cmap", CharacterMap(spec)}, {"head", head}, {"hhea", hhea}, {"hmtx", hmtx}, {"maxp", maxp}};
  std::string font;
  U32(&font, 0x00010000);
  U16(&font, uint32_t(tables.size()));
  U16(&font, 0);
  U16(&font, 0);
  U16(&font, 0);
  // Data begins after the 12-byte header and one 16-byte record per table. Checksums are left 0,
  // and each table is padded to 4 bytes so the next one starts aligned.
  size_t offset = 12 + 16 * tables.size();
  std::string data;
  for (auto& t : tables) {
    font.append(t.first, 4);
    U32(&font, 0);
    U32(&font, uint32_t(offset + data.size()));
    U32(&font, uint32_t(t.second.size()));
    data += t.second;
    while (data.size() % 4) data.push_back('\0');
  }
  return font + data;
}

// Records are 16 bytes from offset 12. A return of 0 means the tag was not found, because no
// record can start at 0.
size_t DirectoryRecord(const std::string& font, const char* tag) {
  for (size_t at = 12; at + 16 <= font.size(); at += 16)
    if (font.compare(at, 4, tag) == 0) return at;
  return 0;
}

// Writes in place, so at and at + 1 must already lie within the string.
void PutU16(std::string* bytes, size_t at, uint16_t v) {
  (*bytes)[at] = char(v >> 8);
  (*bytes)[at + 1] = char(v);
}

void PutU32(std::string* bytes, size_t at, uint32_t v) {
  PutU16(bytes, at, uint16_t(v >> 16));
  PutU16(bytes, at + 2, uint16_t(v));
}

}  // namespace lythtest
