/*
 * Parses the first face of a TrueType or OpenType file, or of a collection, into per-code-point
 * advances and vertical extents. Load reads the whole file into memory and passes the bytes to
 * Parse. Parse hands them to CFontParser, which fills the private fields of the CFontFace it was
 * given; Parse discards the face if any check fails. Run's steps must go in order. The table
 * directory comes first. Then head, whose units per em the extent fallback needs. Then the
 * horizontal metrics, whose glyph count validates mapped glyphs. Then the extents. Last comes the
 * character map, which becomes the 65536-entry advance table and the astral groups.
 */
#include "font_face.h"

#include <windows.h>

#include <algorithm>

namespace {

// Larger files are refused rather than read into memory.
const uint64_t kMaxFontFile = 256u << 20;

// Packs four characters with the first in the high byte, so a tag compares directly with a U32
// read from the file.
uint32_t Tag(const char* t) {
  return (uint32_t(uint8_t(t[0])) << 24) | (uint32_t(uint8_t(t[1])) << 16) | (uint32_t(uint8_t(t[2])) << 8) |
         uint8_t(t[3]);
}

// Big-endian reads inside [data, data + size); every caller checks the range first.
struct Bytes {
  const uint8_t* data;
  size_t size;
  // Written as length <= size - offset after offset <= size, so offset + length cannot wrap for
  // large 32-bit values read from the file.
  bool Has(uint64_t offset, uint64_t length) const { return offset <= size && length <= size - offset; }
  uint16_t U16(size_t at) const { return uint16_t((data[at] << 8) | data[at + 1]); }
  int16_t S16(size_t at) const { return int16_t(U16(at)); }
  uint32_t U32(size_t at) const { return (uint32_t(U16(at)) << 16) | U16(at + 2); }
};

// One directory entry; found stays false for a tag the file lacks.
struct Table {
  size_t offset = 0, length = 0;
  bool found = false;
};

}  // namespace

// Reads one face into a CFontFace; each step gives false for a file that
// fails a check.
class CFontParser {
 public:
  CFontParser(const uint8_t* data, size_t size, CFontFace* face) : b_{data, size}, face_(face) {}

  bool Run() {
    size_t faceOffset = 0;
    if (!b_.Has(0, 12)) return false;
    if (b_.U32(0) == Tag("ttcf")) {
      // A collection must name at least one face; only the first face's offset, at byte 12, is
      // used, and table offsets inside that face still count from the file start.
      if (!b_.Has(0, 16) || b_.U32(8) == 0) return false;
      faceOffset = b_.U32(12);
      if (!b_.Has(faceOffset, 12)) return false;
    }
    uint32_t version = b_.U32(faceOffset);
    // Accepts the TrueType version 1.0 word and the 'OTTO' and 'true' signatures; anything else,
    // such as a WOFF header, is refused.
    if (version != 0x00010000 && version != Tag("OTTO") && version != Tag("true")) return false;
    if (!ReadDirectory(faceOffset)) return false;
    return ReadHead() && ReadHorizontal() && ReadVerticalExtent() && ReadCharacterMap();
  }

 private:
  bool ReadDirectory(size_t faceOffset) {
    uint32_t count = b_.U16(faceOffset + 4);
    // Records are 16 bytes each (tag, checksum, offset, length); the whole array is range-checked
    // once, so the loop reads it without further checks.
    if (!b_.Has(faceOffset + 12, uint64_t(count) * 16)) return false;
    for (uint32_t i = 0; i < count; ++i) {
      size_t rec = faceOffset + 12 + size_t(i) * 16;
      uint32_t tag = b_.U32(rec), offset = b_.U32(rec + 8), length = b_.U32(rec + 12);
      // Every table, wanted or not, must lie inside the file, so one bad record refuses the font.
      if (!b_.Has(offset, length)) return false;
      Table* t = tag == Tag("head")   ? &head_
                 : tag == Tag("hhea") ? &hhea_
                 : tag == Tag("hmtx") ? &hmtx_
                 : tag == Tag("maxp") ? &maxp_
                 : tag == Tag("cmap") ? &cmap_
                 : tag == Tag("OS/2") ? &os2_
                                      : nullptr;
      // A repeated tag overwrites the earlier record, so the last one wins.
      if (t) *t = Table{offset, length, true};
    }
    // maxp and OS/2 are optional; their absence only changes defaults later.
    return head_.found && hhea_.found && hmtx_.found && cmap_.found;
  }

