/*
 * Turns a block's queue of inline structure items into page items. LayoutInline runs the block
 * processor through LayoutBlock with a feeder load for each pass, and FlushInline walks the
 * laid-out items, breaking them across pages, grouping consecutive items of one structure item
 * into pieces and building one inline decoration box per piece and line. MakePageItemStyled
 * converts each laid item to a text or image record in millimetres and queues its id for the
 * current piece, which FlushPiece later copies into the piece. The cursor carries the flow
 * position between calls, while the document holds the current piece, its pending ids and the last
 * paragraph seen.
 */
#include "inline_layout.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>

#include "block_layout.h"
#include "id_generator.h"

namespace {

// Tolerance for y comparisons, so a line ending exactly at the content bottom stays on its page.
const double kEpsilon = 0.0001;

// Zero without a book; since only non-zero record ids are queued, records made without a book join
// no piece.
int32_t BookId(BLBookData* book) {
  if (!book) return 0;
  if (book->idCounter) return book->idCounter->Take();
  return NextId(book->impl);
}

// Example: 96 pixels at the fallback 96 dpi give 25.4 mm; at 300 dpi they give 8.128 mm.
double Millimetres(BLBookData* book, double pixels) {
  const int32_t resolution = book && book->resolution > 0 ? book->resolution : 96;
  return pixels * 25.4 / resolution;
}

// The table's default entry counts as no entry, so items in the default style get no colour, the
// default font size, font node 0 and no decorations.
const __BLSTYLEEXT* StyleEntry(CBLStructureDoc* document, int32_t styleId) {
  CBLStyleTable* table = document->StyleTable();
  const __BLSTYLEEXT* entry = table ? table->FindById(styleId) : nullptr;
  return entry == CBLStyleTable::DefaultEntry() ? nullptr : entry;
}

// The piece's collected record ids become its id array.
void FlushPiece(CBLStructureDoc* document) {
  __BLPIECE* piece = document->CurrentPiece();
  std::vector<int32_t>& ids = document->CurrentItemIds();
  if (piece && !ids.empty()) {
    // Example: a piece holding 3 ids with 2 collected gets a new array of 5, the old 3 first.
    const size_t kept = piece->itemIds ? static_cast<size_t>(piece->itemIdCount) : 0;
    // The old array stays in the document's arena: a piece is seldom
    // flushed twice.
    int32_t* array = document->NewIdArray(kept + ids.size());
    // When the array cannot be made the collected ids are dropped; the list is cleared in every
    // case, with or without a piece.
    if (array) {
      std::copy(piece->itemIds, piece->itemIds + kept, array);
      std::copy(ids.begin(), ids.end(), array + kept);
      piece->itemIds = array;
      piece->itemIdCount = static_cast<int32_t>(kept + ids.size());
    }
  }
  ids.clear();
}

// Numbered from 1; null past the book's pages or without a book.
CBLPage* PageOf(BLBookData* book, int32_t page) {
  if (!book || page < 1 || static_cast<size_t>(page) > book->pages.size()) return nullptr;
  return book->pages[static_cast<size_t>(page) - 1];
}

// One box of decorated inline text being extended along a line.
struct OpenDecoration {
  bool open = false;
  // The piece the box belongs to; a different piece closes the box.
  const __BLPIECE* piece = nullptr;
  BLInlineDecoration box;
};

// The most page items the queue can give: one per character fed (a line
// break item feeds two) and one per image.
int64_t QueuedPageItems(const std::vector<StructureItem*>& queue) {
  // Summed in 64 bits for the budget check; items that are neither empty nor images and carry no
  // payload count 0.
  int64_t count = 0;
  for (const StructureItem* item : queue) {
    if (!item) continue;
    if (item->type == BL_SI_EMPTY) {
      count += 2;
    } else if (item->type == BL_SI_IMAGE) {
      count += 1;
    } else if (const ItemPayload* payload = item->Payload()) {
      count += payload->text.GetLength();
    }
  }
  return count;
}

// A box reaches the document only when it is open and has a style entry; it is marked closed
// either way.
void CloseDecoration(CBLStructureDoc* document, OpenDecoration* open) {
  if (open->open && open->box.style) document->AddInlineDecorations(open->box);
  open->open = false;
}

// Frees an item made without a page: a text record's glyph array is freed with delete[] and then
// the record, an image record is freed whole, and other kinds free only the item.
void FreePageItem(__BLPAGEITEM* item) {
  if (item->kind == BL_PAGEITEM_TEXT) {
    auto* text = static_cast<__BLTEXTITEM*>(item->record);
    if (text) delete[] text->glyphs;
    delete text;
  } else if (item->kind == BL_PAGEITEM_IMAGE) {
    delete static_cast<__BLIMAGEITEM*>(item->record);
  }
  delete item;
}

}  // namespace

