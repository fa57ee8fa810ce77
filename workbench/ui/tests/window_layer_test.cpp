// The window layer: who sees a key in a modal dialog and in which order,
// nested modal dialogs, a handler's own answer, reflection of the cell
// editors' end, colour request kinds, and message boxes that no test answers.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Controls.h"
#include "HandleOwners.h"
#include "KivInPlace.h"
#include "KivListCtrl.h"
#include "UiTestSupport.h"
#include "test_support.h"

namespace {

// Resource ids of the test dialog, its page and the page's edit. Sending kEndNow ends the dialog
// with 99, and kRunNested runs the dialog's onNested.
constexpr UINT kTestDialog = 9001;
constexpr UINT kTestPage = 9002;
constexpr UINT kPageEdit = 9101;
constexpr UINT kEndNow = WM_APP + 1;
constexpr UINT kRunNested = WM_APP + 2;

// The names of the layers that saw a keydown, in the order they saw it; cleared in SetUp and
// before each case.
std::vector<std::string> g_seen;

bool KeyDown(const MSG* message) { return message->message == WM_KEYDOWN; }

// Returns false so the key goes on to the window layers.
bool RecordingAppHook(MSG* message) {
  if (KeyDown(message)) g_seen.push_back("app");
  return false;
}

// Logs and returns false, so the walk continues to the page and then the dialog.
class RecordingEdit : public CEdit {
 public:
  bool PreTranslateMessage(MSG* message) override {
    if (KeyDown(message)) g_seen.push_back("control");
    return false;
  }
};

class TestPage : public CDialog {
 public:
  bool PreTranslateMessage(MSG* message) override {
    if (KeyDown(message)) g_seen.push_back("page");
    return false;
  }
};

// A list that keeps what its cell editors reported.
class RecordingList : public CKivListCtrl {
 public:
  // sender is the notifying control's id, and hasText is false when the editor reported a null
  // text.
  struct End {
    int row, column, sender;
    bool hasText;
    std::wstring text;
  };
  std::vector<End> ends;

 protected:
  // Only the reflected end-of-edit notification is handled, and the cell text changes only when
  // the text is non-null, so a cancelled edit leaves the cell as it was. Every other message goes
  // to the base list.
  bool OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == LVN_ENDLABELEDITW) {
      auto* info = reinterpret_cast<NMLVDISPINFOW*>(lParam);
      ends.push_back({info->item.iItem, info->item.iSubItem, static_cast<int>(info->hdr.idFrom),
                      info->item.pszText != nullptr, info->item.pszText ? info->item.pszText : L""});
      if (info->item.pszText) SetItemText(info->item.iItem, info->item.iSubItem, info->item.pszText);
      *result = 0;
      return true;
    }
    return CKivListCtrl::OnChildNotify(message, wParam, lParam, result);
  }
};

class TestDialog : public CDialog {
 public:
  TestPage page;
  RecordingEdit edit;
  RecordingList list;
  // Each colour request's kind, in the order it arrived.
  std::vector<UINT> colourKinds;
  std::function<void()> onNested;

