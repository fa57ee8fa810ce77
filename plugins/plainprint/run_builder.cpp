#include "run_builder.h"

#include <cmath>
#include <cstring>

#include "vertical_symbols.h"

namespace plainprint {
namespace {

bool IsWordByte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// Printable ASCII other than the escaped backslash and parentheses.
struct PlainTable {
  bool plain[256] = {};
  PlainTable() {
    for (int c = '!'; c < 127; ++c) plain[c] = c != '\\' && c != '(' && c != ')';
  }
};
const PlainTable kPlain;

inline bool IsPlain(unsigned char c) { return kPlain.plain[c]; }

void SetEscape(Run* run, unsigned char c) { FormatEscape(run->escape, c); }

// Vertical text: the run's first character fixes its kind; a character of
// the other kind ends the run before it, with no ending of its own. Line
// ends, tabs, the end bytes and the zero byte are of neither kind: they end
// a run of either kind by their own rules.
bool OtherKind(const RunRules& rules, const Run* run, const char* p, bool wide) {
  return rules.vertical && p != run->start && run->wide != wide;
}

}  // namespace

RunRules HorizontalRules(const CTypesetter* t) {
  RunRules rules;
  rules.lineLength = t->rightEdge - t->leftMargin;
  rules.wideMargin = 10;
  return rules;
}

RunRules VerticalRules(const CTypesetter* t) {
  RunRules rules;
  rules.lineLength = t->firstBaseline - t->topMargin;
  rules.vertical = true;
  return rules;
}

void FormatEscape(char* out, unsigned char c) {
  out[0] = '\\';
  if (c == 4 || c == 26) {
    out[1] = '0';
    out[2] = static_cast<char>('0' + (c >> 3));
    out[3] = static_cast<char>('0' + (c & 7));
    out[4] = '\0';
  } else {
    out[1] = static_cast<char>(c);
    out[2] = '\0';
  }
}

const char* FindWrapPoint(const CTypesetter* t, const char* start, const char* at, float used) {
  // The overflowing byte itself stays unread, so the walk starts before it;
  // a space or punctuation at the run's very start is a break point too.
  for (const char* p = at; p > start;) {
    --p;
    if (IsWordByte(static_cast<unsigned char>(*p))) continue;
    // Break after that byte, but never between the two bytes of a character:
    // a trail byte may look like a letter or punctuation. Only a byte that
    // follows a high byte can be a trail byte.
    if (p > start && IsLeadByte(p[-1])) {
      const char* q = start;
      while (q < p) q += IsLeadByte(*q) ? 2 : 1;
      if (q > p) return q;  // p was a trail byte: break after its character
    }
    if (IsLeadByte(*p)) return p + 2 <= at ? p + 2 : p;
    return p + 1;
  }
  float sum = 0;
  for (const char* p = start; p < at; ++p) sum += GlyphAdvance(t, static_cast<unsigned char>(*p));
  return std::fabs(sum - used) < 1.0f ? at : start;
}

void BuildRun(const CTypesetter* t, char** pos, const char* end, const RunRules& rules, LineState* line, Run* run) {
  char* p = *pos;
  run->start = p;
  run->escape[0] = '\0';
  run->end = RunEnd::kNone;
  run->wide = rules.vertical && p < end && IsLeadByte(*p);
  for (;;) {
    if (p >= end) break;
    unsigned char c = static_cast<unsigned char>(*p);
    if (IsPlain(c)) {
      if (OtherKind(rules, run, p, false)) break;
      // The common case, kept tight: printable characters that need no
      // escape, measured until one overflows the line or another kind comes.
      const char* limit = run->start + kMaxRunBytes < end ? run->start + kMaxRunBytes : end;
      const float narrow = t->narrowAdvance;
      float width = line->widthUsed;
      do {
        const float before = width;
        width += narrow;
        if (width > rules.lineLength && before > 0) {
          line->widthUsed = width;
          const char* at = FindWrapPoint(t, run->start, p, before);
          run->stop = at;
          run->end = RunEnd::kLineBreak;
          *pos = const_cast<char*>(at);
          return;
        }
        ++p;
      } while (p < limit && IsPlain(static_cast<unsigned char>(*p)));
      line->widthUsed = width;
      line->crBeforeZero = false;
      if (p - run->start >= kMaxRunBytes) break;
      continue;
    }
    if (c == '\n' && line->crBeforeZero) {
      // The LF of a CR LF pair split by a decoded chunk's terminating zero:
      // the line break was taken at the CR, so the LF is skipped unmeasured.
      if (p != run->start) break;
      line->crBeforeZero = false;
      run->start = ++p;
      run->wide = rules.vertical && p < end && IsLeadByte(*p);
      continue;
    }
    if (c != '\0') line->crBeforeZero = false;
    if (c >= 0x80) {
      if (OtherKind(rules, run, p, true)) break;
      if (p + 1 >= end) break;  // its second byte comes with the next chunk
      unsigned code = c << 8 | static_cast<unsigned char>(p[1]);
      if (rules.vertical) {
        // Quotation marks are exchanged as soon as they are read, so a
        // character read again after a column break is already exchanged.
        code = VerticalQuote(code);
        p[0] = static_cast<char>(code >> 8);
        p[1] = static_cast<char>(code & 0xFF);
      }
      float before = line->widthUsed;
      line->widthUsed += t->fontSize;
      if (line->widthUsed > rules.lineLength - rules.wideMargin && before > 0) {
        line->widthUsed = before;
        run->stop = p;
        run->end = RunEnd::kLineBreak;
        *pos = p;
        return;
      }
      if (rules.vertical && ClassifySymbol(code) != SymbolPlacement::kNone) {
        run->stop = p;
        run->end = RunEnd::kSymbol;
        run->symbol[0] = static_cast<unsigned char>(code >> 8);
        run->symbol[1] = static_cast<unsigned char>(code & 0xFF);
        *pos = p + 2;
        return;
      }
      unsigned char second = static_cast<unsigned char>(p[1]);
      if (NeedsEscape(second)) {
        run->stop = p + 1;
        SetEscape(run, second);
        run->end = RunEnd::kEscape;
        *pos = p + 2;
        return;
      }
      p += 2;
    } else if (c == '\r') {
      if (p + 1 >= end) break;  // read again with the next chunk
      run->stop = p;
      run->end = RunEnd::kLineBreak;
      ++p;
      // A zero after the CR is a decoded chunk's end: the LF of a CR LF pair
      // may open the next chunk. The zero itself is left to end the next run.
      if (*p == '\n')
        ++p;
      else if (*p == '\0')
        line->crBeforeZero = true;
      *pos = p;
      return;
    } else if (c == '\n') {
      run->stop = p;
      run->end = RunEnd::kLineBreak;
      *pos = p + 1;
      return;
    } else if (c == 4 || c == 26 || c == 9) {
      run->stop = p;
      if (c == 9) {
        run->end = RunEnd::kTab;
      } else {
        SetEscape(run, c);
        run->end = RunEnd::kEndByte;
      }
      *pos = p + 1;
      return;
    } else if (c == '\0') {
      // Ends the run and is dropped. It has no width: it is mostly the end of
      // a decoded chunk, which may fall in the middle of a line.
      run->stop = p;
      *pos = p + 1;
      return;
    } else {
      if (OtherKind(rules, run, p, false)) break;
      float advance = GlyphAdvance(t, c);
      float before = line->widthUsed;
      line->widthUsed += advance;
      if (line->widthUsed > rules.lineLength && before > 0) {
        const char* at = FindWrapPoint(t, run->start, p, line->widthUsed - advance);
        run->stop = at;
        run->end = RunEnd::kLineBreak;
        *pos = const_cast<char*>(at);
        return;
      }
      if (c == '\\' || c == '(' || c == ')') {
        run->stop = p;
        SetEscape(run, c);
        run->end = RunEnd::kEscape;
        *pos = p + 1;
        return;
      }
      ++p;
    }
    if (p - run->start >= kMaxRunBytes) break;
  }
  run->stop = p;
  *pos = p;
}

bool EmitRun(CTypesetter* t, const Run& run, const char* op) {
  const size_t n = static_cast<size_t>(run.stop - run.start);
  const size_t e = strlen(run.escape);
  const size_t k = strlen(op);
  char* out = ReserveOutput(t, static_cast<int>(1 + n + e + 1 + k + 2));
  if (!out) return false;
  out[0] = '(';
  memcpy(out + 1, run.start, n);
  memcpy(out + 1 + n, run.escape, e);
  out[1 + n + e] = ')';
  memcpy(out + 2 + n + e, op, k);
  memcpy(out + 2 + n + e + k, "\r\n", 2);
  return true;
}

}  // namespace plainprint
