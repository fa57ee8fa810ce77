// The convert page as a window inside a test host: its format boxes, a
// submission through the Convert button, drops, and a screenshot.
#include <gtest/gtest.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "KivConvertDlg.h"

#include "ConvertPageRes.h"
#include "ConvertTestHost.h"
#include "DataFolders.h"
#include "QueuedJob.h"

namespace {

using testsupport::ProgramDir;

// Shows the real convert page inside a plain top-level window. Tests that need it call Open, and
// TearDown takes the page down before its frame.
class ConvertPage : public ConvertTest {
 protected:
  // The page object is released first, while its parent window still exists. Then the frame is
  // destroyed and the base fixture's own tear-down runs.
  void TearDown() override {
    page_.reset();
    if (frame_) DestroyWindow(frame_);
    ConvertTest::TearDown();
  }
  void Open() {
    // A visible top-level STATIC window of 720 by 420 serves as the frame; WS_CLIPCHILDREN keeps
    // it from painting over the page.
    frame_ = CreateWindowExW(0, L"STATIC", L"Convert page", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                             720, 420, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, frame_);
    page_.reset(new CKivConvertDlg(host_.get()));
    // The page is built with the default layout. The ASSERTs here end only Open, so a caller keeps
    // running if the page was not created.
    ASSERT_TRUE(page_->CreatePage(frame_, CPageLayout()));
    page_->ShowPage(1);
    // Pumping lets the page handle the messages its creation and showing queued, before the test
    // reads it.
    PumpMessages();
  }
  HWND Item(UINT id) const { return GetDlgItem(page_->GetHwnd(), id); }
  std::wstring ItemText(UINT id) const {
    // Text longer than 599 characters is cut short.
    wchar_t text[600] = {};
    GetWindowTextW(Item(id), text, 600);
    return text;
  }
  void Type(UINT id, const std::wstring& text) {
    // Setting the text makes the edit notify the page, and the pump delivers that notification
    // before the caller reads the result.
    SetWindowTextW(Item(id), text.c_str());
    PumpMessages();
  }
  void Click(UINT id) {
    // Sends the click notification directly, with the button's own handle, as the button would. It
    // does not change a check box's state, so callers set that first.
    SendMessageW(page_->GetHwnd(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(Item(id)));
    PumpMessages();
  }
  bool Visible(UINT id) const { return IsWindowVisible(Item(id)) != FALSE; }
  // A point inside the control, in page coordinates.
  POINT Inside(UINT id) const {
    RECT rect;
    GetWindowRect(Item(id), &rect);
    // Takes the centre of the control's screen rectangle and maps it into the page's client area.
    POINT point = {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    ScreenToClient(page_->GetHwnd(), &point);
    return point;
  }
  // Drops files on the page at point as the shell does.
  void Drop(POINT point, const std::vector<std::wstring>& paths) {
    // The block is the DROPFILES header, then each path with its terminating NUL, then one extra
    // NUL that ends the list; chars starts at 1 for that last NUL. Paths "C:\a" and "C:\bc" need 1
    // + 5 + 6 = 12 characters.
    size_t chars = 1;
    for (const auto& path : paths) chars += path.size() + 1;
    // GHND gives moveable, zeroed memory, so every terminator is already zero.
    HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + chars * sizeof(wchar_t));
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    // The paths start right after the header and are wide characters, as fWide says.
    drop->pFiles = sizeof(DROPFILES);
    drop->pt = point;
    drop->fWide = TRUE;
    auto* text = reinterpret_cast<wchar_t*>(drop + 1);
    for (const auto& path : paths) {
      wcscpy(text, path.c_str());
      text += path.size() + 1;
    }
    GlobalUnlock(memory);
    // Only the handle is sent; the drop point travels inside the block.
    SendMessageW(page_->GetHwnd(), WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
    PumpMessages();
  }

  HWND frame_ = nullptr;
  std::unique_ptr<CKivConvertDlg> page_;
};

// Lets the page's template be built without the page class: it returns TRUE for WM_INITDIALOG and
// FALSE for every other message.
INT_PTR CALLBACK Quiet(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

// The page's template in both libraries, made as a child to read its controls.
TEST_F(ConvertPage, TemplateHoldsThePageControls) {
  // A hidden popup window parents the template page; it is destroyed at the end.
  HWND parent = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  // style holds the bits the control must have; 0 means only its class name is checked.
  const struct {
    int id;
    const wchar_t* className;
    DWORD style;
  } controls[] = {{IDC_CONVERT_SOURCE, L"Edit", 0}, {IDC_CONVERT_BROWSE_SOURCE, L"Button", BS_OWNERDRAW},
                  {IDC_CONVERT_OUTPUT, L"Edit", 0}, {IDC_CONVERT_BROWSE_OUTPUT, L"Button", BS_OWNERDRAW},
                  {IDC_CONVERT_COVER, L"Edit", 0}, {IDC_CONVERT_BROWSE_COVER, L"Button", BS_OWNERDRAW},
                  {IDC_CONVERT_TEMPLATE, L"ComboBox", CBS_DROPDOWN},
                  {IDC_CONVERT_MANAGE_TEMPLATES, L"Button", BS_OWNERDRAW},
                  {IDC_CONVERT_LUM, L"Button", BS_AUTOCHECKBOX}, {IDC_CONVERT_LUMX, L"Button", BS_AUTOCHECKBOX},
                  {IDC_CONVERT_SUBMIT, L"Button", BS_OWNERDRAW}, {IDC_CONVERT_MERGE_DOC, L"Edit", 0},
                  {IDC_CONVERT_BROWSE_MERGE_DOC, L"Button", BS_OWNERDRAW}, {IDC_CONVERT_ATTACHMENTS, L"Edit", 0},
                  {IDC_CONVERT_BROWSE_ATTACHMENTS, L"Button", BS_OWNERDRAW},
                  {IDC_CONVERT_ADVANCED, L"Button", BS_OWNERDRAW}, {IDC_CONVERT_MERGE_DOC_LABEL, L"Static", 0},
                  {IDC_CONVERT_ATTACHMENTS_LABEL, L"Static", 0}};
  // Each resource library is loaded by name and the template is built from it. The page is then
  // destroyed and the library freed before the next library is loaded.
  for (const wchar_t* name : {L"LexpackEN.dll", L"LexpackZH.dll"}) {
    SCOPED_TRACE(testsupport::Narrow(name));
    HMODULE library = LoadLibraryW(name);
    HWND page = CreateDialogParamW(library, MAKEINTRESOURCEW(IDD_CONVERT_PAGE), parent, &Quiet, 0);
    ASSERT_NE(nullptr, page);
    EXPECT_TRUE(GetWindowLongW(page, GWL_STYLE) & WS_CHILD);
    for (const auto& control : controls) {
      HWND item = GetDlgItem(page, control.id);
      ASSERT_NE(nullptr, item) << control.id;
      wchar_t className[64] = {};
      GetClassNameW(item, className, 64);
      EXPECT_EQ(0, lstrcmpiW(className, control.className)) << control.id;
      // Masking with the expected bits passes when all of them are set, whatever else the style
      // holds.
      EXPECT_EQ(control.style, static_cast<DWORD>(GetWindowLongW(item, GWL_STYLE)) & control.style) << control.id;
    }
    DestroyWindow(page);
    FreeLibrary(library);
  }
  DestroyWindow(parent);
}

TEST_F(ConvertPage, FormatBoxesFollowLanguageAndPlatform) {
  // With either English or native 64-bit, the format boxes are hidden and the output is packaged.
  // Otherwise the boxes show and ConvertToLumx decides the format.
  const struct {
    bool english, native64;
    int convertToLumx;
    bool boxesShown, packaged;
  } cases[] = {
      {true, false, 0, false, true},
      {false, true, 0, false, true},
      {false, false, 0, true, false},
      {false, false, 1, true, true},
  };
  // The same pdf source is typed in every case.
  const std::wstring source = MakeFile(L"report.pdf");
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.english << c.native64 << c.convertToLumx);
    host_->english = c.english;
    host_->native64 = c.native64;
    host_->options.ConvertToLumx = c.convertToLumx;
    // Each case sets the host first and then opens a new page on it.
    Open();
    EXPECT_EQ(c.boxesShown, Visible(IDC_CONVERT_LUM));
    EXPECT_EQ(c.boxesShown, Visible(IDC_CONVERT_LUMX));
    EXPECT_EQ(c.packaged, page_->Model().IsPackaged());
    for (UINT hidden : {1011u, 1012u, 1014u, 1015u, 1016u, 1071u, 1087u}) EXPECT_FALSE(Visible(hidden)) << hidden;
    // With no source yet, the Convert button is off.
    EXPECT_FALSE(IsWindowEnabled(Item(IDC_CONVERT_SUBMIT)));
    // Typing a source that exists names the output after it, in the format chosen.
    Type(IDC_CONVERT_SOURCE, source);
    EXPECT_EQ(files_.Path() + (c.packaged ? L"report.lumx" : L"report.lum"), ItemText(IDC_CONVERT_OUTPUT));
    EXPECT_TRUE(IsWindowEnabled(Item(IDC_CONVERT_SUBMIT)));
    if (c.boxesShown && !c.packaged) {
      // The older format lists its own templates; switching back lists the packaged ones.
      EXPECT_EQ(L"Standard template", ItemText(IDC_CONVERT_TEMPLATE));
      // Click only sends the notification, so the check states are set by hand first to match a
      // real click on LUMX.
      SendMessageW(Item(IDC_CONVERT_LUMX), BM_SETCHECK, BST_CHECKED, 0);
      SendMessageW(Item(IDC_CONVERT_LUM), BM_SETCHECK, BST_UNCHECKED, 0);
      Click(IDC_CONVERT_LUMX);
      EXPECT_TRUE(page_->Model().IsPackaged());
      EXPECT_EQ(1, host_->options.ConvertToLumx);
      EXPECT_EQ(files_.Path() + L"report.lumx", ItemText(IDC_CONVERT_OUTPUT));
      // The template box then shows the packaged list's entry.
      EXPECT_EQ(L"LUMX", ItemText(IDC_CONVERT_TEMPLATE));
    }
    // The page and frame are taken down at the end of each case so the next Open starts fresh.
    // frame_ is reset so TearDown does not destroy it a second time.
    page_.reset();
    DestroyWindow(frame_);
    frame_ = nullptr;
  }
}

TEST_F(ConvertPage, ConvertQueuesTheJobWithItsCover) {
  // The converter plug-in is loaded from the program folder; its log is read below to confirm the
  // cover was made.
  ASSERT_TRUE(host_->converter.Load((ProgramDir() + L"Ferrywell.dll").c_str()));
  const std::wstring source = MakeFile(L"essay.txt");
  const std::wstring cover = MakeFile(L"Front page.jpg");
  Open();
  Type(IDC_CONVERT_SOURCE, source);
  Type(IDC_CONVERT_COVER, cover);
  // The template text is set without pumping; the click below still picks it up.
  SetWindowTextW(Item(IDC_CONVERT_TEMPLATE), L"LUMX compact");
  Click(IDC_CONVERT_SUBMIT);

  ASSERT_EQ(1u, host_->submissions.size());
  const Submitted& s = host_->submissions[0];
  const std::wstring output = files_.Path() + L"essay.lumx";
  CString work;
  ASSERT_TRUE(GetWorkTempFolder(work));
  // The cover is turned into a bitmap in the work folder, named after the cover's base name plus
  // "-cover.bmp".
  const std::wstring bitmap = work.Str() + L"Front page-cover.bmp";
  EXPECT_EQ(1, s.lumJobCount);
  EXPECT_EQ(output, s.output);
  EXPECT_EQ(1, s.packagedOutput);
  EXPECT_EQ(bitmap, s.coverBitmap);
  // The cover comes first as a one-page item (first 1, last 1) with the cover flag. The source
  // follows from its first page, with last -1 and no flag.
  ASSERT_EQ(2u, s.items.size());
  EXPECT_EQ(cover, s.items[0].path);
  EXPECT_EQ(1, s.items[0].first);
  EXPECT_EQ(1, s.items[0].last);
  EXPECT_EQ(1, s.items[0].cover);
  EXPECT_EQ(source, s.items[1].path);
  EXPECT_EQ(1, s.items[1].first);
  EXPECT_EQ(-1, s.items[1].last);
  EXPECT_EQ(0, s.items[1].cover);
  EXPECT_EQ((std::vector<std::pair<std::wstring, std::wstring>>{{source, L"LUMX compact"}}), s.psJobs);
  EXPECT_FALSE(s.hasMerge);
  // With no attachments, the job still carries one empty attachment entry.
  EXPECT_EQ(std::vector<std::wstring>{L""}, s.attachments);
  EXPECT_EQ(source, s.sourceItem);
  EXPECT_EQ(L"LUMX compact", s.sourceTemplate);
  EXPECT_EQ(output, s.targetItem);
  EXPECT_EQ(0, s.extra);
  EXPECT_EQ(1, s.kind);

  bool coverMade = false;
  // The plug-in's log must hold a MakeCoverBitmap line naming the cover and the bitmap.
  for (const std::string& line : Log(L"Ferrywell"))
    if (line == "MakeCoverBitmap " + testsupport::Narrow(cover) + " " + testsupport::Narrow(bitmap)) coverMade = true;
  EXPECT_TRUE(coverMade);
  // The queue's entry names the job file written into the work folder.
  ASSERT_EQ(1, host_->GetPendingJobs()->GetSize());
  const std::wstring jobFile = static_cast<CQueuedJob*>(host_->GetPendingJobs()->GetAt(0))->jobFile;
  // The job file lies in the work folder's JobXML folder and its name starts with the source's
  // base name. The file is deleted once checked.
  EXPECT_EQ(0u, jobFile.find(work.Str() + L"JobXML\\essay")) << testsupport::Narrow(jobFile);
  EXPECT_TRUE(testsupport::FileExists(jobFile));
  DeleteFileW(jobFile.c_str());

  // The page is cleared for the next document; the choices stay.
  for (UINT id : {1004u, 1006u, 1008u}) EXPECT_EQ(L"", ItemText(id)) << id;
  // The three listed controls are empty again and Convert is off. The template choice stays, both
  // on the page and in the host's options.
  EXPECT_FALSE(IsWindowEnabled(Item(IDC_CONVERT_SUBMIT)));
  EXPECT_EQ(L"LUMX compact", ItemText(IDC_CONVERT_TEMPLATE));
  EXPECT_EQ(L"LUMX compact", std::wstring(host_->options.LUMXTpl));
  EXPECT_EQ(source, std::wstring(host_->batch.FileName));
  // The remembered folder is stored without its trailing backslash: the expected value drops the
  // last character of files_.Path().
  EXPECT_EQ(files_.Path().substr(0, files_.Path().size() - 1), std::wstring(host_->options.Directory));
  // The successful submission shows the monitor once and saves the history once, with no message
  // box.
  EXPECT_EQ(1, host_->monitorShown);
  EXPECT_EQ(1, host_->historySaved);
  EXPECT_TRUE(seams_.boxes.empty());
}

TEST_F(ConvertPage, Drops) {
  const std::wstring source = MakeFile(L"notes.txt");
  const std::wstring other = MakeFile(L"other.txt");
  const std::wstring cover = MakeFile(L"c.png");
  const std::wstring unknown = MakeFile(L"data.xyz");
  // A folder named like a text file, to show that folders are passed over.
  CreateDirectoryW((files_ / L"folder.txt").c_str(), nullptr);
  // A 260-character path that is never created: the folder, 'n' padding up to 256 characters, then
  // ".txt".
  std::wstring longPath = files_.Path() + std::wstring(260 - files_.Path().size() - 4, L'n') + L".txt";
  Open();

  // The folder drop leaves the edit empty and, as the final box count shows, raises no message.
  Drop(Inside(IDC_CONVERT_SOURCE), {files_ / L"folder.txt"});
  EXPECT_EQ(L"", ItemText(IDC_CONVERT_SOURCE));
  // The long path and the unknown type each raise one box, in that order.
  seams_.boxAnswers = {IDOK, IDOK};
  Drop(Inside(IDC_CONVERT_SOURCE), {longPath});
  Drop(Inside(IDC_CONVERT_SOURCE), {unknown});
  EXPECT_EQ((std::vector<std::wstring>{Str(251), unknown + L" " + Str(250)}), Boxes());
  EXPECT_EQ(L"", ItemText(IDC_CONVERT_SOURCE));

  // Of two dropped files only the first is taken; it fills the source and names the output.
  Drop(Inside(IDC_CONVERT_SOURCE), {source, other});
  EXPECT_EQ(source, ItemText(IDC_CONVERT_SOURCE));
  EXPECT_EQ(files_.Path() + L"notes.lumx", ItemText(IDC_CONVERT_OUTPUT));
  EXPECT_TRUE(IsWindowEnabled(Item(IDC_CONVERT_SUBMIT)));
  // A drop goes to the edit under the drop point.
  Drop(Inside(IDC_CONVERT_COVER), {cover});
  EXPECT_EQ(cover, ItemText(IDC_CONVERT_COVER));
  // Outside every edit nothing happens.
  Drop(POINT{1, 1}, {other});
  // The drop at a point outside every edit changed nothing.
  EXPECT_EQ(source, ItemText(IDC_CONVERT_SOURCE));
  // Only the two boxes from the refused drops were ever shown.
  EXPECT_EQ(2u, seams_.boxes.size());
}

TEST_F(ConvertPage, KeyboardAndScreenshot) {
  const std::wstring source = MakeFile(L"Annual report.txt");
  const std::wstring cover = MakeFile(L"Annual report cover.jpg");
  Open();
  // Holds the frame at 720 by 420 so the screenshot has a fixed size.
  SetWindowPos(frame_, nullptr, 0, 0, 720, 420, SWP_NOMOVE | SWP_NOZORDER);
  Type(IDC_CONVERT_SOURCE, source);
  Type(IDC_CONVERT_COVER, cover);
  // Picks the template box's second entry; the pump lets the page react before the screenshot.
  SendMessageW(Item(IDC_CONVERT_TEMPLATE), CB_SETCURSEL, 1, 0);
  PumpMessages();
  EXPECT_TRUE(SaveScreenshot(frame_, L"ui-convert"));

  // Escape is swallowed, F1 opens the page's help context, then the default one,
  // and goes no further.
  MSG escape = {Item(IDC_CONVERT_SOURCE), WM_KEYDOWN, VK_ESCAPE, 0};
  // A true return means the page consumed the key.
  EXPECT_TRUE(static_cast<CWnd*>(page_.get())->PreTranslateMessage(&escape));
  MSG help = {Item(IDC_CONVERT_SOURCE), WM_KEYDOWN, VK_F1, 0};
  EXPECT_TRUE(static_cast<CWnd*>(page_.get())->PreTranslateMessage(&help));
  // Two help calls are made, with data 2 first and then 1; the first names the program's help
  // file.
  ASSERT_EQ(2u, seams_.helpCalls.size());
  EXPECT_EQ(2u, seams_.helpCalls[0].data);
  EXPECT_EQ(1u, seams_.helpCalls[1].data);
  EXPECT_NE(std::wstring::npos, seams_.helpCalls[0].file.find(L"HELP\\ZelTavikHelp.chm"));

  // Enter on the source edit converts.
  SetFocus(Item(IDC_CONVERT_SOURCE));
  // Focus is put on the source edit first, since Enter is tested there.
  MSG enter = {Item(IDC_CONVERT_SOURCE), WM_KEYDOWN, VK_RETURN, 0};
  EXPECT_TRUE(static_cast<CWnd*>(page_.get())->PreTranslateMessage(&enter));
  // Enter queued one submission and cleared the source.
  EXPECT_EQ(1u, host_->submissions.size());
  EXPECT_EQ(L"", ItemText(IDC_CONVERT_SOURCE));
}

TEST_F(ConvertPage, BrowseDialogs) {
  const std::wstring source = MakeFile(L"notes.txt");
  const std::wstring unknown = MakeFile(L"data.xyz");
  const std::wstring cover = MakeFile(L"front.jpg");
  Open();
  // Source: an unknown type is refused and empties the edit; a known one
  // names the output and becomes the remembered folder and file.
  Type(IDC_CONVERT_SOURCE, L"draft");
  // The typed "draft" is there to be replaced. Each browse dialog takes the next answer from
  // fileAnswers, and each refusal takes the next box answer.
  seams_.fileAnswers = {unknown, source};
  seams_.boxAnswers = {IDOK};
  Click(IDC_CONVERT_BROWSE_SOURCE);
  EXPECT_EQ(L"", ItemText(IDC_CONVERT_SOURCE));
  Click(IDC_CONVERT_BROWSE_SOURCE);
  EXPECT_EQ(source, ItemText(IDC_CONVERT_SOURCE));
  EXPECT_EQ(files_.Path() + L"notes.lumx", ItemText(IDC_CONVERT_OUTPUT));
  // Here the stored folder keeps its trailing backslash.
  EXPECT_EQ(files_.Path(), std::wstring(host_->options.Directory));
  EXPECT_EQ(source, std::wstring(host_->options.FileName));
  ASSERT_EQ(2u, seams_.fileRequests.size());
  std::wstring filter = page_->Model().SourceFilter().Str();
  // The dialog receives the page's filter without its last '|', so it ends in a single one.
  EXPECT_EQ(filter.substr(0, filter.size() - 1), seams_.fileRequests[0].filter);
  // The source dialog asks for an existing file, hides read-only and does not allow picking
  // several files.
  EXPECT_EQ(static_cast<DWORD>(OFN_FILEMUSTEXIST | OFN_HIDEREADONLY),
            seams_.fileRequests[0].flags & (OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT));

  // Output: only lum and lumx names are taken.
  seams_.fileAnswers = {files_ / L"book.pdf", files_ / L"book.lumx"};
  // The pdf name is refused and the earlier output kept; the lumx name is then taken.
  seams_.boxAnswers = {IDOK};
  Click(IDC_CONVERT_BROWSE_OUTPUT);
  EXPECT_EQ(files_.Path() + L"notes.lumx", ItemText(IDC_CONVERT_OUTPUT));
  Click(IDC_CONVERT_BROWSE_OUTPUT);
  EXPECT_EQ(files_ / L"book.lumx", ItemText(IDC_CONVERT_OUTPUT));
  // fileRequests counts every dialog in the test. Index 2 is the first output dialog, which
  // started from the current output and offered only ".lumx".
  EXPECT_EQ(files_.Path() + L"notes.lumx", seams_.fileRequests[2].initialName);
  EXPECT_EQ(L"*.lumx", seams_.fileRequests[2].defaultExtension);
  EXPECT_EQ(L"LUMX Files(*.lumx)|*.lumx|", seams_.fileRequests[2].filter);
  // With the output emptied and the dialog answering an empty name, the dialog starts from just
  // ".lumx" and nothing is set. Convert stays off although the source is still filled.
  Type(IDC_CONVERT_OUTPUT, L"");
  seams_.fileAnswers = {L""};
  Click(IDC_CONVERT_BROWSE_OUTPUT);
  EXPECT_EQ(L".lumx", seams_.fileRequests[4].initialName);
  EXPECT_FALSE(IsWindowEnabled(Item(IDC_CONVERT_SUBMIT)));

  // Cover: only pictures.
  seams_.fileAnswers = {files_ / L"front.gif", cover};
  // A gif cover is refused and the edit stays empty; the jpg is taken.
  seams_.boxAnswers = {IDOK};
  Click(IDC_CONVERT_BROWSE_COVER);
  EXPECT_EQ(L"", ItemText(IDC_CONVERT_COVER));
  Click(IDC_CONVERT_BROWSE_COVER);
  EXPECT_EQ(cover, ItemText(IDC_CONVERT_COVER));
  // Each refusal in the test produced one box: the path, a space and the same text.
  EXPECT_EQ((std::vector<std::wstring>{unknown + L" " + Str(250), files_ / L"book.pdf " + Str(250),
                                       files_ / L"front.gif " + Str(250)}),
            Boxes());

  // The template manager keeps the name it was given when that still exists.
  SendMessageW(Item(IDC_CONVERT_TEMPLATE), CB_SETCURSEL, 2, 0);
  // Index 2 selects "Text book"; after the manager runs, that name is still selected.
  Click(IDC_CONVERT_MANAGE_TEMPLATES);
  EXPECT_EQ(1, host_->editedTemplates);
  EXPECT_EQ(L"Text book", ItemText(IDC_CONVERT_TEMPLATE));
}

TEST_F(ConvertPage, ColoursAreWhiteForButtonsStaticsAndBackground) {
  Open();
  HDC dc = GetDC(page_->GetHwnd());
  // Stock objects are shared, so comparing handles tells whether the page answered with the white
  // brush.
  HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  // Statics, buttons, the dialog itself and scroll bars are painted on white; edits and the
  // combo's list are not.
  const struct {
    UINT message;
    UINT control;
    bool white;
  } cases[] = {{WM_CTLCOLORSTATIC, IDC_CONVERT_MERGE_DOC_LABEL, true},
               {WM_CTLCOLORBTN, IDC_CONVERT_BROWSE_SOURCE, true}, {WM_CTLCOLORDLG, 0, true},
               {WM_CTLCOLORSCROLLBAR, 0, true}, {WM_CTLCOLOREDIT, IDC_CONVERT_SOURCE, false},
               {WM_CTLCOLORLISTBOX, IDC_CONVERT_TEMPLATE, false}};
  for (const auto& c : cases) {
    // For a control id of 0, the page's own window is passed as the control.
    LRESULT brush = SendMessageW(page_->GetHwnd(), c.message, reinterpret_cast<WPARAM>(dc),
                                 reinterpret_cast<LPARAM>(c.control ? Item(c.control) : page_->GetHwnd()));
    EXPECT_EQ(c.white, reinterpret_cast<HBRUSH>(brush) == white) << c.message;
  }
  ReleaseDC(page_->GetHwnd(), dc);
}

// The controls follow the screen's DPI, not the frame's factors or the DPI
// the frame reports: on the test screen (96 DPI) they keep their template
// places. The real program is measured at other DPIs.
TEST_F(ConvertPage, ControlsKeepTheirTemplatePlacesAtTheScreensDpi) {
  frame_ = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 900, 500, nullptr, nullptr, nullptr, nullptr);
  auto rectOf = [](HWND page, UINT id) {
    RECT rect;
    GetWindowRect(GetDlgItem(page, id), &rect);
    // Maps both corners of the screen rectangle into the page's client coordinates.
    MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
  };
  CPageLayout plainLayout;
  // A page made with the default layout gives the reference places.
  CKivConvertDlg plain(host_.get());
  ASSERT_TRUE(plain.CreatePage(frame_, plainLayout));
  RECT edit = rectOf(plain.GetHwnd(), IDC_CONVERT_SOURCE), box = rectOf(plain.GetHwnd(), IDC_CONVERT_LUM);
  // The first page is destroyed before the second is made on the same frame.
  plain.DestroyWindow();

  CPageLayout layout;
  // A DPI of 120 and shrink factors on both axes; the positions must still match the default
  // page's.
  layout.dpi = 120;
  layout.factorX = 0.25f;
  layout.factorY = 0.5f;
  page_.reset(new CKivConvertDlg(host_.get()));
  ASSERT_TRUE(page_->CreatePage(frame_, layout));
  RECT scaledEdit = rectOf(page_->GetHwnd(), IDC_CONVERT_SOURCE), scaledBox = rectOf(page_->GetHwnd(), IDC_CONVERT_LUM);
  EXPECT_TRUE(EqualRect(&edit, &scaledEdit));
  EXPECT_TRUE(EqualRect(&box, &scaledBox));
}

}  // namespace
