/*
 * Collects borders, backgrounds, text lines and rules into maps keyed by side record and page,
 * then emits them as path items on the book's pages. The Add functions fill either the block or
 * the inline half of a BLDecorationMaps. AddInlineDecorations and AddRuleLine build a side record
 * of their own and feed the same border map, and inline boxes also go through AddBoxDecorations.
 * EmitBorderPaths merges every rectangle of one side record on one page into a single path item
 * through AppendRectangle, while EmitBackgroundPaths makes one filled path per rectangle. Both
 * clear the map they drain, so each entry is emitted once, and pages are numbered from 1, with
 * pages past the book's count skipped.
 */
#include "decorations.h"

#include <algorithm>
#include <new>

#include "structure_doc.h"

namespace {

// Side styles 0, 1 and 2 give no map entry; every other style is collected and stroked.
bool DrawnStyle(int32_t style) { return style != 0 && style != 1 && style != 2; }

// Zero without a book, which makes every page range check below fail.
int32_t PageCount(CBLStructureDoc* document) {
  return document->Book() ? static_cast<int32_t>(document->Book()->pages.size()) : 0;
}

// Pages are numbered from 1; null for 0, negatives, pages past the end or a missing book.
CBLPage* PageOf(CBLStructureDoc* document, int32_t page) {
  BLBookData* book = document->Book();
  if (!book || page < 1 || page > PageCount(document)) return nullptr;
  return book->pages[static_cast<size_t>(page) - 1];
}

// The kind is set to a value and every other field keeps what __BLCOLOR's default constructor
// gives; used for border records whose colour is unset.
__BLCOLOR Black() {
  __BLCOLOR colour;
  colour.kind = BL_COLOUR_VALUE;
  return colour;
}

// Elements start zeroed, so every field other than command, x and y is 0.
void AppendElement(std::vector<__BLPATHELEMENT>* elements, int32_t command, double x, double y) {
  __BLPATHELEMENT element{};
  element.command = command;
  element.x = x;
  element.y = y;
  elements->push_back(element);
}

// The polylines of one rectangle's flagged sides, clockwise, starting at
// the side after which the flags change least, so that touching sides
// join; then the middle line.
void AppendRectangle(const BLBorderRect& rect, std::vector<__BLPATHELEMENT>* elements) {
  const uint8_t* f = rect.sides;
  // For each start side s, counts how often the drawn flag flips over the joints s to s+1, s+1 to
  // s+2 and s+2 to s+3; the uncounted joint back into s is where the walk begins and ends, so the
  // start with fewest flips puts a gap there. Example: left and bottom flagged {1,0,0,1}: starts 0
  // and 2 give 2 flips, starts 1 and 3 give 1, start 1 wins by coming first, and the walk top,
  // right, bottom, left joins bottom and left into one polyline.
  int32_t start = 0;
  int32_t fewest = 4;
  for (int32_t s = 0; s < 4; ++s) {
    int32_t changes = 0;
    for (int32_t k = 0; k < 3; ++k) changes += (f[(s + k) % 4] != 0) != (f[(s + k + 1) % 4] != 0);
    if (changes < fewest) {
      fewest = changes;
      start = s;
    }
  }
  // Side s runs from from[s] to to[s]: left upwards, top rightwards, right downwards, bottom
  // leftwards, so each side ends where the next one begins.
  const double from[4][2] = {{rect.x0, rect.y1}, {rect.x0, rect.y0}, {rect.x1, rect.y0}, {rect.x1, rect.y1}};
  const double to[4][2] = {{rect.x0, rect.y0}, {rect.x1, rect.y0}, {rect.x1, rect.y1}, {rect.x0, rect.y1}};
  // A move opens a polyline only at the first flagged side or after an unflagged one; a flagged
  // side that follows a flagged side continues it with a line.
  bool open = false;
  for (int32_t k = 0; k < 4; ++k) {
    const int32_t s = (start + k) % 4;
    if (!f[s]) {
      open = false;
      continue;
    }
    if (!open) AppendElement(elements, BL_PATH_MOVE, from[s][0], from[s][1]);
    AppendElement(elements, BL_PATH_LINE, to[s][0], to[s][1]);
    open = true;
  }
  // Only a fully flagged rectangle is closed; with all four flags the start stays 0 and the walk
  // is one move and four lines.
  if (f[0] && f[1] && f[2] && f[3]) AppendElement(elements, BL_PATH_CLOSE, 1.0, 0);
  // The middle line is a separate subpath at the vertical centre, e.g. y0 10 and y1 30 give a line
  // at y 20.
  if (rect.middle) {
    const double middle = (rect.y0 + rect.y1) / 2;
    AppendElement(elements, BL_PATH_MOVE, rect.x0, middle);
    AppendElement(elements, BL_PATH_LINE, rect.x1, middle);
    AppendElement(elements, BL_PATH_CLOSE, 0, 0);
  }
}

// Appends a path item with a copy of the elements; nothing when memory
// runs out.
void AppendPath(CBLPage* page, const __BLPATHITEM& path, const std::vector<__BLPATHELEMENT>& elements) {
  // All three blocks or none: a failed allocation frees the others and adds nothing. On success
  // the page item holds the record and the record holds the element array.
  __BLPATHITEM* record = new (std::nothrow) __BLPATHITEM(path);
  __BLPATHELEMENT* array = new (std::nothrow) __BLPATHELEMENT[elements.size()];
  __BLPAGEITEM* item = new (std::nothrow) __BLPAGEITEM();
  if (!record || !array || !item) {
    delete record;
    delete[] array;
    delete item;
    return;
  }
  std::copy(elements.begin(), elements.end(), array);
  record->elements = array;
  record->elementCount = static_cast<int32_t>(elements.size());
  item->kind = BL_PAGEITEM_PATH;
  item->record = record;
  page->Append(item);
}

// A zeroed path with default colours; callers set stroke or fill and the colour and style they
// need.
__BLPATHITEM PathTemplate() {
  __BLPATHITEM path{};
  path.strokeColour = __BLCOLOR();
  path.fillColour = __BLCOLOR();
  path.one = 1;
  return path;
}

}  // namespace

