// Updater stand-in: records what it was started with and ends.
#include <windows.h>

#include <string>

#include "standin.h"

namespace {

const wchar_t kComponent[] = L"UPW";

const int kVersion[4] = {UPW_VERSION};

// The command line after the program's name and the one blank that follows it.
std::wstring Arguments() {
  const wchar_t* line = GetCommandLineW();
  if (*line == L'"') {
    ++line;
    while (*line && *line != L'"') ++line;
    if (*line) ++line;
  } else {
    while (*line && *line != L' ' && *line != L'\t') ++line;
  }
  if (*line == L' ') ++line;
  return line;
}

std::wstring OwnFolder() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path);
  return folder.substr(0, folder.rfind(L'\\') + 1);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int) {
  standin::Logf(kComponent, L"Start version=%d.%d.%d.%d folder=%ls", kVersion[0], kVersion[1], kVersion[2],
                kVersion[3], OwnFolder().c_str());
  standin::Logf(kComponent, L"Args [%ls]", Arguments().c_str());
  return static_cast<int>(standin::ControlInt(kComponent, L"exit", 0));
}
