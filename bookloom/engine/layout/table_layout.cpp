/*
 * Turns a flat run of structure items into table models and lays them out on pages. BuildTable
 * walks the items once, tracking nested tables, the current row and cell, and cells whose row span
 * is still open. ComputeColumns turns cell percentages and content-width estimates into column
 * percentages and x ranges inside the table box. LayoutRows flows each row's cells twice, first
 * measuring and then placing them with vertical alignment, and carries page breaks through a
 * shared row bottom. LayoutTable runs these steps in that order per table, and DumpTable prints a
 * text summary.
 */
#include "table_layout.h"

#include <algorithm>
#include <cstdio>
#include <cwctype>
#include <new>

#include "tag_vocabulary.h"

namespace {

// A width attribute counts only above this value.
const double kEpsilon = 0.0001;

// Without a book, the basis keeps BLLengthBasis's own defaults.
BLLengthBasis Basis(CBLStructureDoc* document) {
  BLLengthBasis basis;
  if (BLBookData* book = document->Book()) {
    basis.resolution = book->resolution;
    basis.defaultFontSize = book->defaultFontSize;
  }
  return basis;
}

const __BLSTYLEEXT* EntryOf(CBLStructureDoc* document, const StructureItem* item) {
  CBLStyleTable* table = document->StyleTable();
  const __BLSTYLEEXT* entry = table && item ? table->FindById(item->styleId) : nullptr;
  // The style table's default entry is mapped to null, so callers treat it the same as no style.
  return entry == CBLStyleTable::DefaultEntry() ? nullptr : entry;
}

double DefaultFontSize(CBLStructureDoc* document) {
  return document->Book() ? document->Book()->defaultFontSize : 16.0;
}

bool IsCellTag(int32_t tag) { return tag == BL_TAG_TD || tag == BL_TAG_TH; }

bool HasVisibleText(const StructureItem* item) {
  const ItemPayload* payload = item->Payload();
  // Images always count as visible; text needs at least one non-whitespace character.
  if (item->type == BL_SI_IMAGE) return true;
  if (!payload) return false;
  const wchar_t* text = payload->text.GetText();
  for (size_t i = 0; text && text[i]; ++i)
    if (!std::iswspace(text[i])) return true;
  return false;
}

// A row for cells met outside any row, so that their content is kept.
BLTableRow* ImplicitRow(BLTable* table) {
  // The implicit row takes rowCounter without advancing it; only a row end advances the counter.
  // It inherits the open spanning cells like an explicit row.
  if (!table->currentRow) {
    std::unique_ptr<BLTableRow> row(new (std::nothrow) BLTableRow());
    if (!row) return nullptr;
    row->index = table->rowCounter;
    row->spanning = table->open;
    table->currentColumn = 0;
    table->currentRow = row.get();
    table->rows.push_back(std::move(row));
  }
  return table->currentRow;
}

BLTableCell* StartCell(CBLStructureDoc* document, BLTable* table, BLTableRow* row, const StructureItem* item) {
  std::unique_ptr<BLTableCell> cell(new (std::nothrow) BLTableCell());
  if (!cell) return nullptr;
  cell->start = item;
  cell->row = row->index;
  int32_t column = table->currentColumn;
  // Skips columns held by open row-spanning cells from earlier rows. After each skip the scan
  // restarts from the first cell, because the wrapped index becomes 0 on increment. Example: an
  // open cell at column 0 with span 2 moves a cell at column 0 to column 2, and a second open cell
  // at column 2 then moves it to 3.
  for (size_t k = 0; k < table->open.size(); ++k) {
    const BLTableCell* above = table->open[k];
    if (above->column == column) {
      column += above->columnSpan;
      k = static_cast<size_t>(-1);  // start over from the first open cell
    }
  }
  const CellAttributes* attributes = item ? item->Cell() : nullptr;
  if (attributes) {
    // Spans override the cell's defaults only when above 1.
    if (attributes->rowspan > 1) cell->rowSpan = attributes->rowspan;
    if (attributes->colspan > 1) cell->columnSpan = attributes->colspan;
    // A width attribute takes precedence; only unit 6 sets the percent. The style box, including
    // vertical alignment, is read only when the attribute gives no width.
    if (attributes->width.value > kEpsilon) {
      if (attributes->width.unit == 6) cell->percent = attributes->width.value;
    } else {
      const __BLSTYLEEXT* entry = EntryOf(document, item);
      const __BLBOXSTYLE* box = entry && entry->style ? entry->style->Box() : nullptr;
      if (box) {
        if (box->width.unit == 6 && box->width.value > 0) cell->percent = box->width.value;
        cell->verticalAlign = box->verticalAlignKind;
      }
    }
  }
  // Clamps the column and span to kBLMaxColumns: a cell at the last column keeps a span of 1,
  // whatever it asked for.
  if (column >= kBLMaxColumns) {
    column = kBLMaxColumns - 1;
    cell->columnSpan = 1;
  }
  cell->columnSpan = std::min(cell->columnSpan, kBLMaxColumns - column);
  cell->column = column;
  table->currentColumn = column;
  // columnCount grows to the highest column used plus one.
  table->columnCount = std::max(table->columnCount, column + 1);
  BLTableCell* raw = cell.get();
  row->cells.push_back(std::move(cell));
  // Only multi-row cells join open, where later rows see them as spanning and StartCell skips
  // their columns.
  if (raw->rowSpan > 1) table->open.push_back(raw);
  table->currentCell = raw;
  return raw;
}

void EndCell(BLTable* table, const StructureItem* item) {
  BLTableCell* cell = table->currentCell;
  if (cell) cell->end = item;
  // The next column is the span past this one, or one past when no cell is open. It is summed in
  // 64 bits and clamped to kBLMaxColumns.
  const int64_t next = static_cast<int64_t>(table->currentColumn) + (cell ? cell->columnSpan : 1);
  table->currentColumn = static_cast<int32_t>(std::min<int64_t>(next, kBLMaxColumns));
  table->currentCell = nullptr;
}

void AddToCell(CBLStructureDoc* document, BLTableCell* cell, StructureItem* item) {
  cell->items.push_back(item);
  // Estimates the cell's natural width. Text uses its font size times the character count, so 12 ×
  // 10 characters gives 120. An image uses its width above 1, or 20 default font sizes for widths
  // in (0, 1]. The cell keeps the largest estimate among its items.
  double estimate = 0;
  if (item->type == BL_SI_TEXT) {
    const __BLSTYLEEXT* entry = EntryOf(document, item);
    const double size = entry && entry->fontSize > 0 ? entry->fontSize : DefaultFontSize(document);
    const ItemPayload* payload = item->Payload();
    estimate = size * (payload ? payload->text.GetLength() : 0);
  } else if (item->type == BL_SI_IMAGE) {
    const ItemPayload* payload = item->Payload();
    const double width = payload && payload->image ? payload->image->width.value : 0;
    if (width > 1) {
      estimate = width;
    } else if (width > 0) {
      estimate = DefaultFontSize(document) * 20;
    }
  }
  cell->contentWidth = std::max(cell->contentWidth, estimate);
}

void PlaceCellBox(CBLStructureDoc* document, const BLTable& table, BLTableCell* cell) {
  // A span that reaches past the table's columns ends at the last column.
  const int32_t last = std::min(cell->column + cell->columnSpan - 1, table.columnCount - 1);
  double x0 = table.columns[static_cast<size_t>(cell->column)].x0;
  double x1 = table.columns[static_cast<size_t>(last)].x1;
  __BLBLOCKBOX& box = cell->box;
  box = __BLBLOCKBOX();
  box.item = cell->start;
  box.entry = EntryOf(document, cell->start);
  const double width = x1 - x0;
  if (const __BLEDGES* padding = box.entry && box.entry->style ? box.entry->style->Padding() : nullptr) {
    const BLLengthBasis basis = Basis(document);
    box.paddingLeft = ResolveLength(width, basis, padding->left);
    box.paddingTop = ResolveLength(width, basis, padding->top);
    box.paddingRight = ResolveLength(width, basis, padding->right);
    box.paddingBottom = ResolveLength(width, basis, padding->bottom);
  }
  // Cells 5 wide or less lose horizontal padding. Below 200 wide, padding is scaled down when 2.5
  // times its sum reaches the width. For width 100 with padding 30 and 20, the ratio is 1.25,
  // giving 24 and 16.
  if (width <= 5) {
    box.paddingLeft = box.paddingRight = 0;
  } else if (width < 200) {
    const double ratio = (box.paddingLeft + box.paddingRight) * 2.5 / width;
    if (ratio >= 1) {
      box.paddingLeft /= ratio;
      box.paddingRight /= ratio;
    }
  }
  box.x0 = x0;
  box.x1 = x1;
  // The cursor starts at y 0, so the measuring flow in LayoutRows ends at the content height.
  cell->cursor.y = 0;
  cell->cursor.collapseMargin = 0;
  ClampRange(x0, x1, box.paddingLeft, box.paddingRight, &cell->cursor.x0, &cell->cursor.x1);
}

void AlignCell(CBLStructureDoc* document, BLTableCell* cell, int32_t* pageCopy, double* rowBottom) {
  const double free = std::max(
      0.0, cell->rowHeight - cell->box.paddingTop - cell->box.paddingBottom - cell->contentHeight);
  if (cell->verticalAlign == 4) {
    cell->cursor.y += free;
  } else if (cell->verticalAlign != 2) {
    cell->cursor.y += free * 0.5;
  }
  // Flows the cell for real, with false where the measuring pass passed true.
  FlowItems(document, &cell->box, cell->items, &cell->cursor, false);
  // A cell ending below the current row bottom, or on a later page, pushes the row bottom down;
  // AdvancePages then normalises it onto pages.
  if (cell->cursor.page > *pageCopy || (cell->cursor.page == *pageCopy && cell->cursor.y > *rowBottom)) {
    *pageCopy = cell->cursor.page;
    *rowBottom = cell->cursor.y;
    AdvancePages(document, rowBottom, pageCopy);
  }
}

void LayoutRows(CBLStructureDoc* document, BLTable* table, __BLFLOWCURSOR* main) {
  // main->y is relative to the top margin, which is added to get the boxes' y coordinates.
  const double top = document->Margins()[0];
  main->y += table->verticalSpacing;
  AdvancePages(document, &main->y, &main->page);
  for (size_t r = 0; r < table->rows.size() && !document->PageLimitReached(); ++r) {
    BLTableRow* row = table->rows[r].get();
    const bool lastRow = r + 1 == table->rows.size();
    double rowHeight = 0;
    for (auto& owned : row->cells) {
      BLTableCell* cell = owned.get();
      PlaceCellBox(document, *table, cell);
      // Measuring pass: the cursor comes from PlaceCellBox at y 0.
      FlowItems(document, &cell->box, cell->items, &cell->cursor, true);
      cell->contentHeight = cell->cursor.y;
      // Only single-row cells set the row height; a spanning cell counts in the row where it ends.
      if (cell->rowSpan == 1)
        rowHeight = std::max(rowHeight, cell->box.paddingTop + cell->contentHeight + cell->box.paddingBottom);
      // Resets the cursor to the row's real page and position for the placing pass.
      cell->cursor.page = main->page;
      ClampRange(cell->box.x0, cell->box.x1, cell->box.paddingLeft, cell->box.paddingRight, &cell->cursor.x0,
                 &cell->cursor.x1);
      cell->cursor.y = main->y + cell->box.paddingTop;
      cell->cursor.collapseMargin = 0;
      cell->box.startPage = main->page;
      cell->box.yStart = top + main->y;
    }
    // A spanning cell ends in its last row, or in the table's last one
    // when its span reaches past it.
    auto endsHere = [&](const BLTableCell* cell) {
      // Computed in 64 bits. A cell in row 2 with span 3 ends once the row index reaches 4.
      return lastRow || static_cast<int64_t>(cell->row) + cell->rowSpan - 1 <= row->index;
    };
    for (BLTableCell* cell : row->spanning)
      if (endsHere(cell))
        rowHeight = std::max(rowHeight, cell->box.paddingTop + cell->contentHeight + cell->box.paddingBottom);

    double rowBottom = main->y + rowHeight;
    int32_t pageCopy = main->page;
    // The row bottom may pass the page end; AdvancePages moves it and the page copy forward.
    AdvancePages(document, &rowBottom, &pageCopy);

    std::vector<BLTableCell*> placed;
    auto place = [&](BLTableCell* cell) {
      // The first cell placed in a row gets break kind 1.
      if (placed.empty()) cell->cursor.breakKind = 1;
      AlignCell(document, cell, &pageCopy, &rowBottom);
      placed.push_back(cell);
    };
    for (auto& owned : row->cells) {
      BLTableCell* cell = owned.get();
      cell->rowHeight = rowHeight;
      // A multi-row cell is placed in its own row only when that row is the last; otherwise it is
      // placed through spanning where it ends.
      if (cell->rowSpan == 1 || lastRow) place(cell);
    }
    for (BLTableCell* cell : row->spanning) {
      // A spanning cell's height grows by each later row plus spacing. Rows of 30 and 40 with
      // spacing 2 give 30 + 42 = 72.
      cell->rowHeight += table->verticalSpacing + rowHeight;
      if (endsHere(cell)) place(cell);
    }
    // Decorations are added after every cell is placed, so all of them share the final row bottom
    // and page.
    for (BLTableCell* cell : placed) {
      cell->box.endPage = pageCopy;
      cell->box.yEnd = top + rowBottom;
      BLBoxGeometry geometry;
      geometry.x0 = cell->box.x0;
      geometry.x1 = cell->box.x1;
      geometry.startPage = cell->box.startPage;
      geometry.endPage = cell->box.endPage;
      geometry.yStart = cell->box.yStart;
      geometry.yEnd = cell->box.yEnd;
      AddBoxDecorations(document, DecorationMapsOf(document), geometry, cell->box.entry, false);
    }
    main->page = pageCopy;
    // The next row starts below this one plus the vertical spacing.
    main->y = rowBottom + table->verticalSpacing;
  }
}

}  // namespace

