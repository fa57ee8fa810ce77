// One block's layout: the runs as pulled, every character and object as an
// item with its advance, then greedy line breaking inside a width.
//
// Vertical rule: on each line the text runs share one baseline; the text
// part is as tall as the largest line height of its runs, but never less
// than the glyphs' largest ascent and descent, which are centred in it
// (half the leading above). An
// object stands on the baseline with its margins and may make the line
// taller above it. Lines follow each other from y 0 down.
#pragma once

#include <cstdint>
#include <vector>

#include "LythProcessor.h"

class CFontFace;

class CLineLayout final {
 public:
  struct Run {
    int32_t id = 0;
    bool object = false;
    int32_t alignment = 0;
    int32_t firstItem = 0;
    int32_t itemCount = 0;
    const CFontFace* face = nullptr;  // null: the fixed metrics
    double size = 0;                  // measuring size (the script size for sub- and superscripts)
    double shift = 0;                 // baseline shift, positive downward
    double lineHeight = 0;
    double ascent = 0, descent = 0;   // pixels at the measuring size
    double indent = 0;                // pixels
    double width = 0, height = 0;     // object box
    double marginLeft = 0, marginRight = 0, marginTop = 0, marginBottom = 0;
  };
  struct Item {
    double x;
    double advance;
    int32_t run;
    int32_t line;
    uint16_t character;
    uint8_t cls;
    uint8_t flags;
  };
  struct Line {
    int32_t first, count;
    double top, baseline, bottom;
    int32_t flags, alignment;
  };

  void Reset();
  // Text runs are measured with `face`, or with the fixed metrics when it is null.
  void AddText(const BlockRunRecord& run, const CFontFace* face);
  void AddObject(const BlockRunRecord& run);
  // A float placeholder: its width is kept free at the left or right edge
  // from the block's top down to its height.
  void AddFloat(const BlockRunRecord& run);
  // Breaks the items into lines `width` wide; true when some item did not fit its line.
  bool Break(double width);

  size_t RunCount() const { return runs_.size(); }
  size_t ItemCount() const { return items_.size(); }
  size_t LineCount() const { return lines_.size(); }
  double Height() const { return lines_.empty() ? 0 : lines_.back().bottom; }
  void FillItem(size_t index, BlockItemRecord* record) const;
  void FillLine(size_t line, BlockLineRecord* record) const;
  int32_t LineOf(size_t item) const { return items_[item].line; }

 private:
  struct Float {
    double width, height;
    bool right;
  };
  void Edges(double top, double* left, double* right, double* clearBelow) const;
  size_t FindLineEnd(size_t start, double available, bool* forced) const;
  // Positions and heights of one line; returns the width of its content.
  double PlaceLine(size_t start, size_t end, bool forced, double left, double available, double top);

  std::vector<Run> runs_;
  std::vector<Item> items_;
  std::vector<Line> lines_;
  std::vector<Float> floats_;
};

// Fixed metrics: below U+0780 or from U+1D00 to U+2DDF half the size, else the size.
inline double FixedAdvanceEm(uint32_t codePoint) {
  return codePoint < 0x780 || (codePoint >= 0x1D00 && codePoint <= 0x2DDF) ? 0.5 : 1.0;
}