  // Logs and returns false, so the dialog's own key handling (Enter, Escape) still runs.
  bool PreTranslateMessage(MSG* message) override {
    if (KeyDown(message)) g_seen.push_back("dialog");
    return false;
  }

 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    // The page is moved down to y 300, and its edit and the dialog's list 1050 are subclassed so
    // the recording overrides see their messages.
    page.Create(GetModuleHandleW(nullptr), kTestPage, m_hWnd);
    SetWindowPos(page.m_hWnd, nullptr, 0, 300, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    edit.SubclassDlgItem(kPageEdit, page.m_hWnd);
    list.SubclassDlgItem(1050, m_hWnd);
    LVCOLUMNW column = {};
    column.mask = LVCF_WIDTH | LVCF_TEXT;
    column.cx = 100;
    column.pszText = const_cast<wchar_t*>(L"Column");
    for (int i = 0; i < 3; ++i) list.SendMessage(LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&column));
    // 30 rows, each with "5" in column 1. The Routing editors open over row 0, column 1 and start
    // from that text.
    for (int row = 0; row < 30; ++row) {
      LVITEMW item = {};
      item.mask = LVIF_TEXT;
      item.iItem = row;
      item.pszText = const_cast<wchar_t*>(L"cell");
      list.SendMessage(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
      list.SetItemText(row, 1, L"5");
    }
    ::SetFocus(edit.m_hWnd);
    // Returns FALSE because focus was already set to the page's edit; TRUE would let the dialog
    // manager move it.
    return FALSE;
  }
  void OnOK() override {
    g_seen.push_back("OnOK");
    EndDialog(IDOK);
  }
  void OnCancel() override {
    g_seen.push_back("OnCancel");
    EndDialog(IDCANCEL);
  }
  HBRUSH OnCtlColor(HDC dc, HWND child, UINT kind) override {
    colourKinds.push_back(kind);
    return CDialog::OnCtlColor(dc, child, kind);
  }
  // Returns false for all other messages so the default handling applies.
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
    if (message == kEndNow) {
      EndDialog(99);
      return true;
    }
    if (message == kRunNested) {
      onNested();
      return true;
    }
    return false;
  }
};

class WindowLayer : public UiTest {
 protected:
  // Each test starts with an empty log and the recording hook installed.
  void SetUp() override {
    UiTest::SetUp();
    g_seen.clear();
    TavikSetAppPreTranslate(&RecordingAppHook);
  }
};

// The key goes to the page's edit; a dialog that the key did not end ends
// by a message of its own afterwards.
void PostKeyThenEnd(CDialog* dialog, WPARAM key) {
  auto* test = static_cast<TestDialog*>(dialog);
  // Both are posted, so the key goes through the modal loop before kEndNow arrives. kEndNow then
  // ends a dialog the key left open, with 99.
  PostMessageW(test->edit.m_hWnd, WM_KEYDOWN, key, 1);
  PostMessageW(dialog->m_hWnd, kEndNow, 0, 0);
}

TEST_F(WindowLayer, KeyDownsReachHookControlPageDialogInOrder) {
  const struct {
    WPARAM key;
    INT_PTR result;
    // The hook runs first, then the focused control, the page and the dialog outward. Only Enter
    // and Escape reach OnOK or OnCancel and end the dialog themselves.
    std::vector<std::string> seen;
  } cases[] = {
      {VK_RETURN, IDOK, {"app", "control", "page", "dialog", "OnOK"}},
      {VK_ESCAPE, IDCANCEL, {"app", "control", "page", "dialog", "OnCancel"}},
      {VK_F1, 99, {"app", "control", "page", "dialog"}},
      {'L', 99, {"app", "control", "page", "dialog"}},
  };
  for (const auto& c : cases) {
    g_seen.clear();
    // The callback receives the dialog once it runs modally.
    OnModal([&](CDialog* dialog) { PostKeyThenEnd(dialog, c.key); });
    TestDialog dialog;
    INT_PTR result = dialog.DoModal(TestModule(), kTestDialog, nullptr, nullptr);
    EXPECT_EQ(c.result, result) << "key " << c.key;
    EXPECT_EQ(c.seen, g_seen) << "key " << c.key;
    // After DoModal returns, the dialog no longer holds a window.
    EXPECT_EQ(nullptr, dialog.m_hWnd);
  }
}

