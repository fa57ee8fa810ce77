// What the horizontal and the vertical page functions share.
#pragma once

#include "run_builder.h"

namespace plainprint {

// Makes input available at the read position, reading chunks as needed;
// false when the text has ended. A lone lead byte or CR at a chunk's end is
// read again together with the next chunk.
bool FetchInput(CTypesetter* t);

// A blank line (or column) that the filter drops: nothing is written for
// it, not even its line advance.
inline bool IsBlankLine(const CTypesetter* t, const Run& run, const LineState& line) {
  return t->filter == 1 && run.end == RunEnd::kLineBreak && line.widthUsed == 0;
}

// SetPageProgress with the part of the current chunk read so far.
void ReportPageProgress(CTypesetter* t);

// Length of the header text; 0 when there is none (or it is not terminated).
size_t HeaderLength(const CTypesetter* t);

// Keeps the CR-before-zero mark of a line from one layout call to the next:
// a CR LF pair split by a chunk's end may also be split by a page's end.
class CCarriedMark {
 public:
  CCarriedMark(CTypesetter* t, LineState* line) : t_(t), line_(line) { line->crBeforeZero = t->crBeforeZero; }
  ~CCarriedMark() { t_->crBeforeZero = line_->crBeforeZero; }
  CCarriedMark(const CCarriedMark&) = delete;
  CCarriedMark& operator=(const CCarriedMark&) = delete;

 private:
  CTypesetter* t_;
  LineState* line_;
};

}  // namespace plainprint
