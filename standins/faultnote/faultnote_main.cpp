// Crash reporter stand-in: records how it was started and what it found.
#include <windows.h>

#include <string>

#include "standin.h"

namespace {

const wchar_t kComponent[] = L"faultnote";

std::wstring OwnName() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring name(path);
  return name.substr(name.rfind(L'\\') + 1);
}

// Size of the file, or -1 when it is missing.
long long FileSize(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return -1;
  return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int) {
  std::wstring folder = standin::AppDataFolder() + L"\\Orvent\\Zelvo Tavik\\5.0\\faultnote\\";
  standin::Logf(kComponent, L"Run %ls [%ls]", OwnName().c_str(), GetCommandLineW());
  standin::Logf(kComponent, L"Files errorlog=%lld dump=%lld", FileSize(folder + L"ERRORLOG.TXT"),
                FileSize(folder + L"CRASH.DMP"));
  return 0;
}
