// The document loop with its prolog and trailer.
#include <cstdio>
#include <cstring>

#include "text_parameters.h"
#include "typesetter.h"

namespace plainprint {
namespace {

// BeginEPSF saves the graphics state and records the dictionary and operand stack depths before
// resetting the drawing parameters. EndEPSF pops whatever was left above those depths and restores
// the state. The prolog emits these definitions and the trailer calls EndEPSF.
const char* const kEpsfProcedures[] = {
    "/BeginEPSF {",
    "  /b4_inc_state save def",
    "  /dict_count countdictstack def",
    "  /op_count count 1 sub def",
    "  userdict begin",
    "  0  setgray",
    "  0  setlinecap",
    "  1  setlinewidth",
    "  0  setlinejoin",
    "  10 setmiterlimit",
    "  [] 1 setdash",
    "  newpath",
    "  false setstrokeadjust",
    "  false setoverprint",
    "} bind def",
    "/EndEPSF {",
    "  count op_count sub { pop } repeat",
    "  countdictstack dict_count sub { end } repeat",
    "  b4_inc_state restore",
    "} bind def",
};

// Www Mmm dd hh:mm:ss yyyy, English names whatever the locale.
void FormatCreationDate(char* out, size_t size) {
  // SYSTEMTIME counts weekdays from Sunday as 0; the % 7 keeps the index inside this table.
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  SYSTEMTIME st;
  GetLocalTime(&st);
  // (wMonth + 11) % 12 maps months 1 to 12 onto indexes 0 to 11: January 1 gives 0 and December 12
  // gives 11.
  snprintf(out, size, "%s %s %2d %02d:%02d:%02d %d", kDays[st.wDayOfWeek % 7], kMonths[(st.wMonth + 11) % 12],
           st.wDay, st.wHour, st.wMinute, st.wSecond, st.wYear);
}

// The body font: FONTNAME when PostScript reads it as one name, else the
// default, since the name is written into PostScript code.
const char* BodyFontName(const CTypesetter* t) {
  const char* name = t->params->FONTNAME;
  // The check is bounded by the field's size, so a name filling the whole field is still read
  // safely.
  return plugin::IsValidPostScriptName(name, sizeof t->params->FONTNAME) ? name : plugin::kDefaultFontName;
}

void WriteProlog(CTypesetter* t) {
  const char* font = BodyFontName(t);
  // A body font whose name ends in 'J' pairs with HTJ for the header and page numbers; any other
  // pairs with HTF.
  const char* extra = font[strlen(font) - 1] == 'J' ? "HTJ" : "HTF";
  // Paper sizes are in millimetres and PostScript uses points: 210 mm gives 210 / 25.4 * 72 =
  // 595.28.
  const double width = t->paperWidth / 25.4 * 72;
  const double height = t->paperHeight / 25.4 * 72;
  char date[64];
  FormatCreationDate(date, sizeof date);

  EmitLine(t, "%!PS-Adobe-3.0");
  EmitLine(t, "%%Creator: plainprint.ipn");
  EmitFormat(t, "%%%%CreationDate: %s", date);
  EmitLine(t, "%%LanguageLevel: 2");
  EmitFormat(t, "%%%%BoundingBox: %f %f %f %f", 0.0, 0.0, width, height);
  EmitLine(t, "%%Pages: (atend)");
  EmitLine(t, "%%PageOrder: Ascend");
  EmitLine(t, "%%Routing: Orvent Corporation, text to PostScript");
  EmitLine(t, "%%Title: Change to PS file");
  EmitLine(t, "%%Version: 1.0 0");
  EmitLine(t, "%%EndComments\r\n");
  EmitLine(t, "%%BeginDefaults");
  EmitFormat(t, "%%%%PageBoundingBox: %f %f %f %f", 0.0, 0.0, width, height);
  EmitFormat(t, "%%%%PageResources: font %s %s", font, extra);
  EmitLine(t, "%%EndDefaults\r\n");
  EmitLine(t, "%%BeginProlog");
  for (const char* line : kEpsfProcedures) EmitLine(t, line);
  EmitLine(t, "%%EndProlog\r\n");
  EmitLine(t, "%%BeginSetup");
  // The save made here is undone by "pgsave restore" in WriteTrailer.
  EmitLine(t, "/pgsave save def");
  EmitFormat(t, "%%%%IncludeResource: font %s", font);
  EmitFormat(t, "%%%%IncludeResource: font %s", extra);
  EmitLine(t, "%%BeginResource");
  EmitFormat(t, "/FontContext /%s findfont %f scalefont def", font, t->fontSize);
  EmitFormat(t, "/FontExtra /%s findfont %d scalefont def", extra, 10);
  EmitLine(t, "%%EndResource");
  // Vertical text gets 255-entry arrays filled with -fontSize and -10, the negated sizes of the
  // body and the extra font.
  if (t->vertical) {
    EmitLine(t, "/w 255 array def");
    EmitFormat(t, "0 1 254 { w exch %f put } for", -t->fontSize);
    EmitLine(t, "/h 255 array def");
    EmitFormat(t, "0 1 254 { h exch %f put } for", -10.0);
  }
  EmitLine(t, "%%EndSetup\r\n");
  // Opened here and closed in reverse order by the trailer: EndEPSF, end, then pgsave restore.
  EmitLine(t, "30 dict begin");
  EmitLine(t, "BeginEPSF\r\n");
}

void WriteTrailer(CTypesetter* t) {
  EmitLine(t, "EndEPSF");
  EmitLine(t, "end");
  EmitLine(t, "pgsave restore\r\n");
  EmitLine(t, "%%Tailer");
  // pageNumber has been raised once by every page begun, so it is the final page count.
  EmitFormat(t, "%%%%Pages: %d", t->pageNumber);
  EmitLine(t, "%%EOF");
}

}  // namespace

// Each Begin is matched by exactly one End: a layout that returns 0 ends the loop, and the page it
// was filling is still closed after the loop. With three pages the third Layout returns 0 and the
// third End runs after the break.
void TypesetDocument(CTypesetter* t) {
  WriteProlog(t);
  if (t->vertical) {
    // Vertical pages stop at 1.5 times the left margin, horizontal ones at 2.5 times the top
    // margin.
    t->pageLimit = static_cast<float>(1.5 * t->leftMargin);
    for (;;) {
      BeginVerticalPage(t);
      if (!LayoutVerticalPage(t)) break;
      EndVerticalPage(t);
    }
    EndVerticalPage(t);
  } else {
    t->pageLimit = static_cast<float>(2.5 * t->topMargin);
    for (;;) {
      BeginHorizontalPage(t);
      if (!LayoutHorizontalPage(t)) break;
      EndHorizontalPage(t);
    }
    EndHorizontalPage(t);
  }
  WriteTrailer(t);
  // state -1 is set under the hand-off lock and the consumer's event is signalled, so a waiting
  // consumer wakes up and sees that no more output will come.
  EnterCriticalSection(&t->handOff);
  t->state = -1;
  SetEvent(t->consumerEvent);
  LeaveCriticalSection(&t->handOff);
}

}  // namespace plainprint
