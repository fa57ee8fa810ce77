// Stand-in for the Office add-in library KivOfficeAddin.dll.
//
// DllRegisterServer logs
//   "DllRegisterServer <path of this library>"
//   "host-command-line <command line of the process that loaded it>"
//   "host-show-window <wShowWindow, or -1 when the start-up info sets none>"
// waits the milliseconds of control key "DllRegisterServer.sleep" (default 0),
// then writes the marker file "KivOfficeAddin.registered" (UTF-8 library path)
// into the stand-in folder. DllUnregisterServer logs
// "DllUnregisterServer <path>" and deletes the marker. Both return the
// control key of their own name (default S_OK).
#include <windows.h>

#include <string>
#include <vector>

#include "standin.h"

namespace {

const wchar_t kComponent[] = L"KivOfficeAddin";

std::wstring ModulePath() {
  HMODULE mod = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&ModulePath), &mod);
  std::vector<wchar_t> buf(32768);
  DWORD n = GetModuleFileNameW(mod, buf.data(), (DWORD)buf.size());
  std::wstring path(buf.data(), n);
  // The registration tool may load us by a short name; log the long one so
  // callers compare the same spelling whatever folder the tree lives in.
  std::vector<wchar_t> longPath(32768);
  DWORD m = GetLongPathNameW(path.c_str(), longPath.data(), (DWORD)longPath.size());
  return m > 0 && m < longPath.size() ? std::wstring(longPath.data(), m) : path;
}

std::wstring MarkerPath() { return standin::Dir(reinterpret_cast<const void*>(&MarkerPath)) + L"KivOfficeAddin.registered"; }

void WriteMarker(const std::wstring& text) {
  int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), (int)text.size(), nullptr, 0, nullptr, nullptr);
  std::string utf8(n > 0 ? n : 0, '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, text.c_str(), (int)text.size(), &utf8[0], n, nullptr, nullptr);
  HANDLE h = CreateFileW(MarkerPath().c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(h, utf8.data(), (DWORD)utf8.size(), &written, nullptr);
  CloseHandle(h);
}

}  // namespace

extern "C" HRESULT __stdcall DllRegisterServer() {
  std::wstring path = ModulePath();
  standin::Log(kComponent, L"DllRegisterServer " + path);
  standin::Log(kComponent, std::wstring(L"host-command-line ") + GetCommandLineW());
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  GetStartupInfoW(&si);
  standin::Logf(kComponent, L"host-show-window %d", (si.dwFlags & STARTF_USESHOWWINDOW) ? (int)si.wShowWindow : -1);
  Sleep((DWORD)standin::ControlInt(kComponent, L"DllRegisterServer.sleep", 0));
  WriteMarker(path);
  return (HRESULT)standin::ControlInt(kComponent, L"DllRegisterServer", S_OK);
}

extern "C" HRESULT __stdcall DllUnregisterServer() {
  standin::Log(kComponent, L"DllUnregisterServer " + ModulePath());
  DeleteFileW(MarkerPath().c_str());
  return (HRESULT)standin::ControlInt(kComponent, L"DllUnregisterServer", S_OK);
}