TEST_F(WindowLayer, NestedModalDialogPassesTheSameHookAndDisablesItsOwner) {
  TestDialog outer;
  TestDialog inner;
  bool outerEnabledDuringInner = true;
  INT_PTR innerResult = 0;
  // The outer dialog starts the inner one from its own message handler, so both modal loops are on
  // the stack at once.
  outer.onNested = [&] { innerResult = inner.DoModal(TestModule(), kTestDialog, outer.m_hWnd, nullptr); };
  // The first OnModal serves the outer dialog and the second serves the inner one.
  OnModal([&](CDialog* dialog) { PostMessageW(dialog->m_hWnd, kRunNested, 0, 0); });
  OnModal([&](CDialog* dialog) {
    outerEnabledDuringInner = IsWindowEnabled(outer.m_hWnd) != FALSE;
    PostMessageW(inner.edit.m_hWnd, WM_KEYDOWN, VK_ESCAPE, 1);
    // The Escape is posted before kEndNow, so the inner dialog ends first with IDCANCEL and the
    // outer one then ends with 99.
    PostMessageW(outer.m_hWnd, kEndNow, 0, 0);
  });
  INT_PTR outerResult = outer.DoModal(TestModule(), kTestDialog, nullptr, nullptr);
  EXPECT_EQ(IDCANCEL, innerResult);
  EXPECT_EQ(99, outerResult);
  EXPECT_FALSE(outerEnabledDuringInner);
  // The nested loop calls the same hook once, and only the inner dialog logs OnCancel.
  EXPECT_EQ((std::vector<std::string>{"app", "control", "page", "dialog", "OnCancel"}), g_seen);
}

// Answers WM_ERASEBKGND with 0 when told to, and leaves it to the default otherwise.
class ErasingDialog : public CDialog {
 public:
  bool answerZero = false;

 protected:
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
    // Answers only WM_ERASEBKGND, and only while answerZero is set; everything else goes to the
    // default.
    if (message != WM_ERASEBKGND || !answerZero) return false;
    result = 0;
    return true;
  }
};

TEST_F(WindowLayer, AHandlersAnswerStandsEvenWhenItIsZero) {
  ErasingDialog dialog;
  ASSERT_TRUE(dialog.Create(TestModule(), kTestDialog, nullptr));
  // A 40x40 memory bitmap filled with the marker colour shows whether the default erase painted
  // over it.
  CClientDC screen(nullptr);
  CMemoryDC dc(screen);
  CGdiObject<HBITMAP> canvas(CreateCompatibleBitmap(screen, 40, 40));
  CSelection onCanvas(dc, canvas);
  const COLORREF marker = RGB(1, 2, 3);
  CGdiObject<HBRUSH> brush(CreateSolidBrush(marker));
  RECT all = {0, 0, 40, 40};
  for (bool answerZero : {false, true}) {
    dialog.answerZero = answerZero;
    FillRect(dc, &all, brush);
    LRESULT answer = SendMessageW(dialog.m_hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(static_cast<HDC>(dc)), 0);
    // The default erases and answers nonzero; the handler's 0 keeps it from running at all.
    EXPECT_EQ(answerZero, answer == 0) << answerZero;
    // With the handler's 0 the marker survives at (5, 5); otherwise the default erase has painted
    // over it.
    EXPECT_EQ(answerZero, GetPixel(dc, 5, 5) == marker) << answerZero;
  }
}

TEST_F(WindowLayer, CloseBoxCancels) {
  // Closing runs OnCancel alone and returns IDCANCEL.
  OnModal([](CDialog* dialog) { PostMessageW(dialog->m_hWnd, WM_CLOSE, 0, 0); });
  TestDialog dialog;
  EXPECT_EQ(IDCANCEL, dialog.DoModal(TestModule(), kTestDialog, nullptr, nullptr));
  EXPECT_EQ(std::vector<std::string>{"OnCancel"}, g_seen);
}

TEST_F(WindowLayer, UnansweredMessageBoxFailsTheTest) {
  // An unanswered box is reported as a nonfatal failure carrying this text.
  EXPECT_NONFATAL_FAILURE(UiSeams()->ShowMessageBox(nullptr, L"nobody answers", L"Test", MB_OK),
                          "unanswered message box");
  seams_.boxAnswers.push_back(IDYES);
  EXPECT_EQ(IDYES, UiSeams()->ShowMessageBox(nullptr, L"answered", L"Test", MB_YESNO));
  // The unanswered box was recorded too, so the answered one is the second.
  ASSERT_EQ(2u, seams_.boxes.size());
  EXPECT_EQ(L"answered", seams_.boxes[1].text);
}

