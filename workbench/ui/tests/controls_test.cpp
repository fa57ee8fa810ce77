// The custom controls on a test dialog: picture buttons by state, the
// toggle button, tab labels, the transparent label, and a screenshot of
// every control in each of its states.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KivAdvanceButton.h"
#include "KivDynamicButton.h"
#include "KivStatic.h"
#include "TranStatic.h"
#include "ResourceHandle.h"
#include "UiTestSupport.h"

namespace {

// The dialog resource is read from the test module itself (TestModule()), not from the resource
// library.
constexpr UINT kTestDialog = 9001;

// The page switcher records each requested page by name, so a tab click can be checked without
// real pages.
class ControlsDialog : public CDialog, public IPageSwitcher {
 public:
  CKivDynamicButton dynamic[4];
  CKivAdvanceButton advance[4];
  CKivStatic tabs[3];
  CTranStatic label;
  std::vector<std::string> pages;

  void ShowConvertPage() override { pages.push_back("convert"); }
  void ShowBatchPage() override { pages.push_back("batch"); }
  void ShowMergePage() override { pages.push_back("merge"); }
  void ShowSplitPage() override { pages.push_back("split"); }
  void ShowResultPage() override { pages.push_back("result"); }

 protected:
  // Subclasses the dialog's items by id; each button gets four bitmap ids, and the advance buttons
  // repeat theirs in pairs.
  BOOL OnInitDialog() override {
    for (int i = 0; i < 4; ++i) {
      dynamic[i].SubclassDlgItem(1018 + i, m_hWnd);
      dynamic[i].SetBitmaps(11054, 11057, 11055, 11056);
      advance[i].SubclassDlgItem(1027 + i, m_hWnd);
      advance[i].SetBitmaps(11150, 11150, 11151, 11151);
    }
    for (int i = 0; i < 3; ++i) tabs[i].SubclassDlgItem(2000 + i, m_hWnd);
    label.SubclassDlgItem(2010, m_hWnd);
    return TRUE;
  }
};

HBITMAP Load(UINT id) {
  // Loaded from the resource handle at its own size (0, 0).
  return static_cast<HBITMAP>(LoadImageW(TavikGetResourceHandle(), MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, 0));
}

class Controls : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    ASSERT_TRUE(dialog_.Create(TestModule(), kTestDialog, nullptr));
    ShowWindow(dialog_.m_hWnd, SW_SHOW);
    // Made foreground so the focus changes in the tests take effect, then pumped so the first
    // paint is done.
    SetForegroundWindow(dialog_.m_hWnd);
    PumpMessages();
  }
  void TearDown() override {
    // Some tests leave the mouse capture on a button, so it is released before the dialog is
    // destroyed.
    ReleaseCapture();
    dialog_.DestroyWindow();
    UiTest::TearDown();
  }
  static LPARAM At(int x, int y) { return MAKELPARAM(x, y); }
  static HBITMAP Shown(CBitmapButton& button) {
    // Invalidates and paints at once, so GetShownBitmap reports the bitmap for the current state.
    button.Invalidate(false);
    button.UpdateWindow();
    return button.GetShownBitmap();
  }
  ControlsDialog dialog_;
};

TEST_F(Controls, DynamicButtonKeepsDisabledLookUntilEnabled) {
  CKivDynamicButton& button = dialog_.dynamic[0];
  HBITMAP normal = button.GetBitmap();
  ASSERT_NE(nullptr, normal);
  button.EnableButton(FALSE);
  // Draw state 3 is the disabled look; mouse-up and focus changes leave it there until
  // EnableButton(TRUE) returns it to 0.
  EXPECT_EQ(3, button.GetDrawState());
  EXPECT_FALSE(IsWindowEnabled(button.m_hWnd));
  HBITMAP disabled = Shown(button);
  EXPECT_NE(normal, disabled);
  button.SendMessage(WM_LBUTTONUP, 0, At(5, 5));
  EXPECT_EQ(3, button.GetDrawState());
  button.SendMessage(WM_SETFOCUS, 0, 0);
  button.SendMessage(WM_KILLFOCUS, 0, 0);
  EXPECT_EQ(3, button.GetDrawState());
  EXPECT_EQ(disabled, Shown(button));
  button.EnableButton(TRUE);
  EXPECT_EQ(0, button.GetDrawState());
  EXPECT_EQ(normal, Shown(button));
}

