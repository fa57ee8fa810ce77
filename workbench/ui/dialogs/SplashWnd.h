// CSplashWnd: the borderless picture window shown while the workbench
// starts (start mode 0: picture IDB_SPLASH, with the start-up status lines) and as
// its About box (about mode 1: picture IDB_ABOUT), with a soft drop shadow. Any
// key or mouse press that the application's pre-translation offers it
// dismisses it (FilterAppMessage).
//
// Ownership: the object never deletes itself. Whoever created it (the main
// window at start, its About command later) deletes it, also when Display
// fails, and forgets every pointer to it.
#pragma once

#include "AppWindows.h"
#include "Controls.h"
#include "WndShadow.h"

constexpr UINT kSplashStatusMessage = WM_USER + 3;

class CSplashWnd : public CWnd, public ISplashWindow {
 public:
  CSplashWnd();
  ~CSplashWnd() override;

  void SetEnabled(int enabled) { enabled_ = enabled; }
  // Creates and shows the window over parent in mode (0 start, 1 about);
  // false when it is disabled or could not be created (no picture).
  bool Display(HWND parent, int mode);
  void Dismiss();
  int GetMode() const { return mode_; }
  const CString& GetStatusText() const { return status_; }

  // ISplashWindow
  HWND GetHwnd() override { return m_hWnd; }
  bool FilterAppMessage(MSG* message) override;

 protected:
  bool CreateSplash(HWND parent);
  int OnCreate(CREATESTRUCTW* create) override;
  void OnPaint() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // Draws one text left- and top-aligned in rect, transparent, in a font of
  // that height, weight 550 and face.
  virtual void DrawSplashText(HDC dc, const RECT& rect, const wchar_t* text, int height, COLORREF colour,
                              const wchar_t* face);

 private:
  CGdiBitmap picture_;
  int mode_ = 0;
  CWndShadow shadow_;
  CString status_;
  int enabled_ = 1;
};