class Routing : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // The dialog is modeless, shown and brought to the foreground so focus changes work in the
    // editors.
    ASSERT_TRUE(dialog_.Create(TestModule(), kTestDialog, nullptr));
    ShowWindow(dialog_.m_hWnd, SW_SHOW);
    SetForegroundWindow(dialog_.m_hWnd);
    PumpMessages();
  }
  void TearDown() override {
    dialog_.DestroyWindow();
    UiTest::TearDown();
  }
  HWND List() { return dialog_.list.m_hWnd; }
  // An in-place edit over row 0, column 1.
  CKivInPlaceEdit* OpenEdit(const wchar_t* text, int width = 60) {
    auto* edit = new CKivInPlaceEdit(0, 1, text);
    RECT rect = {104, 20, 104 + width, 36};
    EXPECT_TRUE(edit->CreateEx(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, rect, List(),
                               4000));
    return edit;
  }
  void Type(HWND window, const std::wstring& text) {
    // Unlike setting the text, each character arrives as WM_CHAR, as a keyboard would send it.
    for (wchar_t ch : text) SendMessageW(window, WM_CHAR, ch, 1);
  }
  TestDialog dialog_;
};

TEST_F(Routing, EditEndReachesItsListReflectedWithRowColumnAndText) {
  CKivInPlaceEdit* edit = OpenEdit(L"5");
  HWND editWindow = edit->m_hWnd;
  EXPECT_EQ(editWindow, GetFocus());
  Type(editWindow, L"12");
  SendMessageW(editWindow, WM_CHAR, VK_RETURN, 1);
  PumpMessages();
  EXPECT_FALSE(IsWindow(editWindow));
  ASSERT_EQ(1u, dialog_.list.ends.size());
  const RecordingList::End& end = dialog_.list.ends[0];
  EXPECT_EQ(0, end.row);
  EXPECT_EQ(1, end.column);
  // The sender is the editor's own id 4000.
  EXPECT_EQ(4000, end.sender);
  ASSERT_TRUE(end.hasText);
  EXPECT_EQ(L"12", end.text);  // the initial text was selected and typed over
  EXPECT_EQ(L"12", dialog_.list.GetItemText(0, 1).Str());
}

TEST_F(Routing, EscapeEndsWithNullTextAndTheCellKeepsItsText) {
  CKivInPlaceEdit* edit = OpenEdit(L"5");
  Type(edit->m_hWnd, L"99");
  SendMessageW(edit->m_hWnd, WM_CHAR, VK_ESCAPE, 1);
  PumpMessages();
  ASSERT_EQ(1u, dialog_.list.ends.size());
  EXPECT_FALSE(dialog_.list.ends[0].hasText);
  EXPECT_EQ(L"5", dialog_.list.GetItemText(0, 1).Str());
}

TEST_F(Routing, ScrollingTheListEndsAnOpenEditor) {
  OpenEdit(L"5");
  // A scroll ends the editor, hands focus back to the list and reports the unchanged text.
  SendMessageW(List(), WM_VSCROLL, SB_LINEDOWN, 0);
  PumpMessages();
  EXPECT_EQ(List(), GetFocus());
  ASSERT_EQ(1u, dialog_.list.ends.size());
  EXPECT_EQ(L"5", dialog_.list.ends[0].text);
}

// Each text is typed into a 20-pixel editor. Its right edge must grow to 104 plus the text width
// in the list's font plus 5, but never past the list's client area: a 50-pixel text gives 159. The
// long text hits the cap.
TEST_F(Routing, EditGrowsToTheTextExtentPlusFiveWithinTheList) {
  CKivInPlaceEdit* edit = OpenEdit(L"", 20);
  HWND window = edit->m_hWnd;
  RECT listClient;
  GetClientRect(List(), &listClient);
  const std::wstring texts[] = {L"abcdefgh", L"abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmnopqrstuvwxyz"};
  for (const std::wstring& text : texts) {
    SetWindowTextW(window, L"");
    MoveWindow(window, 104, 20, 20, 16, TRUE);
    Type(window, text);
    HDC dc = GetDC(window);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(List(), WM_GETFONT, 0, 0)));
    SIZE extent = {};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    RECT rect;
    GetWindowRect(window, &rect);
    MapWindowPoints(nullptr, List(), reinterpret_cast<POINT*>(&rect), 2);
    LONG expected = std::min<LONG>(104 + extent.cx + 5, listClient.right);
    EXPECT_EQ(expected, rect.right) << testsupport::Narrow(text);
  }
  SendMessageW(window, WM_CHAR, VK_ESCAPE, 1);
  PumpMessages();
}

