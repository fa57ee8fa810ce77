/*
 * Lays out one block. AddText, AddObject and AddFloat append runs, and text and objects add one
 * item per UTF-16 unit or object with its advance in pixels. Break then groups the items into
 * lines, giving each item its x and line and each line its vertical extent. For each line, Break
 * asks Edges for the room the floats leave at the current top, FindLineEnd for where the greedy
 * line stops, and PlaceLine to align, justify and measure it. Each line starts at the previous
 * line's bottom. FillItem and FillLine read results, so they need Break first, and Reset empties
 * everything for the next block.
 */
#include "line_layout.h"

#include <algorithm>
#include <cmath>

#include "break_classes.h"
#include "font_face.h"

namespace {

// The tolerance keeps rounding in summed advances from pushing an item onto the next line.
const double kEpsilon = 1e-9;
const uint8_t kHangs = kItemHangs;

// Sizes and lengths from the feeder: NaN and negatives count as 0.
double Length(double v) { return v > 0 && std::isfinite(v) ? v : 0; }
// Keeps negatives, as an indent may be, and zeroes only NaN and infinities.
double Signed(double v) { return std::isfinite(v) ? v : 0; }

// Spaces and line ends take no width when they end a line.
bool Hanging(uint8_t cls) { return cls == kClassSpace || cls == kClassCR || cls == kClassLF; }

}  // namespace

void CLineLayout::Reset() {
  runs_.clear();
  items_.clear();
  lines_.clear();
  floats_.clear();
}

void CLineLayout::AddText(const BlockRunRecord& record, const CFontFace* face) {
  Run run;
  run.id = record.id;
  run.alignment = record.alignment;
  run.face = face;
  double fontSize = Length(record.fontSize);
  bool script = record.subscript || record.superscript;
  // A sub- or superscript measures at its script size when one is given, but shifts by a third of
  // the main size: size 12 shifts it 4 down or up.
  run.size = script && Length(record.scriptSize) > 0 ? Length(record.scriptSize) : fontSize;
  run.shift = record.subscript ? fontSize / 3 : record.superscript ? -fontSize / 3 : 0;
  run.lineHeight = Length(record.lineHeight);
  // The indent comes in ems of the main font size.
  run.indent = Signed(record.indent) * fontSize;
  if (face) {
    // Font units scale to pixels by size over units per em, e.g. ascent 1900 at 2048 units and 16
    // px is about 14.8.
    run.ascent = face->Ascent() * run.size / face->UnitsPerEm();
    run.descent = face->Descent() * run.size / face->UnitsPerEm();
  } else {
    run.ascent = 0.8 * run.size;
    run.descent = 0.2 * run.size;
  }
  // The run records its item range, which PlaceLine and FillItem use to map an item back to its
  // run.
  run.firstItem = int32_t(items_.size());
  const int32_t runIndex = int32_t(runs_.size());
  const wchar_t* text = record.text;
  size_t length = 0;
  // A null text pointer gives a run with no items.
  if (text) while (text[length]) ++length;
  items_.reserve(items_.size() + length);

  const uint8_t* classes = BreakClassTable();
  // The fixed metrics are already in ems, so without a face the size alone converts them to
  // pixels.
  const double scale = face ? run.size / face->UnitsPerEm() : run.size;
  const uint16_t* bmp = face ? face->BmpAdvances() : nullptr;
  for (size_t i = 0; i < length; ++i) {
    uint16_t c = uint16_t(text[i]);
    uint8_t cls = classes[c];
    double advance;
    if (cls == kClassHigh && i + 1 < length && classes[uint16_t(text[i + 1])] == kClassLow) {
      // The pair's advance goes to its first half; the second takes none.
      uint32_t cp = 0x10000 + ((uint32_t(c) - 0xD800) << 10) + (uint16_t(text[i + 1]) - 0xDC00);
      advance = (face ? face->AdvanceUnits(cp) : FixedAdvanceEm(cp)) * scale;
      items_.push_back({0, advance, runIndex, 0, c, cls, 0});
      ++i;
      // The low half carries the class LowClassOf gives for the whole code point, so the break
      // rules see the pair's real class.
      items_.push_back({0, 0, runIndex, 0, uint16_t(text[i]), LowClassOf(cp), 0});
      continue;
    }
    if (cls == kClassHigh || cls == kClassLow) cls = kClassOrdinary;  // a lone half
    // BMP advances come straight from the face's precomputed table, indexed by the unit.
    advance = (bmp ? bmp[c] : FixedAdvanceEm(c)) * scale;
    items_.push_back({0, advance, runIndex, 0, c, cls, 0});
  }
  run.itemCount = int32_t(items_.size()) - run.firstItem;
  runs_.push_back(run);
}