// Returns every table met, nested ones included, in order of their starts. *end becomes the
// outermost table end's index, or the last item when there is none.
std::vector<std::unique_ptr<BLTable>> BuildTable(CBLStructureDoc* document, const std::vector<StructureItem*>& items,
                                                 size_t start, size_t* end) {
  std::vector<std::unique_ptr<BLTable>> tables;
  std::vector<BLTable*> nesting;  // the open tables, innermost last
  *end = items.empty() ? 0 : items.size() - 1;
  for (size_t i = start; i < items.size(); ++i) {
    StructureItem* item = items[i];
    if (!item) continue;
    BLTable* table = nesting.empty() ? nullptr : nesting.back();
    if (item->type == BL_SI_TABLE_START) {
      std::unique_ptr<BLTable> made(new (std::nothrow) BLTable());
      if (!made) continue;
      made->start = item;
      const __BLSTYLEEXT* entry = EntryOf(document, item);
      const __BLTABLESTYLE* style = entry && entry->style ? entry->style->Table() : nullptr;
      // Only collapse value 1 makes the table separate with resolved spacings; otherwise the
      // spacings stay at the table's defaults.
      if (style && style->collapse == 1) {
        made->separate = true;
        made->horizontalSpacing = ResolveLength(1, Basis(document), style->horizontalSpacing);
        made->verticalSpacing = ResolveLength(1, Basis(document), style->verticalSpacing);
      }
      nesting.push_back(made.get());
      tables.push_back(std::move(made));
      continue;
    }
    // Items before any table start are skipped.
    if (!table) continue;
    if (item->type == BL_SI_TABLE_END) {
      table->end = item;
      nesting.pop_back();
      // Closing the outermost table stops the scan.
      if (nesting.empty()) {
        *end = i;
        break;
      }
    } else if (item->type == BL_SI_TABLE_PART_START && item->tag == BL_TAG_TR) {
      std::unique_ptr<BLTableRow> row(new (std::nothrow) BLTableRow());
      if (!row) continue;
      row->start = item;
      row->index = table->rowCounter;
      // The row inherits the cells still spanning into it, and the column restarts at 0.
      row->spanning = table->open;
      table->currentColumn = 0;
      table->currentCell = nullptr;
      table->currentRow = row.get();
      table->rows.push_back(std::move(row));
    } else if (item->type == BL_SI_TABLE_PART_START && IsCellTag(item->tag)) {
      if (BLTableRow* row = ImplicitRow(table)) StartCell(document, table, row, item);
    } else if (item->type == BL_SI_TABLE_PART_END && IsCellTag(item->tag)) {
      EndCell(table, item);
    } else if (item->type == BL_SI_TABLE_PART_END && item->tag == BL_TAG_TR) {
      const int64_t index = table->currentRow ? table->currentRow->index : table->rowCounter;
      // Drops open cells whose span ends with this row. A cell in row 1 with span 2 leaves at the
      // end of row 2.
      table->open.erase(std::remove_if(table->open.begin(), table->open.end(),
                                       [&](const BLTableCell* cell) {
                                         return static_cast<int64_t>(cell->row) + cell->rowSpan <= index + 1;
                                       }),
                        table->open.end());
      if (table->currentRow) table->currentRow->end = item;
      table->currentRow = nullptr;
      table->currentCell = nullptr;
      ++table->rowCounter;
      table->currentColumn = 0;
    } else if (table->currentCell) {
      AddToCell(document, table->currentCell, item);
    } else if ((item->type == BL_SI_TEXT || item->type == BL_SI_IMAGE) && HasVisibleText(item)) {
      // Content outside any cell gets a cell of its own rather than being lost.
      BLTableRow* row = ImplicitRow(table);
      // Stray content gets a cell with a null start item.
      BLTableCell* cell = row ? StartCell(document, table, row, nullptr) : nullptr;
      if (cell) AddToCell(document, cell, item);
    }
  }
  return tables;
}

