// Table layout over parsed XHTML tables with the layout library's fixed
// metrics: cell placement, column widths, paddings, rows over pages,
// vertical alignment, decorations and malformed tables.
#include "flow_fixture.h"

namespace {

using namespace flowtest;

class TableLayout : public PageFlow {
 protected:
  // The tables of the first table start of the first document, columns
  // computed in a box of the given range.
  std::vector<std::unique_ptr<BLTable>> Build(double x0 = 8, double x1 = 592) {
    // Only the first table start is used. If there is none, EXPECT_LT records the failure but the
    // build still runs. BuildTable can return more than one table because nested tables are built
    // too. The default box of 8..592 is the 600-wide page less 8 on each side.
    std::vector<StructureItem*>& items = structures_.at(0)->items;
    size_t start = 0;
    while (start < items.size() && items[start]->type != BL_SI_TABLE_START) ++start;
    EXPECT_LT(start, items.size());
    size_t end = 0;
    std::vector<std::unique_ptr<BLTable>> tables = BuildTable(doc_, items, start, &end);
    __BLBLOCKBOX box;
    box.x0 = x0;
    box.x1 = x1;
    for (auto& table : tables) ComputeColumns(table.get(), box);
    return tables;
  }
  // Column and span of every cell, row by row: "0+1 2+1 / 1+1".
  static std::string Cells(const BLTable& table) {
    std::string text;
    for (const auto& row : table.rows) {
      if (!text.empty()) text += " / ";
      std::string cells;
      for (const auto& cell : row->cells)
        cells += (cells.empty() ? "" : " ") + std::to_string(cell->column) + "+" + std::to_string(cell->columnSpan);
      text += cells;
    }
    return text;
  }
};

TEST_F(TableLayout, CellsFindTheirColumns) {
  struct Case {
    const char* body;
    const char* cells;
    int32_t columns;
  } cases[] = {
      {"<tr><td rowspan='2'>a</td><td>b</td></tr><tr><td>c</td></tr>", "0+1 1+1 / 1+1", 2},
      {"<tr><td colspan='2'>a</td><td>b</td></tr>", "0+2 2+1", 3},
      {"<tr><td rowspan='2' colspan='2'>a</td><td>b</td></tr><tr><td>c</td><td>d</td></tr>", "0+2 2+1 / 2+1 3+1", 4},
      // Cells outside any row get a row of their own; their text stays.
      {"<td>a</td><td>b</td>", "0+1 1+1", 2},
      // Rows without cells: no columns, nothing divided by a count of 0.
      {"<tr></tr><tr></tr>", "", 0},
  };
  // Restart() clears the previous case so that each body is parsed and laid out on its own. Layout
  // must return 0, and the conservation check must pass, even for the empty-row case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    Restart();
    Open("", std::string("<table>") + c.body + "</table>");
    std::vector<std::unique_ptr<BLTable>> tables = Build();
    ASSERT_EQ(1u, tables.size());
    EXPECT_EQ(c.cells, Cells(*tables[0])) << DumpTable(*tables[0]);
    EXPECT_EQ(c.columns, tables[0]->columnCount);
    EXPECT_EQ(0, Layout());
    ExpectConserved(true);
  }
}

TEST_F(TableLayout, HugeSpansStayWithinAThousandColumns) {
  std::string row;
  // The span 99999999999 is larger than any int32_t. It is limited to kBLMaxColumns (1000), so the
  // first cell fills every column and each later cell falls back to column 999 with a span of 1.
  for (int i = 0; i < 5; ++i) row += "<td colspan='99999999999'>" + std::string(1, static_cast<char>('a' + i)) + "</td>";
  Open("", "<table><tr>" + row + "</tr><tr><td>f</td></tr></table><p>z</p>");
  std::vector<std::unique_ptr<BLTable>> tables = Build();
  ASSERT_EQ(1u, tables.size());
  EXPECT_EQ(kBLMaxColumns, tables[0]->columnCount);
  // The first takes every column; the rest start in the last with a span of 1.
  EXPECT_EQ("0+1000 999+1 999+1 999+1 999+1 / 0+1", Cells(*tables[0]));
  EXPECT_EQ(0, Layout());
  // Layout still reaches the paragraph that follows the table.
  EXPECT_EQ(L'z', Find(L'z').c);
}