  bool ReadHead() {
    // 54 bytes is the full head table; units per em sits at byte 18 and must be from 16 to 16384.
    if (head_.length < 54) return false;
    uint16_t upem = b_.U16(head_.offset + 18);
    if (upem < 16 || upem > 16384) return false;
    face_->unitsPerEm_ = upem;
    return true;
  }

  bool ReadHorizontal() {
    if (hhea_.length < 36) return false;
    // The long-metric count is at byte 34 of hhea; each long metric takes 4 bytes in hmtx, advance
    // first.
    uint32_t longMetrics = b_.U16(hhea_.offset + 34);
    if (longMetrics == 0 || hmtx_.length < size_t(longMetrics) * 4) return false;
    // Without a usable maxp, every 16-bit glyph id counts as valid.
    face_->glyphCount_ = 65536;
    if (maxp_.found && maxp_.length >= 6) face_->glyphCount_ = b_.U16(maxp_.offset + 4);
    face_->advances_.resize(longMetrics);
    for (uint32_t i = 0; i < longMetrics; ++i) face_->advances_[i] = b_.U16(hmtx_.offset + size_t(i) * 4);
    return true;
  }

  bool ReadVerticalExtent() {
    // hhea stores the descent as a negative number, so it is negated into a positive distance
    // below the baseline.
    double ascent = b_.S16(hhea_.offset + 4), descent = -double(b_.S16(hhea_.offset + 6));
    if (os2_.found && os2_.length >= 78) {
      size_t o = os2_.offset;
      // Bit 0x80 of the flags at byte 62 asks for the typographic pair; otherwise the Windows pair
      // is tried, and hhea's values stay when neither pair sums above zero.
      bool useTypo = (b_.U16(o + 62) & 0x80) != 0;
      double typoAscent = b_.S16(o + 68), typoDescent = -double(b_.S16(o + 70));
      double winAscent = b_.U16(o + 74), winDescent = b_.U16(o + 76);
      if (useTypo && typoAscent + typoDescent > 0) {
        ascent = typoAscent;
        descent = typoDescent;
      } else if (winAscent + winDescent > 0) {
        ascent = winAscent;
        descent = winDescent;
      }
    }
    // The negated test also catches NaN; a sum that is not positive takes an 80/20 split of the
    // em, e.g. 2048 units gives 1638.4 and 409.6.
    if (!(ascent + descent > 0)) {
      ascent = 0.8 * face_->unitsPerEm_;
      descent = 0.2 * face_->unitsPerEm_;
    }
    face_->ascent_ = ascent;
    face_->descent_ = descent;
    return true;
  }

  // Picks the best Unicode subtable: full repertoire (format 12) first, then
  // the BMP (format 4), then a symbol map.
  bool ReadCharacterMap() {
    if (cmap_.length < 4) return false;
    size_t base = cmap_.offset, end = cmap_.offset + cmap_.length;
    uint32_t count = b_.U16(base + 2);
    // The encoding records are 8 bytes each, after the 4-byte header.
    if (uint64_t(count) * 8 + 4 > cmap_.length) return false;
    int bestRank = 0;
    size_t best = 0;
    for (uint32_t i = 0; i < count; ++i) {
      size_t rec = base + 4 + size_t(i) * 8;
      uint16_t platform = b_.U16(rec), encoding = b_.U16(rec + 2);
      uint64_t at = uint64_t(base) + b_.U32(rec + 4);
      // A record whose format word lies past the table is skipped, not fatal.
      if (at + 2 > end) continue;
      uint16_t format = b_.U16(size_t(at));
      int rank = 0;
      if (format == 12 && (platform == 0 || (platform == 3 && encoding == 10))) rank = 4;
      else if (format == 4 && (platform == 0 || (platform == 3 && encoding == 1))) rank = 3;
      else if (format == 4 && platform == 3 && encoding == 0) rank = 2;
      // Only a strictly higher rank replaces the choice, so among equal ranks the first record
      // wins.
      if (rank > bestRank) {
        bestRank = rank;
        best = size_t(at);
      }
    }
    if (bestRank == 0) return false;
    // Every BMP code point starts at glyph 0, so an unmapped one later gets the missing glyph's
    // advance.
    glyphs_.assign(0x10000, 0);
    // Rank 4 is the format 12 subtable; ranks 3 and 2 are both format 4.
    bool ok = bestRank == 4 ? ReadFormat12(best, end) : ReadFormat4(best, end);
    if (!ok) return false;
    // Copying only into empty slots keeps any mapping the symbol table itself made below U+0100.
    if (bestRank == 2) {
      // Symbol fonts place their glyphs at U+F000 and up.
      for (uint32_t c = 0x20; c < 0x100; ++c)
        if (!glyphs_[c]) glyphs_[c] = glyphs_[0xF000 + c];
    }
    face_->bmpAdvance_.resize(0x10000);
    // Relies on advances_, which ReadHorizontal filled earlier in Run.
    for (uint32_t c = 0; c < 0x10000; ++c) face_->bmpAdvance_[c] = face_->GlyphAdvance(glyphs_[c]);
    return true;
  }

