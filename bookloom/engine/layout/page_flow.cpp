/*
 * Lays a spine document's structure items onto the book's pages through one flow cursor.
 * LayoutSpineDocument sets up the geometry and the main cursor kept in the document's BLFlowState,
 * then calls FlowItems. FlowItems walks the items in order. Inline items wait in the cursor's
 * queue until a block boundary flushes them to the inline layout. Block starts and ends open and
 * close boxes on a stack, and floats get a cursor of their own whose area narrows the main flow
 * until it settles. The cursor's y counts from the top margin; page coordinates add Margins()[0],
 * and decorations gathered along the way are emitted as paths at the end.
 */
#include "page_flow.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "table_layout.h"
#include "tag_vocabulary.h"

namespace {

// Tolerance for comparing lengths. ClampRange keeps an inset only while the range stays this much
// wider, PlaceRule takes a box width or height only above it, and CloseBlock treats a box whose
// start and end differ by no more than this as empty.
const double kEpsilon = 0.0001;

// Resolution and default font size for resolving lengths; without a book the BLLengthBasis
// defaults stand.
BLLengthBasis Basis(CBLStructureDoc* document) {
  BLLengthBasis basis;
  if (BLBookData* book = document->Book()) {
    basis.resolution = book->resolution;
    basis.defaultFontSize = book->defaultFontSize;
  }
  return basis;
}

double Resolve(CBLStructureDoc* document, double reference, const __BLLENGTH& length) {
  return ResolveLength(reference, Basis(document), length);
}

// The item's style entry, with the table's shared default answered as null so every caller treats
// it as no style; null also without a table or item.
const __BLSTYLEEXT* EntryOf(CBLStructureDoc* document, const StructureItem* item) {
  CBLStyleTable* table = document->StyleTable();
  const __BLSTYLEEXT* entry = table && item ? table->FindById(item->styleId) : nullptr;
  return entry == CBLStyleTable::DefaultEntry() ? nullptr : entry;
}

const __BLSTYLE* StyleOf(const __BLSTYLEEXT* entry) { return entry ? entry->style : nullptr; }

double PageWidth(CBLStructureDoc* document) { return document->Book() ? document->Book()->PageWidth() : 0; }
double PageHeight(CBLStructureDoc* document) { return document->Book() ? document->Book()->PageHeight() : 0; }
// A quarter of the page height. It is the margin treated as already collapsed at the start of a
// flow and after a page break, so a top margin up to that size adds no space there.
double QuarterPage(CBLStructureDoc* document) { return PageHeight(document) * 0.25; }
double PageX0(CBLStructureDoc* document) { return document->Book() ? document->Book()->pageRect[0] : 0; }
double PageX1(CBLStructureDoc* document) { return document->Book() ? document->Book()->pageRect[2] : 0; }

// Keeps the current margins and sets the content height to the page height minus the top and
// bottom margins, e.g. 1000 − 60 − 40 = 900.
void RecomputeContentHeight(CBLStructureDoc* document) {
  const double* margins = document->Margins();
  document->SetGeometry(margins, PageHeight(document) - margins[0] - margins[1]);
}

// The content range of a box (inside its paddings), or the page's inside
// its margins.
void ContentRange(CBLStructureDoc* document, const __BLBLOCKBOX* box, double* x0, double* x1) {
  if (box) {
    ClampRange(box->x0, box->x1, box->paddingLeft, box->paddingRight, x0, x1);
  } else {
    ClampRange(PageX0(document), PageX1(document), document->Margins()[2], document->Margins()[3], x0, x1);
  }
}

// A page break of the flow: the next page, or the limit recorded.
void BreakPage(CBLStructureDoc* document, __BLFLOWCURSOR* cursor) {
  // At the limit the page is pinned one past kBLMaxPages and the document is flagged; FlowItems
  // stops its loop on that flag.
  if (cursor->page >= kBLMaxPages) {
    cursor->page = kBLMaxPages + 1;
    document->SetPageLimitReached();
  } else {
    ++cursor->page;
  }
  // y restarts at the content top, and the quarter-page collapse swallows the next block's top
  // margin.
  cursor->y = 0;
  cursor->breakKind = 2;
  cursor->collapseMargin = QuarterPage(document);
}

// The float settles: the cursor moves below it when it reaches further.
void SettleFloat(__BLFLOWCURSOR* cursor) {
  __BLFLOATAREA* area = cursor->floatArea;
  if (!area) return;
  // Only a float that reaches further down moves the cursor: a later page first, then a lower
  // bottom on the same page.
  if (area->page > cursor->page || (area->page == cursor->page && area->bottom > cursor->y)) {
    cursor->page = area->page;
    cursor->y = area->bottom;
  }
  delete area;
  cursor->floatArea = nullptr;
}

// Before an inline layout: how much of the pending float still stands
// beside the cursor, or the float settles.
void MeasureFloatRoom(CBLStructureDoc* document, __BLFLOWCURSOR* cursor) {
  __BLFLOATAREA* area = cursor->floatArea;
  if (!area) return;
  // Room beside the float: for a right float, from its inner edge to the cursor's right end; for a
  // left float, from the cursor's left end to its edge.
  const double width = area->right ? cursor->x1 - area->edgeX : area->edgeX - cursor->x0;
  const bool below = area->page > cursor->page || (area->page == cursor->page && area->bottom >= cursor->y);
  if (width >= 1 && below) {
    // Height still covered by the float, counting one content height per page between them. Cursor
    // on page 3 at y 600, float ending on page 4 at 100, content height 700: 100 − 600 + 700 =
    // 200.
    double height = area->bottom - cursor->y + document->ContentHeight() * (area->page - cursor->page);
    if (height < 1) height = 0;
    area->width = width;
    area->height = height;
  } else {
    // A float that leaves too little room, or already ends above the cursor, ends here and may
    // push the cursor below it.
    SettleFloat(cursor);
  }
}

// Places the queued inline items, measuring the float room first so the inline layout can leave
// the float's area free; an empty queue does nothing.
void Flush(CBLStructureDoc* document, __BLFLOWCURSOR* cursor, bool measure) {
  if (cursor->queue.empty()) return;
  MeasureFloatRoom(document, cursor);
  FlushInline(document, document->Processor(), cursor, measure);
}

bool HasBorderOrBackground(const __BLSTYLEEXT* entry) {
  return (InlineDecorationFlags(entry) & (BL_DECO_BACKGROUND | BL_DECO_BORDER)) != 0;
}

// The box style's floating value when it is 7 or 8 (8 places at the right, as PlaceFloatBlock and
// OpenBlock read it), else 0.
int32_t FloatOf(const __BLSTYLEEXT* entry) {
  const __BLBOXSTYLE* box = StyleOf(entry) ? StyleOf(entry)->Box() : nullptr;
  return box && (box->floating == 7 || box->floating == 8) ? box->floating : 0;
}

// A cursor for a float, at the main cursor's place once the pending float
// has settled and the queue is placed.
void NewFloatCursor(CBLStructureDoc* document, __BLFLOWCURSOR* main, __BLFLOWCURSOR* floatCursor) {
  // A cursor holds one pending float at a time: the previous one settles first, and queued text
  // before the new float is placed above it.
  SettleFloat(main);
  Flush(document, main, false);
  floatCursor->page = main->page;
  floatCursor->y = main->y;
  floatCursor->x0 = main->x0;
  floatCursor->x1 = main->x1;
}

// Records the float's area on the main cursor: edgeX is its inner edge and width the room left.
// Main 50..550 with a left float 200 wide gives edgeX 250 and width 300. With under 1 pixel of
// room the float settles at once.
void RegisterFloat(__BLFLOWCURSOR* main, const __BLFLOWCURSOR& floatCursor, double outerWidth, bool right) {
  // Out of memory the float is not registered, and the main flow keeps its full width.
  __BLFLOATAREA* area = new (std::nothrow) __BLFLOATAREA();
  if (!area) return;
  area->page = floatCursor.page;
  area->bottom = floatCursor.y;
  area->right = right ? 1 : 0;
  area->edgeX = right ? main->x1 - outerWidth : main->x0 + outerWidth;
  area->width = right ? area->edgeX - main->x0 : main->x1 - area->edgeX;
  main->floatArea = area;
  if (area->width < 1) SettleFloat(main);
}

// A floated block start: its items up to the matching end flow beside the
// main flow. The index after them, or 0 when the item is no float.
size_t PlaceFloatBlock(CBLStructureDoc* document, const std::vector<StructureItem*>& items, size_t index,
                       __BLBLOCKBOX* current, __BLFLOWCURSOR* cursor) {
  const StructureItem* item = items[index];
  const __BLSTYLEEXT* entry = EntryOf(document, item);
  const int32_t floating = FloatOf(entry);
  // 0 tells FlowItems to lay the block out normally. A width below 1, or one filling the whole
  // content range, also falls back to normal layout, before any flushing.
  if (!floating) return 0;
  double x0, x1;
  ContentRange(document, current, &x0, &x1);
  const double width = Resolve(document, x1 - x0, StyleOf(entry)->Box()->width);
  if (width < 1 || width >= x1 - x0) return 0;
  const bool right = floating == 8;
  // The outer width adds the margin facing the main flow (the left margin for a right float, the
  // right margin for a left one) and keeps at least 10 pixels of gap. Width 200 with margin 4
  // gives 210.
  const double outer = std::max(width + (right ? entry->margins[2] : entry->margins[3]), width + 10);

  __BLFLOWCURSOR floatCursor;
  NewFloatCursor(document, cursor, &floatCursor);
  std::vector<StructureItem*> collected;
  int32_t depth = 0;
  size_t next = index;
  // Collects items by nesting depth up to the start's matching end, beginning with the start item
  // itself.
  for (; next < items.size(); ++next) {
    StructureItem* part = items[next];
    // A floated list or table ends at its own end, not at a later block's.
    if (part && (part->type == BL_SI_BLOCK_START || part->type == BL_SI_LIST_START ||
                 part->type == BL_SI_LIST_ITEM_START || part->type == BL_SI_TABLE_START))
      ++depth;
    if (part && (part->type == BL_SI_BLOCK_END || part->type == BL_SI_LIST_END ||
                 part->type == BL_SI_LIST_ITEM_END || part->type == BL_SI_TABLE_END))
      --depth;
    collected.push_back(part);
    if (depth == 0) break;
  }
  // The float cursor is not the main one, so inside it no further floats are placed and blocks
  // take no page breaks; its final page and y become the float's bottom.
  FlowItems(document, current, collected, &floatCursor, false);
  SettleFloat(&floatCursor);
  RegisterFloat(cursor, floatCursor, outer, right);
  // The index after the matching end; when no matching end exists, the scan ran to the end and
  // items.size() is answered.
  return std::min(next, items.size() - 1) + 1;
}

// A floated image: placed alone in a float cursor; true once placed.
bool PlaceFloatImage(CBLStructureDoc* document, StructureItem* item, __BLFLOWCURSOR* cursor) {
  const __BLSTYLEEXT* entry = EntryOf(document, item);
  const int32_t floating = FloatOf(entry);
  if (!floating) return false;
  __BLFLOWCURSOR floatCursor;
  NewFloatCursor(document, cursor, &floatCursor);
  floatCursor.queue.push_back(item);
  // The image is laid alone, so the float cursor's page and y end below it.
  Flush(document, &floatCursor, false);
  int32_t width = 0;
  int32_t height = 0;
  // Fits the image to the float cursor's width and the content height to learn its width for the
  // outer extent.
  FitImageSize(item, document, &width, &height, floatCursor.x1 - floatCursor.x0, document->ContentHeight());
  // Both side margins count here, with the same 10-pixel minimum gap.
  const double outer = std::max(width + entry->margins[2] + entry->margins[3], width + 10.0);
  RegisterFloat(cursor, floatCursor, outer, floating == 8);
  return true;
}

void PlaceRule(CBLStructureDoc* document, const StructureItem* item, const __BLBLOCKBOX* box,
               __BLFLOWCURSOR* cursor, bool measure) {
  double x0, x1;
  ContentRange(document, box, &x0, &x1);
  double width = x1 - x0;
  double thickness = 1;
  // Defaults: 1 pixel thick, half the default font size above and below (8 each at 16), and the
  // full content width.
  const double fontSize = document->Book() ? document->Book()->defaultFontSize : 16.0;
  double marginTop = fontSize * 0.5;
  double marginBottom = marginTop;
  __BLCOLOR colour;
  colour.kind = BL_COLOUR_VALUE;
  const __BLSTYLE* style = StyleOf(EntryOf(document, item));
  if (style) {
    if (style->Font() && style->Font()->colour.kind != BL_COLOUR_UNSET) colour = style->Font()->colour;
    if (const __BLEDGES* margin = style->Margin()) {
      // Side margins narrow the range; the top and bottom margins then resolve against the
      // narrowed width.
      ClampRange(x0, x1, Resolve(document, width, margin->left), Resolve(document, width, margin->right), &x0, &x1);
      width = x1 - x0;
      marginTop = Resolve(document, width, margin->top);
      marginBottom = Resolve(document, width, margin->bottom);
    }
    if (const __BLBOXSTYLE* boxStyle = style->Box()) {
      const double w = Resolve(document, x1 - x0, boxStyle->width);
      const double h = Resolve(document, x1 - x0, boxStyle->height);
      // A box width or height overrides the rule's width or thickness only when above kEpsilon.
      if (w > kEpsilon) width = w;
      if (h > kEpsilon) thickness = h;
    }
  }
  cursor->y += marginTop;
  // While measuring only y moves; otherwise the y may carry over onto following pages.
  if (!measure) AdvancePages(document, &cursor->y, &cursor->page);
  const double ruleY = cursor->y;
  cursor->y += marginBottom;
  if (measure) return;
  double start = x0;
  const __BLSTYLE* boxStyle = box ? StyleOf(box->entry) : nullptr;
  // The rule is aligned by the containing box's text-align; without a box it starts at the left.
  const int32_t align = boxStyle && boxStyle->Text() ? boxStyle->Text()->align : 0;
  if (align == BL_ALIGN_RIGHT) start = x1 - width;
  if (align == BL_ALIGN_CENTER) start = x0 + (x1 - x0 - width) / 2;
  // y is in page coordinates: the top margin is added and the line sits at the stroke's centre.
  AddRuleLine(document, DecorationMapsOf(document), cursor->page, start, start + width, document->Margins()[0] + ruleY + thickness * 0.5,
              thickness, colour);
}

// Widens each document margin to the body's margin plus padding where that is larger. Margins
// resolve against the page width, paddings against the width inside the margins. A page margin of
// 40 against a body margin of 20 plus padding of 30 becomes 50.
void ApplyBodyMargins(CBLStructureDoc* document, const StructureItem* body, __BLFLOWCURSOR* cursor) {
  const __BLSTYLE* style = StyleOf(EntryOf(document, body));
  if (!style) return;
  const double pageWidth = PageWidth(document);
  const double pageHeight = PageHeight(document);
  double sides[4] = {0, 0, 0, 0};  // top, bottom, left, right
  if (const __BLEDGES* margin = style->Margin()) {
    sides[0] = Resolve(document, pageWidth, margin->top);
    sides[1] = Resolve(document, pageWidth, margin->bottom);
    sides[2] = Resolve(document, pageWidth, margin->left);
    sides[3] = Resolve(document, pageWidth, margin->right);
  }
  if (const __BLEDGES* padding = style->Padding()) {
    const double inner = pageWidth - sides[2] - sides[3];
    sides[0] += Resolve(document, inner, padding->top);
    sides[1] += Resolve(document, inner, padding->bottom);
    sides[2] += Resolve(document, inner, padding->left);
    sides[3] += Resolve(document, inner, padding->right);
  }
  double margins[4];
  for (int i = 0; i < 4; ++i) margins[i] = std::max(document->Margins()[i], sides[i]);
  // A body whose insets would leave no more than 1 pixel of content in either direction keeps the
  // current geometry.
  if (!(pageHeight - margins[0] - margins[1] > 1 && pageWidth - margins[2] - margins[3] > 1)) return;
  document->SetGeometry(margins, pageHeight - margins[0] - margins[1]);
  cursor->x0 = margins[2];
  cursor->x1 = pageWidth - margins[3];
}

void PlaceListMarker(CBLStructureDoc* document, const std::vector<StructureItem*>& items, size_t index,
                     const __BLBLOCKBOX* list, __BLFLOWCURSOR* cursor) {
  StructureItem* item = items[index];
  // Only a li directly inside a ul or ol gets a marker.
  if (!list->item || (list->item->tag != BL_TAG_UL && list->item->tag != BL_TAG_OL) || item->tag != BL_TAG_LI)
    return;
  const __BLSTYLE* style = StyleOf(EntryOf(document, item));
  const __BLLISTSTYLE* listStyle = style ? style->List() : nullptr;
  wchar_t text[6];
  // OpenBlock has already counted this item in the list's childCounter, so the first item gets
  // number 1.
  MakeListMarker(list->childCounter, listStyle ? listStyle->type : 0, text);
  ItemPayload* payload = item->Payload();
  if (!payload) {
    payload = new (std::nothrow) ItemPayload();
    if (!payload) return;
    item->payload = payload;
  }
  // The marker text replaces the item's payload text, creating the payload when the item has none.
  payload->text.Assign(text);

  // The marker stands on the item's first line: the top margins of the
  // blocks the item starts with collapse as OpenBlock collapses them.
  const double width = cursor->x1 - cursor->x0;
  // With collapse 10, then blocks with tops 20 and 15 and a first padding of 4: (20 − 10) + 4 =
  // 14, and the second top adds nothing because 20 already covers it.
  double sum = 0;
  double collapse = cursor->collapseMargin;
  for (size_t next = index + 1; next < items.size() && items[next] && items[next]->type == BL_SI_BLOCK_START;
       ++next) {
    const __BLSTYLE* block = StyleOf(EntryOf(document, items[next]));
    const double top = block && block->Margin() ? Resolve(document, width, block->Margin()->top) : 0;
    if (top > collapse) {
      sum += top - collapse;
      collapse = top;
    }
    if (block && block->Padding()) sum += Resolve(document, width, block->Padding()->top);
  }
  // Position 1 queues the item on the cursor, so its marker is laid inline with the content.
  if (listStyle && listStyle->position == 1) {
    cursor->queue.push_back(item);
    return;
  }
  __BLFLOWCURSOR marker;
  marker.page = cursor->page;
  marker.y = cursor->y + sum;
  // Otherwise the marker gets its own cursor, 5 pixels inside the list's margin edge, and the main
  // cursor does not move.
  marker.x0 = list->x0 - list->marginLeft + 5;
  marker.x1 = cursor->x1;
  marker.queue.push_back(item);
  Flush(document, &marker, false);
}

}  // namespace

