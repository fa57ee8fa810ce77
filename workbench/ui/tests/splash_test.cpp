// The drop shadow's picture and window, and the splash window: its texts,
// its status lines, its dismissal through the application's
// pre-translation, and the main window's start-up with and without it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ResourceHandle.h"

#include "MainWndRes.h"
#include "SplashWnd.h"
#include "UiLanguage.h"
#include "UiTestSupport.h"
#include "WndShadow.h"
#include "ZelvoTavikApp.h"
#include "ZelvoTavikDlg.h"
#include "test_support.h"

namespace {

// Pixels are stored row by row, width words per row, with alpha in the top byte of each 32-bit
// word; in a 112-wide image, (5, 30) is word 30 * 112 + 5.
unsigned Alpha(const std::vector<UINT32>& image, int width, int x, int y) {
  return image[static_cast<size_t>(y) * width + x] >> 24;
}

// Gives each of the height rows the span {0, width}, so the shape handed to RenderImage is the
// owner's full rectangle with no cut corners.
std::vector<CWndShadow::Span> WholeRect(int width, int height) {
  return std::vector<CWndShadow::Span>(static_cast<size_t>(height), {0, width});
}

// With these settings the picture grows by 6 pixels on each side, so 100 by 50 becomes 112 by 62.
// The owner sits at columns 6 to 105 and rows 6 to 55, and every word there must be fully zero so
// that nothing shows through the owner.
TEST(ShadowImage, SplashSettingsOnABlackShadow) {
  std::vector<UINT32> image = CWndShadow::RenderImage(100, 50, WholeRect(100, 50), 10, 6, 120, RGB(0, 0, 0), 0, 0);
  const int w = 112, h = 62;
  ASSERT_EQ(static_cast<size_t>(w * h), image.size());
  for (int y = 6; y <= 55; ++y)
    for (int x = 6; x <= 105; ++x) ASSERT_EQ(0u, image[y * w + x]) << x << "," << y;
  // Alpha rises from 10 at the outer edge to 65 right beside the owner. The later scan requires 65
  // to be the highest value anywhere, although the opacity given is 120, and the corner word is
  // zero altogether.
  EXPECT_EQ(65u, Alpha(image, w, 5, 30));
  EXPECT_EQ(10u, Alpha(image, w, 0, 30));
  EXPECT_EQ(0u, image[0]);
  unsigned largest = 0;
  for (UINT32 pixel : image) {
    largest = std::max(largest, pixel >> 24);
    EXPECT_EQ(0u, pixel & 0xFFFFFF);  // black stays black when premultiplied
  }
  EXPECT_EQ(65u, largest);
  // Symmetric on all four sides.
  EXPECT_EQ(Alpha(image, w, 5, 30), Alpha(image, w, w - 6, 30));
  // Column w - 6 = 106 is the first column past the owner's right edge at 105, mirroring column 5
  // on the left; row h - 6 = 56 likewise mirrors row 5.
  EXPECT_EQ(Alpha(image, w, 50, 5), Alpha(image, w, 50, h - 6));
}

// Without softness or spread the picture keeps the owner's 100 by 50 size, laid out in the shadow
// window's coordinates, which are shifted by the offset. The owner therefore reaches only column
// 94 and row 44, so (97, 20) and (50, 47) lie beside it at the full opacity of 200, while (50, 20)
// under it stays clear.
TEST(ShadowImage, SharpOffsetShadowShowsOnlyBesideTheOwner) {
  std::vector<UINT32> image = CWndShadow::RenderImage(100, 50, WholeRect(100, 50), 0, 0, 200, RGB(0, 0, 0), 5, 5);
  ASSERT_EQ(5000u, image.size());
  unsigned largest = 0;
  for (UINT32 pixel : image) largest = std::max(largest, pixel >> 24);
  EXPECT_EQ(200u, largest);
  EXPECT_EQ(0u, Alpha(image, 100, 50, 20));   // under the owner
  EXPECT_EQ(200u, Alpha(image, 100, 97, 20));  // right of it
  EXPECT_EQ(200u, Alpha(image, 100, 50, 47));  // below it
}

TEST(ShadowImage, ColourIsPremultiplied) {
  // Offset 2, 2 leaves the owner covering rows up to 7 only, so row 9 is pure shadow at opacity
  // 102.
  std::vector<UINT32> image = CWndShadow::RenderImage(10, 10, WholeRect(10, 10), 0, 0, 102, RGB(255, 100, 50), 2, 2);
  UINT32 pixel = image[9 * 10 + 5];
  EXPECT_EQ(102u, pixel >> 24);
  // Red ends up in bits 16 to 23 and blue in the low byte, each scaled by alpha / 255 with integer
  // division: 255 gives 102, 100 gives 40 and 50 gives 20.
  EXPECT_EQ(255u * 102 / 255, (pixel >> 16) & 0xFF);
  EXPECT_EQ(100u * 102 / 255, (pixel >> 8) & 0xFF);
  EXPECT_EQ(50u * 102 / 255, pixel & 0xFF);
}

// The upper limits are 20 for softness, 20 either way for spread and for both offsets, and 255 for
// opacity. One step past any of them returns false, and the limits themselves are accepted.
TEST(ShadowSetters, RefuseValuesOutOfRange) {
  CWndShadow shadow;
  EXPECT_FALSE(shadow.SetSoftness(21));
  EXPECT_FALSE(shadow.SetSpread(-21));
  EXPECT_FALSE(shadow.SetSpread(21));
  EXPECT_FALSE(shadow.SetOpacity(256));
  EXPECT_FALSE(shadow.SetOffset(21, 0));
  EXPECT_FALSE(shadow.SetOffset(0, -21));
  EXPECT_TRUE(shadow.SetOffset(20, -20));
  EXPECT_TRUE(shadow.SetSoftness(20));
  EXPECT_TRUE(shadow.SetSpread(-20));
  EXPECT_TRUE(shadow.SetOpacity(255));
}

class ShadowWindow : public UiTest {};

// Registers the shadow's window class before attaching a shadow to a visible popup owner at (50,
// 60) that is 200 by 100.
TEST_F(ShadowWindow, FollowsHidesAndGoesWithItsOwner) {
  CWndShadow::RegisterShadowClass(GetModuleHandleW(nullptr));
  HWND owner = CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP | WS_VISIBLE, 50, 60, 200, 100, nullptr, nullptr,
                               nullptr, nullptr);
  ASSERT_NE(nullptr, owner);
  auto* shadow = new CWndShadow;
  shadow->Attach(owner);
  ASSERT_TRUE(shadow->SetSpread(6));
  ASSERT_TRUE(shadow->SetOffset(3, 4));
  // The shadow window exists as soon as the shadow is attached. It is owned by the owner window,
  // and its extended styles make it layered and transparent to the mouse.
  HWND window = shadow->GetShadowWindow();
  ASSERT_NE(nullptr, window);
  wchar_t className[64] = {};
  GetClassNameW(window, className, 64);
  EXPECT_STREQ(L"DuskyShadowWnd", className);
  EXPECT_EQ(owner, GetWindow(window, GW_OWNER));
  EXPECT_TRUE(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_LAYERED);
  EXPECT_TRUE(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TRANSPARENT);
  // The shadow sits at the owner's corner plus the offset minus the spread, and is twice the
  // spread larger: for an owner at (50, 60) it starts at (47, 58) and measures 212 by 112.
  auto expectAt = [&](int left, int top) {
    RECT rect;
    GetWindowRect(window, &rect);
    EXPECT_EQ(left + 3 - 6, rect.left);
    EXPECT_EQ(top + 4 - 6, rect.top);
    EXPECT_EQ(200 + 12, rect.right - rect.left);
    EXPECT_EQ(100 + 12, rect.bottom - rect.top);
  };
  EXPECT_TRUE(IsWindowVisible(window));
  expectAt(50, 60);
  // Moves, minimising, restoring and hiding reach the shadow only as messages, so each one is
  // followed by a pump before the check.
  MoveWindow(owner, 120, 90, 200, 100, TRUE);
  PumpMessages();
  expectAt(120, 90);
  ShowWindow(owner, SW_MINIMIZE);
  PumpMessages();
  EXPECT_FALSE(IsWindowVisible(window));
  ShowWindow(owner, SW_RESTORE);
  PumpMessages();
  EXPECT_TRUE(IsWindowVisible(window));
  ShowWindow(owner, SW_HIDE);
  PumpMessages();
  EXPECT_FALSE(IsWindowVisible(window));
  // Destroying the owner takes the shadow window with it; the heap object is deleted only
  // afterwards.
  DestroyWindow(owner);
  EXPECT_FALSE(IsWindow(window));
  delete shadow;
}

