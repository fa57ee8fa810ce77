// The split page as a window inside a test host: the result list's cell
// editor and its corrections, keys, buttons and the result menu, filling
// from a job, the format options and a screenshot.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConvertTestHost.h"

#include "SplitPageRes.h"
#include "JobChains.h"
#include "KivUnBindDlg.h"

namespace {

class SplitPage : public ConvertTest {
 protected:
  // The page object is released while its parent frame still exists, and the frame is destroyed
  // after it; then the base fixture's teardown runs.
  void TearDown() override {
    page_.reset();
    if (frame_) DestroyWindow(frame_);
    ConvertTest::TearDown();
  }
  // A fatal ASSERT here leaves only Open, not the calling test. The pump at the end lets the
  // messages sent during creation and ShowPage(1) be handled before a test reads any control.
  void Open() {
    frame_ = CreateWindowExW(0, L"STATIC", L"Split page", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                             720, 420, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, frame_);
    page_.reset(new CKivUnBindDlg(host_.get()));
    ASSERT_TRUE(page_->CreatePage(frame_, CPageLayout()));
    page_->ShowPage(1);
    PumpMessages();
  }
  HWND Page() const { return page_->GetHwnd(); }
  HWND List() const { return page_->List().m_hWnd; }
  HWND Item(UINT id) const { return GetDlgItem(Page(), id); }
  bool Enabled(UINT id) const { return IsWindowEnabled(Item(id)) != FALSE; }
  // Reads at most 599 characters plus the terminator; longer text comes back cut.
  std::wstring ItemText(HWND window) const {
    wchar_t text[600] = {};
    GetWindowTextW(window, text, 600);
    return text;
  }
  std::wstring Cell(int row, int column) const { return page_->List().GetItemText(row, column).Str(); }
  // Joins columns 0 to 2 of each row with single spaces, e.g. "Report-1.lumx 1 1", so a whole list
  // can be checked in one expectation.
  std::vector<std::wstring> Rows() const {
    std::vector<std::wstring> rows;
    for (int i = 0; i < ListView_GetItemCount(List()); ++i)
      rows.push_back(Cell(i, 0) + L" " + Cell(i, 1) + L" " + Cell(i, 2));
    return rows;
  }
  // Sets the text directly rather than typing it, then pumps so the page sees the change
  // notification before the next step.
  void Type(UINT id, const std::wstring& text) {
    SetWindowTextW(Item(id), text.c_str());
    PumpMessages();
  }
  // Delivers the same WM_COMMAND a button click would, with the button's handle as the sender,
  // straight to the page.
  void Click(UINT id) {
    SendMessageW(Page(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(Item(id)));
    PumpMessages();
  }
  // Queues files_ / name as the answer to the next file prompt, then clicks Add.
  void AddRow(const std::wstring& name) {
    seams_.fileAnswers.push_back(files_ / name);
    Click(IDC_SPLIT_ADD);
  }
  // Calls the page's PreTranslateMessage directly, through CWnd, with a keydown addressed to the
  // focused window; the result tells whether the page consumed the key.
  bool Key(HWND focus, WPARAM key) {
    SetFocus(focus);
    MSG message = {focus, WM_KEYDOWN, key, 0};
    return static_cast<CWnd*>(page_.get())->PreTranslateMessage(&message);
  }
  // Clears selection and focus on every row (-1), then sets both on the one row. The editor opens
  // only on the focused row.
  void Focus(int row) {
    ListView_SetItemState(List(), -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_SetItemState(List(), row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  }
  // Aims at the middle of the sub-item, e.g. bounds left 100 and right 200 give x 150.
  void DoubleClick(int row, int column) {
    RECT rect = {};
    ListView_GetSubItemRect(List(), row, column, LVIR_BOUNDS, &rect);
    SendMessageW(List(), WM_LBUTTONDBLCLK, MK_LBUTTON,
                 MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2));
    PumpMessages();
  }
  HWND Editor() const { return GetDlgItem(List(), IDC_SPLIT_CELL_EDITOR); }
  // Opens the editor over a page cell of row, types and ends the edit by
  // scrolling the list (or with Escape).
  void Edit(int row, int column, const wchar_t* text, bool escape = false) {
    Focus(row);
    DoubleClick(row, column);
    HWND editor = Editor();
    // A failed ASSERT returns from Edit only; the row and column are streamed to show which edit
    // failed.
    ASSERT_NE(nullptr, editor) << row << " " << column;
    SetWindowTextW(editor, text);
    // Escape discards the typed text, while a scroll ends the edit and keeps it. In both cases the
    // editor must be gone afterwards.
    if (escape)
      SendMessageW(editor, WM_CHAR, VK_ESCAPE, 0);
    else
      SendMessageW(List(), WM_VSCROLL, SB_LINEDOWN, 0);
    PumpMessages();
    EXPECT_EQ(nullptr, Editor());
  }

  HWND frame_ = nullptr;
  std::unique_ptr<CKivUnBindDlg> page_;
};

TEST_F(SplitPage, CellEditsKeepTheRangesValid) {
  Open();
  Type(IDC_SPLIT_SOURCE, MakeFile(L"Report.pdf"));
  for (const wchar_t* name : {L"Report-1.lumx", L"Report-2.lumx", L"Report-3.lumx"}) AddRow(name);
  // Each added row starts on the page after the previous row's start, and the last row runs to the
  // end (-1): three rows give 1..1, 2..2, 3..-1.
  ASSERT_EQ((std::vector<std::wstring>{L"Report-1.lumx 1 1", L"Report-2.lumx 2 2", L"Report-3.lumx 3 -1"}), Rows());

  // The file-name column and an unfocused row open nothing.
  Focus(0);
  DoubleClick(0, 0);
  EXPECT_EQ(nullptr, Editor());
  // Focus is still on row 0, so a double click on row 1 opens nothing.
  DoubleClick(1, 2);
  EXPECT_EQ(nullptr, Editor());

  // Row 1 ends up as 5..8.
  Edit(1, 2, L"8");
  Edit(1, 1, L"5");
  EXPECT_EQ(L"Report-2.lumx 5 8", Rows()[1]);
  // Row 0 now ends at 10, so each later row is pushed past it. Row 1 (5..8) becomes 11..11, and
  // row 2 starts at 12.
  Edit(0, 2, L"10");
  EXPECT_EQ((std::vector<std::wstring>{L"Report-1.lumx 1 10", L"Report-2.lumx 11 11", L"Report-3.lumx 12 -1"}),
            Rows());
  // -1 stays valid on the last row.
  Edit(2, 2, L"-1");
  EXPECT_EQ(L"-1", Cell(2, 2));
  // A first page of 0 is raised to 1.
  Edit(0, 1, L"0");
  EXPECT_EQ(L"1", Cell(0, 1));
  // 2000000 is capped to 1000000.
  Edit(2, 1, L"2000000");
  EXPECT_EQ(L"1000000", Cell(2, 1));
  Edit(1, 1, L"3", true);
  EXPECT_EQ(L"11", Cell(1, 1));
  // The model follows the cells.
  EXPECT_EQ(L"1000000", page_->Model().rows[2].cells[1].Str());
  // The edits leave row 1 selected and focused.
  EXPECT_EQ(LVIS_SELECTED | LVIS_FOCUSED, ListView_GetItemState(List(), 1, LVIS_SELECTED | LVIS_FOCUSED));
}

TEST_F(SplitPage, KeysButtonsAndTheResultMenu) {
  Open();
  // On an empty page these four controls start disabled.
  for (UINT id : {1018u, 1019u, 1020u, 1036u}) EXPECT_FALSE(Enabled(id)) << id;
  // Enter with submit disabled does nothing.
  EXPECT_TRUE(Key(Item(IDC_SPLIT_SOURCE), VK_RETURN));
  EXPECT_TRUE(seams_.boxes.empty());

  const std::wstring source = MakeFile(L"Report.pdf");
  Type(IDC_SPLIT_SOURCE, source);
  EXPECT_TRUE(Enabled(IDC_SPLIT_ADD));
  // With a source and no rows the menu offers Add only.
  seams_.menuAnswers.push_back(0);
  // The right-click notification is sent to the page as the list would send it.
  NMHDR notify = {List(), IDC_SPLIT_LIST, static_cast<UINT>(NM_RCLICK)};
  SendMessageW(Page(), WM_NOTIFY, IDC_SPLIT_LIST, reinterpret_cast<LPARAM>(&notify));
  ASSERT_EQ(1u, seams_.menuCalls.size());
  for (const auto& item : seams_.menuCalls[0].items) EXPECT_EQ(item.id == IDM_SPLIT_ADD, item.enabled) << item.id;

  AddRow(L"Report-1.lumx");
  AddRow(L"Report-2.lumx");
  AddRow(L"Report-3.lumx");
  EXPECT_TRUE(Enabled(IDC_SPLIT_SUBMIT));
  EXPECT_TRUE(Enabled(IDC_SPLIT_REMOVE));
  seams_.menuAnswers.push_back(IDM_SPLIT_CLEAR);
  SendMessageW(Page(), WM_NOTIFY, IDC_SPLIT_LIST, reinterpret_cast<LPARAM>(&notify));
  ASSERT_EQ(2u, seams_.menuCalls.size());
  // With rows present every menu item is enabled, and the queued answer picks Clear.
  for (const auto& item : seams_.menuCalls[1].items) EXPECT_TRUE(item.enabled) << item.id;
  // The pump lets the chosen Clear take effect before the list is counted.
  PumpMessages();
  EXPECT_EQ(0, ListView_GetItemCount(List()));
  EXPECT_FALSE(Enabled(IDC_SPLIT_SUBMIT));

  AddRow(L"Report-1.lumx");
  AddRow(L"Report-2.lumx");
  AddRow(L"Report-3.lumx");
  // Delete removes the selected rows only while the list has the focus.
  ListView_SetItemState(List(), -1, 0, LVIS_SELECTED);
  ListView_SetItemState(List(), 0, LVIS_SELECTED, LVIS_SELECTED);
  ListView_SetItemState(List(), 1, LVIS_SELECTED, LVIS_SELECTED);
  // With the cover field focused, Delete is not consumed and all three rows stay.
  EXPECT_FALSE(Key(Item(IDC_SPLIT_COVER), VK_DELETE));
  EXPECT_EQ(3, ListView_GetItemCount(List()));
  // Rows 0 and 1 go; the remaining row keeps its pages 3..-1 and becomes selected.
  EXPECT_TRUE(Key(List(), VK_DELETE));
  EXPECT_EQ((std::vector<std::wstring>{L"Report-3.lumx 3 -1"}), Rows());
  EXPECT_EQ(LVIS_SELECTED, ListView_GetItemState(List(), 0, LVIS_SELECTED));

  // Enter in the source field submits once; the page empties and the
  // monitor comes up.
  EXPECT_TRUE(Key(Item(IDC_SPLIT_SOURCE), VK_RETURN));
  ASSERT_EQ(1u, host_->submissions.size());
  EXPECT_EQ(3, host_->submissions[0].kind);
  EXPECT_EQ(1, host_->monitorShown);
  EXPECT_EQ(0, ListView_GetItemCount(List()));
  EXPECT_EQ(L"", ItemText(Item(IDC_SPLIT_SOURCE)));
  EXPECT_FALSE(Enabled(IDC_SPLIT_SUBMIT));
  // The emptied page has submit disabled, so a second Enter is consumed without a new submission.
  EXPECT_TRUE(Key(Item(IDC_SPLIT_SOURCE), VK_RETURN));
  EXPECT_EQ(1u, host_->submissions.size());
}

TEST_F(SplitPage, FilledFromAJobAndScreenshot) {
  host_->english = true;
  const std::string source = testsupport::Narrow(MakeFile(L"Annual report.pdf"));
  const std::string cover = testsupport::Narrow(MakeFile(L"Front.jpg"));
  CLumJob* jobs = nullptr;
  // tail always points at the last next link, so the jobs chain in the order 1, 2, 3.
  CLumJob** tail = &jobs;
  const struct {
    const char* name;
    int first, last;
  } rows[] = {{"Annual report-1.lum", 1, 12}, {"Annual report-2.lum", 13, 40}, {"Annual report-3.lum", 41, -1}};
  for (const auto& row : rows) {
    auto* job = new CLumJob;
    // The output path is files_.Path() with the name appended as is.
    SetRecordTextAnsi(job->outputPath, (testsupport::Narrow(files_.Path()) + row.name).c_str());
    job->items = new CPsFileItem;
    SetRecordTextAnsi(job->items->path, source.c_str());
    job->items->firstPage = row.first;
    job->items->lastPage = row.last;
    *tail = job;
    tail = &job->next;
  }
  auto* ps = new CPsJob;
  SetRecordTextAnsi(ps->sourcePath, source.c_str());
  SetRecordTextAnsi(ps->templateName, "lumx compact");
  SetRecordTextAnsi(ps->coverPath, cover.c_str());

  Open();
  // On this host both format buttons start hidden.
  EXPECT_FALSE(IsWindowVisible(Item(IDC_SPLIT_LUM)));
  EXPECT_FALSE(IsWindowVisible(Item(IDC_SPLIT_LUMX)));
  // Both chains are freed right after filling, so everything checked below was copied into the
  // page.
  page_->FillFromJob(jobs, ps, nullptr);
  PumpMessages();
  FreeLumJobChain(jobs);
  FreePsJobChain(ps);

  // The .lum names come back with the .lumx extension.
  EXPECT_EQ((std::vector<std::wstring>{L"Annual report-1.lumx 1 12", L"Annual report-2.lumx 13 40",
                                       L"Annual report-3.lumx 41 -1"}),
            Rows());
  EXPECT_EQ(source, testsupport::Narrow(ItemText(Item(IDC_SPLIT_SOURCE))));
  EXPECT_EQ(cover, testsupport::Narrow(ItemText(Item(IDC_SPLIT_COVER))));
  // The template name is shown as "LUMX compact".
  EXPECT_EQ(L"LUMX compact", ItemText(Item(IDC_SPLIT_TEMPLATE)));
  EXPECT_TRUE(IsWindowVisible(Item(IDC_SPLIT_COVER)));
  EXPECT_TRUE(Enabled(IDC_SPLIT_COVER_EVERY));
  EXPECT_TRUE(Enabled(IDC_SPLIT_SUBMIT));
  EXPECT_EQ(Str(331), ItemText(Page()));
  // Filling raised no message box.
  EXPECT_TRUE(seams_.boxes.empty());
  EXPECT_TRUE(SaveScreenshot(frame_, L"ui-split"));
}

TEST_F(SplitPage, FormatOptionsOnAChineseThirtyTwoBitSystem) {
  host_->english = false;
  host_->native64 = false;
  // With ConvertToLumx set, the newer format's button starts checked.
  host_->options.ConvertToLumx = 1;
  Open();
  EXPECT_TRUE(IsWindowVisible(Item(IDC_SPLIT_LUM)));
  EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(Page(), IDC_SPLIT_LUMX));
  Type(IDC_SPLIT_SOURCE, MakeFile(L"Report.pdf"));
  AddRow(L"Report-1.lumx");
  AddRow(L"Report-2.lumx");
  // CheckDlgButton alone sends no notification, so the Click below tells the page about the
  // switch.
  CheckDlgButton(Page(), IDC_SPLIT_LUMX, BST_UNCHECKED);
  CheckDlgButton(Page(), IDC_SPLIT_LUM, BST_CHECKED);
  Click(IDC_SPLIT_LUM);
  // Switching format renames every row's file to .lum and keeps the page ranges.
  EXPECT_EQ((std::vector<std::wstring>{L"Report-1.lum 1 1", L"Report-2.lum 2 -1"}), Rows());
  // Each row's item data points at the row's full file path as a wide string.
  LVITEMW item = {};
  item.mask = LVIF_PARAM;
  item.iItem = 1;
  ListView_GetItem(List(), &item);
  EXPECT_EQ(files_ / L"Report-2.lum", std::wstring(reinterpret_cast<const wchar_t*>(item.lParam)));
  EXPECT_EQ(Str(330), ItemText(Page()));
  // The older format's list; no entry matched the remembered name, which
  // becomes the standard one.
  EXPECT_EQ(2, SendMessageW(Item(IDC_SPLIT_TEMPLATE), CB_GETCOUNT, 0, 0));
  EXPECT_EQ(Str(241), std::wstring(host_->options.ParamTpl));
  // The chosen format is written back to the options as 0.
  EXPECT_EQ(0, host_->options.ConvertToLumx);
}

}  // namespace
