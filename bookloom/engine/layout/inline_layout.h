// Inline layout: a block's queue of inline items laid out by the block
// processor and its lines placed on pages as page items and pieces.
#pragma once

#include <cstdint>
#include <vector>

#include "LythProcessor.h"
#include "document_structure.h"
#include "structure_doc.h"

// Where the flow stands. y counts from the content top; x0 and x1 are page
// coordinates; all in pixels.
struct __BLFLOWCURSOR {
  int32_t page = 1;
  double y = 0;
  double x0 = 0;
  double x1 = 0;
  double lineTop = -1;
  double lineBottom = -1;
  double collapseMargin = 0;
  int32_t breakKind = 0;  // for the next piece: 0, 1 line break, 2 page break
  __BLFLOATAREA* floatArea = nullptr;
  std::vector<StructureItem*> queue;  // pending inline items
};

// Makes the book's pages up to `page`, telling the font provider of each;
// past kBLMaxPages nothing is made and the limit is recorded.
void MakePagesUpTo(CBLStructureDoc* document, int32_t page);

// Moves y (from the content top) down by whole content heights while it
// lies below the content, then makes the book's pages up to `page`,
// telling the font provider of each. Past the page limit nothing is made,
// page becomes kBLMaxPages + 1 and the limit is recorded.
void AdvancePages(CBLStructureDoc* document, double* y, int32_t* page);

// Lays the cursor's queue out as wide as the cursor: strict first, then
// lenient. False (count and height 0) when nothing could be laid out.
bool LayoutInline(CBLStructureDoc* document, __BLFLOWCURSOR* cursor, __BLPROCESSORENTRY* entry, int32_t* count,
                  double* height);

// Lays the queue out and places its lines on the pages below the cursor,
// or, when measuring, only moves y by the height. The queue is emptied.
// A queue whose characters would take the book past kBLMaxPageItems is not
// laid out: the limit is recorded instead.
void FlushInline(CBLStructureDoc* document, __BLPROCESSORENTRY* entry, __BLFLOWCURSOR* cursor, bool measure);

// The page item for one laid-out item of `item` (coordinates already on
// the page, pixels); its record id joins the current piece. Null when out
// of memory. With a page, the item and its records come from the page's
// arena and are listed on it; without one they are heap blocks the caller
// owns.
__BLPAGEITEM* MakePageItem(CBLStructureDoc* document, const StructureItem* item, const __BLRUNINFO& info,
                           const BlockItemRecord& record, CBLPage* page = nullptr);