// Holds the arguments of one DrawSplashText call as RecordingSplash records them.
struct DrawnText {
  std::wstring text;
  RECT rect;
  int height;
  COLORREF colour;
  std::wstring face;
};

// A splash window that keeps what it drew and tells when it is deleted.
class RecordingSplash : public CSplashWnd {
 public:
  // deleted may be null when a test does not care; otherwise the destructor sets it, which shows
  // whether the splash was deleted even when code other than the test deleted it.
  explicit RecordingSplash(bool* deleted = nullptr) : deleted_(deleted) {}
  ~RecordingSplash() override {
    if (deleted_) *deleted_ = true;
  }
  std::vector<DrawnText> drawn;

 protected:
  // Records the call and still draws through the base, so the window's picture and the screenshots
  // taken of it stay real.
  void DrawSplashText(HDC dc, const RECT& rect, const wchar_t* text, int height, COLORREF colour,
                      const wchar_t* face) override {
    drawn.push_back({text, rect, height, colour, face});
    CSplashWnd::DrawSplashText(dc, rect, text, height, colour, face);
  }

 private:
  bool* deleted_;
};

// Searches from the newest record backwards, so when a text has been drawn more than once, the
// latest position and style are the ones checked.
const DrawnText* Find(const std::vector<DrawnText>& drawn, const std::wstring& text) {
  for (auto it = drawn.rbegin(); it != drawn.rend(); ++it)
    if (it->text == text) return &*it;
  return nullptr;
}