// Starts from the unchanged range; an empty or inverted range stays as it is. For 0..100 with left
// 30 and right 80, the left end becomes 30, but 100 − 80 = 20 is not right of 30, so the right end
// stays 100.
void ClampRange(double x0, double x1, double left, double right, double* outX0, double* outX1) {
  *outX0 = x0;
  *outX1 = x1;
  if (x1 <= x0 + kEpsilon) return;
  const double t = x0 + left;
  if (x1 > t + kEpsilon) *outX0 = t;
  if (t + kEpsilon < x1 - right) *outX1 = x1 - right;
}

void OpenBlock(CBLStructureDoc* document, const StructureItem* item, __BLBLOCKBOX* parent, __BLFLOWCURSOR* cursor,
               bool notMain, __BLBLOCKBOX* box) {
  const __BLSTYLEEXT* entry = EntryOf(document, item);
  const __BLSTYLE* style = StyleOf(entry);
  box->item = item;
  box->entry = entry;
  double x0, x1;
  ContentRange(document, parent, &x0, &x1);
  // The parent's counter numbers its children; PlaceListMarker reads it for list markers.
  if (parent) ++parent->childCounter;
  double width = x1 - x0;
  if (const __BLEDGES* margin = style ? style->Margin() : nullptr) {
    box->marginLeft = Resolve(document, width, margin->left);
    box->marginTop = Resolve(document, width, margin->top);
    box->marginRight = Resolve(document, width, margin->right);
    box->marginBottom = Resolve(document, width, margin->bottom);
  }
  // Margins resolve against the parent's content width, then narrow the range.
  ClampRange(x0, x1, box->marginLeft, box->marginRight, &x0, &x1);
  width = x1 - x0;
  if (const __BLBOXSTYLE* boxStyle = style ? style->Box() : nullptr) {
    box->height = Resolve(document, width, boxStyle->height);
    double own = Resolve(document, width, boxStyle->width);
    const double maxWidth = Resolve(document, width, boxStyle->maxWidth);
    // max-width caps the width only when above 1.
    if (maxWidth > 1 && maxWidth < own) own = maxWidth;
    // An own width only narrows the box, which is placed by the parent's text-align: range 0..600,
    // own width 400, centred, gives 100..500.
    if (own > 1 && width > own) {
      const __BLSTYLE* parentStyle = parent ? StyleOf(parent->entry) : nullptr;
      int32_t align = parentStyle && parentStyle->Text() ? parentStyle->Text()->align : 0;
      // A right float stands at the right, where its area is registered.
      if (boxStyle->floating == 8) align = BL_ALIGN_RIGHT;
      if (align == BL_ALIGN_RIGHT) {
        x0 = x1 - own;
      } else if (align == BL_ALIGN_CENTER) {
        x0 = (x0 + x1 - own) / 2;
        x1 = x0 + own;
      } else {
        x1 = x0 + own;
      }
    }
  }
  // Paddings resolve against the width inside the margins, not against the own width.
  if (const __BLEDGES* padding = style ? style->Padding() : nullptr) {
    box->paddingLeft = Resolve(document, width, padding->left);
    box->paddingTop = Resolve(document, width, padding->top);
    box->paddingRight = Resolve(document, width, padding->right);
    box->paddingBottom = Resolve(document, width, padding->bottom);
  }
  box->x0 = x0;
  box->x1 = x1;
  // The cursor's range becomes the box's content range.
  ContentRange(document, box, &cursor->x0, &cursor->x1);

  const __BLPAGEBREAK* pageBreak = style ? style->PageBreak() : nullptr;
  // A page-break-before of 2 breaks only on the main cursor and not at the content top. Otherwise
  // the top margin collapses: collapse 20 with top 30 adds 10.
  if (!notMain && cursor->y > 0 && pageBreak && pageBreak->before == 2) {
    BreakPage(document, cursor);
  } else if (box->marginTop > cursor->collapseMargin) {
    cursor->y += box->marginTop - cursor->collapseMargin;
    cursor->collapseMargin = box->marginTop;
  }
  // yStart is in page coordinates and is taken before the top padding is added.
  box->yStart = document->Margins()[0] + cursor->y;
  box->startPage = cursor->page;
  cursor->y += box->paddingTop;
}

