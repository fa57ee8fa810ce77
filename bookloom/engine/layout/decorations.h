// Borders, backgrounds, text decorations and rules: collected per side
// style and per page while a spine document is laid out, then turned into
// path page items (pixels), sides of one style merged into polylines.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "bookloom_host.h"
#include "style_record.h"

class CBLStructureDoc;

// A rectangle of one page under one side style; the flags say which sides
// (and whether a middle line) are drawn.
struct BLBorderRect {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  uint8_t sides[4] = {0, 0, 0, 0};  // left, top, right, bottom
  uint8_t middle = 0;
};

struct BLBackgroundRect {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  __BLCOLOR colour;
};

struct BLBorderSideOrder {
  bool operator()(const __BLBORDERSIDE& a, const __BLBORDERSIDE& b) const { return BorderSideLess(&a, &b); }
};

using BLBorderMap = std::map<__BLBORDERSIDE, std::map<int32_t, std::vector<BLBorderRect>>, BLBorderSideOrder>;
using BLBackgroundMap = std::map<int32_t, std::vector<BLBackgroundRect>>;

struct BLDecorationMaps {
  BLBorderMap blockBorders, inlineBorders;
  BLBackgroundMap blockBackgrounds, inlineBackgrounds;
};

// Where a box stands: its x range and its first and last page with the y
// (page coordinates) on each.
struct BLBoxGeometry {
  double x0 = 0, x1 = 0;
  int32_t startPage = 0, endPage = 0;
  double yStart = 0, yEnd = 0;
};

enum BLInlineDecorationBits : int32_t {
  BL_DECO_BACKGROUND = 1,
  BL_DECO_BORDER = 2,
  BL_DECO_TEXT = 4,
};

// Bit 1 a background colour, bit 2 a drawn border side, bit 4 underline,
// overline or line-through (and not none). 0 for a null entry.
int32_t InlineDecorationFlags(const __BLSTYLEEXT* entry);

// The functions below add to and empty the maps they are given (the page
// flow's, DecorationMapsOf in page_flow.h); null maps make them do nothing.

// Adds the box's drawn border sides and its background for every page it
// covers that the book has; the sides cut at a page edge are left open.
void AddBoxDecorations(CBLStructureDoc* document, BLDecorationMaps* maps, const BLBoxGeometry& box,
                       const __BLSTYLEEXT* entry, bool inlineMaps);
// One box of decorated inline text on one page.
void AddInlineDecorations(CBLStructureDoc* document, BLDecorationMaps* maps, const __BLSTYLEEXT* entry,
                          int32_t flags, double x0, double y0, double x1, double y1, int32_t page, double width);
// A horizontal rule: a solid line of that thickness and colour at y.
void AddRuleLine(CBLStructureDoc* document, BLDecorationMaps* maps, int32_t page, double x0, double x1, double y,
                 double thickness, const __BLCOLOR& colour);

// Dash kind (0 none, 1 solid, 2 dotted, 3 dashed, 4 double) and width in
// pixels of a side.
void BorderStrokeStyle(const __BLBORDERSIDE& side, int32_t* dash, double* width);

// Appends the collected borders (backgrounds) as path items to the pages
// the book has, and empties the map.
void EmitBorderPaths(CBLStructureDoc* document, BLDecorationMaps* maps, bool inlineMaps);
void EmitBackgroundPaths(CBLStructureDoc* document, BLDecorationMaps* maps, bool inlineMaps);
