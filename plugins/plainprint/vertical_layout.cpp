// Vertical pages: columns from the right edge to the left, upright runs of
// two-byte characters, turned runs of single-byte characters, symbols set
// one by one, a one-column header with a rule, Chinese page numerals.
#include <cstring>

#include "page_common.h"
#include "vertical_symbols.h"

namespace plainprint {
namespace {

constexpr float kExtraFontSize = 10;  // header and page number

// Single-byte text lies along the column: turned by 90 degrees, moved into
// the column's cell before and back after, so the pen goes on downwards.
bool EmitTurnOn(CTypesetter* t) {
  const double s = t->fontSize;
  return EmitPoint(t, static_cast<float>(0.2 * s), static_cast<float>(0.8 * s), "rmoveto") && EmitLine(t, "-90 rotate");
}

bool EmitTurnOff(CTypesetter* t) {
  const double s = t->fontSize;
  return EmitLine(t, "90 rotate") &&
         EmitPoint(t, static_cast<float>(-0.2 * s), static_cast<float>(-0.8 * s), "rmoveto");
}

bool EmitVerticalRun(CTypesetter* t, const Run& run) {
  if (run.wide) {
    char op[] = " w yshow";
    op[1] = t->widthLetter;
    return EmitRun(t, run, op);
  }
  return EmitTurnOn(t) && EmitRun(t, run) && EmitTurnOff(t);
}

// "(" lead second ")" op CR LF. The second byte is escaped as in a run: an
// unescaped parenthesis from malformed input would open a string that
// swallows the rest of the document.
bool EmitSymbolShow(CTypesetter* t, const unsigned char* symbol, const char* op) {
  char* out = t->line;
  int n = 0;
  out[n++] = '(';
  out[n++] = static_cast<char>(symbol[0]);
  if (NeedsEscape(symbol[1])) {
    FormatEscape(out + n, symbol[1]);
    n += static_cast<int>(strlen(out + n));
  } else {
    out[n++] = static_cast<char>(symbol[1]);
  }
  out[n++] = ')';
  const size_t k = strlen(op);
  memcpy(out + n, op, k);
  n += static_cast<int>(k);
  out[n++] = '\r';
  out[n++] = '\n';
  return EmitOutput(t, out, n);
}

bool EmitSymbol(CTypesetter* t, const unsigned char* symbol) {
  const double s = t->fontSize;
  switch (ClassifySymbol(symbol[0] << 8 | symbol[1])) {
    case SymbolPlacement::kCorner:
      return EmitPoint(t, static_cast<float>(0.25 * s), static_cast<float>(0.5 * s), "rmoveto") &&
             EmitSymbolShow(t, symbol, "[0]xshow") &&
             EmitPoint(t, static_cast<float>(-0.25 * s), static_cast<float>(-1.5 * s), "rmoveto");
    case SymbolPlacement::kUpright: {
      char op[] = " w yshow";
      op[1] = t->widthLetter;
      return EmitSymbolShow(t, symbol, op);
    }
    default:
      return EmitTurnOn(t) && EmitSymbolShow(t, symbol, "show") && EmitTurnOff(t);
  }
}

enum class After { kGoOn, kColumnBreak, kStop };

// What follows a written run, but for a column break, which the body and
// the header treat differently.
After FinishRun(CTypesetter* t, const Run& run, LineState* line) {
  switch (run.end) {
    case RunEnd::kTab:
      line->widthUsed += t->tabAdvance;
      return EmitFormat(t, "0 %f rmoveto", -t->tabAdvance) ? After::kGoOn : After::kStop;
    case RunEnd::kSymbol:
      return EmitSymbol(t, run.symbol) ? After::kGoOn : After::kStop;
    case RunEnd::kEndByte:
      return t->utf8 ? After::kGoOn : After::kStop;
    case RunEnd::kLineBreak:
      return After::kColumnBreak;
    default:
      return After::kGoOn;
  }
}

// The header fills at most its first column; 0 when an end byte met in
// input that is not UTF-8, or a refused emission, ends it.
int LayoutVerticalHeader(CTypesetter* t, char* text, const char* end) {
  const float savedSize = t->fontSize, savedTab = t->tabAdvance;
  SetFontSize(t, kExtraFontSize);
  t->tabAdvance = t->tabAdvance * kExtraFontSize / savedSize;
  t->widthLetter = 'h';
  const RunRules rules = VerticalRules(t);
  LineState line;
  int result = 1;
  char* pos = text;
  while (t->x >= t->pageLimit) {
    // The header's end is final: a CR or a lead byte left alone there ends it.
    if (pos >= end || (end - pos == 1 && (IsLeadByte(*pos) || *pos == '\r'))) break;
    Run run;
    BuildRun(t, &pos, end, rules, &line, &run);
    if (!IsBlankLine(t, run, line) && !EmitVerticalRun(t, run)) {
      result = 0;
      break;
    }
    After after = FinishRun(t, run, &line);
    if (after == After::kColumnBreak) break;
    if (after == After::kStop) {
      result = 0;
      break;
    }
  }
  SetFontSize(t, savedSize);
  t->tabAdvance = savedTab;
  t->widthLetter = 'w';
  return result;
}

}  // namespace

void BeginVerticalPage(CTypesetter* t) {
  ++t->pageNumber;
  EmitFormat(t, "%%%%Page: %d", t->pageNumber);
  EmitLine(t, "%%BeginPageSetup");
  EmitLine(t, "%%EndPageSetup");
  t->x = t->rightEdge;
  t->y = t->firstBaseline;
  if (size_t headerLength = HeaderLength(t)) {
    t->x -= 10;
    EmitLine(t, "FontExtra setfont");
    EmitPoint(t, t->x, t->y - 10, "moveto");
    t->x -= 3;
    char copy[sizeof t->params->HEADER];
    memcpy(copy, t->header, headerLength);
    LayoutVerticalHeader(t, copy, copy + headerLength);
    // A rule 3 points left of the header column, from just above the end of
    // its text up to 3 points below the first baseline.
    t->y -= 3;
    EmitFormat(t, "-3 %f rmoveto", 10.0);
    EmitPoint(t, t->x, t->y, "lineto");
    EmitLine(t, "stroke");
    t->x -= 0.5 * t->fontSize;
  }
  t->x -= t->fontSize;
  t->y -= t->fontSize;
  EmitPoint(t, t->x, t->y, "moveto");
  EmitLine(t, "FontContext setfont");
}

int LayoutVerticalPage(CTypesetter* t) {
  const RunRules rules = VerticalRules(t);
  LineState line;
  CCarriedMark mark(t, &line);
  // A page always takes at least one column, even when the font is too
  // large for any column to lie right of the page limit.
  bool columnTaken = false;
  while (t->x >= t->pageLimit || !columnTaken) {
    if (!FetchInput(t)) return 0;
    Run run;
    BuildRun(t, &t->readPos, t->dataEnd, rules, &line, &run);
    if (IsBlankLine(t, run, line)) continue;
    if (!EmitVerticalRun(t, run)) return 0;
    switch (FinishRun(t, run, &line)) {
      case After::kStop:
        return 0;
      case After::kColumnBreak:
        line.widthUsed = 0;
        t->x -= t->linePitch;
        columnTaken = true;
        if (!EmitPoint(t, t->x, t->y, "moveto")) return 0;
        break;
      case After::kGoOn:
        break;
    }
  }
  ReportPageProgress(t);
  return 1;
}

void EndVerticalPage(CTypesetter* t) {
  EmitLine(t, "FontExtra setfont");
  char numerals[2 * 10 + 1];
  const int digits = ChineseNumerals(t->pageNumber, numerals) / 2;
  EmitPoint(t, t->leftMargin, t->topMargin + t->fontSize * digits, "moveto");
  EmitFormat(t, "(%s) %c yshow", numerals, t->widthLetter);
  EmitLine(t, "showpage");
  EmitLine(t, "%%PageTrailer\r\n");
}

}  // namespace plainprint
