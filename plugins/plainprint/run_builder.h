// How a stretch of decoded text becomes one run: the bytes written with one
// show operation, its optional escape and what ended it. Shared by the
// horizontal and the vertical page layouts.
#pragma once

#include "typesetter.h"

namespace plainprint {

constexpr int kMaxRunBytes = 241;  // a run ends once it holds this many bytes

enum class RunEnd { kNone, kLineBreak, kTab, kEscape, kEndByte };

struct Run {
  const char* start = nullptr;
  const char* stop = nullptr;  // the run's bytes are [start, stop)
  char escape[5] = {};         // written after the bytes; empty when none
  RunEnd end = RunEnd::kNone;
};

// State of the line being filled; lives for one layout call.
struct LineState {
  float widthUsed = 0;
  bool crBeforeZero = false;
};

// Builds one run from *pos (advanced past what it consumed) within
// [*pos, end). lineLength is the room of a line; a two-byte character keeps
// 10 points clear of it. A character that alone is wider than a line is
// taken anyway, so that every line consumes input.
void BuildRun(const CTypesetter* t, const char** pos, const char* end, float lineLength, LineState* line,
              Run* run);

// "(" bytes escape ")show" CR LF.
bool EmitRun(CTypesetter* t, const Run& run);

inline bool IsLeadByte(char c) { return static_cast<unsigned char>(c) >= 0x80; }

}  // namespace plainprint