TEST_F(TableLayout, ColumnWidths) {
  struct Case {
    const char* name;
    std::string body;
    std::vector<double> percents;
  } cases[] = {
      {"two raises in three columns",
       "<tr><td width='30%'>a</td><td width='40%'>b</td><td>c</td></tr>", {30, 40, 30}},
      {"css percentages", "<tr><td class='p'>a</td><td width='40%'>b</td><td>c</td></tr>", {30, 40, 30}},
      {"three of 1 %", "<tr><td width='1%'>a</td><td width='1%'>b</td><td width='1%'>c</td></tr>", {1, 1, 1}},
      // Weights 16 x 1, 16 x 20, 16 x 79: the first is raised to a fifteenth
      // of the grown total, (1600 + 1600 / 15 - 16) / 15.
      {"content weights",
       "<tr><td>a</td><td>" + std::string(20, 'b') + "</td><td>" + std::string(79, 'c') + "</td></tr>",
       {(1600 + 1600.0 / 15 - 16) / 15 * 100 / (1600 + 1600.0 / 15 - 16),
        320 * 100 / (1600 + 1600.0 / 15 - 16), 1264 * 100 / (1600 + 1600.0 / 15 - 16)}},
  };
  // The ".p" rule gives the second case its 30 % through CSS, not through the width attribute. In
  // the first case the unset third column receives the 30 % left over from 30 + 40.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    Open(".p { width: 30% }", "<table>" + c.body + "</table>");
    std::vector<std::unique_ptr<BLTable>> tables = Build();
    ASSERT_EQ(1u, tables.size());
    ASSERT_EQ(c.percents.size(), tables[0]->columns.size());
    for (size_t i = 0; i < c.percents.size(); ++i)
      EXPECT_NEAR(c.percents[i], tables[0]->columns[i].percent, 1e-9) << DumpTable(*tables[0]);
  }
}

TEST_F(TableLayout, SeparateBordersLeaveTheSpacingAroundColumns) {
  Open("", "<table><tr><td width='25%'>a</td><td width='75%'>b</td></tr></table>");
  // A box of 8..108 gives a width of 100. The three spacings of 2 (left, middle, right) leave 94,
  // so column 0 runs 10..33.5 and column 1 runs 35.5..106.
  std::vector<std::unique_ptr<BLTable>> tables = Build(8, 108);
  ASSERT_EQ(1u, tables.size());
  const BLTable& table = *tables[0];
  EXPECT_TRUE(table.separate);
  EXPECT_DOUBLE_EQ(2, table.horizontalSpacing);
  // 100 wide less 3 spacings: 94 shared 25 : 75.
  EXPECT_DOUBLE_EQ(10, table.columns[0].x0);
  EXPECT_DOUBLE_EQ(10 + 94 * 0.25, table.columns[0].x1);
  EXPECT_DOUBLE_EQ(table.columns[0].x1 + 2, table.columns[1].x0);
  EXPECT_DOUBLE_EQ(108 - 2, table.columns[1].x1);
}

TEST_F(TableLayout, NarrowCellsShrinkTheirPaddings) {
  struct Case {
    const char* css;
    // Each table width loses 4 to two spacings of 2 before the padding is judged. The position of
    // a is the margin of 8, plus the spacing of 2, plus whatever left padding is left.
    double x;
  } cases[] = {
      {"table { width: 154px } td { padding: 0 40px }", 8 + 2 + 30},  // 150 wide: 80 x 2.5 / 150
      {"table { width: 254px } td { padding: 0 40px }", 8 + 2 + 40},  // 250 wide: kept
      {"table { width: 9px } td { padding: 0 1px }", 8 + 2},          // 5 wide: none
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.css);
    Restart();
    Open(c.css, "<table><tr><td>a</td></tr></table>");
    EXPECT_EQ(0, Layout());
    EXPECT_NEAR(c.x, Find(L'a').x, 1e-9);
  }
}