TEST_F(Controls, DynamicButtonDisabledIdZeroKeepsTheEarlierBitmap) {
  CKivDynamicButton& button = dialog_.dynamic[1];
  button.EnableButton(FALSE);
  HBITMAP before = Shown(button);
  button.EnableButton(TRUE);
  // A disabled id of 0 keeps the disabled bitmap set earlier instead of falling back to the normal
  // one.
  button.SetBitmaps(11054, 11057, 11055, 0);
  button.EnableButton(FALSE);
  HBITMAP after = Shown(button);
  ASSERT_NE(nullptr, after);
  EXPECT_NE(button.GetBitmap(), after);  // still a disabled picture, not the normal one
  EXPECT_EQ(before, after);
}

TEST_F(Controls, DynamicButtonHoversByCaptureAndByFocus) {
  CKivDynamicButton& button = dialog_.dynamic[2];
  // Moving inside gives state 1 and takes the capture, and moving out to x=500 drops both. A press
  // gives 2 and the release returns to 0.
  button.SendMessage(WM_MOUSEMOVE, 0, At(4, 4));
  EXPECT_EQ(1, button.GetDrawState());
  EXPECT_EQ(button.m_hWnd, GetCapture());
  button.SendMessage(WM_MOUSEMOVE, 0, At(500, 4));
  EXPECT_EQ(0, button.GetDrawState());
  EXPECT_NE(button.m_hWnd, GetCapture());
  button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(4, 4));
  EXPECT_EQ(2, button.GetDrawState());
  button.SendMessage(WM_LBUTTONUP, 0, At(4, 4));
  EXPECT_EQ(0, button.GetDrawState());

  CKivDynamicButton& other = dialog_.dynamic[3];
  ::SetFocus(other.m_hWnd);
  EXPECT_EQ(1, other.GetDrawState());
  ::SetFocus(dialog_.GetDlgItem(1062));
  EXPECT_EQ(0, other.GetDrawState());
}

TEST_F(Controls, AdvanceButtonUndoesAPressLeftWithTheCaptureAndFlipsOnAClick) {
  // The same button is reused for both starting toggles. Its toggled states run 3 higher: hover 4,
  // pressed 5, rest 3, against 1, 2 and 0. A press flips the toggle at once, and releasing outside
  // undoes it.
  for (int startToggle : {1, 0}) {
    CKivAdvanceButton& button = dialog_.advance[0];
    button.SetToggle(startToggle);
    button.SendMessage(WM_MOUSEMOVE, 0, At(4, 4));
    EXPECT_EQ(startToggle ? 4 : 1, button.GetDrawState());
    button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(4, 4));
    EXPECT_EQ(startToggle ? 5 : 2, button.GetDrawState());
    EXPECT_EQ(1 - startToggle, button.GetToggle());
    button.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(300, 4));
    button.SendMessage(WM_LBUTTONUP, 0, At(300, 4));
    EXPECT_EQ(startToggle, button.GetToggle()) << "left while pressed";
    EXPECT_EQ(startToggle ? 3 : 0, button.GetDrawState());

    button.SendMessage(WM_MOUSEMOVE, 0, At(4, 4));
    button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(4, 4));
    button.SendMessage(WM_LBUTTONUP, 0, At(4, 4));
    EXPECT_EQ(1 - startToggle, button.GetToggle()) << "a click flips";
    button.SendMessage(WM_MOUSEMOVE, 0, At(300, 4));
    // Moves out and releases the capture so the next pass starts from rest.
    ReleaseCapture();
  }
}

