#include "ZelvoTavikDlg.h"

#include <shlobj.h>

#include "MessageBoxHelper.h"
#include "ResourceHandle.h"
#include "UiSeams.h"
#include "ZelvoTavikApp.h"

namespace {

const UINT kJobListId = 1024;

bool AppPreTranslate(MSG* message) {
  CZelvoTavikApp* app = CZelvoTavikApp::Get();
  return app && app->PreTranslateMessage(message);
}

}  // namespace

CZelvoTavikDlg::~CZelvoTavikDlg() { ForgetSplash(); }

void CZelvoTavikDlg::ForgetSplash() {
  if (!splash_) return;
  delete splash_;
  splash_ = nullptr;
  if (CZelvoTavikApp* app = CZelvoTavikApp::Get()) app->SetSplashWnd(nullptr);
}

BOOL CZelvoTavikDlg::OnInitDialog() {
  CZelvoTavikApp* app = CZelvoTavikApp::Get();
  // Without its picture the splash window is not made; start-up goes on.
  if (splash_ && !splash_->Display(GetHwnd(), 0)) ForgetSplash();
  RECT client = {};
  ::GetClientRect(GetHwnd(), &client);
  jobList_.Create(GetHwnd(), client, kJobListId);
  if (app) {
    app->InitEnvironment();
    ::SetWindowTextW(GetHwnd(), app->GetAppTitle());
  }
  wchar_t documents[MAX_PATH] = {};
  if (SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, documents)))
    SetCurrentDirectoryW(documents);
  ForgetSplash();
  if (app) {
    app->SetMainDlg(this);
    app->SubmitStartJobs();
  }
  return TRUE;
}

INT_PTR CZelvoTavikDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // A running job talks to the job list: the worker threads end while the
  // list still exists.
  if (message == WM_DESTROY) {
    if (CZelvoTavikApp* app = CZelvoTavikApp::Get()) app->StopWorkerThreads();
  }
  return CDialog::OnMessage(message, wParam, lParam);
}

void RunMainWindow(ISplashWindow* /*splash*/) {
  // Message boxes of the windows go through the workbench's own helper.
  TavikSetRealMessageBox(&TavikMessageBox);
  CZelvoTavikApp* app = CZelvoTavikApp::Get();
  // No switch turns the start-up splash window off.
  auto* splash = new CSplashWnd;
  splash->SetEnabled(1);
  if (app) app->SetSplashWnd(splash);
  CZelvoTavikDlg dialog(splash);
  dialog.DoModal(TavikGetResourceHandle(), kMainWindowTemplate, nullptr, &AppPreTranslate);
  if (app) app->SetMainDlg(nullptr);
}
