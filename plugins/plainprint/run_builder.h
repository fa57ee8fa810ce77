// How a stretch of decoded text becomes one run: the bytes written with one
// show operation, its optional escape and what ended it. Shared by the
// horizontal and the vertical page layouts.
#pragma once

#include "typesetter.h"

namespace plainprint {

constexpr int kMaxRunBytes = 241;  // a run ends once it holds this many bytes

enum class RunEnd { kNone, kLineBreak, kTab, kEscape, kEndByte, kSymbol };

struct Run {
  const char* start = nullptr;
  const char* stop = nullptr;  // the run's bytes are [start, stop)
  char escape[5] = {};         // written after the bytes; empty when none
  RunEnd end = RunEnd::kNone;
  bool wide = false;             // vertical text: a run of two-byte characters
  unsigned char symbol[2] = {};  // with kSymbol: the symbol written after the run
};

// State of the line (or column) being filled; lives for one layout call.
struct LineState {
  float widthUsed = 0;
  bool crBeforeZero = false;
};

// What differs between a horizontal line and a vertical column.
struct RunRules {
  float lineLength = 0;  // room of a line, or length of a column
  float wideMargin = 0;  // room a two-byte character keeps clear of the line's end
  // Vertical text: runs of one kind of character, curly quotes exchanged
  // for corner brackets, symbols of the two-byte code page set one by one.
  bool vertical = false;
};

RunRules HorizontalRules(const CTypesetter* t);
RunRules VerticalRules(const CTypesetter* t);

// Builds one run from *pos (advanced past what it consumed) within
// [*pos, end). Vertical rules may rewrite quotation marks in place. A
// character that alone is longer than a line is taken anyway, so that every
// line consumes input.
void BuildRun(const CTypesetter* t, char** pos, const char* end, const RunRules& rules, LineState* line, Run* run);

// The escape of a byte: a backslash and the byte, or its three octal digits
// for the end bytes 4 and 26. out needs 5 bytes.
void FormatEscape(char* out, unsigned char c);
inline bool NeedsEscape(unsigned char c) { return c == '\\' || c == '(' || c == ')' || c == 4 || c == 26; }

// "(" bytes escape ")" op CR LF, for example op "show" or " w yshow".
bool EmitRun(CTypesetter* t, const Run& run, const char* op = "show");

inline bool IsLeadByte(char c) { return static_cast<unsigned char>(c) >= 0x80; }

}  // namespace plainprint
