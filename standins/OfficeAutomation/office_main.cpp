// OfficeAutomation.exe
//   /RegServer <log folder> [Word|Excel|PowerPoint|Visio ...]   register (all four when none is named)
//   /UnregServer [names]                                          remove the registration
//   <log folder> [-Embedding]                                     run as the local server COM starts
// The log folder rides on the registered command line because a server that
// COM starts does not inherit the client's environment.
#include <windows.h>

#include <string>
#include <vector>

#include "ComLocalServer.h"
#include "office_classes.h"
#include "standin.h"

using namespace office_standin;

namespace {

bool IsSwitch(const wchar_t* arg, const wchar_t* name) {
  return (arg[0] == L'/' || arg[0] == L'-') && lstrcmpiW(arg + 1, name) == 0;
}

std::vector<const AppClass*> Named(int argc, wchar_t** argv, int from, bool* ok) {
  std::vector<const AppClass*> classes;
  *ok = true;
  for (int i = from; i < argc; ++i) {
    const AppClass* c = FindClassByName(argv[i]);
    if (!c) *ok = false;
    else classes.push_back(c);
  }
  if (classes.empty() && *ok) {
    for (const AppClass& c : kAppClasses) classes.push_back(&c);
  }
  return classes;
}

int Register(int argc, wchar_t** argv) {
  if (argc < 3) return 1;
  bool ok;
  std::vector<const AppClass*> classes = Named(argc, argv, 3, &ok);
  if (!ok) return 1;
  wchar_t exe[MAX_PATH];
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  // A backslash before the closing quote would escape it.
  std::wstring folder = argv[2];
  while (!folder.empty() && folder.back() == L'\\') folder.pop_back();
  const std::wstring command = L"\"" + std::wstring(exe) + L"\" \"" + folder + L"\"";
  for (const AppClass* c : classes) {
    if (!RegisterLocalServer(c->progId, c->clsid, command.c_str())) return 2;
  }
  return 0;
}

int Unregister(int argc, wchar_t** argv) {
  bool ok;
  std::vector<const AppClass*> classes = Named(argc, argv, 2, &ok);
  if (!ok) return 1;
  for (const AppClass* c : classes) UnregisterLocalServer(c->progId, c->clsid);
  return 0;
}

int Serve(const wchar_t* logFolder) {
  if (logFolder) SetEnvironmentVariableW(L"TAVIK_STANDIN_DIR", logFolder);
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 3;
  std::vector<CLSID> clsids;
  for (const AppClass& c : kAppClasses) clsids.push_back(c.clsid);
  CLocalServerModule& module = CLocalServerModule::Instance();
  int code = 0;
  if (module.RegisterClassObjects(clsids, CreateApplication)) {
    module.Run(5000);  // a server nobody asks for (or whose creations were refused) ends soon
  } else {
    code = 4;
  }
  WaitForPrinter();
  CoUninitialize();
  return code;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc >= 2 && IsSwitch(argv[1], L"RegServer")) return Register(argc, argv);
  if (argc >= 2 && IsSwitch(argv[1], L"UnregServer")) return Unregister(argc, argv);
  const wchar_t* logFolder = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] != L'/' && argv[i][0] != L'-') logFolder = argv[i];
  }
  return Serve(logFolder);
}
