#include "run_builder.h"

#include <cmath>
#include <cstring>

namespace plainprint {
namespace {

bool IsWordByte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

void SetEscape(Run* run, unsigned char c) {
  if (c == 4 || c == 26) {
    run->escape[0] = '\\';
    run->escape[1] = '0';
    run->escape[2] = static_cast<char>('0' + (c >> 3));
    run->escape[3] = static_cast<char>('0' + (c & 7));
    run->escape[4] = '\0';
  } else {
    run->escape[0] = '\\';
    run->escape[1] = static_cast<char>(c);
    run->escape[2] = '\0';
  }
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

}  // namespace

const char* FindWrapPoint(const CTypesetter* t, const char* start, const char* at, float used) {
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

void BuildRun(const CTypesetter* t, const char** pos, const char* end, float lineLength, LineState* line,
              Run* run) {
  const char* p = *pos;
  run->start = p;
  run->escape[0] = '\0';
  run->end = RunEnd::kNone;
  for (;;) {
    if (p >= end) break;
    unsigned char c = static_cast<unsigned char>(*p);
    if (IsPlain(c)) {
      // The common case, kept tight: printable characters that need no
      // escape, measured until one overflows the line or another kind comes.
      const char* limit = run->start + kMaxRunBytes < end ? run->start + kMaxRunBytes : end;
      const float narrow = t->narrowAdvance;
      float width = line->widthUsed;
      do {
        const float before = width;
        width += narrow;
        if (width > lineLength && before > 0) {
          line->widthUsed = width;
          const char* at = FindWrapPoint(t, run->start, p, before);
          run->stop = at;
          run->end = RunEnd::kLineBreak;
          *pos = at;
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
      // The LF of a CR LF pair split by a chunk's terminating zero: the line
      // break was taken at the CR.
      if (p != run->start) break;
      line->crBeforeZero = false;
      run->start = ++p;
      continue;
    }
    if (c != '\0') line->crBeforeZero = false;
    if (c >= 0x80) {
      if (p + 1 >= end) break;  // its second byte comes with the next chunk
      float before = line->widthUsed;
      line->widthUsed += t->fontSize;
      if (line->widthUsed > lineLength - 10 && before > 0) {
        line->widthUsed = before;
        run->stop = p;
        run->end = RunEnd::kLineBreak;
        *pos = p;
        return;
      }
      unsigned char second = static_cast<unsigned char>(p[1]);
      if (second == 4 || second == 26 || second == '\\' || second == '(' || second == ')') {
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
      if (*p == '\n') ++p;
      else if (*p == '\0') line->crBeforeZero = true;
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
    } else {
      float advance = GlyphAdvance(t, c);
      float before = line->widthUsed;
      line->widthUsed += advance;
      if (line->widthUsed > lineLength && before > 0) {
        const char* at = FindWrapPoint(t, run->start, p, line->widthUsed - advance);
        run->stop = at;
        run->end = RunEnd::kLineBreak;
        *pos = at;
        return;
      }
      if (c == '\\' || c == '(' || c == ')') {
        run->stop = p;
        SetEscape(run, c);
        run->end = RunEnd::kEscape;
        *pos = p + 1;
        return;
      }
      if (c == '\0') {
        run->stop = p;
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

bool EmitRun(CTypesetter* t, const Run& run) {
  const size_t n = static_cast<size_t>(run.stop - run.start);
  const size_t e = strlen(run.escape);
  char* out = ReserveOutput(t, static_cast<int>(1 + n + e + 7));
  if (!out) return false;
  out[0] = '(';
  memcpy(out + 1, run.start, n);
  memcpy(out + 1 + n, run.escape, e);
  memcpy(out + 1 + n + e, ")show\r\n", 7);
  return true;
}

}  // namespace plainprint