// Each column takes the largest percent of the cells that start in it. Weights are content width
// times row span, split evenly over spanned columns, and total sums all weights.
void ComputeColumns(BLTable* table, const __BLBLOCKBOX& tableBox) {
  table->columns.assign(static_cast<size_t>(table->columnCount), BLTableColumn());
  const int32_t count = table->columnCount;
  if (count == 0) return;
  int32_t raises = 0;
  double raisedSum = 0;
  double total = 0;
  for (const auto& row : table->rows)
    for (const auto& cell : row->cells) {
      BLTableColumn& column = table->columns[static_cast<size_t>(cell->column)];
      if (cell->percent > column.percent) {
        column.percent = cell->percent;
        ++raises;
        if (cell->columnSpan == 1) raisedSum += cell->percent;
      }
      const double weight = cell->contentWidth * cell->rowSpan;
      total += weight;
      if (cell->columnSpan == 1) {
        column.weight += weight;
      } else {
        const int32_t last = std::min(cell->column + cell->columnSpan, count);
        for (int32_t k = cell->column; k < last; ++k)
          table->columns[static_cast<size_t>(k)].weight += weight / cell->columnSpan;
      }
    }

  bool stand = false;
  // Given percentages stand when raises reach half the column count and the single-column percents
  // sum to between 3 and 100.
  if (raises * 2 >= count && raisedSum >= 3 && raisedSum <= 100) {
    double remainder = 100;
    int32_t small = 0;
    for (const BLTableColumn& column : table->columns) {
      if (column.percent > 3) {
        remainder -= column.percent;
      } else {
        ++small;
      }
    }
    // Remainder is 100 minus the percents above 3. With no small columns, or over 97 left, the
    // percents stand as given. Otherwise, if there is more than 3 per small column, the small
    // columns share the remainder equally. Percents 40, 30 and 0 give the third column 30.
    if (small == 0 || remainder > 97) {
      stand = true;
    } else if (remainder > 3 * small) {
      for (BLTableColumn& column : table->columns)
        if (column.percent <= 3) column.percent = remainder / small;
      stand = true;
    }
  }
  if (!stand) {
    for (BLTableColumn& column : table->columns) {
      // A column under 1/15 of the total is raised to 1/15 of the adjusted total. Total 1500 and
      // weight 50 give a total of 1550 and weight 103.3.
      if (column.weight * 15 < total) {
        total = total + total / 15 - column.weight;
        column.weight = total / 15;
      }
    }
    for (BLTableColumn& column : table->columns)
      column.percent = total > 3 ? column.weight * 100 / total : 100.0 / count;
  }

  double available = tableBox.x1 - tableBox.x0 - tableBox.paddingLeft - tableBox.paddingRight;
  // Separate tables lose count + 1 spacings, one before each column and one after the last.
  if (table->separate) available -= table->horizontalSpacing * (count + 1);
  double x = tableBox.x0 + tableBox.paddingLeft;
  for (BLTableColumn& column : table->columns) {
    if (table->separate) x += table->horizontalSpacing;
    column.x0 = x;
    column.x1 = x + available * column.percent / 100;
    x = column.x1;
  }
}

