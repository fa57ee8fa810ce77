#include "ZelvoTavikDlg.h"

#include <shlobj.h>

#include "MessageBoxHelper.h"
#include "ResourceHandle.h"
#include "UiSeams.h"
#include "ZelvoTavikApp.h"

namespace {

bool AppPreTranslate(MSG* message) {
  CZelvoTavikApp* app = CZelvoTavikApp::Get();
  return app && app->PreTranslateMessage(message);
}

}  // namespace

BOOL CZelvoTavikDlg::OnInitDialog() {
  CZelvoTavikApp* app = CZelvoTavikApp::Get();
  if (app) {
    app->InitEnvironment();
    ::SetWindowTextW(GetHwnd(), app->GetAppTitle());
  }
  wchar_t documents[MAX_PATH] = {};
  if (SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, documents)))
    SetCurrentDirectoryW(documents);
  if (app) app->SetMainDlg(this);
  return TRUE;
}

void RunMainWindow(ISplashWindow* splash) {
  // Message boxes of the windows go through the workbench's own helper.
  TavikSetRealMessageBox(&TavikMessageBox);
  CZelvoTavikDlg dialog(splash);
  dialog.DoModal(TavikGetResourceHandle(), kMainWindowTemplate, nullptr, &AppPreTranslate);
  CZelvoTavikApp* app = CZelvoTavikApp::Get();
  if (app) app->SetMainDlg(nullptr);
}