void MakePagesUpTo(CBLStructureDoc* document, int32_t page) {
  BLBookData* book = document->Book();
  if (!book) return;
  // The limit is checked before any page is made, so a request past it makes no pages at all, not
  // even those below the limit.
  if (page > kBLMaxPages) {
    document->SetPageLimitReached();
    return;
  }
  // Pages only grow; a page at or below the current count makes nothing. The provider hears each
  // new page's number right after it is made.
  while (static_cast<int32_t>(book->pages.size()) < page) {
    book->CreatePage();
    if (book->fontProvider) book->fontProvider->OnNewPage(static_cast<int32_t>(book->pages.size()));
  }
}

void AdvancePages(CBLStructureDoc* document, double* y, int32_t* page) {
  const double contentHeight = document->ContentHeight();
  // The bottom is measured from the page top (top margin plus content height) and widened by
  // kEpsilon.
  const double bottom = document->Margins()[0] + contentHeight + kEpsilon;
  if (contentHeight > 0 && *y > bottom) {
    // Example: top margin 50, content height 1000, y 2600: bottom is 1050.0001, steps =
    // ceil(1549.9999 / 1000) = 2, rest is 600, the page rises by 2 and y becomes 600.
    double steps = std::ceil((*y - bottom) / contentHeight);
    if (steps < 1) steps = 1;
    if (!(steps <= static_cast<double>(kBLMaxPages) - *page)) {  // also an infinite y
      *page = kBLMaxPages + 1;
      *y = 0;
      document->SetPageLimitReached();
      return;
    }
    // The division may be off by one step where the loop's subtractions
    // would round differently; settle on the loop's answer.
    double rest = *y - steps * contentHeight;
    while (rest > bottom) {
      rest -= contentHeight;
      ++steps;
    }
    while (steps > 1 && rest + contentHeight <= bottom) {
      rest += contentHeight;
      --steps;
    }
    *y = rest;
    *page += static_cast<int32_t>(steps);
  }
  // Runs even when y did not move, so the cursor's page is made if the book lacks it.
  MakePagesUpTo(document, *page);
}

bool LayoutInline(CBLStructureDoc* document, __BLFLOWCURSOR* cursor, __BLPROCESSORENTRY* entry, int32_t* count,
                  double* height) {
  *count = 0;
  *height = 0;
  const double width = cursor->x1 - cursor->x0;
  // A width of 1 pixel or less, an empty queue or a missing processor or feeder is refused with
  // count and height left 0.
  if (cursor->queue.empty() || width <= 1 || !entry || !entry->processor || !entry->feeder) return false;
  CBLRunFeeder* feeder = entry->feeder;
  const double contentHeight = document->ContentHeight();
  // The strict pass gives the feeder a box as tall as the content area, the lenient pass an
  // unbounded one; the lambda captures by reference and is only called inside LayoutBlock.
  auto load = [&](bool strict) {
    const double box[4] = {0, 0, width, strict ? contentHeight : DBL_MAX};
    feeder->Load(cursor->queue, strict, cursor->floatArea, box);
  };
  BlockLayoutOutcome outcome;
  if (!LayoutBlock(entry->processor, width, load, &outcome)) return false;
  *count = outcome.itemCount;
  *height = outcome.height;
  return true;
}