TEST_F(Routing, KeysWithCtrlGoToTheEditNotTheDialog) {
  CKivInPlaceEdit* edit = OpenEdit(L"5");
  BYTE keys[256] = {};
  GetKeyboardState(keys);
  // Ctrl is pressed only in the thread's key state and restored before the checks, so a failure
  // leaves no key held.
  BYTE saved = keys[VK_CONTROL];
  keys[VK_CONTROL] = 0x80;
  SetKeyboardState(keys);
  g_seen.clear();
  MSG message = {edit->m_hWnd, WM_KEYDOWN, 'L', 1};
  // With Ctrl down the walk consumes the key and no logging layer sees it.
  EXPECT_TRUE(TavikWalkPreTranslate(&message));
  keys[VK_CONTROL] = saved;
  SetKeyboardState(keys);
  EXPECT_TRUE(g_seen.empty());  // the dialog never saw it
  // Without Ctrl a letter goes on to the dialog.
  message.wParam = 'L';
  // Checked only when Ctrl is not really held. Here only the dialog logs, because this editor does
  // not record.
  if (GetKeyState(VK_CONTROL) == 0) {
    EXPECT_FALSE(TavikWalkPreTranslate(&message));
    EXPECT_EQ(std::vector<std::string>{"dialog"}, g_seen);
  }
  SendMessageW(edit->m_hWnd, WM_CHAR, VK_ESCAPE, 1);
  PumpMessages();
}

TEST_F(Routing, InPlaceListGivesBackTheChosenEntryOrNullOnEscape) {
  for (bool escape : {false, true}) {
    dialog_.list.ends.clear();
    // A chooser over row 2, column 1 with three entries, starting at entry 0.
    auto* chooser = new CKivInPlaceList(2, 1, {CString(L"first"), CString(L"second"), CString(L"third")}, 0);
    RECT rect = {104, 20, 204, 120};
    ASSERT_TRUE(chooser->CreateEx(0, L"COMBOBOX", L"",
                                  WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | CBS_DISABLENOSCROLL |
                                      CBS_DROPDOWNLIST,
                                  rect, List(), 3001));
    HWND window = chooser->m_hWnd;
    SendMessageW(window, CB_SETCURSEL, 2, 0);
    // CBN_SELENDOK is sent to the list as the combo box's parent would receive it, which makes
    // entry 2 the chosen one.
    SendMessageW(List(), WM_COMMAND, MAKEWPARAM(3001, CBN_SELENDOK), reinterpret_cast<LPARAM>(window));
    EXPECT_EQ(2, chooser->GetSelected());
    SendMessageW(window, WM_CHAR, escape ? VK_ESCAPE : VK_RETURN, 1);
    PumpMessages();
    EXPECT_FALSE(IsWindow(window));
    ASSERT_EQ(1u, dialog_.list.ends.size());
    EXPECT_EQ(2, dialog_.list.ends[0].row);
    EXPECT_EQ(3001, dialog_.list.ends[0].sender);
    // Enter reports the chosen entry's text, and Escape reports a null text.
    EXPECT_EQ(!escape, dialog_.list.ends[0].hasText);
    if (!escape) {
      EXPECT_EQ(L"third", dialog_.list.ends[0].text);
    }
  }
}