size_t LayoutTable(CBLStructureDoc* document, const std::vector<StructureItem*>& items, size_t start,
                   __BLBLOCKBOX* tableBox, __BLFLOWCURSOR* cursor) {
  size_t end = 0;
  std::vector<std::unique_ptr<BLTable>> tables = BuildTable(document, items, start, &end);
  for (auto& table : tables) {
    if (document->PageLimitReached()) break;
    // Each table starts at a normalised page position.
    AdvancePages(document, &cursor->y, &cursor->page);
    ComputeColumns(table.get(), *tableBox);
    LayoutRows(document, table.get(), cursor);
  }
  const bool ended = !tables.empty() && tables.front()->end;
  // Returns the index before the outer table's end when the first table closed past start, else
  // the last item's index.
  return ended && end > start ? end - 1 : (items.empty() ? 0 : items.size() - 1);
}

std::string DumpTable(const BLTable& table) {
  std::string dump;
  // Lines longer than the buffer are cut off by snprintf.
  char line[256];
  std::snprintf(line, sizeof line, "table columns=%d separate=%d spacing=%g,%g\n", table.columnCount,
                table.separate ? 1 : 0, table.horizontalSpacing, table.verticalSpacing);
  dump += line;
  for (size_t c = 0; c < table.columns.size(); ++c) {
    const BLTableColumn& column = table.columns[c];
    std::snprintf(line, sizeof line, " column %d %.4g%% x=%.4g..%.4g\n", static_cast<int>(c), column.percent,
                  column.x0, column.x1);
    dump += line;
  }
  for (const auto& row : table.rows) {
    std::snprintf(line, sizeof line, " row %d\n", row->index);
    dump += line;
    for (const auto& cell : row->cells) {
      std::snprintf(line, sizeof line, "  cell col=%d span=%dx%d %.4g%% x=%.4g..%.4g height=%.4g\n", cell->column,
                    cell->columnSpan, cell->rowSpan, cell->percent, cell->box.x0, cell->box.x1, cell->rowHeight);
      dump += line;
    }
  }
  return dump;
}
