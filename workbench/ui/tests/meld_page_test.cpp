// The merge page as a window inside a test host: the list's cell editors
// and their corrections, drops, keys, buttons, the output type box and a
// screenshot.
#include <gtest/gtest.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "ConvertTestHost.h"
#include "HandleOwners.h"

#include "MergePageRes.h"
#include "KivMeldDlg.h"
#include "MeldTestTemplates.h"

namespace {

// Fixture that hosts the merge page as a child of a visible top-level STATIC frame, using the
// host_, files_ and seams_ of ConvertTest. Every test calls Open first, and the helpers below use
// page_ and frame_ without checking them. Input reaches the page as sent messages followed by
// PumpMessages, so each helper returns only after the page has handled what it caused.
class MeldPage : public ConvertTest {
 protected:
  // The page object goes before its frame. DestroyWindow on the frame also destroys the page's
  // window as its child, so resetting first keeps the object from outliving its window. The base
  // TearDown runs last, once both are gone.
  void TearDown() override {
    page_.reset();
    if (frame_) DestroyWindow(frame_);
    ConvertTest::TearDown();
  }
  // A failed ASSERT_* here returns from Open only. The calling test then goes on with a null frame
  // or page and fails at its next helper. The pump lets the page finish the messages that its
  // creation and ShowPage posted.
  void Open() {
    frame_ = CreateWindowExW(0, L"STATIC", L"Merge page", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                             720, 420, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, frame_);
    page_.reset(new CKivMeldDlg(host_.get(), &templates_));
    ASSERT_TRUE(page_->CreatePage(frame_, CPageLayout()));
    page_->ShowPage(1);
    PumpMessages();
  }
  HWND Page() const { return page_->GetHwnd(); }
  HWND List() const { return page_->List().m_hWnd; }
  HWND Item(UINT id) const { return GetDlgItem(Page(), id); }
  bool Enabled(UINT id) const { return IsWindowEnabled(Item(id)) != FALSE; }
  // Text past 599 characters is cut off by the fixed buffer.
  std::wstring ItemText(UINT id) const {
    wchar_t text[600] = {};
    GetWindowTextW(Item(id), text, 600);
    return text;
  }
  std::wstring Cell(int row, int column) const { return page_->List().GetItemText(row, column).Str(); }
  // Gives the centre of a control in the page's client coordinates, the form a WM_DROPFILES point
  // takes. A control spanning screen x 100 to 300 gives x 200, which ScreenToClient then shifts by
  // the page's origin.
  POINT Inside(UINT id) const {
    RECT rect;
    GetWindowRect(Item(id), &rect);
    POINT point = {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    ScreenToClient(Page(), &point);
    return point;
  }
  // Builds a DROPFILES block by hand and sends it as if the shell had dropped the paths at point.
  // The wide list after the header is double-null-terminated. chars counts each path plus its
  // terminator, plus one for the final empty string, so "a" and "bc" need 1 + 2 + 3 = 6
  // characters. GHND zero-fills the block, so every terminator is already in place and wcscpy only
  // writes the text.
  void Drop(POINT point, const std::vector<std::wstring>& paths) {
    size_t chars = 1;
    for (const auto& path : paths) chars += path.size() + 1;
    HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + chars * sizeof(wchar_t));
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    // pFiles is the list's offset from the start of the block. The list begins right after the
    // header, which is where drop + 1 points.
    drop->pFiles = sizeof(DROPFILES);
    drop->pt = point;
    drop->fWide = TRUE;
    auto* text = reinterpret_cast<wchar_t*>(drop + 1);
    for (const auto& path : paths) {
      wcscpy(text, path.c_str());
      text += path.size() + 1;
    }
    GlobalUnlock(memory);
    SendMessageW(Page(), WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
    PumpMessages();
  }
  // Rows for the files named, dropped onto the list.
  void DropRows(const std::vector<std::wstring>& names) {
    // The paths MakeFile returns, in the order given, become the dropped list, and they are
    // dropped at the centre of the list control.
    std::vector<std::wstring> paths;
    for (const auto& name : names) paths.push_back(MakeFile(name));
    Drop(Inside(IDC_MERGE_LIST), paths);
  }
  // For column 0, LVIR_BOUNDS would give the whole row, so the label rectangle is taken instead
  // and its right edge is pulled in to half the first column's width. This keeps the point inside
  // that column: a label starting at 20 in a first column 160 wide puts the point at x = 20 + 40 =
  // 60.
  POINT CellCentre(int row, int column) const {
    RECT rect = {};
    ListView_GetSubItemRect(List(), row, column, column == 0 ? LVIR_LABEL : LVIR_BOUNDS, &rect);
    if (column == 0) rect.right = rect.left + page_->List().GetColumnWidth(0) / 2;
    return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  }
  // Only the double-click message is sent, with no button-down before it. The coordinates are in
  // the list's client space, as CellCentre returns them.
  void DoubleClick(int row, int column) {
    POINT point = CellCentre(row, column);
    SendMessageW(List(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(point.x, point.y));
    PumpMessages();
  }
  // Null whenever no cell editor is open, and the tests read that as the editor having closed.
  HWND Editor() const { return GetDlgItem(List(), IDC_MERGE_CELL_EDITOR); }
  // Types into the open editor and ends it by scrolling the list.
  void TypeAndScroll(const wchar_t* text) {
    // A scroll is how the tests end an edit, and afterwards the editor must be gone. A failed
    // ASSERT_NE returns from this helper only.
    HWND editor = Editor();
    ASSERT_NE(nullptr, editor);
    SetWindowTextW(editor, text);
    SendMessageW(List(), WM_VSCROLL, SB_LINEDOWN, 0);
    PumpMessages();
    EXPECT_EQ(nullptr, Editor());
  }
  // Delivers a button click the way the page receives it: WM_COMMAND with BN_CLICKED and the
  // control's handle. Because the message is sent directly, it reaches the page whether or not the
  // button is enabled.
  void Click(UINT id) {
    SendMessageW(Page(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(Item(id)));
    PumpMessages();
  }
  // The focus is moved first, since the tests show Delete acting only with the list focused. A
  // WM_KEYDOWN is then handed straight to PreTranslateMessage, and the result is true when the
  // page consumed the key.
  bool Key(HWND focus, WPARAM key) {
    SetFocus(focus);
    MSG message = {focus, WM_KEYDOWN, key, 0};
    return static_cast<CWnd*>(page_.get())->PreTranslateMessage(&message);
  }
  // Returns the column-0 text of every row, top to bottom, which is the order the tests compare
  // against.
  std::vector<std::wstring> Names() const {
    std::vector<std::wstring> names;
    for (int i = 0; i < ListView_GetItemCount(List()); ++i) names.push_back(Cell(i, 0));
    return names;
  }

  // Holds the templates the page offers for each output type. They are passed to the page by
  // pointer, and because templates_ is declared before page_, it outlives the page.
  FixedTemplates templates_;
  HWND frame_ = nullptr;
  std::unique_ptr<CKivMeldDlg> page_;
};

// Row 0 starts selected and focused, so the first double-click on row 1 only moves the focus there
// and the later double-clicks edit. The range corrections work as follows. With column 3 at 5, an
// 8 typed into column 2 is stored as 5. A -1 in column 3 is kept as typed. A 2000000 in column 2
// is stored as 1000000, both in the list and in the model's row.
TEST_F(MeldPage, DoubleClicksOpenTheCellEditorsAndRangesAreCorrected) {
  Open();
  DropRows({L"a.pdf", L"b.pdf", L"c.pdf"});
  ASSERT_EQ(3, ListView_GetItemCount(List()));
  // Item -1 applies the state change to every row, clearing whatever selection and focus the drop
  // left.
  ListView_SetItemState(List(), -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  ListView_SetItemState(List(), 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);

  // An unfocused row is only selected and focused.
  DoubleClick(1, 2);
  EXPECT_EQ(nullptr, Editor());
  EXPECT_EQ(LVIS_SELECTED | LVIS_FOCUSED, ListView_GetItemState(List(), 1, LVIS_SELECTED | LVIS_FOCUSED));

  // The page cells of the focused row open an edit over the cell.
  DoubleClick(1, 3);
  HWND editor = Editor();
  ASSERT_NE(nullptr, editor);
  wchar_t className[32] = {};
  GetClassNameW(editor, className, 32);
  EXPECT_EQ(0, lstrcmpiW(L"Edit", className));
  RECT cell, shown;
  ListView_GetSubItemRect(List(), 1, 3, LVIR_BOUNDS, &cell);
  GetWindowRect(editor, &shown);
  MapWindowPoints(nullptr, List(), reinterpret_cast<POINT*>(&shown), 2);
  EXPECT_EQ(cell.left, shown.left);
  EXPECT_EQ(cell.top, shown.top);
  // 5 goes into column 3 first, so the value typed into column 2 next is checked against it.
  TypeAndScroll(L"5");
  EXPECT_EQ(L"5", Cell(1, 3));
  DoubleClick(1, 2);
  TypeAndScroll(L"8");
  EXPECT_EQ(L"5", Cell(1, 2));
  DoubleClick(1, 3);
  TypeAndScroll(L"-1");
  EXPECT_EQ(L"-1", Cell(1, 3));
  DoubleClick(1, 2);
  TypeAndScroll(L"2000000");
  EXPECT_EQ(L"1000000", Cell(1, 2));
  EXPECT_EQ(L"1000000", page_->Model().rows[1].cells[2].Str());
  EXPECT_EQ(LVIS_SELECTED | LVIS_FOCUSED, ListView_GetItemState(List(), 1, LVIS_SELECTED | LVIS_FOCUSED));

  // The file-name column opens nothing.
  DoubleClick(1, 0);
  EXPECT_EQ(nullptr, Editor());

  // The template column lists the type's templates, the last case-insensitive match chosen.
  ListView_SetItemState(List(), 0, 0, LVIS_SELECTED);
  // Before this, row 0's selection is cleared, leaving row 1, focused by the last double-click, as
  // the only row selected. The cell text differs in case from the template names, yet the combo
  // still opens with entry 1 selected.
  page_->List().SetItemText(1, 1, L"lumx COMPACT");
  DoubleClick(1, 1);
  HWND list = Editor();
  ASSERT_NE(nullptr, list);
  GetClassNameW(list, className, 32);
  EXPECT_EQ(0, lstrcmpiW(L"ComboBox", className));
  EXPECT_EQ(2, SendMessageW(list, CB_GETCOUNT, 0, 0));
  EXPECT_EQ(1, SendMessageW(list, CB_GETCURSEL, 0, 0));
  // Picking entry 0 and scrolling commits the choice, and the cell then shows that entry's text,
  // "LUMX".
  SendMessageW(list, CB_SETCURSEL, 0, 0);
  SendMessageW(List(), WM_VSCROLL, SB_LINEDOWN, 0);
  PumpMessages();
  EXPECT_EQ(nullptr, Editor());
  EXPECT_EQ(L"LUMX", Cell(1, 1));
}

// cover.png and the folder exist before the page opens. Both drops use Inside, so where they land
// decides whether they add rows or fill the cover box.
TEST_F(MeldPage, DropsKeysAndButtons) {
  const std::wstring cover = MakeFile(L"cover.png");
  CreateDirectoryW((files_ / L"folder").c_str(), nullptr);
  Open();
  // At start only Add is available.
  for (UINT id : {1041u, 1019u, 1020u, 1042u, 1036u}) EXPECT_FALSE(Enabled(id)) << id;
  EXPECT_TRUE(Enabled(IDC_MERGE_ADD));

  const std::wstring a = MakeFile(L"a.pdf"), b = MakeFile(L"b.pdf"), c = MakeFile(L"c.pdf");
  // The folder ends the drop. a and b become rows, but c, listed after the folder, is not added.
  Drop(Inside(IDC_MERGE_LIST), {a, b, files_ / L"folder", c});
  EXPECT_EQ((std::vector<std::wstring>{L"a.pdf", L"b.pdf"}), Names());
  EXPECT_TRUE(Enabled(IDC_MERGE_REMOVE_ALL));
  EXPECT_FALSE(Enabled(IDC_MERGE_SUBMIT));
  // A file dropped on the cover box fills the box with the file's full path instead of adding a
  // row.
  Drop(Inside(IDC_MERGE_COVER), {cover});
  EXPECT_EQ(cover, ItemText(IDC_MERGE_COVER));

  // Adding through the dialog after the selected row; the root path loses its doubled backslash.
  ListView_SetItemState(List(), 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  std::wstring root = c;
  // Inserts a second backslash after the drive, so C:\x\c.pdf becomes C:\\x\c.pdf. The scripted
  // file dialog returns that path, and the model must store it as c.
  root.insert(root.find(L":\\") + 1, L"\\");
  seams_.fileAnswers.push_back(root);
  Click(IDC_MERGE_ADD);
  // With row 0 selected, the new row goes in at index 1, between a and b.
  EXPECT_EQ((std::vector<std::wstring>{L"a.pdf", L"c.pdf", L"b.pdf"}), Names());
  EXPECT_EQ(c, std::wstring(page_->Model().rows[1].record->path));
  // seams_ records the request the page made to the file dialog, and its filter must offer the
  // LUMX type.
  EXPECT_NE(std::wstring::npos, seams_.fileRequests.back().filter.find(L"LUMX Files(*.lumx)|*.lumx|"));
  EXPECT_TRUE(Enabled(IDC_MERGE_MOVE_UP));
  EXPECT_TRUE(Enabled(IDC_MERGE_MOVE_DOWN));

  // Delete removes the selected row only while the list has the focus.
  EXPECT_FALSE(Key(Item(IDC_MERGE_OUTPUT), VK_DELETE));
  EXPECT_EQ(3, ListView_GetItemCount(List()));
  // With the output box focused, Delete is not consumed and the count stays at 3. With the list
  // focused, Delete is consumed and removes c. The selection then moves to b, which took c's index
  // 1 and is now the last row, so Move down turns off.
  EXPECT_TRUE(Key(List(), VK_DELETE));
  EXPECT_EQ((std::vector<std::wstring>{L"a.pdf", L"b.pdf"}), Names());
  EXPECT_EQ(LVIS_SELECTED, ListView_GetItemState(List(), 1, LVIS_SELECTED));
  EXPECT_FALSE(Enabled(IDC_MERGE_MOVE_DOWN));

  // Move up, then an output makes the page ready to submit.
  Click(IDC_MERGE_MOVE_UP);
  EXPECT_EQ((std::vector<std::wstring>{L"b.pdf", L"a.pdf"}), Names());
  // Once rows exist, setting the output text is what turns Submit on here. The pump lets the page
  // react to the edit's change before the check.
  SetWindowTextW(Item(IDC_MERGE_OUTPUT), L"C:\\out.lumx");
  PumpMessages();
  EXPECT_TRUE(Enabled(IDC_MERGE_SUBMIT));
  // Remove all empties the list and turns Submit and Remove off again.
  Click(IDC_MERGE_REMOVE_ALL);
  EXPECT_EQ(0, ListView_GetItemCount(List()));
  EXPECT_FALSE(Enabled(IDC_MERGE_SUBMIT));
  EXPECT_FALSE(Enabled(IDC_MERGE_REMOVE));

  // The context menu offers what the flags allow.
  DropRows({L"x.pdf"});
  ListView_SetItemState(List(), 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  // The scripted menu answers 0, so no command runs and only the offered items are checked.
  seams_.menuAnswers.push_back(0);
  // Sent as the list sends a right-click to its parent: the list's id both in wParam and in the
  // header.
  NMHDR notify = {List(), IDC_MERGE_LIST, static_cast<UINT>(NM_RCLICK)};
  SendMessageW(Page(), WM_NOTIFY, IDC_MERGE_LIST, reinterpret_cast<LPARAM>(&notify));
  ASSERT_EQ(1u, seams_.menuCalls.size());
  for (const auto& item : seams_.menuCalls[0].items) {
    // Exactly these four items are enabled with one row selected, and every other item shown must
    // be disabled.
    bool expected = item.id == IDM_MERGE_ADD || item.id == IDM_MERGE_REMOVE || item.id == IDM_MERGE_CLEAR || item.id == IDM_MERGE_TEMPLATES;
    EXPECT_EQ(expected, item.enabled) << item.id;
  }
}

// Rows 0 and 2 both come from a.txt. The first submit shows message 280, moves the focus to the
// list, moves the selection from row 0 to row 2, completes the output's extension and queues
// nothing. A second submit, after column 3 of rows 2 and 0 changes in the model, queues one job
// and returns the page to its start.
TEST_F(MeldPage, SubmitQueuesAndEmptiesThePageOrSelectsTheOverlappingRow) {
  Open();
  DropRows({L"a.txt", L"b.txt"});
  // A second range of a.txt that overlaps the first.
  Drop(Inside(IDC_MERGE_LIST), {files_ / L"a.txt"});
  ASSERT_EQ(3, ListView_GetItemCount(List()));
  // Writes straight into the model's row, without going through a cell editor, and the submit
  // reads the value from there.
  page_->Model().rows[2].cells[2] = L"4";
  ListView_SetItemState(List(), 0, LVIS_SELECTED, LVIS_SELECTED);
  // An output path without an extension. The rejected submit still appends .lumx to it.
  SetWindowTextW(Item(IDC_MERGE_OUTPUT), (files_ / L"merged").c_str());
  PumpMessages();
  ASSERT_TRUE(Enabled(IDC_MERGE_SUBMIT));
  // Answers the message box that the rejected submit shows.
  seams_.boxAnswers.push_back(IDOK);
  Click(IDC_MERGE_SUBMIT);
  ASSERT_EQ(1u, seams_.boxes.size());
  EXPECT_EQ(Str(280), seams_.boxes[0].text);
  EXPECT_EQ(List(), GetFocus());
  EXPECT_EQ(0u, ListView_GetItemState(List(), 0, LVIS_SELECTED));
  EXPECT_EQ(static_cast<UINT>(LVIS_SELECTED | LVIS_FOCUSED),
            ListView_GetItemState(List(), 2, LVIS_SELECTED | LVIS_FOCUSED));
  // The output's extension was completed and stays.
  EXPECT_EQ(files_ / L"merged.lumx", ItemText(IDC_MERGE_OUTPUT));
  EXPECT_TRUE(host_->submissions.empty());

  // Only the model changes here. The next submit reads these cells and lets the job through.
  page_->Model().rows[2].cells[3] = L"-1";
  page_->Model().rows[0].cells[3] = L"3";
  Click(IDC_MERGE_SUBMIT);
  ASSERT_EQ(1u, host_->submissions.size());
  EXPECT_EQ(2, host_->submissions[0].kind);
  EXPECT_EQ(3u, host_->submissions[0].sourceItems.size());
  // The one job, of kind 2 with all three rows as sources, lands in the host's pending list, and
  // the monitor is shown once.
  EXPECT_EQ(1, host_->GetPendingJobs()->GetSize());
  EXPECT_EQ(1, host_->monitorShown);
  EXPECT_EQ(0, ListView_GetItemCount(List()));
  EXPECT_EQ(L"", ItemText(IDC_MERGE_OUTPUT));
  EXPECT_TRUE(Enabled(IDC_MERGE_ADD));
  // The same five numbered controls are off again, as at the start of DropsKeysAndButtons.
  for (UINT id : {1041u, 1019u, 1020u, 1042u, 1036u}) EXPECT_FALSE(Enabled(id)) << id;
}

TEST_F(MeldPage, DraggedRowDroppedBelowTheLastRowKeepsItsSource) {
  Open();
  DropRows({L"r0.pdf", L"r1.pdf", L"r2.pdf"});
  RECT last = {};
  ListView_GetItemRect(List(), 2, &last, LVIR_BOUNDS);
  // DropDraggedRow is called directly with a point 2 pixels below the last row's bottom edge,
  // which moves the dragged row 0 to the end. Each row's lParam must still be the model record
  // whose path matches the row's name, so rows and records moved together. Move up on and Move
  // down off fit a selection on the last row.
  page_->DropDraggedRow(0, POINT{last.left + 5, last.bottom + 2});
  EXPECT_EQ((std::vector<std::wstring>{L"r1.pdf", L"r2.pdf", L"r0.pdf"}), Names());
  for (int row = 0; row < 3; ++row) {
    const MeldRowRecord* record = page_->Model().rows[static_cast<size_t>(row)].record.get();
    EXPECT_EQ(files_ / Cell(row, 0), std::wstring(record->path));
    LVITEMW item = {};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    ListView_GetItem(List(), &item);
    EXPECT_EQ(reinterpret_cast<LPARAM>(record), item.lParam);
  }
  EXPECT_TRUE(Enabled(IDC_MERGE_MOVE_UP));
  EXPECT_FALSE(Enabled(IDC_MERGE_MOVE_DOWN));
}

// With english set, the type box lists two entries with the first selected. The command line's two
// names become rows in order, and the name with a space stays whole. The .lumx name also fills the
// output box, so Submit turns on.
TEST_F(MeldPage, OutputTypeCommandLineAndScreenshot) {
  host_->english = true;
  Open();
  EXPECT_EQ(2, SendMessageW(Item(IDC_MERGE_TYPE), CB_GETCOUNT, 0, 0));
  EXPECT_EQ(0, SendMessageW(Item(IDC_MERGE_TYPE), CB_GETCURSEL, 0, 0));
  EXPECT_EQ(1, page_->ApplyCommandLine(L"Meld 10 C:\\a b.pdf 6 b.lumx "));
  EXPECT_EQ((std::vector<std::wstring>{L"a b.pdf", L"b.lumx"}), Names());
  EXPECT_EQ(L"b.lumx", ItemText(IDC_MERGE_OUTPUT));
  EXPECT_TRUE(Enabled(IDC_MERGE_SUBMIT));

  // The second item gives type 4: extension kept, templates reset, packaged option set.
  SendMessageW(Item(IDC_MERGE_TYPE), CB_SETCURSEL, 1, 0);
  // CB_SETCURSEL does not notify the parent, so the CBN_SELCHANGE a user's pick would send is sent
  // by hand.
  SendMessageW(Page(), WM_COMMAND, MAKEWPARAM(IDC_MERGE_TYPE, CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(Item(IDC_MERGE_TYPE)));
  PumpMessages();
  // The page and its list agree on type 4, every template cell is reset to "LUMX image", and the
  // host's ConvertToLumx option becomes 1.
  EXPECT_EQ(4, page_->GetOutputType());
  EXPECT_EQ(4, page_->List().GetOutputType());
  EXPECT_EQ(L"LUMX image", Cell(0, 1));
  EXPECT_EQ(L"LUMX image", Cell(1, 1));
  EXPECT_EQ(1, host_->options.ConvertToLumx);

  // A click on the file-name header sorts descending first.
  NMLISTVIEW header = {};
  // An LVN_COLUMNCLICK for column 0, sent to the page as the list would send it. The first click
  // sorts descending, so b.lumx comes before "a b.pdf".
  header.hdr = {List(), IDC_MERGE_LIST, static_cast<UINT>(LVN_COLUMNCLICK)};
  header.iSubItem = 0;
  SendMessageW(Page(), WM_NOTIFY, IDC_MERGE_LIST, reinterpret_cast<LPARAM>(&header));
  EXPECT_EQ((std::vector<std::wstring>{L"b.lumx", L"a b.pdf"}), Names());

  // Four rows with edited ranges and an output, for the screenshot.
  DropRows({L"Chapter 9.pdf", L"Chapter 10.pdf"});
  // Selection and focus are cleared everywhere, then row 2 alone is focused. A double-click on an
  // unfocused row only focuses it, so focusing first lets the next double-click open the editor at
  // once.
  ListView_SetItemState(List(), -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  ListView_SetItemState(List(), 2, LVIS_FOCUSED, LVIS_FOCUSED);
  DoubleClick(2, 2);
  TypeAndScroll(L"3");
  DoubleClick(2, 3);
  TypeAndScroll(L"12");
  SetWindowTextW(Item(IDC_MERGE_OUTPUT), (files_ / L"Collected.lumx").c_str());
  PumpMessages();
  EXPECT_EQ(L"3", Cell(2, 2));
  EXPECT_EQ(L"12", Cell(2, 3));
  // Saves the frame's image under the name ui-merge, showing four rows, the edited range of row 2
  // and the output.
  EXPECT_TRUE(SaveScreenshot(frame_, L"ui-merge"));
}

TEST_F(MeldPage, ColumnHeadingsFitTheirColumns) {
  host_->english = true;
  Open();
  HWND header = ListView_GetHeader(List());
  ASSERT_NE(nullptr, header);
  CClientDC dc(header);
  // Selects the header's own font into the DC, so GetTextExtentPoint32W measures with the font the
  // header draws in.
  CSelection font(dc, reinterpret_cast<HFONT>(SendMessageW(header, WM_GETFONT, 0, 0)));
  // The header keeps a margin of three edges on either side of its text.
  const int margins = 6 * GetSystemMetrics(SM_CXEDGE);
  // Each heading's width plus six edge widths must fit its column. With SM_CXEDGE at 2, a heading
  // 80 pixels wide needs a column at least 92 wide.
  for (int column = 0; column < Header_GetItemCount(header); ++column) {
    wchar_t text[64] = {};
    HDITEMW item = {};
    item.mask = HDI_TEXT | HDI_WIDTH;
    item.pszText = text;
    item.cchTextMax = 64;
    ASSERT_TRUE(Header_GetItem(header, column, &item));
    SIZE extent = {};
    GetTextExtentPoint32W(dc, text, lstrlenW(text), &extent);
    EXPECT_LE(extent.cx + margins, item.cxy) << testsupport::Narrow(text);
  }
}

// With non-English and 32-bit host settings, the type box lists three types, the first "LUM", and
// starts on entry 1. Picking entry 0 gives type 1 and sets ConvertToLumx to 0. A command line then
// moves the type to 2 and the box back to entry 1.
TEST_F(MeldPage, ChineseThirtyTwoBitBoxStartsWithTheOlderFormat) {
  host_->english = false;
  host_->native64 = false;
  Open();
  ASSERT_EQ(3, SendMessageW(Item(IDC_MERGE_TYPE), CB_GETCOUNT, 0, 0));
  wchar_t text[32] = {};
  SendMessageW(Item(IDC_MERGE_TYPE), CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(text));
  EXPECT_EQ(std::wstring(L"LUM"), text);
  EXPECT_EQ(1, SendMessageW(Item(IDC_MERGE_TYPE), CB_GETCURSEL, 0, 0));
  // As in OutputTypeCommandLineAndScreenshot, the pick is followed by a hand-sent CBN_SELCHANGE,
  // because CB_SETCURSEL alone sends none.
  SendMessageW(Item(IDC_MERGE_TYPE), CB_SETCURSEL, 0, 0);
  SendMessageW(Page(), WM_COMMAND, MAKEWPARAM(IDC_MERGE_TYPE, CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(Item(IDC_MERGE_TYPE)));
  EXPECT_EQ(1, page_->GetOutputType());
  EXPECT_EQ(0, host_->options.ConvertToLumx);
  // The command line turns the older format into the packaged one.
  page_->ApplyCommandLine(L"Meld 5 a.pdf");
  EXPECT_EQ(2, page_->GetOutputType());
  EXPECT_EQ(1, SendMessageW(Item(IDC_MERGE_TYPE), CB_GETCURSEL, 0, 0));
}

}  // namespace