TEST_F(Controls, TabLabelInStateTwoIgnoresPointerAndClicks) {
  for (int i = 0; i < 3; ++i) {
    // tabs[2] gets index 4, so its click asks for the result page, and tabs[1] (index 1) asks for
    // the batch page.
    dialog_.tabs[i].SetTabIndex(i == 2 ? 4 : i);
    dialog_.tabs[i].SetImages(Load(140), Load(141), Load(142), Load(143), Load(144), Load(145), nullptr);
  }
  CKivStatic& first = dialog_.tabs[0];
  EXPECT_EQ(2, first.GetState());  // tab 0 starts selected
  first.SendMessage(WM_MOUSEMOVE, 0, At(4, 4));
  first.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(4, 4));
  first.SendMessage(WM_MOUSEMOVE, 0, At(400, 4));
  // Tab 0 stays in state 2 through hover, press and leave, and asks for no page.
  EXPECT_EQ(2, first.GetState());
  EXPECT_TRUE(dialog_.pages.empty());

  CKivStatic& second = dialog_.tabs[1];
  HBITMAP afterNormal = second.GetShownImage();  // tab 1 starts with the after-selected look
  second.SendMessage(WM_MOUSEMOVE, 0, At(4, 4));
  EXPECT_EQ(1, second.GetState());
  EXPECT_NE(afterNormal, second.GetShownImage());
  second.SendMessage(WM_MOUSEMOVE, 0, At(400, 4));
  EXPECT_EQ(0, second.GetState());
  EXPECT_EQ(afterNormal, second.GetShownImage());
  second.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(4, 4));
  dialog_.tabs[2].SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(4, 4));
  EXPECT_EQ((std::vector<std::string>{"batch", "result"}), dialog_.pages);
}

TEST_F(Controls, TransparentLabelRepaintsTheParentUnderIt) {
  // Paints first so the update region is empty. After SetText, any region found there comes from
  // the label invalidating its parent.
  UpdateWindow(dialog_.m_hWnd);
  dialog_.label.SetText(L"New text");
  RECT update = {};
  EXPECT_TRUE(GetUpdateRect(dialog_.m_hWnd, &update, FALSE));
  RECT label;
  GetWindowRect(dialog_.label.m_hWnd, &label);
  // The label's screen rectangle is mapped into dialog client coordinates as two points.
  MapWindowPoints(nullptr, dialog_.m_hWnd, reinterpret_cast<POINT*>(&label), 2);
  RECT both;
  EXPECT_TRUE(IntersectRect(&both, &update, &label));
}

TEST_F(Controls, ScreenshotOfEveryControlInEachState) {
  // Sets one look per control: dynamic[1] hovered, dynamic[2] pressed, dynamic[3] disabled,
  // advance[1] toggled 0 and left. The capture is released in between so later messages and the
  // screenshot are not held by one button.
  dialog_.dynamic[1].SendMessage(WM_MOUSEMOVE, 0, At(4, 4));
  ReleaseCapture();
  dialog_.dynamic[1].SendMessage(WM_MOUSEMOVE, 0, At(4, 4));
  dialog_.dynamic[2].SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(4, 4));
  ReleaseCapture();
  dialog_.dynamic[3].EnableButton(FALSE);
  dialog_.advance[1].SetToggle(0);
  dialog_.advance[1].SendMessage(WM_MOUSEMOVE, 0, At(400, 4));  // up
  for (int i = 0; i < 3; ++i) {
    dialog_.tabs[i].SetTabIndex(i);
    dialog_.tabs[i].SetImages(Load(140), Load(141), Load(142), Load(143), Load(144), Load(145), nullptr);
  }
  // Tabs 0 to 2 take indexes 0 to 2, and tab 2 is then put in state 1.
  dialog_.tabs[2].SetState(1);
  EXPECT_TRUE(SaveScreenshot(dialog_.m_hWnd, L"custom-controls"));
}

}  // namespace
