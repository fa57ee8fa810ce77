// ZelPrintServer: the print helper process. COM starts it for a client of
// the KivPrintComLib classes; it can also register and remove itself.
#include <windows.h>
#include <objbase.h>

#include <string>

#include "ComCommandLine.h"
#include "ComModule.h"
#include "ComObject.h"
#include "KivPrintCom.h"
#include "Registration.h"
#include "ServerObjects.h"
#include "TestHooks.h"

namespace {

// Empty when the path cannot be read or does not fit the buffer.
std::wstring ProgramPath() {
  wchar_t path[MAX_PATH * 2];
  DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH * 2);
  return (n > 0 && n < MAX_PATH * 2) ? std::wstring(path, n) : std::wstring();
}

int RunServer() {
  // Static, and their AddRef and Release count nothing, so they outlive every registration COM
  // holds.
  static comserver::CClassFactory<printserver::CInkforgeExt> inkforge;
  static comserver::CClassFactory<printserver::CLUMXBuilderProxy> builder;
  static comserver::CClassFactory<printserver::CPrnDocProxy> document;
  static comserver::CClassFactory<printserver::CPrnPageProxy> page;
  const struct {
    const CLSID* clsid;
    IClassFactory* factory;
  } classes[] = {{&CLSID_InkforgeExt, &inkforge},
                 {&CLSID_LUMXBuilderProxy, &builder},
                 {&CLSID_PrnDocProxy, &document},
                 {&CLSID_PrnPageProxy, &page}};
  // A zero cookie marks a class never registered; the revoke loop below skips it.
  DWORD cookies[4] = {};
  HRESULT hr = S_OK;
  for (int i = 0; i < 4 && SUCCEEDED(hr); ++i) {
    // Registered suspended so no activation arrives before all four are in place; the loop stops
    // at the first failure.
    hr = CoRegisterClassObject(*classes[i].clsid, classes[i].factory, CLSCTX_LOCAL_SERVER,
                               REGCLS_MULTIPLEUSE | REGCLS_SUSPENDED, &cookies[i]);
  }
  // Opens all four classes at once.
  if (SUCCEEDED(hr)) hr = CoResumeClassObjects();
  if (SUCCEEDED(hr)) {
    MSG msg;
    // Ends on WM_QUIT, which CComModule's default quit action posts, or on an error result of -1.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  for (DWORD cookie : cookies) {
    if (cookie) CoRevokeClassObject(cookie);
  }
  // A failing HRESULT becomes the exit code as it stands.
  return SUCCEEDED(hr) ? 0 : static_cast<int>(hr);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR arguments, int) {
  // Runs first so the variables from the settings file are set before anything else in the process
  // reads its environment.
  printserver::ApplyTestSettings();
  if (FAILED(CoInitialize(nullptr))) return 1;
  int result = 0;
  const std::wstring program = ProgramPath();
  switch (comserver::ParseCommandWord(arguments)) {
    case comserver::CommandWord::kRegServer:
      result = static_cast<int>(printserver::RegisterServer(program, false));
      break;
    case comserver::CommandWord::kUnregServer:
      result = static_cast<int>(printserver::UnregisterServer(program, false));
      break;
    case comserver::CommandWord::kRegServerPerUser:
      result = static_cast<int>(printserver::RegisterServer(program, true));
      break;
    case comserver::CommandWord::kUnregServerPerUser:
      result = static_cast<int>(printserver::UnregisterServer(program, true));
      break;
    case comserver::CommandWord::kRun:
      result = RunServer();
      break;
  }
  CoUninitialize();
  return result;
}
