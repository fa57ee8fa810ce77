// The engine's side of the block layout library (LythProcessor.h): owning a
// processor, laying one block out with the strict-then-lenient retry, and
// walking the laid-out items.
#pragma once

#include <cstdint>
#include <functional>

#include "LythProcessor.h"

// A processor made by CreateHTMLBlockProcessor, destroyed with the object.
class CBLBlockProcessor final {
 public:
  // Null when the library makes no processor. The default layout box is
  // {0, 0, page width, page height}.
  static CBLBlockProcessor* Create(double pageWidth, double pageHeight, void* context,
                                   PullTextRunCallback callback);
  ~CBLBlockProcessor();
  CBLBlockProcessor(const CBLBlockProcessor&) = delete;
  CBLBlockProcessor& operator=(const CBLBlockProcessor&) = delete;

  ILythBlockProcessor* Get() const { return processor_; }

 private:
  explicit CBLBlockProcessor(ILythBlockProcessor* processor) : processor_(processor) {}
  ILythBlockProcessor* processor_;
};

// What one block gave: the result object (owned by the processor, valid
// until its next layout), its height and its item count.
struct BlockLayoutOutcome {
  ILythLayoutResult* result = nullptr;
  double height = 0;
  int32_t itemCount = 0;
};

// Loads the run feeder for one pass: strict for the first, lenient for the
// retry (the feeder then leaves out the book's embedded faces).
typedef std::function<void(bool strict)> FeederLoad;

// Lays one block out `width` wide: the layout box {0, 0, width, the largest
// double}, a strict load, LayoutBlock and GetLayoutResult; when the status
// is not 1 or 2 or no result comes, a lenient load and the layout again.
// False after the second failure (outcome zeroed); else the result's height
// and item count.
bool LayoutBlock(ILythBlockProcessor* processor, double width, const FeederLoad& load,
                 BlockLayoutOutcome* outcome);

// Walks the items of the last layout in order, each with its line: the
// result again from the processor, Rewind, MoveNext/GetItem/GetItemLine per
// item, Close. Returns the number of items visited.
typedef std::function<void(const BlockItemRecord& item, const BlockLineRecord& line)> BlockItemVisit;
int32_t WalkBlockLayout(ILythBlockProcessor* processor, const BlockItemVisit& visit);