int32_t InlineDecorationFlags(const __BLSTYLEEXT* entry) {
  const __BLSTYLE* style = entry ? entry->style : nullptr;
  if (!style) return 0;
  int32_t flags = 0;
  // Only a colour of kind BL_COLOUR_VALUE sets this bit, while AddBoxDecorations fills any kind
  // except unset and transparent.
  if (style->Background() && style->Background()->colour.kind == BL_COLOUR_VALUE) flags |= BL_DECO_BACKGROUND;
  if (const __BLBORDER* border = style->Border())
    for (const __BLBORDERSIDE& side : border->sides)
      if (side.style != 0 && side.style != 1) flags |= BL_DECO_BORDER;
  // The text bits tested here are the ones AddInlineDecorations draws: 1 as the bottom side, 4 as
  // the top side and 8 as the middle line.
  if (const __BLTEXTSTYLE* text = style->Text())
    if ((text->decoration & (1 | 4 | 8)) && !(text->decoration & 16)) flags |= BL_DECO_TEXT;
  return flags;
}

void AddBoxDecorations(CBLStructureDoc* document, BLDecorationMaps* maps, const BLBoxGeometry& box,
                       const __BLSTYLEEXT* entry, bool inlineMaps) {
  const __BLSTYLE* style = entry ? entry->style : nullptr;
  if (!box.startPage || !box.endPage || !style || !maps) return;
  // inlineMaps picks which half of the maps is filled, so inline and block decorations are emitted
  // by separate calls.
  BLBorderMap& borders = inlineMaps ? maps->inlineBorders : maps->blockBorders;
  BLBackgroundMap& backgrounds = inlineMaps ? maps->inlineBackgrounds : maps->blockBackgrounds;
  const __BLBORDER* border = style->Border();
  const __BLBACKGROUND* background = style->Background();
  const bool filled = background && background->colour.kind != BL_COLOUR_UNSET && background->colour.kind != BL_COLOUR_TRANSPARENT;

  // Pointers into the border map's per-record entries; std::map nodes keep their place as entries
  // are added, and sides whose records compare equal under BorderSideLess get the same pointer.
  std::map<int32_t, std::vector<BLBorderRect>>* sideEntries[4] = {nullptr, nullptr, nullptr, nullptr};
  if (border)
    for (int32_t s = 0; s < 4; ++s)
      if (DrawnStyle(border->sides[s].style)) sideEntries[s] = &borders[border->sides[s]];

  // Pages cut by the box run from the top margin to the end of the content area.
  const double top = document->Margins()[0];
  const double bottom = top + document->ContentHeight();
  // Only the pages the book has: a box may claim pages far past the end.
  const int32_t first = std::max(box.startPage, 1);
  const int32_t last = std::min(box.endPage, PageCount(document));
  for (int32_t page = first; page <= last; ++page) {
    BLBorderRect rect;
    rect.x0 = box.x0;
    rect.y0 = page > box.startPage ? top : box.yStart;
    rect.x1 = box.x1;
    rect.y1 = page < box.endPage ? bottom : box.yEnd;
    // Example: a box from page 3 to page 5 gives on page 3 yStart to the content bottom with left,
    // top and right; on page 4 the whole content height with left and right only; on page 5 the
    // content top to yEnd with left, right and bottom.
    const bool shown[4] = {true, page == box.startPage, true, page == box.endPage};
    // Sides of one style share one rectangle entry on the page.
    std::map<void*, BLBorderRect*> made;
    for (int32_t s = 0; s < 4; ++s) {
      if (!sideEntries[s] || !shown[s]) continue;
      // made is keyed by the side entry, so a second side with the same record on this page sets
      // its flag on the rectangle already pushed instead of adding another; nothing else is pushed
      // into that list during this page, so the pointer stays valid.
      BLBorderRect*& shared = made[sideEntries[s]];
      if (!shared) {
        std::vector<BLBorderRect>& list = (*sideEntries[s])[page];
        list.push_back(rect);
        shared = &list.back();
      }
      shared->sides[s] = 1;
    }
    // The fill covers the same clipped rectangle as the borders on each page.
    if (filled) {
      BLBackgroundRect fill;
      fill.x0 = rect.x0;
      fill.y0 = rect.y0;
      fill.x1 = rect.x1;
      fill.y1 = rect.y1;
      fill.colour = background->colour;
      backgrounds[page].push_back(fill);
    }
  }
}