TEST_F(Routing, RowsMeasureTheSetRowHeight) {
  dialog_.list.SetRowHeight(16);
  // For LVM_GETITEMRECT, left carries the LVIR_ code in and the rectangle comes back out.
  RECT row = {LVIR_BOUNDS, 0, 0, 0};
  SendMessageW(List(), LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
  EXPECT_EQ(16, row.bottom - row.top);
}

TEST_F(Routing, BuiltInLabelEditorIsRefused) {
  NMLVDISPINFOW info = {};
  info.hdr.hwndFrom = List();
  info.hdr.idFrom = 1050;
  info.hdr.code = LVN_BEGINLABELEDITW;
  // Answering 1 to LVN_BEGINLABELEDIT cancels the built-in label editor.
  EXPECT_EQ(1, SendMessageW(dialog_.m_hWnd, WM_NOTIFY, 1050, reinterpret_cast<LPARAM>(&info)));
}

TEST_F(Routing, ColourRequestsArriveAsKindsZeroToSix) {
  HDC dc = GetDC(dialog_.m_hWnd);
  // WM_CTLCOLORMSGBOX to WM_CTLCOLORSTATIC are seven consecutive messages, and each kind is the
  // offset from the first, 0 to 6.
  for (UINT message = WM_CTLCOLORMSGBOX; message <= WM_CTLCOLORSTATIC; ++message)
    SendMessageW(dialog_.m_hWnd, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(List()));
  ReleaseDC(dialog_.m_hWnd, dc);
  // Painting may ask too; the sent ones come last, in order.
  ASSERT_GE(dialog_.colourKinds.size(), 7u);
  // Only the last seven are compared, since painting may add earlier requests.
  std::vector<UINT> last(dialog_.colourKinds.end() - 7, dialog_.colourKinds.end());
  EXPECT_EQ((std::vector<UINT>{0, 1, 2, 3, 4, 5, 6}), last);
}

// Data exchange both ways over an edit with a limit, a check box and a combo box.
class ExchangeDialog : public CDialog {
 public:
  CString text = L"abcdefgh";
  int checked = 1;
  int index = 2;
  CString choice = L"two";
  bool withIndex = true;

 protected:
  BOOL OnInitDialog() override {
    // The entries are added before the base OnInitDialog, whose exchange then selects index 2.
    for (const wchar_t* entry : {L"one", L"two", L"three"})
      SendDlgItemMessageW(m_hWnd, 1061, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
    return CDialog::OnInitDialog();
  }
  void DoDataExchange(CDataExchange* exchange) override {
    // The limit 5 is also set on the edit.
    DDX_Text(exchange, 1062, text, 5);
    DDX_Check(exchange, 1060, checked);
    if (withIndex)
      DDX_CBIndex(exchange, 1061, index);
    else
      DDX_CBString(exchange, 1061, choice);
  }
};

TEST_F(WindowLayer, DataExchangeBothWays) {
  ExchangeDialog dialog;
  ASSERT_TRUE(dialog.Create(TestModule(), kTestDialog, nullptr));
  HWND window = dialog.m_hWnd;
  EXPECT_EQ(5, SendDlgItemMessageW(window, 1062, EM_GETLIMITTEXT, 0, 0));
  EXPECT_EQ(BST_CHECKED, SendDlgItemMessageW(window, 1060, BM_GETCHECK, 0, 0));
  EXPECT_EQ(2, SendDlgItemMessageW(window, 1061, CB_GETCURSEL, 0, 0));
  // Typed text stays within the edit's limit; code-set longer text is cut on reading.
  SendDlgItemMessageW(window, 1060, BM_SETCHECK, BST_UNCHECKED, 0);
  SendDlgItemMessageW(window, 1061, CB_SETCURSEL, 0, 0);
  // Reading cuts "abcdefgh" to its first 5 characters and takes the unchecked box and index 0.
  dialog.UpdateData(true);
  EXPECT_EQ(L"abcde", dialog.text.Str());
  EXPECT_EQ(0, dialog.checked);
  EXPECT_EQ(0, dialog.index);

  dialog.withIndex = false;
  // Exchanging by string selects "two", which is index 1.
  dialog.UpdateData(false);
  EXPECT_EQ(1, SendDlgItemMessageW(window, 1061, CB_GETCURSEL, 0, 0));
  SendDlgItemMessageW(window, 1061, CB_SETCURSEL, 2, 0);
  dialog.UpdateData(true);
  EXPECT_EQ(L"three", dialog.choice.Str());
  dialog.DestroyWindow();
}

}  // namespace