void CloseBlock(CBLStructureDoc* document, __BLBLOCKBOX* box, __BLFLOWCURSOR* cursor, bool notMain) {
  const double top = document->Margins()[0];
  const double contentHeight = document->ContentHeight();
  // An explicit height over 1 puts the end that far below the start on the start page; otherwise
  // the end is the cursor's position plus the bottom padding.
  if (box->height > 1) {
    box->endPage = box->startPage;
    box->yEnd = box->yStart + box->height;
  } else {
    box->yEnd = top + cursor->y + box->paddingBottom;
    box->endPage = cursor->page;
  }
  if (contentHeight > 0 && box->yEnd > top + contentHeight) {
    // Whole pages at once; an end past the page limit stays just past it
    // (no page there is drawn on).
    const double steps = std::ceil((box->yEnd - top - contentHeight) / contentHeight);
    // With top 50, content height 700 and an end of 1600 on page 3: ceil(850 / 700) = 2, so the
    // end is page 5 at y 200; the loop catches any leftover.
    if (steps <= static_cast<double>(kBLMaxPages) - box->endPage) {
      box->endPage += static_cast<int32_t>(steps);
      box->yEnd -= steps * contentHeight;
      while (box->yEnd > top + contentHeight) {
        box->yEnd -= contentHeight;
        ++box->endPage;
      }
    } else {
      box->endPage = kBLMaxPages + 1;
      box->yEnd = top + contentHeight;
    }
  }

  cursor->y += box->paddingBottom;
  const __BLSTYLE* style = StyleOf(box->entry);
  const __BLPAGEBREAK* pageBreak = style ? style->PageBreak() : nullptr;
  // A box with height takes its full bottom margin and resets the collapse; an empty box's bottom
  // margin collapses with the margin already below.
  if (!notMain && cursor->y > 0 && pageBreak && pageBreak->after == 2) {
    BreakPage(document, cursor);
  } else if (box->startPage != box->endPage || std::fabs(box->yStart - box->yEnd) > kEpsilon) {
    cursor->collapseMargin = 0;
    cursor->y += box->marginBottom;
  } else if (cursor->collapseMargin < box->marginBottom) {
    cursor->y += box->marginBottom - cursor->collapseMargin;
    cursor->collapseMargin = box->marginBottom;
  }
  // y never goes above the content top.
  if (cursor->y < 0) cursor->y = 0;
}