  bool ReadFormat4(size_t at, size_t end) {
    if (at + 14 > end) return false;
    // The subtable stores twice the segment count. The end codes start at byte 14, followed by a
    // 2-byte pad. Then come the start codes, deltas and range offsets, each segX2 bytes long.
    uint32_t segX2 = b_.U16(at + 6), segs = segX2 / 2;
    // at + 16 + 4 * segX2 is where the range offset array ends.
    if (segs == 0 || at + 16 + uint64_t(segX2) * 4 > end) return false;
    size_t ends = at + 14, starts = at + 16 + segX2, deltas = starts + segX2, ranges = deltas + segX2;
    uint32_t next = 0;  // overlapping segments are clipped, so each code point is filled once
    for (uint32_t i = 0; i < segs; ++i) {
      // Raising first to next clips overlaps; a segment lying wholly inside earlier ones gets
      // first > last and writes nothing.
      uint32_t last = b_.U16(ends + 2 * i), first = std::max<uint32_t>(b_.U16(starts + 2 * i), next);
      uint16_t delta = b_.U16(deltas + 2 * i);
      size_t rangeAt = ranges + 2 * i;
      uint16_t rangeOffset = b_.U16(rangeAt);
      for (uint32_t c = first; c <= last; ++c) {
        uint32_t glyph;
        if (rangeOffset == 0) {
          // The delta is added modulo 65536, e.g. 'A' (0x41) with delta 0xFFE3 gives glyph 0x24.
          glyph = (c + delta) & 0xFFFF;
        } else {
          // The range offset counts bytes from its own slot, and the index uses the unclipped
          // start, so clipping does not shift which glyph a code point reads.
          uint64_t g = uint64_t(rangeAt) + rangeOffset + 2 * uint64_t(c - b_.U16(starts + 2 * i));
          // An index past the table ends this segment early; its remaining code points stay glyph
          // 0.
          if (g + 2 > end) break;
          glyph = b_.U16(size_t(g));
          // A zero from the glyph array stays 0; only a nonzero glyph gets the delta.
          if (glyph) glyph = (glyph + delta) & 0xFFFF;
        }
        // A glyph id at or above the glyph count becomes 0.
        glyphs_[c] = Valid(glyph);
      }
      // next never moves back when a later segment ends below an earlier one.
      if (last + 1 > next) next = last + 1;
    }
    return true;
  }

  bool ReadFormat12(size_t at, size_t end) {
    if (at + 16 > end) return false;
    uint32_t groups = b_.U32(at + 12);
    // Groups are 12 bytes each after a 16-byte header; comparing against a difference keeps a huge
    // count from wrapping.
    if (uint64_t(groups) * 12 > end - (at + 16)) return false;
    uint32_t next = 0;
    for (uint32_t i = 0; i < groups; ++i) {
      size_t g = at + 16 + size_t(i) * 12;
      // Capping last at U+10FFFF keeps last + 1 from wrapping.
      uint32_t first = b_.U32(g), last = std::min<uint32_t>(b_.U32(g + 4), 0x10FFFF), glyph = b_.U32(g + 8);
      if (first < next) first = next;
      if (first > last) continue;
      // Clipping also shifts the starting glyph: after a group 0x20 to 0x30, a group 0x28 to 0x40
      // at glyph 100 becomes 0x31 to 0x40 starting at glyph 109.
      uint32_t startGlyph = glyph + (first - b_.U32(g));
      for (uint32_t c = first; c <= last && c < 0x10000; ++c) glyphs_[c] = Valid(startGlyph + (c - first));
      if (last >= 0x10000) {
        uint32_t from = std::max<uint32_t>(first, 0x10000);
        // Because first never falls below next, each pushed group starts past every earlier one,
        // so astral_ stays sorted and disjoint for the binary search.
        face_->astral_.push_back({from, last, startGlyph + (from - first)});
      }
      next = last + 1;
    }
    return true;
  }