void AddInlineDecorations(CBLStructureDoc* document, BLDecorationMaps* maps, const __BLSTYLEEXT* entry,
                          int32_t flags, double x0, double y0, double x1, double y1, int32_t page, double width) {
  const __BLSTYLE* style = entry ? entry->style : nullptr;
  if (!style || !maps) return;
  if ((flags & BL_DECO_TEXT) && style->Text() && page >= 1 && page <= PageCount(document)) {
    const int32_t decoration = style->Text()->decoration;
    // Every text line uses width kind 2 and style 5, which BorderStrokeStyle turns into a solid
    // 1-pixel stroke, in the entry's colour; lines of equal colour share one map entry and so one
    // path per page.
    __BLBORDERSIDE side;
    side.widthKind = 2;
    side.style = 5;
    side.colour = entry->colour;
    BLBorderRect rect;
    rect.x0 = x0;
    rect.y0 = y0;
    rect.x1 = x1;
    rect.y1 = y1;
    rect.sides[BL_SIDE_BOTTOM] = (decoration & 1) ? 1 : 0;
    rect.sides[BL_SIDE_TOP] = (decoration & 4) ? 1 : 0;
    rect.middle = (decoration & 8) ? 1 : 0;
    maps->inlineBorders[side][page].push_back(rect);
  }
  if (flags & (BL_DECO_BACKGROUND | BL_DECO_BORDER)) {
    // Only negative margins matter and they widen the box: left -3 moves x0 3 to the left, right
    // -2 moves x1 2 to the right, and positive margins change nothing. Lengths resolve against the
    // line width with the book's resolution and default font size, or a default basis without a
    // book.
    if (const __BLEDGES* margin = style->Margin()) {
      BLLengthBasis basis;
      if (BLBookData* book = document->Book()) {
        basis.resolution = book->resolution;
        basis.defaultFontSize = book->defaultFontSize;
      }
      const double left = ResolveLength(width, basis, margin->left);
      const double top = ResolveLength(width, basis, margin->top);
      const double right = ResolveLength(width, basis, margin->right);
      const double bottom = ResolveLength(width, basis, margin->bottom);
      if (left < 0) x0 += left;
      if (top < 0) y0 += top;
      if (right < 0) x1 -= right;
      if (bottom < 0) y1 -= bottom;
    }
    // A box on one page, so AddBoxDecorations shows all four of its drawn sides.
    BLBoxGeometry box;
    box.x0 = x0;
    box.x1 = x1;
    box.startPage = box.endPage = page;
    box.yStart = y0;
    box.yEnd = y1;
    AddBoxDecorations(document, maps, box, entry, true);
  }
}