void FlowItems(CBLStructureDoc* document, __BLBLOCKBOX* parent, const std::vector<StructureItem*>& items,
               __BLFLOWCURSOR* cursor, bool measure) {
  // Without the flow state nothing is laid out.
  BLFlowState* flow = FlowOf(document);
  if (!flow) return;
  // Only the state's main cursor places floats and takes page breaks; float, marker and cell
  // cursors pass through here as notMain.
  const bool isMain = cursor == &flow->main;
  cursor->lineTop = cursor->lineBottom = -1;
  // Each flow starts with a quarter-page collapse, an empty queue and no line, and the content
  // height is recomputed from the current margins.
  cursor->collapseMargin = QuarterPage(document);
  cursor->queue.clear();
  RecomputeContentHeight(document);
  // With no room or no items, returns with the cursor reset.
  if (document->ContentHeight() < 1 || cursor->x1 - cursor->x0 < 1 || items.empty()) return;

  // The open boxes, innermost last. They are owned here and deleted at their close or after the
  // loop.
  std::vector<__BLBLOCKBOX*> stack;
  // The loop stops as soon as a page break records the page limit.
  for (size_t i = 0; i < items.size() && !document->PageLimitReached(); ++i) {
    StructureItem* item = items[i];
    if (!item) continue;
    switch (item->type) {
      case BL_SI_TEXT:
        cursor->queue.push_back(item);
        break;
      case BL_SI_IMAGE:
        // A floated image on the main cursor is placed as a float; otherwise, and always while
        // measuring, it joins the inline queue.
        if (!(isMain && !measure && PlaceFloatImage(document, item, cursor))) cursor->queue.push_back(item);
        break;
      case BL_SI_EMPTY:
        // A horizontal rule ends the inline run before it and sits in the innermost open box.
        if (item->tag == BL_TAG_HR) {
          Flush(document, cursor, measure);
          PlaceRule(document, item, stack.empty() ? parent : stack.back(), cursor, measure);
        } else {
          cursor->queue.push_back(item);
        }
        break;
      case BL_SI_BODY: {
        // The body's margins become the page geometry, and a body background colour is kept for
        // LayoutSpineDocument to paint on each page of the document.
        ApplyBodyMargins(document, item, cursor);
        const __BLSTYLE* style = StyleOf(EntryOf(document, item));
        if (style && style->Background() && style->Background()->colour.kind == BL_COLOUR_VALUE) {
          flow->pageBackgroundKind = BL_COLOUR_VALUE;
          flow->pageBackground = style->Background()->colour;
        }
        break;
      }
      case BL_SI_BLOCK_START:
      case BL_SI_LIST_START:
      case BL_SI_LIST_ITEM_START:
      case BL_SI_TABLE_START: {
        Flush(document, cursor, measure);
        __BLBLOCKBOX* current = stack.empty() ? parent : stack.back();
        if (isMain && !measure) {
          // A float consumes its items through the matching end, and the loop resumes at the
          // returned index.
          const size_t next = PlaceFloatBlock(document, items, i, current, cursor);
          if (next) {
            i = next - 1;
            break;
          }
        }
        __BLBLOCKBOX* box = new (std::nothrow) __BLBLOCKBOX();
        // Out of memory, the start is skipped.
        if (!box) break;
        OpenBlock(document, item, current, cursor, !isMain, box);
        stack.push_back(box);
        if (item->type == BL_SI_LIST_ITEM_START && current && !measure)
          PlaceListMarker(document, items, i, current, cursor);
        // A table lays out its own items; the loop continues after the index that LayoutTable
        // answers.
        if (item->type == BL_SI_TABLE_START) i = LayoutTable(document, items, i, box, cursor);
        break;
      }
      case BL_SI_LIST_ITEM_END:
        // A list item's end sets breakKind to 1 on the cursor, then closes like any other block.
        cursor->breakKind = 1;
        // fall through
      case BL_SI_BLOCK_END:
      case BL_SI_LIST_END:
      case BL_SI_TABLE_END: {
        Flush(document, cursor, measure);
        if (stack.empty()) break;  // an end without its start closes nothing
        __BLBLOCKBOX* box = stack.back();
        CloseBlock(document, box, cursor, !isMain);
        // Borders and backgrounds are recorded from the closed box's final page span.
        if (!measure && HasBorderOrBackground(box->entry)) {
          BLBoxGeometry geometry;
          geometry.x0 = box->x0;
          geometry.x1 = box->x1;
          geometry.startPage = box->startPage;
          geometry.endPage = box->endPage;
          geometry.yStart = box->yStart;
          geometry.yEnd = box->yEnd;
          AddBoxDecorations(document, DecorationMapsOf(document), geometry, box->entry, false);
        }
        stack.pop_back();
        delete box;
        // The cursor's range returns to the enclosing box, or to the page.
        ContentRange(document, stack.empty() ? parent : stack.back(), &cursor->x0, &cursor->x1);
        break;
      }
      default:
        break;
    }
  }
  // Text after the last block is placed, the pending float settles, and boxes still open are freed
  // without being closed.
  Flush(document, cursor, measure);
  SettleFloat(cursor);
  for (__BLBLOCKBOX* box : stack) delete box;
}

