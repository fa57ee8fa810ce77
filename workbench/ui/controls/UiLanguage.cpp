/*
 * Answers the language from a test override, else the running application, else the settings.
 */
#include "UiLanguage.h"

#include "DataFolders.h"
#include "ZelvoTavikApp.h"

namespace {
int g_fixed = -1;
}

bool UiIsEnglish() {
  if (g_fixed >= 0) return g_fixed == 1;
  if (CZelvoTavikApp* app = CZelvoTavikApp::Get()) return app->IsEnglishUi();
  return IsEnglishUi();
}

void TavikSetUiEnglish(int english) { g_fixed = english; }