class Splash : public UiTest {
 protected:
  static constexpr LONG W = 480, H = 320;  // the generated pictures' size
};

// Mode 0 is start-up. In Chinese the status line sent with WM_USER + 3 is drawn and the message
// returns 1. The line appears at (480 - 338, 320 - 125) = (142, 195) in white at size 12, and the
// version appears at (147, 277) in Cambria at size 13.
TEST_F(Splash, ChineseStartModeDrawsStatusLinesAndVersion) {
  TavikSetUiEnglish(0);
  RecordingSplash splash;
  ASSERT_TRUE(splash.Display(nullptr, 0));
  wchar_t title[64] = {};
  GetWindowTextW(splash.m_hWnd, title, 64);
  EXPECT_STREQ(L"Zelvo Tavik", title);
  EXPECT_EQ(1, SendMessageW(splash.m_hWnd, WM_USER + 3, 5, reinterpret_cast<LPARAM>(L"abc")));
  const DrawnText* status = Find(splash.drawn, L"abc");
  ASSERT_NE(nullptr, status);
  EXPECT_EQ(testsupport::Widen("宋体"), status->face);
  EXPECT_EQ(12, status->height);
  EXPECT_EQ(RGB(255, 255, 255), status->colour);
  EXPECT_EQ(W - 338, status->rect.left);
  EXPECT_EQ(H - 125, status->rect.top);
  const DrawnText* version = Find(splash.drawn, L"5.0.0.1875");
  ASSERT_NE(nullptr, version);
  EXPECT_EQ(L"Cambria", version->face);
  EXPECT_EQ(13, version->height);
  EXPECT_EQ(W - 333, version->rect.left);
  EXPECT_EQ(H - 43, version->rect.top);
}

TEST_F(Splash, EnglishStartModeDrawsNoStatusTextAndAboutModeIsGrey) {
  // Without switching to Chinese, neither mode draws the status text, although GetStatusText still
  // keeps it. In about mode 1 the version moves and turns grey, RGB(90, 90, 90).
  for (int mode : {0, 1}) {
    RecordingSplash splash;
    ASSERT_TRUE(splash.Display(nullptr, mode));
    SendMessageW(splash.m_hWnd, WM_USER + 3, 5, reinterpret_cast<LPARAM>(L"status line"));
    EXPECT_EQ(L"status line", splash.GetStatusText().Str());
    EXPECT_EQ(nullptr, Find(splash.drawn, L"status line"));
    const DrawnText* version = Find(splash.drawn, L"5.0.0.1875");
    ASSERT_NE(nullptr, version);
    EXPECT_EQ(12, version->height);
    if (mode == 0) {
      EXPECT_EQ(RGB(255, 255, 255), version->colour);
      EXPECT_EQ(W - 246, version->rect.left);
      EXPECT_EQ(H - 42, version->rect.top);
    } else {
      EXPECT_EQ(RGB(90, 90, 90), version->colour);
      EXPECT_EQ(W - 241, version->rect.left);
      EXPECT_EQ(H - 45, version->rect.top);
    }
    EXPECT_TRUE(SaveScreenshot(splash.m_hWnd, mode == 0 ? L"splash-start" : L"splash-about"));
  }
}

// In Chinese the about-mode version is grey as in English, but it is size 13 and placed at (150,
// 284).
TEST_F(Splash, ChineseAboutModeVersionPlace) {
  TavikSetUiEnglish(0);
  RecordingSplash splash;
  ASSERT_TRUE(splash.Display(nullptr, 1));
  const DrawnText* version = Find(splash.drawn, L"5.0.0.1875");
  ASSERT_NE(nullptr, version);
  EXPECT_EQ(13, version->height);
  EXPECT_EQ(RGB(90, 90, 90), version->colour);
  EXPECT_EQ(W - 330, version->rect.left);
  EXPECT_EQ(H - 36, version->rect.top);
}

