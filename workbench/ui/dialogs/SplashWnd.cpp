/*
 * Shows the start-up picture and the About picture in one borderless popup. Display records the
 * mode and calls CreateSplash, which loads the picture for that mode and makes a window of its
 * size without activating it. OnCreate centres the window and attaches the shadow. OnPaint draws
 * the picture and the version, plus, in start mode with a non-English interface, the status text
 * that kSplashStatusMessage delivers. The application's pre-translation passes messages to
 * FilterAppMessage, and any key or button press ends in Dismiss, which brings up the main window
 * before destroying this one.
 */
#include "SplashWnd.h"

#include "CommonRes.h"
#include "PictureRes.h"
#include "HandleOwners.h"

#include <string>

#include "UiLanguage.h"
#include "ZelvoTavikApp.h"

namespace {

constexpr wchar_t kVersion[] = L"5,0,0,1875";
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kAboutGrey = RGB(90, 90, 90);

// Each comma becomes a dot, so "5,0,0,1875" is drawn as "5.0.0.1875".
std::wstring VersionText() {
  std::wstring version(kVersion);
  for (wchar_t& ch : version)
    if (ch == L',') ch = L'.';
  return version;
}

}  // namespace

// RegisterShadowClass returns false without doing anything once it has succeeded, so each splash
// after the first reuses the class and the function pointer.
CSplashWnd::CSplashWnd() { CWndShadow::RegisterShadowClass(GetModuleHandleW(nullptr)); }

CSplashWnd::~CSplashWnd() {
  // The shadow follows the window: take the window down while both exist.
  if (m_hWnd) ::DestroyWindow(m_hWnd);
}

bool CSplashWnd::Display(HWND parent, int mode) {
  // The mode is stored before the enabled test, so GetMode reports the requested mode even when
  // Display returns false.
  mode_ = mode;
  if (!enabled_) return false;
  if (!CreateSplash(parent)) return false;
  ::UpdateWindow(m_hWnd);
  return true;
}

bool CSplashWnd::CreateSplash(HWND parent) {
  // Mode 0 loads IDB_SPLASH and any other mode loads IDB_ABOUT; if the load fails, no window is
  // made.
  if (!picture_.LoadBitmap(mode_ == 0 ? IDB_SPLASH : IDB_ABOUT)) return false;
  SIZE size = picture_.GetSize();
  const wchar_t* windowClass = RegisterWndClass(0, LoadCursorW(nullptr, IDC_ARROW), nullptr);
  // The window takes exactly the picture's size; its position is set in OnCreate.
  RECT rect = {0, 0, size.cx, size.cy};
  // Shown without taking the activation: a window that was never active
  // goes at once when it is destroyed, where an activated one may keep the
  // thread waiting for the desktop to let it go.
  if (!CreateEx(0, windowClass, L"", WS_POPUP, rect, parent, 0)) return false;
  ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
  return true;
}

