// Runs fed to LythProcessor.dll in tests, and what a layout gave back.
#pragma once

#include <windows.h>

#include <cstdint>
#include <deque>
#include <utility>
#include <string>
#include <vector>

#include "LythProcessor.h"

namespace lythtest {

// A run with its own text and font path; the record's pointers are set
// when a feeder takes it.
struct RunSpec {
  BlockRunRecord record;
  std::wstring text, font;
  BlockRunRecord* operator->() { return &record; }
};
RunSpec Text(int id, const std::wstring& text, double size, double lineHeight, const std::wstring& font = L"");
RunSpec Object(int id, double width, double height);
RunSpec Float(double width, double height, bool right);

// Serves its runs to the library; texts live as long as the feeder.
class Feeder {
 public:
  Feeder() = default;
  Feeder(std::initializer_list<RunSpec> runs) {
    for (const RunSpec& r : runs) Add(r);
  }
  void Add(const RunSpec& run);
  void Restart() { next_ = 0; }
  std::wstring AllText() const;  // the text runs' characters, in order
  static bool LYTH_CALL Pull(void* context, BlockRunRecord* run);

 private:
  std::vector<BlockRunRecord> runs_;
  std::deque<std::wstring> texts_;
  size_t next_ = 0;
};

struct Laid {
  int32_t status = -1;
  double height = 0;
  std::vector<BlockItemRecord> items;
  std::vector<BlockLineRecord> lines;  // the line of each item

  std::wstring Characters() const;
  int LineCount() const { return items.empty() ? 0 : lines.back().index + 1; }
  const BlockItemRecord* ById(int id) const;
};

// Creates a processor, lays the feeder's runs out `width` wide, walks the
// result and destroys the processor.
Laid LayOut(Feeder& feeder, double width);

// Where a system font file lies under Wine, or empty when it is absent.
std::wstring SystemFont(const wchar_t* unixPath);

}  // namespace lythtest

namespace lythtest {

// A small TrueType file made in memory: head, hhea, maxp, hmtx and a
// character map of format 4 (or 12) with one segment per mapping.
struct FontSpec {
  uint16_t unitsPerEm = 1000;
  int16_t ascender = 800, descender = -200;
  std::vector<uint16_t> advances = {500, 600, 700};  // glyph 0 is the missing glyph
  std::vector<std::pair<uint32_t, uint16_t>> map = {{'A', 1}, {'B', 2}};  // ascending
  bool format12 = false;
};
std::string BuildFont(const FontSpec& spec);
// Offset of a table's directory record in a built font (tables are "cmap",
// "head", "hhea", "hmtx", "maxp", in this order).
size_t DirectoryRecord(const std::string& font, const char* tag);
void PutU16(std::string* bytes, size_t at, uint16_t v);
void PutU32(std::string* bytes, size_t at, uint32_t v);

}  // namespace lythtest
