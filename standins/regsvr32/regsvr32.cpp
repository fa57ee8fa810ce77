// Recording stand-in for the system's registration tool regsvr32.exe.
//
// Logs under component "regsvr32":
//   "command-line <its command line as received>"
//   "argc <n>" and "argv[<i>] <argument>" for each parsed argument
//   "show-window <wShowWindow, or -1 when the start-up info sets none>"
// then waits the milliseconds of control key "sleep" (default 0), logs "done"
// and exits with control key "exit" (default 0). It registers nothing.
#include <windows.h>

#include <shellapi.h>

#include "standin.h"

int wmain() {
  const wchar_t* component = L"regsvr32";
  const wchar_t* commandLine = GetCommandLineW();
  standin::Log(component, std::wstring(L"command-line ") + commandLine);
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(commandLine, &argc);
  standin::Logf(component, L"argc %d", argc);
  for (int i = 0; argv && i < argc; ++i) standin::Logf(component, L"argv[%d] %s", i, argv[i]);
  LocalFree(argv);
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  GetStartupInfoW(&si);
  standin::Logf(component, L"show-window %d", (si.dwFlags & STARTF_USESHOWWINDOW) ? (int)si.wShowWindow : -1);
  Sleep((DWORD)standin::ControlInt(component, L"sleep", 0));
  standin::Log(component, L"done");
  return (int)standin::ControlInt(component, L"exit", 0);
}
