// CZelvoTavikDlg: the workbench's main window (template 102 of the resource
// library, window class "Zelvo Tavik"). Its initialisation builds the
// application's working environment; closing it ends the program. Until the
// pages exist it shows the plain job list, which serves as the job monitor.
#pragma once

#include <windows.h>

#include "AppWindows.h"
#include "Dialog.h"
#include "PlainJobList.h"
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
  HWND GetResultDlg() override { return jobList_.GetHwnd(); }
  void ShowResultPage() override {}
  void SetShowMessages(int show) override { showMessages_ = show; }
  bool PreTranslateMessage(MSG* /*message*/) override { return false; }
  IJobMonitor* GetJobMonitor() override { return jobList_.GetHwnd() ? &jobList_ : nullptr; }
  IJobRunMonitor* GetJobRunMonitor() override { return jobList_.GetHwnd() ? &jobList_ : nullptr; }

 protected:
  BOOL OnInitDialog() override;
  INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void ForgetSplash();

  CSplashWnd* splash_;
  CPlainJobList jobList_;
  int showMessages_ = 1;
};

// Runs the main window modally (a MainWindowRunner): creates the start-up
// splash window object, hands it to the application and the main window.
void RunMainWindow(ISplashWindow* splash);
