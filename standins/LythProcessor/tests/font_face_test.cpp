// Reading metrics from font files, and refusing damaged ones safely.
#include <gtest/gtest.h>

#include <algorithm>

#include "font_face.h"
#include "lyth_test_support.h"
#include "test_support.h"

using namespace lythtest;

namespace {

// Where a table of a built font starts.
size_t TableAt(const std::string& font, const char* tag) {
  // The table offset is the big-endian word at byte 8 of its directory record.
  size_t rec = DirectoryRecord(font, tag);
  return (uint8_t(font[rec + 8]) << 24) | (uint8_t(font[rec + 9]) << 16) | (uint8_t(font[rec + 10]) << 8) |
         uint8_t(font[rec + 11]);
}

std::unique_ptr<CFontFace> Parse(const std::string& bytes) {
  return CFontFace::Parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

TEST(FontFace, ReadsAdvancesAndExtentsFromBothMapFormats) {
  // Builds the same font with each map format. Only format 12 can map U+20000, so format 4 gives
  // it the missing glyph's 500.
  for (bool format12 : {false, true}) {
    SCOPED_TRACE(format12 ? "format 12" : "format 4");
    FontSpec spec;
    spec.format12 = format12;
    spec.unitsPerEm = 2048;
    spec.ascender = 1900;
    spec.descender = -500;
    if (format12) spec.map.push_back({0x20000, 2});
    auto face = Parse(BuildFont(spec));
    ASSERT_TRUE(face);
    EXPECT_EQ(face->UnitsPerEm(), 2048);
    EXPECT_EQ(face->Ascent(), 1900);
    EXPECT_EQ(face->Descent(), 500);
    EXPECT_EQ(face->AdvanceUnits('A'), 600u);
    EXPECT_EQ(face->AdvanceUnits('B'), 700u);
    EXPECT_EQ(face->AdvanceUnits('C'), 500u);  // unmapped: the missing glyph
    EXPECT_EQ(face->AdvanceUnits(0x20000), format12 ? 700u : 500u);
    EXPECT_EQ(face->AdvanceUnits(0x20001), 500u);
  }
}

TEST(FontFace, GlyphsPastTheLongMetricsTakeTheLastAdvance) {
  FontSpec spec;
  spec.map.push_back({'Z', 5});
  std::string font = BuildFont(spec);
  // maxp now claims six glyphs while hhea keeps three long metrics, so glyph 5 is valid and takes
  // the last long advance.
  PutU16(&font, TableAt(font, "maxp") + 4, 6);  // six glyphs, three long metrics
  auto face = Parse(font);
  ASSERT_TRUE(face);
  EXPECT_EQ(face->AdvanceUnits('Z'), 700u);
}

TEST(FontFace, EveryTruncationIsRefusedWithoutReadingPastTheEnd) {
  std::string font = BuildFont(FontSpec());
  size_t lastTableEnd = 0;
  for (const char* tag : {"cmap", "head", "hhea", "hmtx", "maxp"}) {
    size_t rec = DirectoryRecord(font, tag);
    // Reads only the low 16 bits of the length field.
    size_t length = (uint8_t(font[rec + 14]) << 8) | uint8_t(font[rec + 15]);
    lastTableEnd = std::max(lastTableEnd, TableAt(font, tag) + length);
  }
  ASSERT_TRUE(Parse(font));
  // Every prefix shorter than the end of the furthest table must be refused.
  for (size_t n = 0; n < lastTableEnd; ++n) {
    // A copy of exactly n bytes, so that a read past the end is caught by the heap checks of a debug run.
    std::vector<uint8_t> prefix(font.begin(), font.begin() + n);
    EXPECT_FALSE(CFontFace::Parse(prefix.data(), prefix.size())) << n;
  }
}

TEST(FontFace, DamagedFieldsAreRefused) {
  const std::string good = BuildFont(FontSpec());
  struct Case {
    const char* name;
    void (*damage)(std::string*);
  } cases[] = {
      {"table offset past the end", [](std::string* f) { PutU32(f, DirectoryRecord(*f, "hmtx") + 8, 0x7FFFFFF0); }},
      {"table length past the end", [](std::string* f) { PutU32(f, DirectoryRecord(*f, "cmap") + 12, 0xFFFFFFFF); }},
      {"table count past the end", [](std::string* f) { PutU16(f, 4, 0xFFFF); }},
      {"no head", [](std::string* f) { f->replace(DirectoryRecord(*f, "head"), 4, "xxxx"); }},
      {"units per em 0", [](std::string* f) { PutU16(f, TableAt(*f, "head") + 18, 0); }},
      {"more long metrics than hmtx holds", [](std::string* f) { PutU16(f, TableAt(*f, "hhea") + 34, 0x4000); }},
      {"segment count past the end", [](std::string* f) { PutU16(f, TableAt(*f, "cmap") + 12 + 6, 0xFFFE); }},
      {"subtable past the end", [](std::string* f) { PutU32(f, TableAt(*f, "cmap") + 8, 0x7FFFFFFF); }},
      {"WOFF", [](std::string* f) { f->replace(0, 4, "wOFF"); }},
      {"collection offset past the end", [](std::string* f) {
         // A collection header whose first-face offset points past the end of the file.
         std::string ttc("ttcf\x00\x01\x00\x00\x00\x00\x00\x01\x7F\x00\x00\x00", 16);
         *f = ttc + *f;
       }},
  };
  // Each case breaks one check on a fresh copy of the good font.
  for (const Case& c : cases) {
    std::string font = good;
    c.damage(&font);
    EXPECT_FALSE(Parse(font)) << c.name;
  }
}

TEST(FontFace, RangeOffsetsPastTheMapAreIgnored) {
  std::string font = BuildFont(FontSpec());
  size_t at = TableAt(font, "cmap");
  // The first segment's range offset ('A') points far past the table.
  PutU16(&font, at + 12 + 16 + 3 * 6, 0xFFF0);
  auto face = Parse(font);
  ASSERT_TRUE(face);
  // The out-of-range index ends that segment, so 'A' keeps glyph 0, while 'B' in another segment
  // still maps.
  EXPECT_EQ(face->AdvanceUnits('A'), 500u);
  EXPECT_EQ(face->AdvanceUnits('B'), 700u);
}

TEST(FontFace, FirstFaceOfACollection) {
  std::string face = BuildFont(FontSpec());
  std::string ttc("ttcf\x00\x01\x00\x00\x00\x00\x00\x01\x00\x00\x00\x10", 16);
  // Offsets inside the face are from the start of the file.
  std::string font = ttc + face;
  // The 16-byte header shifts the face, so each of its five table offsets is raised by 16.
  for (size_t at = 12; at < 12 + 16 * 5; at += 16) {
    size_t rec = 16 + at;
    uint32_t offset = (uint8_t(font[rec + 8]) << 24) | (uint8_t(font[rec + 9]) << 16) |
                      (uint8_t(font[rec + 10]) << 8) | uint8_t(font[rec + 11]);
    PutU32(&font, rec + 8, offset + 16);
  }
  auto parsed = Parse(font);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->AdvanceUnits('B'), 700u);
}

TEST(FontFace, LoadTellsMissingFromUnreadable) {
  testsupport::TempDir dir;
  std::unique_ptr<CFontFace> face;
  EXPECT_EQ(CFontFace::Load(L"", &face), CFontFace::kMissing);
  EXPECT_EQ(CFontFace::Load(dir / L"none.ttf", &face), CFontFace::kMissing);
  EXPECT_EQ(CFontFace::Load(L"F:\\Windows\\Fonts\\simsun.ttc", &face), CFontFace::kMissing);
  // A folder fails to open with access denied and is reported missing.
  EXPECT_EQ(CFontFace::Load(dir.Path(), &face), CFontFace::kMissing);
  testsupport::WriteFileBytes(dir / L"empty.ttf", "");
  // A zero-length file is refused before any parsing.
  EXPECT_EQ(CFontFace::Load(dir / L"empty.ttf", &face), CFontFace::kUnreadable);
  testsupport::WriteFileBytes(dir / L"a.ttf", BuildFont(FontSpec()));
  EXPECT_EQ(CFontFace::Load(dir / L"a.ttf", &face), CFontFace::kLoaded);
  EXPECT_TRUE(face);
}

TEST(FontFace, SystemFonts) {
  std::wstring sans = SystemFont(L"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  std::wstring hei = SystemFont(L"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc");
  if (sans.empty() || hei.empty()) GTEST_SKIP() << "fonts-dejavu-core or fonts-wqy-microhei not installed";
  std::unique_ptr<CFontFace> face;
  ASSERT_EQ(CFontFace::Load(sans, &face), CFontFace::kLoaded);
  EXPECT_EQ(face->UnitsPerEm(), 2048);
  EXPECT_EQ(face->AdvanceUnits('M'), 1767u);
  ASSERT_EQ(CFontFace::Load(hei, &face), CFontFace::kLoaded);
  // Expects an ideograph in that font to advance exactly one em.
  EXPECT_EQ(face->AdvanceUnits(0x4E2D), face->UnitsPerEm());
}

}  // namespace