namespace {

// One record from the page's arena, or a heap block without a page.
template <typename T>
T* NewRecord(CBLPage* page) {
  // With a page the record lives as long as the page's arena; without one the caller frees it, as
  // FreePageItem does.
  return page ? page->Arena().Make<T>() : new (std::nothrow) T();
}

}  // namespace

// MakePageItem with the item's style entry found already: a line's
// characters mostly share one item.
static __BLPAGEITEM* MakePageItemStyled(CBLStructureDoc* document, const StructureItem* item, const __BLSTYLEEXT* entry,
                                 const __BLRUNINFO& info, const BlockItemRecord& record, CBLPage* page) {
  BLBookData* book = document->Book();
  __BLPAGEITEM* pageItem = NewRecord<__BLPAGEITEM>(page);
  if (!pageItem) return nullptr;
  __BLPIECE* piece = document->CurrentPiece();
  // The kind starts as text and becomes image only when an image record is made.
  pageItem->kind = BL_PAGEITEM_TEXT;
  pageItem->pieceId = piece ? piece->id : 0;
  int32_t recordId = 0;
  if (record.kind == kBlockItemCharacter) {
    auto* text = NewRecord<__BLTEXTITEM>(page);
    // One glyph from the same place as the text record: the arena with a page, new[] otherwise,
    // matching FreePageItem's delete[].
    auto* glyph = !text ? nullptr : page ? page->Arena().Make<__BLGLYPH>(1) : new (std::nothrow) __BLGLYPH[1]();
    if (text && glyph) {
      recordId = text->id = BookId(book);
      text->fontNodeId = entry ? info.fontNodeId : 0;
      // Example: no entry and a book default of 16 px at 96 dpi give 4.233 mm; sizeStep 2 divides
      // by 1.2 twice, about 2.940 mm, rounded to float after each step.
      const double pixels = entry && entry->fontSize > 0 ? entry->fontSize : (book ? book->defaultFontSize : 16.0);
      float size = static_cast<float>(Millimetres(book, pixels));
      for (int32_t step = 0; step < info.sizeStep; ++step) size = static_cast<float>(size / 1.2);
      text->size = size;
      text->charset = info.charset;
      if (entry) text->colour = entry->colour;
      glyph->x = Millimetres(book, record.x);
      glyph->y = Millimetres(book, record.baseline);
      glyph->character = record.character;
      text->glyphs = glyph;
      text->glyphCount = 1;
      pageItem->record = text;
    } else if (!page) {
      // Without a page a text record whose glyph failed is freed here; with a page the arena keeps
      // it.
      delete text;
    }
  } else if (record.kind == kBlockItemObject) {
    auto* image = NewRecord<__BLIMAGEITEM>(page);
    if (image) {
      recordId = image->id = BookId(book);
      image->x = Millimetres(book, record.left);
      image->y = Millimetres(book, record.top);
      image->width = Millimetres(book, record.right - record.left);
      image->height = Millimetres(book, record.bottom - record.top);
      const ItemPayload* payload = item->Payload();
      // The image id is looked up by the payload image's path among the book's resources.
      if (payload && payload->image && book && book->resources)
        image->imageId = FindResourceIdByPath(payload->image->path, book->resources);
      pageItem->kind = BL_PAGEITEM_IMAGE;
      pageItem->record = image;
    }
  }
  // The piece takes this entry's id, replacing the styleId FlushInline set from the item.
  if (piece && entry) piece->styleId = entry->id;
  // The id waits in the document's list until FlushPiece copies it into the piece.
  if (recordId) document->CurrentItemIds().push_back(recordId);
  const ItemPayload* payload = item->Payload();
  if (payload && payload->link) {
    // An internal link gets a target from the document; otherwise a non-empty path is kept as
    // text.
    if (payload->link->item) pageItem->target = document->TargetFor(payload->link);
    else if (!payload->link->path.IsEmpty()) pageItem->linkPath = payload->link->path.GetText();
  }
  // Only items on a page are listed and counted toward the page item budget; heap items are left
  // to the caller.
  if (page) {
    page->AppendFromArena(pageItem);
    document->CountPageItem();
  }
  return pageItem;
}

