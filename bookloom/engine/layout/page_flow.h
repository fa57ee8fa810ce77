// Page flow: a spine document's structure items laid onto the book's
// pages. Block starts and ends open and close boxes with margins, paddings,
// widths and page breaks; inline items queue until a block boundary and are
// then placed by the inline layout; rules, list markers and floats have
// steps of their own. Lengths are pixels at the book's resolution, origin
// at the page's top-left corner, y growing downwards.
//
// Pages are stepped by division, never one loop turn at a time, and a book
// never passes kBLMaxPages: layout that would stops, the structure
// document records it (PageLimitReached) and LayoutSpineDocument answers 8.
#pragma once

#include <cstdint>
#include <vector>

#include "decorations.h"
#include "document_structure.h"
#include "inline_layout.h"
#include "structure_doc.h"

// One open block: its item and style, resolved edges, x range and where it
// began and ended.
struct __BLBLOCKBOX {
  const StructureItem* item = nullptr;
  const __BLSTYLEEXT* entry = nullptr;  // null when the item has no style entry
  double paddingLeft = 0, paddingTop = 0, paddingRight = 0, paddingBottom = 0;
  double marginLeft = 0, marginTop = 0, marginRight = 0, marginBottom = 0;
  double x0 = 0, x1 = 0;
  int32_t startPage = 0, endPage = 0;
  double yStart = 0, yEnd = 0;  // page coordinates
  int32_t childCounter = 0;     // numbers list items
  double height = 0;            // explicit height, 0 when none
};

// What the page flow keeps between spine documents, owned by the structure
// document.
struct BLFlowState final : BLLayoutState {
  BLFlowState() { main.page = 0; }
  __BLFLOWCURSOR main;  // carries page and y from one document to the next
  DocumentStructure* structure = nullptr;  // the document being laid out
  int32_t pageBackgroundKind = BL_COLOUR_UNSET;  // BL_COLOUR_VALUE when the body has a background
  __BLCOLOR pageBackground;
  BLDecorationMaps decorations;
};

// The document's flow state, made on first use; null when out of memory.
BLFlowState* FlowOf(CBLStructureDoc* document);
// The decoration maps of the document's flow state; null when out of memory.
BLDecorationMaps* DecorationMapsOf(CBLStructureDoc* document);

// Lays the structure (borrowed) of spine document `spine` (1-based) onto
// the book's pages after what earlier documents left, records its first
// page in the book and turns its borders and backgrounds into path items.
// 0; 8 when the page limit stopped the layout.
int32_t LayoutSpineDocument(CBLStructureDoc* document, int32_t spine, DocumentStructure* structure);

// Flows the items in `cursor` inside `parent` (null: the page). With
// `measure` nothing is placed: only the cursor's y moves.
void FlowItems(CBLStructureDoc* document, __BLBLOCKBOX* parent, const std::vector<StructureItem*>& items,
               __BLFLOWCURSOR* cursor, bool measure);

// The range x0..x1 narrowed by the insets, each only while the range stays
// wider than 0.0001.
void ClampRange(double x0, double x1, double left, double right, double* outX0, double* outX1);

// Opens the box of a block start item in `parent` (null: the page) and
// moves the cursor into it. `notMain` for float, marker and cell cursors,
// which take no page breaks.
void OpenBlock(CBLStructureDoc* document, const StructureItem* item, __BLBLOCKBOX* parent, __BLFLOWCURSOR* cursor,
               bool notMain, __BLBLOCKBOX* box);
// Closes the box: its end page and y, the bottom padding and margin.
void CloseBlock(CBLStructureDoc* document, __BLBLOCKBOX* box, __BLFLOWCURSOR* cursor, bool notMain);

// The five characters of a list marker for item number n of list-style
// type `type` (blank when the type has no marker for n).
void MakeListMarker(int32_t n, int32_t type, wchar_t text[6]);
