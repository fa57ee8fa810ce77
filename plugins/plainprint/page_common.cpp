/*
 * Implements the shared page helpers on the typesetter's read window [readPos, dataEnd) of the
 * chunk that starts at input, its page number and its header text.
 */
#include "page_common.h"

#include <cstring>

namespace plainprint {

bool FetchInput(CTypesetter* t) {
  for (;;) {
    if (t->readPos >= t->dataEnd) {
      if (!ReadChunk(t)) return false;
      continue;
    }
    if (t->dataEnd - t->readPos == 1 && (IsLeadByte(*t->readPos) || *t->readPos == '\r')) {
      if (t->ansi) {
        if (!ReadChunkAfterByte(t)) return false;
      } else {
        ++t->readPos;  // decoded chunks end with a zero byte; nothing can be split
      }
      continue;
    }
    return true;
  }
}

void ReportPageProgress(CTypesetter* t) {
  if (!t->estimate) return;
  const float length = static_cast<float>(t->dataEnd - t->input);
  const float done = static_cast<float>(t->readPos - t->input);
  // For example, 512 of 2048 bytes read reports 0.25, and an empty chunk reports 0.
  t->estimate->SetPageProgress(t->pageNumber, length > 0 ? done / length : 0.0f);
}

size_t HeaderLength(const CTypesetter* t) {
  const size_t room = sizeof t->params->HEADER;
  const size_t length = strnlen(t->header, room);
  // A header that fills all of HEADER without a zero byte counts as none.
  return length < room ? length : 0;
}

}  // namespace plainprint