// A main window for the application's pre-translation.
class TestMainWindow : public IMainWindow {
 public:
  // The getters hand back both fields unchanged, and the window's own pre-translation declines
  // every message, so only the application's handling of the splash is under test.
  HWND window = nullptr;
  ISplashWindow* splash = nullptr;
  HWND GetHwnd() override { return window; }
  ISplashWindow* GetSplashWnd() override { return splash; }
  HWND GetResultDlg() override { return nullptr; }
  void ShowResultPage() override {}
  void SetShowMessages(int) override {}
  bool PreTranslateMessage(MSG*) override { return false; }
};

// A mouse move over the about-mode splash is passed on. A key press or a left click is consumed,
// shows the main window and destroys the splash window.
TEST_F(Splash, AboutModeGoesAtAKeyOrClickAndShowsTheMainWindow) {
  CZelvoTavikApp app;
  for (UINT message : {static_cast<UINT>(WM_KEYDOWN), static_cast<UINT>(WM_LBUTTONDOWN)}) {
    TestMainWindow main;
    main.window = CreateWindowExW(0, L"STATIC", L"main", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
    RecordingSplash splash;
    ASSERT_TRUE(splash.Display(main.window, 1));
    HWND splashWindow = splash.m_hWnd;
    main.splash = &splash;
    app.SetMainDlg(&main);
    // The first four MSG fields are the window, the message, wParam and lParam.
    MSG other = {splashWindow, WM_MOUSEMOVE, 0, 0};
    EXPECT_FALSE(app.PreTranslateMessage(&other));
    MSG press = {splashWindow, message, message == WM_KEYDOWN ? static_cast<WPARAM>('A') : 0, 0};
    EXPECT_TRUE(app.PreTranslateMessage(&press));
    EXPECT_TRUE(IsWindowVisible(main.window));
    EXPECT_FALSE(IsWindow(splashWindow));
    // main is local to the loop body, so the application's pointer to it is cleared before main
    // goes out of scope; the next round sets a new one.
    app.SetMainDlg(nullptr);
    DestroyWindow(main.window);
  }
}

// When Display fails, the test deletes the object itself, and either way it must end up deleted.
// The second round shows that a first failure leaves nothing behind that affects the next one.
TEST_F(Splash, AboutWithoutItsPictureTwiceLeavesNothingBehind) {
  TavikSetResourceHandle(TestModule());  // no bitmap 317 there
  for (int i = 0; i < 2; ++i) {
    bool deleted = false;
    auto* splash = new RecordingSplash(&deleted);
    splash->SetEnabled(1);
    if (!splash->Display(nullptr, 1)) delete splash;
    EXPECT_TRUE(deleted);
  }
}

// A disabled splash refuses to display and never gets a window handle.
TEST_F(Splash, DisabledSplashIsNeverCreated) {
  RecordingSplash splash;
  splash.SetEnabled(0);
  EXPECT_FALSE(splash.Display(nullptr, 0));
  EXPECT_EQ(nullptr, splash.m_hWnd);
}

TEST_F(Splash, MainWindowStartsBehindItsSplashOrWithoutIt) {
  // The main window's template names its own class, a dialog class.
  WNDCLASSEXW dialogClass = {sizeof(dialogClass)};
  // Copies the system dialog class, atom 0x8002, and registers it under kMainWindowClass in the
  // resource module, so that a window of the template's own class can be created.
  ASSERT_TRUE(GetClassInfoExW(nullptr, MAKEINTRESOURCEW(0x8002), &dialogClass));
  dialogClass.lpszClassName = kMainWindowClass;
  dialogClass.hInstance = resources_;
  RegisterClassExW(&dialogClass);
  for (bool withPicture : {true, false}) {
    // The picture is removed for the second round only and is not put back, so the order true then
    // false matters.
    if (!withPicture) TavikSetResourceHandle(TestModule());
    bool deleted = false;
    // The splash is created on the heap and the test never deletes it; it must be deleted through
    // the main window by the time that window has been drawn.
    auto* splash = new RecordingSplash(&deleted);
    bool deletedWhenShown = false, deletedAfterwards = false, splashActive = false;
    OnModal([&](CDialog* dialog) {
      // The main window is shown: the splash is still up over it (and was
      // never made active), and goes once the window has been drawn.
      deletedWhenShown = deleted;
      splashActive = !deleted && GetActiveWindow() == splash->GetHwnd();
      PumpMessages();
      deletedAfterwards = deleted;
      // Posting WM_CLOSE ends DoModal once control returns to its loop.
      PostMessageW(dialog->m_hWnd, WM_CLOSE, 0, 0);
    });
    CZelvoTavikDlg main(splash);
    main.DoModal(resources_, IDD_MAIN_WINDOW, nullptr, nullptr);
    // Without the picture the splash is already deleted when the main window is shown; with the
    // picture it is deleted only after the pump.
    EXPECT_EQ(!withPicture, deletedWhenShown) << withPicture;
    EXPECT_FALSE(splashActive);
    EXPECT_TRUE(deletedAfterwards) << withPicture;
  }
}

}  // namespace