TEST_F(TableLayout, RowsTakeTheirTallestCellAndCrossPages) {
  Open("td { padding: 0 } .t { padding-top: 30px }",
       "<table><tr><td>a</td><td class='t'>b</td></tr>"
       "<tr><td rowspan='2'>c</td><td>d<br/>d</td></tr><tr><td>e</td></tr></table><p>f</p>");
  EXPECT_EQ(0, Layout());
  // Row 1 at 2..48 (b below 30 of padding), row 2 at 50..82, row 3 at 84..100.
  const double top = 8 + 2;
  EXPECT_NEAR(top + 30 + 12.8, Find(L'b').baseline, 1e-9);
  EXPECT_NEAR(top + (46 - 16) / 2.0 + 12.8, Find(L'a').baseline, 1e-9);  // centred
  EXPECT_NEAR(top + 48 + 12.8, Find(L'd').baseline, 1e-9);
  EXPECT_NEAR(top + 82 + 12.8, Find(L'e').baseline, 1e-9);
  // c spans 32 + 2 + 16 = 50 and is centred in it.
  EXPECT_NEAR(top + 48 + (50 - 16) / 2.0 + 12.8, Find(L'c').baseline, 1e-9);
  // The flow goes on below the table and its spacing: 2 + 98 + 2.
  EXPECT_NEAR(8 + 102 + 17.92 + 12.8, Find(L'f').baseline, 1e-9);
  // The first piece of each row starts a line.
  std::vector<__BLPIECE*> pieces = doc_->Pieces().Records();
  std::vector<int32_t> breaks;
  // breakBefore is 1 only on the first piece of a row. Because the spanning c is placed in its
  // last row, the third piece is d, not c.
  for (__BLPIECE* piece : pieces) breaks.push_back(piece->breakBefore);
  ASSERT_GE(breaks.size(), 6u);
  EXPECT_EQ(1, breaks[0]);  // a
  EXPECT_EQ(0, breaks[1]);  // b
  EXPECT_EQ(1, breaks[2]);  // d: c, spanning, is placed in its last row
  ExpectConserved(true);

  // A row that crosses the page bottom ends on the next page.
  Restart();
  std::string lines;
  // 47 lines of 16 take 752 below the top margin, leaving room for a but not for b. The whole row
  // goes on to page 2, and z follows b's line and the spacing: 8 + 16 + 2 + 12.8.
  for (int i = 0; i < 47; ++i) lines += "x<br/>";
  Open("td { padding: 0 } p { margin: 0 }",
       "<p>" + lines + "</p><table><tr><td>a<br/>b</td><td>c</td></tr></table><p>z</p>");
  EXPECT_EQ(0, Layout());
  EXPECT_EQ(1, Find(L'a').page);
  EXPECT_EQ(2, Find(L'b').page);
  EXPECT_EQ(2, Find(L'z').page);
  EXPECT_NEAR(8 + 16 + 2 + 12.8, Find(L'z').baseline, 1e-9);
  ExpectConserved(true);
}