void CLineLayout::AddObject(const BlockRunRecord& record) {
  Run run;
  run.id = record.id;
  run.object = true;
  run.alignment = record.alignment;
  // The corners may come in either order, hence the absolute difference.
  run.width = Length(std::fabs(record.objectX1 - record.objectX0));
  run.height = Length(std::fabs(record.objectY1 - record.objectY0));
  run.marginLeft = Length(record.marginLeft);
  run.marginRight = Length(record.marginRight);
  run.marginTop = Length(record.marginTop);
  run.marginBottom = Length(record.marginBottom);
  run.firstItem = int32_t(items_.size());
  run.itemCount = 1;
  // The object's item advance includes its side margins, so line breaking sees its full width.
  double advance = run.marginLeft + run.width + run.marginRight;
  items_.push_back({0, advance, int32_t(runs_.size()), 0, 0, kClassObject, 0});
  runs_.push_back(run);
}

void CLineLayout::AddFloat(const BlockRunRecord& record) {
  Float f;
  f.width = Length(std::fabs(record.objectX1 - record.objectX0));
  f.height = Length(std::fabs(record.objectY1 - record.objectY0));
  f.right = record.alignment == kAlignRight;
  // Floats with no area are dropped.
  if (f.width > 0 && f.height > 0) floats_.push_back(f);
}

// The room taken by floats beside a line starting at `top`, and the lowest
// bottom among them (for a line that does not fit beside them).
void CLineLayout::Edges(double top, double* left, double* right, double* clearBelow) const {
  *left = *right = 0;
  *clearBelow = top;
  for (const Float& f : floats_) {
    // A float covers y 0 down to its height. Example: left floats 100 wide to y 40 and 50 wide to
    // y 80, with top 50, give left 50 and clearBelow 80.
    if (top >= f.height - kEpsilon) continue;
    (f.right ? *right : *left) += f.width;
    *clearBelow = std::max(*clearBelow, f.height);
  }
}

// End (exclusive) of the line starting at `start`: the last break
// opportunity before the first item that overflows, else the overflow
// point itself (a line takes at least one item). Spaces and CR LF hang.
size_t CLineLayout::FindLineEnd(size_t start, double available, bool* forced) const {
  const size_t n = items_.size();
  *forced = false;
  double width = 0;
  // n means no break opportunity has been seen yet.
  size_t lastBreak = n;  // none yet
  // Whether the last item before the current blanks opens a bracket: the
  // blanks after it allow no break either ("( Site)", "[ 284]").
  size_t back = start;
  while (back > 0 && items_[back - 1].cls == kClassSpace) --back;
  bool afterOpen = back > 0 && items_[back - 1].cls == kClassOpen;
  for (size_t j = start; j < n; ++j) {
    const Item& item = items_[j];
    // Hanging items and low surrogate halves never cause overflow; low halves carry no advance
    // anyway.
    bool measured = !Hanging(item.cls) && item.cls != kClassLow && item.cls != kClassLowIdeographic;
    // j > start lets the first item overflow instead of producing an empty line.
    if (measured && j > start && width + item.advance > available + kEpsilon) {
      // The break recorded at lastBreak lies after that item, so the line ends just past it.
      if (lastBreak < n) return lastBreak + 1;
      // An overlong word breaks where it overflows, but keeps a closing mark with what precedes it.
      size_t end = j;
      while (end > start + 1 && (items_[end].cls == kClassClose || items_[end].cls == kClassCloseInWord)) --end;
      return end;
    }
    width += item.advance;
    if (j + 1 == n) {
      *forced = item.cls == kClassCR || item.cls == kClassLF;
      return n;
    }
    // The rule between this item and the next decides whether the line may or must end after this
    // one.
    BreakRule rule = BreakBetween(item.cls, items_[j + 1].cls);
    if (rule == kBreakForced) {
      *forced = true;
      return j + 1;
    }
    // Spaces leave afterOpen unchanged, so after "( " no break is taken.
    if (item.cls != kClassSpace) afterOpen = item.cls == kClassOpen;
    if (rule == kBreakAllowed && !afterOpen) lastBreak = j;
  }
  return n;
}