  // Shared by both formats, so a glyph id past the glyph count falls back to glyph 0.
  uint16_t Valid(uint32_t glyph) const { return glyph < face_->glyphCount_ ? uint16_t(glyph) : 0; }

  Bytes b_;
  CFontFace* face_;
  Table head_, hhea_, hmtx_, maxp_, cmap_, os2_;
  std::vector<uint16_t> glyphs_;
};

uint16_t CFontFace::GlyphAdvance(uint32_t glyph) const {
  // Glyphs past the long metrics share the last long advance; advances_ is not empty after a
  // successful parse because the long-metric count was checked nonzero.
  return glyph < advances_.size() ? advances_[glyph] : advances_.back();
}

uint32_t CFontFace::AdvanceOutsideBmp(uint32_t codePoint) const {
  // upper_bound finds the first group starting after the code point; only the group before it can
  // contain it.
  auto it = std::upper_bound(astral_.begin(), astral_.end(), codePoint,
                             [](uint32_t c, const Group& g) { return c < g.first; });
  // An unmapped astral code point takes the advance stored for U+0000.
  if (it == astral_.begin()) return bmpAdvance_[0];
  --it;
  if (codePoint > it->last) return bmpAdvance_[0];
  uint32_t glyph = it->glyph + (codePoint - it->first);
  // Astral groups bypass Valid, so the glyph count is checked here instead.
  return GlyphAdvance(glyph < glyphCount_ ? glyph : 0);
}

std::unique_ptr<CFontFace> CFontFace::Parse(const uint8_t* data, size_t size) {
  std::unique_ptr<CFontFace> face(new CFontFace());
  CFontParser parser(data, size, face.get());
  // A failed parse leaves a partly filled face, which is discarded.
  if (!parser.Run()) face.reset();
  return face;
}

CFontFace::LoadResult CFontFace::Load(const std::wstring& path, std::unique_ptr<CFontFace>* face) {
  // The out-parameter is cleared first, so every failure returns with it null.
  face->reset();
  if (path.empty()) return kMissing;
  // Sharing read, write and delete lets the file open while another process holds it.
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    switch (GetLastError()) {
      case ERROR_FILE_NOT_FOUND:
      case ERROR_PATH_NOT_FOUND:
      case ERROR_INVALID_NAME:
      case ERROR_INVALID_DRIVE:
      case ERROR_NOT_READY:
      case ERROR_BAD_NETPATH:
      case ERROR_BAD_NET_NAME:
      case ERROR_DIRECTORY:
        return kMissing;
      case ERROR_ACCESS_DENIED: {
        // Opening a folder fails this way: a folder names no font file.
        DWORD attributes = GetFileAttributesW(path.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) ? kMissing
                                                                                                : kUnreadable;
      }
      default:
        return kUnreadable;
    }
  }
  LARGE_INTEGER size = {};
  std::vector<uint8_t> bytes;
  // A zero-length file, or one larger than 256 MiB, is unreadable without any read being
  // attempted.
  bool read = GetFileSizeEx(h, &size) && size.QuadPart > 0 && uint64_t(size.QuadPart) <= kMaxFontFile;
  if (read) {
    bytes.resize(size_t(size.QuadPart));
    size_t got = 0;
    while (read && got < bytes.size()) {
      DWORD n = 0;
      // Each call reads at most 16 MiB, so the count fits a DWORD; a zero-byte read counts as
      // failure, so a file that shrinks cannot loop forever.
      read = ReadFile(h, bytes.data() + got, DWORD(std::min<size_t>(bytes.size() - got, 1u << 24)), &n, nullptr) &&
             n > 0;
      got += n;
    }
  }
  CloseHandle(h);
  if (!read) return kUnreadable;
  *face = Parse(bytes.data(), bytes.size());
  return *face ? kLoaded : kUnreadable;
}
