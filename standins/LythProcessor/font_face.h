// Horizontal metrics read straight from a TrueType/OpenType font file (the
// first face of a collection): the character map (formats 4 and 12), the
// advances, the units per em and the ascent and descent. Fonts come from
// books, so every offset and count is checked against the file's size; a
// file that fails a check is not a usable font.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CFontFace final {
 public:
  enum LoadResult { kLoaded, kMissing, kUnreadable };

  // kMissing for an empty path or one naming no file (or a folder);
  // kUnreadable for a file that is not a usable font or cannot be read.
  static LoadResult Load(const std::wstring& path, std::unique_ptr<CFontFace>* face);
  // Null when the bytes are not a usable font.
  static std::unique_ptr<CFontFace> Parse(const uint8_t* data, size_t size);

  // Advance of a code point in font units (the missing glyph's for an
  // unmapped one).
  uint32_t AdvanceUnits(uint32_t codePoint) const {
    return codePoint < 0x10000 ? bmpAdvance_[codePoint] : AdvanceOutsideBmp(codePoint);
  }
  const uint16_t* BmpAdvances() const { return bmpAdvance_.data(); }
  double UnitsPerEm() const { return unitsPerEm_; }
  // Positive distances above and below the baseline, in font units.
  double Ascent() const { return ascent_; }
  double Descent() const { return descent_; }

 private:
  struct Group {
    uint32_t first, last, glyph;
  };
  CFontFace() = default;
  uint32_t AdvanceOutsideBmp(uint32_t codePoint) const;
  uint16_t GlyphAdvance(uint32_t glyph) const;

  double unitsPerEm_ = 1000;
  double ascent_ = 0;
  double descent_ = 0;
  uint32_t glyphCount_ = 0;
  std::vector<uint16_t> advances_;   // per glyph of the long metrics
  std::vector<uint16_t> bmpAdvance_; // 65536 entries
  std::vector<Group> astral_;        // format-12 groups above U+FFFF, sorted

  friend class CFontParser;
};