// Made on the first call and stored in the document; later calls cast the stored state back.
BLFlowState* FlowOf(CBLStructureDoc* document) {
  // The only state the document holds is this one.
  auto* flow = static_cast<BLFlowState*>(document->LayoutState());
  if (!flow) {
    flow = new (std::nothrow) BLFlowState();
    document->SetLayoutState(flow);
  }
  return flow;
}

BLDecorationMaps* DecorationMapsOf(CBLStructureDoc* document) {
  BLFlowState* flow = FlowOf(document);
  return flow ? &flow->decorations : nullptr;
}

// Call once per spine document, in order: the main cursor keeps the page and y where the previous
// document ended.
int32_t LayoutSpineDocument(CBLStructureDoc* document, int32_t spine, DocumentStructure* structure) {
  BLFlowState* flow = FlowOf(document);
  BLBookData* book = document->Book();
  if (!flow || !book) return BL_E_NO_MEMORY;
  flow->structure = structure;
  document->SetSpineNumber(spine);
  // Geometry restarts from the book's margins; a body item may widen them during the flow.
  document->SetGeometry(book->margins, book->PageHeight() - book->margins[0] - book->margins[1]);
  document->LastParagraph() = -1;
  flow->pageBackgroundKind = BL_COLOUR_UNSET;

  __BLFLOWCURSOR* cursor = &flow->main;
  // Page numbers start at 1; page 0 marks a state nothing has been laid on yet.
  if (cursor->page == 0) cursor->page = 1;
  const bool hasItems = structure && !structure->items.empty();
  // A document with items starts on a fresh page unless the cursor is still at the top. breakKind
  // is cleared afterwards, since this is not a break inside the flow.
  if (hasItems && cursor->y > 0) {
    BreakPage(document, cursor);
    cursor->breakKind = 0;
  }
  // Recorded before layout, so this is the page the document starts on.
  book->firstPageOfSpine[spine] = cursor->page;

  // A document without items (its file missing, say) leaves the cursor
  // where it was: the next document still sees what stands on the page.
  if (hasItems) {
    cursor->x0 = document->Margins()[2];
    cursor->x1 = book->PageWidth() - document->Margins()[3];
    cursor->y = 0;
    cursor->collapseMargin = 0;
    FlowItems(document, nullptr, structure->items, cursor, false);
  }

  // The body background fills the page rectangle of each page from the first page to the last one
  // reached, bounded by the book's page count.
  if (flow->pageBackgroundKind == BL_COLOUR_VALUE) {
    const int32_t first = book->firstPageOfSpine[spine];
    const int32_t last = std::min(cursor->page, static_cast<int32_t>(book->pages.size()));
    for (int32_t page = std::max(first, 1); page <= last; ++page) {
      BLBackgroundRect rect;
      rect.x0 = book->pageRect[0];
      rect.y0 = book->pageRect[1];
      rect.x1 = book->pageRect[2];
      rect.y1 = book->pageRect[3];
      rect.colour = flow->pageBackground;
      flow->decorations.blockBackgrounds[page].push_back(rect);
    }
  }

  // Inline decorations gathered during layout become decoration entries, and the list is then
  // cleared for the next document.
  for (const BLInlineDecoration& box : document->InlineDecorations()) {
    const int32_t flags = InlineDecorationFlags(box.style);
    if (flags)
      AddInlineDecorations(document, &flow->decorations, box.style, flags, box.left, box.top, box.right, box.bottom,
                           box.page, box.cursorWidth);
  }
  document->ClearInlineDecorations();
  // Border and background paths are emitted in two passes, first with the flag true, then with it
  // false.
  EmitBorderPaths(document, &flow->decorations, true);
  EmitBackgroundPaths(document, &flow->decorations, true);
  EmitBorderPaths(document, &flow->decorations, false);
  EmitBackgroundPaths(document, &flow->decorations, false);
  return document->PageLimitReached() ? BL_E_PAGE_LIMIT : 0;
}