__BLPAGEITEM* MakePageItem(CBLStructureDoc* document, const StructureItem* item, const __BLRUNINFO& info,
                           const BlockItemRecord& record, CBLPage* page) {
  // Looks the style up on each call; FlushInline uses the styled form to reuse one lookup while
  // consecutive items share a structure item.
  return MakePageItemStyled(document, item, StyleEntry(document, item->styleId), info, record, page);
}

void FlushInline(CBLStructureDoc* document, __BLPROCESSORENTRY* entry, __BLFLOWCURSOR* cursor, bool measure) {
  if (cursor->queue.empty()) return;
  // The layout library holds a record per character of the block while it
  // works and the page items stay with the book: a block that would pass
  // the book's budget is refused before either is made.
  if (!document->PageItemsFit(QueuedPageItems(cursor->queue))) {
    document->SetPageLimitReached();
    cursor->queue.clear();
    return;
  }
  int32_t count = 0;
  double height = 0;
  // The result is not checked: a failed layout leaves count and height 0, so nothing is placed and
  // y does not move.
  LayoutInline(document, cursor, entry, &count, &height);
  // Measuring moves y by the block height only: no pages, pieces, positions or decorations are
  // made.
  if (measure) {
    cursor->y += height;
    cursor->queue.clear();
    return;
  }
  // Before placing, y is moved onto a page that exists and the previous piece is flushed, so the
  // first item here opens a new piece.
  AdvancePages(document, &cursor->y, &cursor->page);
  FlushPiece(document);
  cursor->lineTop = cursor->lineBottom = -1;
  document->CurrentPiece() = nullptr;

  BLBookData* book = document->Book();
  const double contentHeight = document->ContentHeight();
  const double topMargin = document->Margins()[0];
  double minTop = 0;
  double maxBottom = 0;
  bool seen = false;
  const StructureItem* lastItem = nullptr;
  OpenDecoration decoration;
  const StructureItem* styledItem = nullptr;
  const __BLSTYLEEXT* itemEntry = nullptr;
  if (count > 0) {
    // The margin carried from before is dropped once the block has items.
    cursor->collapseMargin = 0;
    CBLRunFeeder* feeder = entry->feeder;
    WalkBlockLayout(entry->processor, [&](const BlockItemRecord& laid, const BlockLineRecord& line) {
      const __BLRUNINFO* info = feeder->RunInfo(laid.id);
      // Each laid item maps back to its queue item through the feeder's run info; items with no
      // info or an index outside the queue are skipped.
      if (!info || info->index < 0 || static_cast<size_t>(info->index) >= feeder->Queue().size()) return;
      const StructureItem* item = feeder->Queue()[static_cast<size_t>(info->index)];
      if (!item) return;
      // Objects use their own box; characters use their line's top and bottom.
      const bool boxed = laid.kind == kBlockItemPlacedObject || laid.kind == kBlockItemObject;
      const double top = boxed ? laid.top : line.top;
      const double bottom = boxed ? laid.bottom : line.bottom;
      // minTop is the block coordinate that lands at cursor y on the current page; maxBottom
      // tracks the lowest bottom seen since.
      if (!seen) {
        minTop = top;
        maxBottom = bottom;
        seen = true;
      }
      maxBottom = std::max(maxBottom, bottom);
      // When the block so far would reach past the content height, the rest moves to the next
      // page. Example: content height 1000, y 950, 20-pixel lines: the third line, bottom 60,
      // gives 1010, so the page rises, minTop becomes 40 and y 0, putting that line at the top
      // margin; at the end y grows by 60 - 40 = 20.
      if (cursor->y + maxBottom - minTop >= contentHeight + kEpsilon) {
        ++cursor->page;
        MakePagesUpTo(document, cursor->page);
        minTop = top;
        cursor->y = 0;
        cursor->collapseMargin = 0;
        maxBottom = bottom;
        // The piece is flushed and cleared, so a structure item split across pages gets a new
        // piece on the next page and its position is recorded again.
        FlushPiece(document);
        document->CurrentPiece() = nullptr;
      }
      BlockItemRecord placed = laid;
      // dy turns block coordinates into page coordinates: top margin plus cursor y, less the block
      // top on this page; x moves by the cursor's left edge.
      const double dy = topMargin + cursor->y - minTop;
      placed.baseline += dy;
      placed.top += dy;
      placed.bottom += dy;
      placed.x += cursor->x0;
      placed.left += cursor->x0;
      placed.right += cursor->x0;
      const double lineTop = top + dy;
      const double lineBottom = bottom + dy;

      __BLPIECE* piece = document->CurrentPiece();
      // A new piece starts at each change of structure item, or after a page break cleared the
      // current piece.
      if (!piece || item != lastItem) {
        FlushPiece(document);
        piece = document->NewPiece();
        if (piece) {
          piece->id = BookId(book);
          piece->styleId = item->styleId;
          piece->flags = item->flags;
          piece->page = cursor->page;
          // The last paragraph is kept on the document, so the comparison carries across calls.
          piece->newParagraph = item->paragraph != document->LastParagraph() ? 1 : 0;
          document->LastParagraph() = item->paragraph;
          // A pending break from the cursor is used once; otherwise an empty item gets break kind
          // 1.
          if (cursor->breakKind) {
            piece->breakBefore = cursor->breakKind;
            cursor->breakKind = 0;
          } else if (item->type == BL_SI_EMPTY) {
            piece->breakBefore = 1;
          }
          document->Pieces().Add(piece, piece->id);
        }
        document->CurrentPiece() = piece;
        lastItem = item;
        BLPosition position;
        position.page = cursor->page;
        // Positions are in millimetres: objects by their top-left corner, characters by x and by
        // the baseline less the line height.
        position.x = Millimetres(book, boxed ? placed.left : placed.x);
        position.y = Millimetres(book, boxed ? placed.top : placed.baseline - (bottom - top));
        document->RecordPosition(item->index, position);
      }

      // Inline decorations: one box per piece and line.
      if (decoration.open &&
          (decoration.piece != piece || std::fabs(decoration.box.top - lineTop) > kEpsilon ||
           std::fabs(decoration.box.bottom - lineBottom) > kEpsilon || decoration.box.page != cursor->page))
        CloseDecoration(document, &decoration);
      // A box closes on a new piece, a line whose top or bottom differs by more than kEpsilon, or
      // a new page; a new box starts at this item's left, and each following item moves its right
      // edge.
      if (!decoration.open && piece) {
        decoration.open = true;
        decoration.piece = piece;
        decoration.box = BLInlineDecoration();
        decoration.box.page = cursor->page;
        decoration.box.style = StyleEntry(document, piece->styleId);
        const __BLTEXTSTYLE* text =
            decoration.box.style && decoration.box.style->style ? decoration.box.style->style->Text() : nullptr;
        decoration.box.decoration = text ? text->decoration : 0;
        decoration.box.left = placed.left;
        decoration.box.top = lineTop;
        decoration.box.bottom = lineBottom;
        decoration.box.cursorWidth = cursor->x1 - cursor->x0;
      }
      if (decoration.open) decoration.box.right = placed.right;

      // Null when the page does not exist (page limit reached or no book); the item is then made
      // on the heap and freed at once, though its record id still joins the piece.
      CBLPage* page = PageOf(book, cursor->page);
      // The style is looked up again only when the structure item changes.
      if (item != styledItem) {
        styledItem = item;
        itemEntry = StyleEntry(document, item->styleId);
      }
      __BLPAGEITEM* pageItem = MakePageItemStyled(document, item, itemEntry, *info, placed, page);
      if (pageItem && !page) FreePageItem(pageItem);  // the page could not be made
    });
  }
  // After the walk the last piece is flushed, the last box closed and y moved by the block's
  // extent on its final page; with no items both bounds are 0 and y stays.
  FlushPiece(document);
  document->CurrentPiece() = nullptr;
  CloseDecoration(document, &decoration);
  cursor->y += maxBottom - minTop;
  cursor->lineTop = cursor->lineBottom = -1;
  cursor->queue.clear();
}