double CLineLayout::PlaceLine(size_t start, size_t end, bool forced, double left, double available, double top) {
  const int32_t index = int32_t(lines_.size());
  size_t contentEnd = end;
  while (contentEnd > start && Hanging(items_[contentEnd - 1].cls)) --contentEnd;
  double content = 0;
  int32_t spaces = 0;
  for (size_t k = start; k < contentEnd; ++k) {
    content += items_[k].advance;
    // Only spaces inside the content receive justification.
    if (items_[k].cls == kClassSpace) ++spaces;
  }
  // The line takes the alignment of its first item's run.
  int32_t alignment = runs_[items_[start].run].alignment;
  double spare = available - content, offset = 0, extra = 0;
  if (spare > 0) {
    if (alignment == kAlignRight) offset = spare;
    else if (alignment == kAlignCentre) offset = spare / 2;
    else if (alignment == kAlignJustify && end < items_.size() && !forced && spaces > 0) extra = spare / spaces;
  }
  double x = left + offset;
  for (size_t k = start; k < end; ++k) {
    Item& item = items_[k];
    item.line = index;
    item.x = x;
    // Hanging items sit at the content's end with zero advance and the hang flag, adding nothing
    // to the line.
    if (k >= contentEnd) {
      item.advance = 0;
      item.flags = kHangs;
      continue;
    }
    x += item.advance;
    if (extra > 0 && item.cls == kClassSpace) {
      item.advance += extra;
      x += extra;
    }
  }

  // Heights: one pass over the runs the line touches.
  double textAbove = 0, textBelow = 0, leading = 0, objectAbove = 0;
  bool text = false;
  for (size_t k = start; k < end;) {
    const Run& run = runs_[items_[k].run];
    if (run.object) {
      // An object counts only above the baseline: its height plus both vertical margins.
      objectAbove = std::max(objectAbove, run.height + run.marginTop + run.marginBottom);
    } else {
      // The first text run sets the values outright, so extents made negative by a shift are kept;
      // later runs only widen them. A superscript's negative shift raises its ascent.
      textAbove = text ? std::max(textAbove, run.ascent - run.shift) : run.ascent - run.shift;
      textBelow = text ? std::max(textBelow, run.descent + run.shift) : run.descent + run.shift;
      leading = std::max(leading, run.lineHeight);
      text = true;
    }
    // Jumps to the end of the current run, so each run on the line is visited once.
    k = std::min<size_t>(end, size_t(run.firstItem + run.itemCount));
  }
  double above = 0, below = 0;
  if (text) {
    double glyphs = textAbove + textBelow;
    // A line height below the glyphs' own would print lines over each other.
    double half = leading > glyphs ? (leading - glyphs) / 2 : 0;
    // Example: ascent 12, descent 4, line height 20 gives half 2, so above is 14 and below 6.
    above = textAbove + half;
    below = textBelow + half;
  }
  // An object taller than the text above the baseline makes the line taller; it adds nothing
  // below.
  above = std::max(above, objectAbove);
  Line line;
  line.first = int32_t(start);
  line.count = int32_t(end - start);
  line.top = top;
  line.baseline = top + above;
  line.bottom = line.baseline + below;
  // kLineLast marks the line that holds the block's final item.
  line.flags = (forced ? kLineEndsWithBreak : 0) | (end == items_.size() ? kLineLast : 0);
  line.alignment = alignment;
  lines_.push_back(line);
  // Break compares this content width with the room to detect overflow.
  return content;
}

bool CLineLayout::Break(double width) {
  lines_.clear();
  width = Length(width);
  double indent = 0;
  // Only the first run with items sets the indent, and it applies only to the block's first line.
  for (const Run& run : runs_)
    if (run.itemCount > 0) {
      indent = run.indent;
      break;
    }
  bool overflow = false;
  double y = 0;
  size_t start = 0;
  const size_t n = items_.size();
  while (start < n) {
    double top = y, left, right, clearBelow, available;
    for (;;) {
      Edges(top, &left, &right, &clearBelow);
      if (lines_.empty()) left += indent;
      available = width - left - right;
      // A line whose first item does not fit beside the floats goes below them.
      if (clearBelow > top && items_[start].advance > available + kEpsilon) {
        top = clearBelow;
        continue;
      }
      break;
    }
    bool forced = false;
    size_t end = FindLineEnd(start, available, &forced);
    // A line wider than its room, such as a single overlong item, is still placed but reports
    // overflow.
    if (PlaceLine(start, end, forced, left, available, top) > available + kEpsilon) overflow = true;
    y = lines_.back().bottom;
    start = end;
  }
  return overflow;
}

void CLineLayout::FillItem(size_t index, BlockItemRecord* record) const {
  const Item& item = items_[index];
  const Run& run = runs_[item.run];
  const Line& line = lines_[item.line];
  *record = BlockItemRecord();
  record->kind = run.object ? kBlockItemObject : kBlockItemCharacter;
  // Each UTF-16 unit of a text run gets its own id, the run id plus its position in the run; an
  // object keeps the run id.
  record->id = run.object ? run.id : run.id + (int32_t(index) - run.firstItem);
  record->flags = item.flags;
  record->character = item.character;
  record->line = item.line;
  record->x = item.x;
  record->advance = item.advance;
  record->size = run.size;
  record->run = item.run;
  if (run.object) {
    record->baseline = line.baseline;
    record->left = item.x + run.marginLeft;
    record->right = record->left + run.width;
    // The bottom margin lifts the object off the baseline.
    record->bottom = line.baseline - run.marginBottom;
    record->top = record->bottom - run.height;
  } else {
    // The run's shift moves the baseline, downward for a subscript.
    record->baseline = line.baseline + run.shift;
    record->left = item.x;
    record->right = item.x + item.advance;
    record->top = record->baseline - run.ascent;
    record->bottom = record->baseline + run.descent;
  }
}

void CLineLayout::FillLine(size_t index, BlockLineRecord* record) const {
  const Line& line = lines_[index];
  *record = BlockLineRecord();
  record->index = int32_t(index);
  record->firstItem = line.first;
  record->itemCount = line.count;
  record->flags = line.flags;
  record->baseline = line.baseline;
  record->top = line.top;
  record->bottom = line.bottom;
  record->alignment = line.alignment;
}