// Five characters and a terminator, blank by default, with the marker in the middle slot.
void MakeListMarker(int32_t n, int32_t type, wchar_t text[6]) {
  for (int i = 0; i < 5; ++i) text[i] = L' ';
  text[5] = L'\0';
  bool numbered = false;
  switch (type) {
    // Types 2 to 4 use one fixed character whatever n is.
    case 2: text[2] = 0x2022; break;
    case 3: text[2] = 0x25E6; break;
    case 4: text[2] = 0x25AA; break;
    case 5:
    case 6:
      // Types 5 and 6 write n from 1 to 99 as two digits; type 5 pads a single digit with a space
      // and type 6 with 0, so n 7 of type 6 gives " 07. ".
      if (n >= 1 && n <= 99) {
        text[1] = n >= 10 ? static_cast<wchar_t>(L'0' + n / 10) : (type == 5 ? L' ' : L'0');
        text[2] = static_cast<wchar_t>(L'0' + n % 10);
        numbered = true;
      }
      break;
    case 7:
      // Types 7 to 11 offset a base character by n − 1, within 10, 12 or 26 values; n 3 of type 10
      // gives "  c. ".
      if (n >= 1 && n <= 10) text[2] = static_cast<wchar_t>(0x2170 + n - 1), numbered = true;
      break;
    case 8:
      if (n >= 1 && n <= 12) text[2] = static_cast<wchar_t>(0x2160 + n - 1), numbered = true;
      break;
    case 9:
      if (n >= 1 && n <= 26) text[2] = static_cast<wchar_t>(0x03B1 + n - 1), numbered = true;
      break;
    case 10:
      if (n >= 1 && n <= 26) text[2] = static_cast<wchar_t>(L'a' + n - 1), numbered = true;
      break;
    case 11:
      if (n >= 1 && n <= 26) text[2] = static_cast<wchar_t>(L'A' + n - 1), numbered = true;
      break;
    default:
      break;
  }
  // Only numbered markers get a dot; an n out of range leaves all five blanks.
  if (numbered) text[3] = L'.';
}
