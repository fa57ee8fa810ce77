// Addinreg: registers the Office add-in library that lies in this program's
// folder. Shows no window and reads no arguments.
#include <windows.h>

#include "addin_registration.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  std::wstring folder = addinreg::OwnFolder();
  std::wstring tool = addinreg::RegistrationToolPath();
  // Without its own folder Addinreg cannot name the library: it starts nothing.
  if (folder.empty() || tool.empty()) return 0;
  return addinreg::RunRegistration(tool, addinreg::AddinLibraryPath(folder));
}