TEST_F(TableLayout, VerticalAlignmentInTheRow) {
  struct Case {
    const char* name;
    const char* cell;
    double offset;
  } cases[] = {
      {"css bottom with a cell record", "<td class='v'>a</td>", 80},
      {"no attributes: no cell record", "<td>a</td>", 40},
      {"valign is not used", "<td valign='top' class='n'>a</td>", 40},
      {"width attribute keeps middle", "<td class='v' width='50%'>a</td>", 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    // Cell b's padding makes the row 80 + 20 = 100 high. With a 20-high line, bottom alignment
    // gives an offset of 80 and middle gives 40. The extra 2 in the expected baseline is half of
    // the 20 - 16 leading. Only the first case reaches bottom: the plain td rule, the valign
    // attribute and a class combined with a width attribute all end at 40 here.
    Open("td { padding: 0; line-height: 20px; vertical-align: bottom } .v { vertical-align: bottom }"
         " .n { vertical-align: middle } .h { padding-top: 80px }",
         std::string("<table><tr>") + c.cell + "<td class='h'>b</td></tr></table>");
    EXPECT_EQ(0, Layout());
    EXPECT_NEAR(8 + 2 + c.offset + 2 + 12.8, Find(L'a').baseline, 1e-9);
  }
}

TEST_F(TableLayout, CellTextSurvivesBothPasses) {
  // Multibyte UTF-8 text between Latin letters, next to a small-caps cell, must come through both
  // layout passes intact.
  Open(".sc { font-variant: small-caps }",
       "<table><tr><td>abc\xe4\xb8\xad\xe6\x96\x87" "def</td><td class='sc'>Abc</td></tr></table>");
  EXPECT_EQ(0, Layout());
  ExpectConserved(false, true);
}

TEST_F(TableLayout, BorderedCellsAndNestedTables) {
  Open("td { padding: 0 } .b { border: 1px solid }",
       "<table><tr><td class='b'>a<table><tr><td>n</td></tr></table></td><td>b</td></tr></table><p>z</p>");
  EXPECT_EQ(0, Layout());
  std::vector<Path> paths = Paths();
  // The single border path is the bordered cell. Its element 1 is the top-left corner at (10, 10),
  // and element 0 lies on the bottom edge, 16 lower, at y = 26.
  ASSERT_EQ(1u, paths.size());
  ASSERT_EQ(6u, paths[0].elements.size());  // a closed rectangle
  EXPECT_NEAR(10, paths[0].elements[1].x, 1e-9);
  EXPECT_NEAR(8 + 2, paths[0].elements[1].y, 1e-9);
  EXPECT_NEAR(8 + 2 + 16, paths[0].elements[0].y, 1e-9);
  // The nested table comes below its outer one.
  EXPECT_GT(Find(L'n').baseline, Find(L'a').baseline + 16);
  EXPECT_GT(Find(L'z').baseline, Find(L'n').baseline);
  ExpectConserved(true);
}

TEST_F(TableLayout, ATableWithoutItsEndTakesTheRest) {
  Open("", "<table><tr><td>a</td></tr></table><p>z</p>");
  std::vector<StructureItem*>& items = structures_[0]->items;
  size_t start = 0;
  while (items[start]->type != BL_SI_TABLE_START) ++start;
  // Only the first BL_SI_TABLE_END is removed. Its payload is freed before the item is deleted and
  // erased, so no other item still refers to it.
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i]->type == BL_SI_TABLE_END) {
      DestroyItemPayload(items[i]);
      delete items[i];
      items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  BLFlowState* flow = FlowOf(doc_);
  ASSERT_NE(nullptr, flow);
  __BLBLOCKBOX box;
  box.x0 = 8;
  box.x1 = 592;
  // LayoutTable is called directly, so the flow's main column and the document geometry are set up
  // by hand to match the 8..592 box that Layout() would otherwise supply.
  flow->main.x0 = 8;
  flow->main.x1 = 592;
  doc_->SetGeometry(book_->margins, 800);
  // With no end item, the table takes every item that follows it, and LayoutTable returns the
  // index of the last one.
  EXPECT_EQ(items.size() - 1, LayoutTable(doc_, items, start, &box, &flow->main));
}

TEST_F(TableLayout, MalformedTablesKeepTheirText) {
  std::string empty;
  for (int i = 0; i < 10000; ++i) empty += "<tr></tr>";
  // The cases cover empty rows, text directly in rows or in the table, 10000 empty rows, a zero
  // colspan with overlapping spans, and a rowspan far past the rows that exist. Each must still
  // lay out with 0 and keep its text.
  const std::string cases[] = {
      "<table><tr></tr><tr></tr></table><p>z</p>",
      "<table><tr>a</tr><tr>b</tr></table>",
      "<table><td>a</td>b<td>c</td></table>",
      "<table>" + empty + "</table><p>z</p>",
      "<table><tr><td rowspan='3'>a</td><td colspan='2'>b</td></tr>"
      "<tr><td>c</td><td>d</td><td>e</td><td colspan='0'>f</td></tr></table>",
      "<table><tr><td rowspan='65534'>a</td></tr><tr><td colspan='3'>b</td><td>c</td></tr></table>",
  };
  for (const std::string& c : cases) {
    SCOPED_TRACE(c.substr(0, 80));
    Restart();
    Open("", c);
    EXPECT_EQ(0, Layout());
    ExpectConserved(true);
  }
}

}  // namespace