int CSplashWnd::OnCreate(CREATESTRUCTW* create) {
  if (Default() == -1) return -1;
  // Centred over the owner, or over the screen without one.
  RECT area;
  HWND owner = GetWindow(m_hWnd, GW_OWNER);
  if (owner)
    ::GetWindowRect(owner, &area);
  else
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  RECT own;
  GetWindowRect(&own);
  int width = own.right - own.left;
  int height = own.bottom - own.top;
  // Example: with a work area from 0 to 1920 and a window 600 wide, x = 0 + (1920 - 600) / 2 =
  // 660.
  SetWindowPos(m_hWnd, nullptr, area.left + (area.right - area.left - width) / 2,
               area.top + (area.bottom - area.top - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (mode_ == 0) SetWindowText(L"Zelvo Tavik");
  // At this point the window is not yet visible, so Attach leaves the shadow hidden. The
  // subclassed WM_SHOWWINDOW shows it once ShowWindow runs.
  shadow_.Attach(m_hWnd);
  return 0;
}

void CSplashWnd::OnPaint() {
  // The setters refresh only while the shadow is shown, so setting them on every paint costs one
  // rebuild at most.
  shadow_.SetSpread(6);
  shadow_.SetSoftness(10);
  shadow_.SetOpacity(120);
  shadow_.SetOffset(0, 0);
  // A size change and back makes the shadow rebuild itself.
  RECT own;
  GetWindowRect(&own);
  int width = own.right - own.left;
  int height = own.bottom - own.top;
  UINT flags = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW;
  // In the shadow's WM_SIZE handling, the taller size marks a refresh as pending. The return to
  // the old size refreshes at once.
  SetWindowPos(m_hWnd, nullptr, 0, 0, width, height + 1, flags);
  SetWindowPos(m_hWnd, nullptr, 0, 0, width, height, flags);

  PAINTSTRUCT paint;
  HDC dc = BeginPaint(m_hWnd, &paint);
  SIZE size = picture_.GetSize();
  RECT whole = {0, 0, size.cx, size.cy};
  DrawBitmapInRect(dc, whole, picture_.GetSafeHandle());
  const LONG w = size.cx;
  const LONG h = size.cy;
  bool english = UiIsEnglish();
  std::wstring version = VersionText();
  if (mode_ == 0) {
    if (english) {
      // Text rectangles are anchored to the picture's right and bottom edges. Example: a 500-wide
      // picture puts this version text at x = 254.
      RECT rect = {w - 246, h - 42, w, h};
      DrawSplashText(dc, rect, version.c_str(), 12, kWhite, L"Cambria");
    } else {
      RECT statusRect = {w - 338, h - 125, w, h};
      // In start mode, status_ is drawn only for a non-English interface.
      DrawSplashText(dc, statusRect, status_, 12, kWhite, L"\x5B8B\x4F53");
      RECT rect = {w - 333, h - 43, w, h};
      DrawSplashText(dc, rect, version.c_str(), 13, kWhite, L"Cambria");
    }
  } else {
    RECT rect = english ? RECT{w - 241, h - 45, w, h} : RECT{w - 330, h - 36, w, h};
    DrawSplashText(dc, rect, version.c_str(), english ? 12 : 13, kAboutGrey, L"Cambria");
  }
  EndPaint(m_hWnd, &paint);
}

void CSplashWnd::DrawSplashText(HDC dc, const RECT& rect, const wchar_t* text, int height, COLORREF colour,
                                const wchar_t* face) {
  LOGFONTW description = {};
  description.lfHeight = height;
  description.lfWeight = 550;
  description.lfCharSet = DEFAULT_CHARSET;
  lstrcpynW(description.lfFaceName, face, LF_FACESIZE);
  CGdiObject<HFONT> font(CreateFontIndirectW(&description));
  // Locals are destroyed in reverse order, so the selection object goes before the font object.
  CSelection chosen(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, colour);
  RECT area = rect;
  DrawTextW(dc, text, -1, &area, DT_LEFT | DT_TOP);
}

LRESULT CSplashWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // A click goes to the application's pre-translation without activating
  // the window (see CreateSplash).
  if (message == WM_MOUSEACTIVATE) return MA_NOACTIVATE;
  if (message == kSplashStatusMessage) {
    // lParam must point to a null-terminated wide string that stays valid during this call.
    // RDW_UPDATENOW repaints before the message returns.
    status_ = reinterpret_cast<const wchar_t*>(lParam);
    RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    return 1;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

bool CSplashWnd::FilterAppMessage(MSG* message) {
  switch (message->message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN:
      Dismiss();
      // Returning true consumes the press, so it does not also reach its target window.
      return true;
    default:
      return false;
  }
}

void CSplashWnd::Dismiss() {
  CZelvoTavikApp* app = CZelvoTavikApp::Get();
  IMainWindow* main = app ? app->GetMainDlg() : nullptr;
  // The main window is redrawn and shown while the splash still covers it, so it is ready when the
  // splash goes.
  if (HWND mainWindow = main ? main->GetHwnd() : nullptr) {
    RedrawWindow(mainWindow, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    ShowWindow(mainWindow, SW_SHOW);
  }
  // The 500 ms wait applies only to the start-up splash.
  if (mode_ == 0) Sleep(500);
  DestroyWindow();
}
