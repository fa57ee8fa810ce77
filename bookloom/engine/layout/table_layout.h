// Table layout: a table's items sorted into rows and cells with their
// spans, column widths from percentages or content weights, and each row
// laid out twice (measuring every cell, then for real after vertical
// alignment), rows carried over pages. Cells flow their own items in their
// own cursors; their borders and backgrounds become block decorations.
//
// Column arithmetic stays bounded: a table has at most kBLMaxColumns
// columns, a cell that would start at or past the cap starts in the last
// column with its span cut.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "page_flow.h"

const int32_t kBLMaxColumns = 1000;

struct BLTableCell {
  const StructureItem* start = nullptr;
  const StructureItem* end = nullptr;
  std::vector<StructureItem*> items;  // without the items of nested tables
  int32_t column = 0, row = 0;
  int32_t columnSpan = 1, rowSpan = 1;
  int32_t verticalAlign = 3;  // 2 top, 4 bottom, others centred
  double percent = 0;
  double contentWidth = 0;  // estimate
  double contentHeight = 0;
  double rowHeight = 0;
  __BLBLOCKBOX box;
  __BLFLOWCURSOR cursor;
};

struct BLTableRow {
  const StructureItem* start = nullptr;  // null for a row made for cells outside any
  const StructureItem* end = nullptr;
  int32_t index = 0;
  std::vector<std::unique_ptr<BLTableCell>> cells;  // the cells starting here
  std::vector<BLTableCell*> spanning;                // started above, still spanning
};

struct BLTableColumn {
  double percent = 0, weight = 0, x0 = 0, x1 = 0;
};

struct BLTable {
  const StructureItem* start = nullptr;
  const StructureItem* end = nullptr;
  std::vector<std::unique_ptr<BLTableRow>> rows;
  std::vector<BLTableCell*> open;  // cells whose row span reaches further down
  int32_t columnCount = 0;
  std::vector<BLTableColumn> columns;
  int32_t rowCounter = 0;
  int32_t currentColumn = 0;
  BLTableRow* currentRow = nullptr;
  BLTableCell* currentCell = nullptr;
  bool separate = false;
  double horizontalSpacing = 0, verticalSpacing = 0;
};

// Lays out the table starting at items[start] (its box already open in
// the cursor) and every table nested in it, the nested ones after it.
// The index just before the table's end item, so that the flow handles
// the end next; the last index when the end is missing.
size_t LayoutTable(CBLStructureDoc* document, const std::vector<StructureItem*>& items, size_t start,
                   __BLBLOCKBOX* tableBox, __BLFLOWCURSOR* cursor);

// The table starting at items[start] and the tables nested in it, in the
// order of their start items; `end` gets the index of its end item, or the
// last index when it has none.
std::vector<std::unique_ptr<BLTable>> BuildTable(CBLStructureDoc* document, const std::vector<StructureItem*>& items,
                                                 size_t start, size_t* end);
// Column percentages and x positions inside the table box.
void ComputeColumns(BLTable* table, const __BLBLOCKBOX& tableBox);

// One line per row and cell: columns, spans, percentages, x ranges and
// heights, for tests.
std::string DumpTable(const BLTable& table);