void AddRuleLine(CBLStructureDoc* document, BLDecorationMaps* maps, int32_t page, double x0, double x1, double y,
                 double thickness, const __BLCOLOR& colour) {
  if (!maps || page < 1 || page > PageCount(document)) return;
  __BLBORDERSIDE side;
  side.widthKind = 1;
  side.width.unit = 4;
  side.width.value = thickness;
  side.style = 5;
  side.colour = colour;
  // A zero-height rectangle with only its bottom flagged, which AppendRectangle draws as a move to
  // (x1, y) and a line to (x0, y); rules always go to the block maps.
  BLBorderRect rect;
  rect.x0 = x0;
  rect.y0 = rect.y1 = y;
  rect.x1 = x1;
  rect.sides[BL_SIDE_BOTTOM] = 1;
  maps->blockBorders[side][page].push_back(rect);
}

void BorderStrokeStyle(const __BLBORDERSIDE& side, int32_t* dash, double* width) {
  switch (side.style) {
    case 3: *dash = 2; break;
    case 4: *dash = 3; break;
    case 6: *dash = 4; break;
    case 5:
    case 7:
    case 8:
    case 9:
    case 10: *dash = 1; break;
    default: *dash = 0; break;
  }
  switch (side.widthKind) {
    // Width kind 1 resolves the side's length against a reference of 1.0 with a default basis;
    // kinds 2 to 4 are fixed widths and any other kind gives 0.
    case 1: *width = ResolveLength(1.0, BLLengthBasis(), side.width); break;
    case 2: *width = 1.0; break;
    case 3: *width = 1.5; break;
    case 4: *width = 2.0; break;
    default: *width = 0; break;
  }
}

void EmitBorderPaths(CBLStructureDoc* document, BLDecorationMaps* maps, bool inlineMaps) {
  if (!maps) return;
  BLBorderMap& borders = inlineMaps ? maps->inlineBorders : maps->blockBorders;
  std::vector<__BLPATHELEMENT> elements;
  // One path item per side record and page, holding the polylines of all rectangles of that record
  // on that page, ordered by BorderSideLess and then by ascending page; rectangles on pages the
  // book lacks are dropped.
  for (const auto& side : borders) {
    __BLPATHITEM path = PathTemplate();
    path.stroke = 1;
    path.strokeColour = side.first.colour.kind == BL_COLOUR_UNSET ? Black() : side.first.colour;
    BorderStrokeStyle(side.first, &path.dash, &path.strokeWidth);
    for (const auto& pageRects : side.second) {
      CBLPage* page = PageOf(document, pageRects.first);
      if (!page) continue;
      elements.clear();
      for (const BLBorderRect& rect : pageRects.second) AppendRectangle(rect, &elements);
      if (!elements.empty()) AppendPath(page, path, elements);
    }
  }
  // Clearing makes a second call emit nothing until new decorations are added.
  borders.clear();
}

void EmitBackgroundPaths(CBLStructureDoc* document, BLDecorationMaps* maps, bool inlineMaps) {
  if (!maps) return;
  BLBackgroundMap& backgrounds = inlineMaps ? maps->inlineBackgrounds : maps->blockBackgrounds;
  std::vector<__BLPATHELEMENT> elements;
  // Unlike borders, each background rectangle becomes its own filled, closed path, in ascending
  // page order and then in the order added.
  for (const auto& pageRects : backgrounds) {
    CBLPage* page = PageOf(document, pageRects.first);
    if (!page) continue;
    for (const BLBackgroundRect& rect : pageRects.second) {
      __BLPATHITEM path = PathTemplate();
      path.fill = 1;
      path.fillColour = rect.colour;
      elements.clear();
      AppendElement(&elements, BL_PATH_MOVE, rect.x0, rect.y0);
      AppendElement(&elements, BL_PATH_LINE, rect.x1, rect.y0);
      AppendElement(&elements, BL_PATH_LINE, rect.x1, rect.y1);
      AppendElement(&elements, BL_PATH_LINE, rect.x0, rect.y1);
      AppendElement(&elements, BL_PATH_CLOSE, 1.0, 0);
      AppendPath(page, path, elements);
    }
  }
  backgrounds.clear();
}
