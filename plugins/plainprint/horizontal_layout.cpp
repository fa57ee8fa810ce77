// Horizontal pages: lines from the top down, word wrap at the right margin,
// an optional one-line header with a rule, the page number at the foot.
#include <cstring>

#include "page_common.h"

namespace plainprint {
namespace {

constexpr float kExtraFontSize = 10;  // header and page number

// The header shows at most its first line; 0 when an end byte met in input
// that is not UTF-8, or a refused emission, ends it.
int LayoutHorizontalHeader(CTypesetter* t, char* text, const char* end) {
  const float savedSize = t->fontSize, savedTab = t->tabAdvance;
  SetFontSize(t, kExtraFontSize);
  t->tabAdvance = t->tabAdvance * kExtraFontSize / savedSize;
  const RunRules rules = HorizontalRules(t);
  LineState line;
  int result = 1;
  char* pos = text;
  while (t->y >= t->pageLimit) {
    // The header's end is final: a CR or a lead byte left alone there ends it.
    if (pos >= end || (end - pos == 1 && (IsLeadByte(*pos) || *pos == '\r'))) break;
    Run run;
    BuildRun(t, &pos, end, rules, &line, &run);
    if (!IsBlankLine(t, run, line) && !EmitRun(t, run)) {
      result = 0;
      break;
    }
    if (run.end == RunEnd::kLineBreak) break;
    if (run.end == RunEnd::kTab) {
      line.widthUsed += t->tabAdvance;
      if (!EmitValue(t, t->tabAdvance, "0 rmoveto")) {
        result = 0;
        break;
      }
    } else if (run.end == RunEnd::kEndByte && !t->utf8) {
      result = 0;
      break;
    }
  }
  SetFontSize(t, savedSize);
  t->tabAdvance = savedTab;
  return result;
}

}  // namespace

void BeginHorizontalPage(CTypesetter* t) {
  ++t->pageNumber;
  EmitFormat(t, "%%%%Page: %d %d", t->pageNumber, t->pageNumber);
  EmitLine(t, "%%BeginPageSetup");
  EmitLine(t, "%%EndPageSetup");
  t->x = t->leftMargin;
  t->y = t->firstBaseline;
  if (size_t headerLength = HeaderLength(t)) {
    t->y -= 10;
    EmitLine(t, "FontExtra setfont");
    EmitPoint(t, t->x, t->y, "moveto");
    char copy[sizeof t->params->HEADER];
    memcpy(copy, t->header, headerLength);
    LayoutHorizontalHeader(t, copy, copy + headerLength);
    t->y -= 3;
    EmitLine(t, "0 -3 rmoveto");
    EmitPoint(t, t->x, t->y, "lineto");
    EmitLine(t, "stroke");
    t->y -= 0.5 * t->fontSize;
  }
  t->y -= t->fontSize;
  EmitPoint(t, t->x, t->y, "moveto");
  EmitLine(t, "FontContext setfont");
}

int LayoutHorizontalPage(CTypesetter* t) {
  const RunRules rules = HorizontalRules(t);
  LineState line;
  CCarriedMark mark(t, &line);
  // A page always takes at least one line, even when the font is too large
  // for any line to lie above the page limit: the text must move on.
  bool lineTaken = false;
  while (t->y >= t->pageLimit || !lineTaken) {
    if (!FetchInput(t)) return 0;
    Run run;
    BuildRun(t, &t->readPos, t->dataEnd, rules, &line, &run);
    if (IsBlankLine(t, run, line)) continue;
    if (!EmitRun(t, run)) return 0;
    switch (run.end) {
      case RunEnd::kTab:
        line.widthUsed += t->tabAdvance;
        if (!EmitValue(t, t->tabAdvance, "0 rmoveto")) return 0;
        break;
      case RunEnd::kLineBreak:
        line.widthUsed = 0;
        t->y -= t->linePitch;
        lineTaken = true;
        if (!EmitPoint(t, t->leftMargin, t->y, "moveto")) return 0;
        break;
      case RunEnd::kEndByte:
        if (!t->utf8) return 0;
        break;
      default:
        break;
    }
  }
  ReportPageProgress(t);
  return 1;
}

void EndHorizontalPage(CTypesetter* t) {
  EmitLine(t, "FontExtra setfont");
  EmitFormat(t, "%f (.%d.)stringwidth pop 2 div sub %f moveto", (t->rightEdge + t->leftMargin) / 2, t->pageNumber,
             t->topMargin);
  EmitFormat(t, "(.%d.) show", t->pageNumber);
  EmitLine(t, "showpage");
  EmitLine(t, "%%PageTrailer\r\n");
}

}  // namespace plainprint
