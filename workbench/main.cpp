// The workbench program ZelvoTavik.
#include <windows.h>

#include "ZelvoTavikApp.h"
#include "ZelvoTavikDlg.h"

namespace {

// Built before the entry point runs, so its crash filter is in place first.
CZelvoTavikApp theApp;

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) { return theApp.Run(&RunMainWindow); }
