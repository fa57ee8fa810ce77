// CZelvoTavikDlg: the workbench's main window (template 102 of the resource
// library, window class "Zelvo Tavik"). Its initialisation builds the
// application's working environment; closing it ends the program.
#pragma once

#include <windows.h>

#include "AppWindows.h"
#include "Dialog.h"
#include "SplashWnd.h"

constexpr UINT kMainWindowTemplate = 102;

class CZelvoTavikDlg : public CDialog, public IMainWindow {
 public:
  // Takes the splash window object (may be null) and deletes it once it
  // has served.
  explicit CZelvoTavikDlg(CSplashWnd* splash) : splash_(splash) {}
  ~CZelvoTavikDlg() override;

  // IMainWindow
  HWND GetHwnd() override { return CDialog::GetHwnd(); }
  ISplashWindow* GetSplashWnd() override { return splash_; }
  HWND GetResultDlg() override { return nullptr; }
  void ShowResultPage() override {}
  void SetShowMessages(int show) override { showMessages_ = show; }
  bool PreTranslateMessage(MSG* /*message*/) override { return false; }

 protected:
  BOOL OnInitDialog() override;

 private:
  void ForgetSplash();

  CSplashWnd* splash_;
  int showMessages_ = 1;
};

// Runs the main window modally (a MainWindowRunner): creates the start-up
// splash window object, hands it to the application and the main window.
void RunMainWindow(ISplashWindow* splash);
