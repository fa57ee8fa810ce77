// The batch page as a window inside a test host: adding pairs with their
// refusals, removing them, the template chooser, drops, the batch start and
// the watch box, and a screenshot.
#include <gtest/gtest.h>
#include <shlobj.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ConvertTestHost.h"

#include "BatchPageRes.h"
#include "KivBatchDlg.h"

namespace {

// The page is hosted in a plain STATIC top-level window and gets host_ from ConvertTest, so its
// options, batch settings and logs are the ones each test arranges and checks.
class BatchPage : public ConvertTest {
 protected:
  // The page was built on host_.get(), so it is released, and its frame destroyed, before the base
  // teardown runs.
  void TearDown() override {
    page_.reset();
    if (frame_) DestroyWindow(frame_);
    ConvertTest::TearDown();
  }
  void Open() {
    frame_ = CreateWindowExW(0, L"STATIC", L"Batch page", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                             720, 420, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, frame_);
    // The pump after ShowPage lets the page handle its startup messages before a test reads any
    // control.
    page_.reset(new CKivBatchDlg(host_.get()));
    ASSERT_TRUE(page_->CreatePage(frame_, CPageLayout()));
    page_->ShowPage(1);
    PumpMessages();
  }
  HWND Page() const { return page_->GetHwnd(); }
  HWND List() const { return page_->List().m_hWnd; }
  HWND Item(UINT id) const { return GetDlgItem(Page(), id); }
  bool Enabled(UINT id) const { return IsWindowEnabled(Item(id)) != FALSE; }
  std::wstring ItemText(UINT id) const {
    // 600 characters holds the 260-character paths used here; anything longer would be cut.
    wchar_t text[600] = {};
    GetWindowTextW(Item(id), text, 600);
    return text;
  }
  std::wstring Cell(int row, int column) const { return page_->List().GetItemText(row, column).Str(); }
  void Click(UINT id) {
    // The click is sent as WM_COMMAND straight to the page, so it needs no focus or mouse
    // position. The pump then runs anything the handler posted.
    SendMessageW(Page(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(Item(id)));
    PumpMessages();
  }
  std::wstring Folder(const std::wstring& name) {
    // CreateDirectoryW fails quietly on an existing folder, so the same name can be asked for
    // twice and yields the same path (s5 below).
    std::wstring path = files_ / name;
    CreateDirectoryW(path.c_str(), nullptr);
    return path;
  }
  // Types a pair into the page and clicks the add button.
  void AddPair(const std::wstring& source, const std::wstring& output, const wchar_t* templ = L"LUMX") {
    // The pump lets the page react to the new edit texts before the add click reads them.
    SetWindowTextW(Item(IDC_BATCH_SOURCE), source.c_str());
    SetWindowTextW(Item(IDC_BATCH_OUTPUT), output.c_str());
    SetWindowTextW(Item(IDC_BATCH_TEMPLATE), templ);
    PumpMessages();
    Click(IDC_BATCH_ADD);
  }
  std::vector<std::wstring> MappingSources() const {
    std::vector<std::wstring> sources;
    // This reads the host's batch settings, while PageSources reads the page's own pairs; tests
    // compare both to show they stay in step.
    for (int i = 0; i < host_->batch.GetMappingCount(); ++i) sources.push_back(host_->batch.GetMapping(i)->Directory);
    return sources;
  }
  std::vector<std::wstring> PageSources() const {
    std::vector<std::wstring> sources;
    for (const auto& pair : page_->Pairs()) sources.push_back(pair->Directory);
    return sources;
  }
  void Drop(POINT point, const std::wstring& path) {
    // Block layout: the header, then the wide path, then an extra null that ends the list. Two
    // extra characters cover the path's own null and that list terminator, and GHND zero-fills so
    // the second is already zero.
    HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + (path.size() + 2) * sizeof(wchar_t));
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    drop->pFiles = sizeof(DROPFILES);
    // The point is in page client coordinates; Inside gives the centre of a control in that space.
    drop->pt = point;
    drop->fWide = TRUE;
    wcscpy(reinterpret_cast<wchar_t*>(drop + 1), path.c_str());
    GlobalUnlock(memory);
    SendMessageW(Page(), WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
    PumpMessages();
  }
  POINT Inside(UINT id) const {
    RECT rect;
    GetWindowRect(Item(id), &rect);
    POINT point = {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    ScreenToClient(Page(), &point);
    return point;
  }
  void DoubleClick(int row, int column) {
    RECT rect = {};
    // For column 0 the label rectangle is used and then narrowed to half the column width, so the
    // double-click lands in the first cell rather than past it.
    ListView_GetSubItemRect(List(), row, column, column == 0 ? LVIR_LABEL : LVIR_BOUNDS, &rect);
    if (column == 0) rect.right = rect.left + page_->List().GetColumnWidth(0) / 2;
    SendMessageW(List(), WM_LBUTTONDBLCLK, MK_LBUTTON,
                 MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2));
    PumpMessages();
  }
  // The chooser is a child of the list with a fixed id, so a null here means no chooser is open.
  HWND Chooser() const { return GetDlgItem(List(), IDC_BATCH_TEMPLATE_CHOOSER); }

  HWND frame_ = nullptr;
  std::unique_ptr<CKivBatchDlg> page_;
};

TEST_F(BatchPage, EnglishPageStartsPackagedAndAddsPairs) {
  // BatchToLumx starts at 0 and reads 1 after Open: the English page switches to packaged output
  // and hides the format switches and the watch box.
  host_->options.BatchToLumx = 0;
  Open();
  EXPECT_FALSE(IsWindowVisible(Item(IDC_BATCH_LUM)));
  EXPECT_FALSE(IsWindowVisible(Item(IDC_BATCH_LUMX)));
  EXPECT_FALSE(IsWindowVisible(Item(IDC_BATCH_WATCH)));
  EXPECT_EQ(1, host_->options.BatchToLumx);
  EXPECT_EQ(1, page_->IsLumxOutput());
  // The LUMX templates are listed; an unknown option template becomes string 326.
  EXPECT_EQ(3, SendMessageW(Item(IDC_BATCH_TEMPLATE), CB_GETCOUNT, 0, 0));
  EXPECT_STREQ(Str(326).c_str(), host_->options.LUMXTpl);
  EXPECT_EQ(0, SendMessageW(Item(IDC_BATCH_TEMPLATE), CB_GETCURSEL, 0, 0));

  const std::wstring in = Folder(L"in"), out = Folder(L"out");
  // Leading spaces and the trailing tab are trimmed before the pair is stored, since the cells
  // equal the bare paths.
  AddPair(L"  " + in + L" ", out + L"\t", L"LUMX compact");
  ASSERT_EQ(1, ListView_GetItemCount(List()));
  EXPECT_EQ(in, Cell(0, 0));
  EXPECT_EQ(out, Cell(0, 1));
  EXPECT_EQ(L"LUMX compact", Cell(0, 2));
  EXPECT_EQ(LVIS_SELECTED | LVIS_FOCUSED, ListView_GetItemState(List(), 0, LVIS_SELECTED | LVIS_FOCUSED));
  // LUMX rows have type 2; the older-format pair in the Chinese test gets 1.
  EXPECT_EQ(2, page_->List().GetRowType(0));
  ASSERT_EQ(1u, page_->Pairs().size());
  EXPECT_EQ(1, page_->Pairs()[0]->LUMXTemplate);
  ASSERT_EQ(1, host_->batch.GetMappingCount());
  EXPECT_TRUE(SamePair(*page_->Pairs()[0], *host_->batch.GetMapping(0)));
  // Equal content but different objects, so the batch settings keep their own copy of each pair.
  EXPECT_NE(page_->Pairs()[0].get(), host_->batch.GetMapping(0));
  // A successful add empties both folder edits and disables Add, while Start is enabled once a row
  // exists.
  EXPECT_EQ(L"", ItemText(IDC_BATCH_SOURCE));
  EXPECT_EQ(L"", ItemText(IDC_BATCH_OUTPUT));
  EXPECT_FALSE(Enabled(IDC_BATCH_ADD));
  EXPECT_TRUE(Enabled(IDC_BATCH_START));
  EXPECT_TRUE(seams_.boxes.empty());

  // Refusals: the source again (other case), a nested source, nested folders,
  // a missing drive; the texts stay (trimmed).
  struct Case {
    std::wstring source, output;
    UINT text;
    // Picks the expected caption: the fixed title text when true, Str(290) when false.
    bool titleCaption;
  } cases[] = {{in, Folder(L"o2"), 318, true},
               {in + L"\\sub", Folder(L"o3"), 318, true},
               {Folder(L"work"), Folder(L"work\\out"), 319, true},
               {Folder(L"s4"), L"Q:\\nothere\\out", 291, false}};
  for (const Case& c : cases) {
    seams_.boxes.clear();
    // Each refusal shows exactly one box, so one OK is queued per case; an unanswered box would
    // fail the test.
    seams_.boxAnswers.push_back(IDOK);
    AddPair(c.source, c.output);
    ASSERT_EQ(1u, seams_.boxes.size()) << c.text;
    EXPECT_EQ(Str(c.text), seams_.boxes[0].text);
    EXPECT_EQ(c.titleCaption ? L"Zelvo Tavik" : Str(290), seams_.boxes[0].caption);
    EXPECT_EQ(1, ListView_GetItemCount(List()));
    // After a refusal the typed (trimmed) source stays in its edit.
    EXPECT_EQ(c.source, ItemText(IDC_BATCH_SOURCE));
  }
  // An empty template does nothing; a missing folder on an existing drive is made.
  seams_.boxes.clear();
  // Clears the combo's selection as well, so both selection and text are empty when the add is
  // clicked.
  SendMessageW(Item(IDC_BATCH_TEMPLATE), CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  // An empty template gives no box and no row, matching the Ignore verdict in the model test.
  AddPair(Folder(L"s5"), files_ / L"made", L"");
  EXPECT_TRUE(seams_.boxes.empty());
  EXPECT_EQ(1, ListView_GetItemCount(List()));
  // The same source now succeeds because the empty-template attempt added nothing. The "made"
  // output did not exist, and the attribute check shows it was created.
  AddPair(Folder(L"s5"), files_ / L"made");
  EXPECT_EQ(2, ListView_GetItemCount(List()));
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((files_ / L"made").c_str()));
  // A template name longer than a pair holds shows on its row as the pair keeps it.
  const std::wstring longName(200, L'T');
  // A 200-character name is cut to 127, as in NewPairKeeps127TemplateCharacters, and the cell
  // shows the cut text.
  AddPair(Folder(L"s6"), Folder(L"o6"), longName.c_str());
  ASSERT_EQ(3, ListView_GetItemCount(List()));
  EXPECT_EQ(std::wstring(127, L'T'), Cell(2, 2));
  EXPECT_TRUE(SamePair(*page_->Pairs()[2], *host_->batch.GetMapping(2)));
}

TEST_F(BatchPage, RemovalSelectsTheNextRowAndEndsStaleMappings) {
  // Mappings added before Open are shown as rows when the page opens.
  for (const wchar_t* name : {L"a", L"b", L"c", L"d", L"e"})
    host_->batch.AddMapping(MakePair((files_ / name).c_str(), (files_ / L"out").c_str(), L"LUMX", 1).release());
  Open();
  ASSERT_EQ(5, ListView_GetItemCount(List()));
  ListView_SetItemState(List(), 2, LVIS_SELECTED, LVIS_SELECTED);
  ListView_SetItemState(List(), 3, LVIS_SELECTED, LVIS_SELECTED);
  // Rows 2 and 3 (c and d) go, so the rows left are a, b, e. The first removed index is 2 and 3
  // rows remain, so the selection stays on row 2, which is now e.
  Click(IDC_BATCH_REMOVE);
  ASSERT_EQ(3, ListView_GetItemCount(List()));
  EXPECT_EQ(files_ / L"e", Cell(2, 0));
  EXPECT_EQ(LVIS_SELECTED | LVIS_FOCUSED, ListView_GetItemState(List(), 2, LVIS_SELECTED | LVIS_FOCUSED));
  std::vector<std::wstring> left = {files_ / L"a", files_ / L"b", files_ / L"e"};
  EXPECT_EQ(left, PageSources());
  EXPECT_EQ(left, MappingSources());
  std::vector<std::string> ended;
  // Only EndWatch lines are kept, with their 9-character "EndWatch " prefix cut, and they must
  // name c then d.
  for (const std::string& line : Log(L"KivWatchFolder"))
    if (line.rfind("EndWatch ", 0) == 0) ended.push_back(line.substr(9));
  EXPECT_EQ((std::vector<std::string>{testsupport::Narrow(files_ / L"c"), testsupport::Narrow(files_ / L"d")}), ended);

  // Index -1 clears the selection on every row before row 2 alone is selected.
  ListView_SetItemState(List(), -1, 0, LVIS_SELECTED);
  ListView_SetItemState(List(), 2, LVIS_SELECTED, LVIS_SELECTED);
  Click(IDC_BATCH_REMOVE);
  // Removing row 2 leaves 2 rows, so the first removed index is past the end and the selection
  // falls back to row 0.
  EXPECT_EQ(LVIS_SELECTED | LVIS_FOCUSED, ListView_GetItemState(List(), 0, LVIS_SELECTED | LVIS_FOCUSED));
  EXPECT_EQ(2u, MappingSources().size());

  Click(IDC_BATCH_REMOVE_ALL);
  EXPECT_EQ(0, ListView_GetItemCount(List()));
  EXPECT_TRUE(page_->Pairs().empty());
  EXPECT_EQ(0, host_->batch.GetMappingCount());
  // With no rows, Start and Remove are both disabled.
  EXPECT_FALSE(Enabled(IDC_BATCH_START));
  EXPECT_FALSE(Enabled(IDC_BATCH_REMOVE));
}

TEST_F(BatchPage, TemplateChooserUpdatesCellPairAndMapping) {
  host_->batch.AddMapping(MakePair((files_ / L"a").c_str(), (files_ / L"o").c_str(), L"lumx COMPACT", 1).release());
  host_->batch.AddMapping(MakePair((files_ / L"b").c_str(), (files_ / L"o").c_str(), L"Best quality", 0).release());
  Open();
  ListView_SetItemState(List(), 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  // Column 0 never opens the chooser, even on the focused row.
  DoubleClick(0, 0);
  EXPECT_EQ(nullptr, Chooser());
  DoubleClick(1, 2);  // not focused: only selected and focused
  EXPECT_EQ(nullptr, Chooser());
  EXPECT_EQ(LVIS_SELECTED | LVIS_FOCUSED, ListView_GetItemState(List(), 1, LVIS_SELECTED | LVIS_FOCUSED));
  // The older-format row offers the older templates.
  DoubleClick(1, 2);
  ASSERT_NE(nullptr, Chooser());
  EXPECT_EQ(2, SendMessageW(Chooser(), CB_GETCOUNT, 0, 0));
  EXPECT_EQ(1, SendMessageW(Chooser(), CB_GETCURSEL, 0, 0));
  // Scrolling the list closes the open chooser.
  SendMessageW(List(), WM_VSCROLL, SB_LINEDOWN, 0);
  PumpMessages();

  // Row 0 lost its focus to row 1, so the first double-click focuses it again and the second opens
  // the chooser.
  DoubleClick(0, 2);
  DoubleClick(0, 2);
  HWND chooser = Chooser();
  ASSERT_NE(nullptr, chooser);
  EXPECT_EQ(3, SendMessageW(chooser, CB_GETCOUNT, 0, 0));
  EXPECT_EQ(1, SendMessageW(chooser, CB_GETCURSEL, 0, 0));
  SendMessageW(chooser, CB_SETCURSEL, 2, 0);
  // Scrolling commits the chosen entry. The cell, the page's pair and mapping 0 all read "Text
  // book", while mapping 1 keeps its template.
  SendMessageW(List(), WM_VSCROLL, SB_LINEDOWN, 0);
  PumpMessages();
  EXPECT_EQ(nullptr, Chooser());
  EXPECT_EQ(L"Text book", Cell(0, 2));
  EXPECT_STREQ(L"Text book", page_->Pairs()[0]->Template);
  EXPECT_STREQ(L"Text book", host_->batch.GetMapping(0)->Template);
  EXPECT_STREQ(L"Best quality", host_->batch.GetMapping(1)->Template);
}

TEST_F(BatchPage, DropsFillTheFolderTexts) {
  Open();
  const std::wstring folder = Folder(L"dropped");
  SetWindowTextW(Item(IDC_BATCH_SOURCE), Folder(L"src").c_str());
  PumpMessages();
  // A file dropped on the output edit is ignored: the edit stays empty and Add stays disabled.
  Drop(Inside(IDC_BATCH_OUTPUT), MakeFile(L"file.txt"));
  EXPECT_EQ(L"", ItemText(IDC_BATCH_OUTPUT));
  EXPECT_FALSE(Enabled(IDC_BATCH_ADD));
  Drop(Inside(IDC_BATCH_OUTPUT), folder);
  EXPECT_EQ(folder, ItemText(IDC_BATCH_OUTPUT));
  EXPECT_TRUE(Enabled(IDC_BATCH_ADD));
  seams_.boxAnswers.push_back(IDOK);
  // A 260-character path dropped on the source edit gives a single box with Str(251).
  Drop(Inside(IDC_BATCH_SOURCE), L"C:\\" + std::wstring(257, L'x'));
  ASSERT_EQ(1u, seams_.boxes.size());
  EXPECT_EQ(Str(251), seams_.boxes[0].text);
  EXPECT_TRUE(seams_.boxes.size() == 1);
}

TEST_F(BatchPage, StartBatchScansAndShowsTheMonitor) {
  // Only *.txt files are scanned, and the converter library must load for a scan to start.
  host_->inputMasks = {L"*.txt"};
  ASSERT_TRUE(host_->converter.Load((testsupport::ProgramDir() + L"Ferrywell.dll").c_str()));
  Open();
  const std::wstring in = Folder(L"in"), out = Folder(L"out");
  MakeFile(L"in\\one.txt", "one");
  MakeFile(L"in\\two.txt", "two");
  AddPair(in, out);
  ASSERT_EQ(1, ListView_GetItemCount(List()));
  Click(IDC_BATCH_START);
  // Start shows the monitor once and disables Add and Start while the scan runs.
  EXPECT_EQ(1, host_->monitorShown);
  EXPECT_FALSE(Enabled(IDC_BATCH_ADD));
  EXPECT_FALSE(Enabled(IDC_BATCH_START));
  // Removing the pair while the scan runs leaves the scan its own copy.
  Click(IDC_BATCH_REMOVE_ALL);
  // The scan runs on its own thread, so the test waits before reading scannedJobs and the boxes.
  host_->GetJobQueueManage()->WaitForScans();
  EXPECT_TRUE(seams_.boxes.empty());
  std::vector<std::wstring> queued = host_->scannedJobs;
  // Sorted because the order in which files are scanned is not fixed.
  std::sort(queued.begin(), queued.end());
  EXPECT_EQ((std::vector<std::wstring>{files_ / L"in\\one.txt", files_ / L"in\\two.txt"}), queued);
}

TEST_F(BatchPage, FailedScanStartShowsTheMessageAndKeepsThePage) {
  Open();
  AddPair(Folder(L"in"), Folder(L"out"));
  // Installed after the pair is added, so only the start click meets this starter. It fails with
  // ERROR_NOT_ENOUGH_MEMORY and returns null, so no scan thread begins.
  host_->GetJobQueueManage()->SetThreadStarter([](LPTHREAD_START_ROUTINE, void*) -> HANDLE {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  });
  SetWindowTextW(Item(IDC_BATCH_SOURCE), L"kept");
  PumpMessages();
  seams_.boxAnswers.push_back(IDOK);
  Click(IDC_BATCH_START);
  ASSERT_EQ(1u, seams_.boxes.size());
  CString expected;
  // The expected text is format string 160 filled with string 284 and the error code.
  expected.Format(Str(160).c_str(), Str(284).c_str(), ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_EQ(expected.Str(), seams_.boxes[0].text);
  EXPECT_EQ(Str(255), seams_.boxes[0].caption);
  EXPECT_EQ(0, host_->monitorShown);
  // The page keeps the typed source, shows no monitor, leaves Start enabled and reports no scan
  // running.
  EXPECT_EQ(L"kept", ItemText(IDC_BATCH_SOURCE));
  EXPECT_TRUE(Enabled(IDC_BATCH_START));
  EXPECT_FALSE(host_->GetJobQueueManage()->IsScanning());
}

TEST_F(BatchPage, WatchBoxFollowsIntoTheBatchSettings) {
  ASSERT_TRUE(host_->converter.Load((testsupport::ProgramDir() + L"Ferrywell.dll").c_str()));
  Open();
  AddPair(Folder(L"in"), Folder(L"out"));
  // The watch box is hidden on the English page, so the test shows it before checking it.
  ShowWindow(Item(IDC_BATCH_WATCH), SW_SHOW);
  SendMessageW(Item(IDC_BATCH_WATCH), BM_SETCHECK, BST_CHECKED, 0);
  seams_.boxAnswers.push_back(IDOK);
  Click(IDC_BATCH_WATCH);
  // Turning the watch on shows one box with Str(329). Turning it off queues no answer, so a second
  // box there would fail the test.
  ASSERT_EQ(1u, seams_.boxes.size());
  EXPECT_EQ(Str(329), seams_.boxes[0].text);
  EXPECT_EQ(1, page_->IsWatchChecked());
  EXPECT_EQ(1, host_->batch.WatchFolder);
  SendMessageW(Item(IDC_BATCH_WATCH), BM_SETCHECK, BST_UNCHECKED, 0);
  Click(IDC_BATCH_WATCH);
  EXPECT_EQ(0, host_->batch.WatchFolder);
  // Waits for scans so the log holds every watch call before it is read.
  host_->GetJobQueueManage()->WaitForScans();
  const std::string in = testsupport::Narrow(files_ / L"in");
  std::vector<std::string> calls;
  for (const std::string& line : Log(L"KivWatchFolder"))
    if (line.rfind("BeginWatch ", 0) == 0 || line.rfind("EndWatch ", 0) == 0) calls.push_back(line);
  // Exactly one BeginWatch and one EndWatch, both for the input folder.
  EXPECT_EQ((std::vector<std::string>{"BeginWatch " + in, "EndWatch " + in}), calls);
}

TEST_F(BatchPage, ChineseThirtyTwoBitSystemChoosesTheOlderFormat) {
  // Non-English on a 32-bit system: BatchToLumx stays 0 and the older-format switch shows,
  // checked.
  host_->english = false;
  host_->native64 = false;
  host_->options.BatchToLumx = 0;
  lstrcpyW(host_->options.ParamTpl, L"Best quality");
  Open();
  EXPECT_TRUE(IsWindowVisible(Item(IDC_BATCH_LUM)));
  EXPECT_EQ(BST_CHECKED, SendMessageW(Item(IDC_BATCH_LUM), BM_GETCHECK, 0, 0));
  EXPECT_EQ(0, page_->IsLumxOutput());
  // The older list has 2 templates, with ParamTpl's "Best quality" selected at index 1.
  EXPECT_EQ(2, SendMessageW(Item(IDC_BATCH_TEMPLATE), CB_GETCOUNT, 0, 0));
  EXPECT_EQ(1, SendMessageW(Item(IDC_BATCH_TEMPLATE), CB_GETCURSEL, 0, 0));
  AddPair(Folder(L"in"), Folder(L"out"), L"Best quality");
  ASSERT_EQ(1u, page_->Pairs().size());
  EXPECT_EQ(1, page_->List().GetRowType(0));
  EXPECT_EQ(0, page_->Pairs()[0]->LUMXTemplate);
  // The packaged switch lists the LUMX templates for the next pair.
  SendMessageW(Item(IDC_BATCH_LUMX), BM_CLICK, 0, 0);
  PumpMessages();
  EXPECT_EQ(1, host_->options.BatchToLumx);
  EXPECT_EQ(3, SendMessageW(Item(IDC_BATCH_TEMPLATE), CB_GETCOUNT, 0, 0));
  AddPair(Folder(L"in2"), Folder(L"out"), L"LUMX");
  EXPECT_EQ(2, page_->List().GetRowType(1));
}

TEST_F(BatchPage, EnterAddsFromTheFolderEditsAndEscapeIsKept) {
  Open();
  // Focuses a control and passes a WM_KEYDOWN through the page's PreTranslateMessage, returning
  // whether the page took the key.
  auto key = [&](HWND focus, WPARAM code) {
    SetFocus(focus);
    // Aggregate order: window, message, key code, lParam.
    MSG message = {focus, WM_KEYDOWN, code, 0};
    return static_cast<CWnd*>(page_.get())->PreTranslateMessage(&message);
  };
  SetWindowTextW(Item(IDC_BATCH_SOURCE), Folder(L"in").c_str());
  SetWindowTextW(Item(IDC_BATCH_OUTPUT), Folder(L"out").c_str());
  PumpMessages();
  // Enter in a folder edit is taken and adds the pair from the two edits.
  EXPECT_TRUE(key(Item(IDC_BATCH_OUTPUT), VK_RETURN));
  EXPECT_EQ(1, ListView_GetItemCount(List()));
  // Escape is taken too, but an ordinary letter is left for the edit.
  EXPECT_TRUE(key(Item(IDC_BATCH_SOURCE), VK_ESCAPE));
  EXPECT_FALSE(key(Item(IDC_BATCH_SOURCE), 'A'));
}

TEST_F(BatchPage, ScreenshotWithThreePairs) {
  // These paths are only shown in the list and are never created.
  for (const wchar_t* name : {L"Reports", L"Letters", L"Scans"})
    host_->batch.AddMapping(
        MakePair((L"C:\\Documents\\" + std::wstring(name)).c_str(), L"C:\\Books", L"LUMX", 1).release());
  Open();
  EXPECT_TRUE(SaveScreenshot(frame_, L"ui-batch"));
}

}  // namespace
