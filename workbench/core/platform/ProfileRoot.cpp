/*
 * Sends the application-data folders and the SOFTWARE registry keys to a per-test root when test
 * hooks are compiled in. Shipping builds pass straight through to the system folder and the
 * unchanged key name. Both functions read the environment variable on every call, so a change made
 * while the program runs takes effect at once.
 */
#include "ProfileRoot.h"

#include <shlobj.h>

#include <cwchar>
#include <string>

#ifdef TAVIK_TEST_HOOKS
namespace {

constexpr wchar_t kSoftware[] = L"SOFTWARE\\";
constexpr int kSoftwareLength = 9;

// The test's profile root without a trailing backslash; empty when none is set.
std::wstring TestProfileRoot() {
  wchar_t value[MAX_PATH];
  DWORD length = GetEnvironmentVariableW(L"TAVIK_PROFILE_ROOT", value, MAX_PATH);
  // A result of MAX_PATH or more is the size the value would need, so an overlong root counts as
  // unset.
  if (length == 0 || length >= MAX_PATH) return std::wstring();
  std::wstring root(value, length);
  while (!root.empty() && root.back() == L'\\') root.pop_back();
  return root;
}

}  // namespace
#endif

bool GetProfileSpecialFolder(int csidl, wchar_t* path) {
#ifdef TAVIK_TEST_HOOKS
  std::wstring root = TestProfileRoot();
  if (!root.empty() && (csidl == CSIDL_APPDATA || csidl == CSIDL_COMMON_APPDATA)) {
    std::wstring folder = root + (csidl == CSIDL_APPDATA ? L"\\AppData" : L"\\ProgramData");
    if (folder.size() >= MAX_PATH) return false;
    // The system's folders always exist; callers rely on that.
    CreateDirectoryW(root.c_str(), nullptr);
    CreateDirectoryW(folder.c_str(), nullptr);
    lstrcpynW(path, folder.c_str(), MAX_PATH);
    return true;
  }
#endif
  return SHGetSpecialFolderPathW(nullptr, path, csidl, FALSE) != FALSE;
}

CString ProfileMachineKey(const wchar_t* keyName) {
#ifdef TAVIK_TEST_HOOKS
  std::wstring root = TestProfileRoot();
  // The prefix comparison ignores case, so Software\B is mapped too, and the result always starts
  // with upper-case SOFTWARE\.
  if (!root.empty() && _wcsnicmp(keyName, kSoftware, kSoftwareLength) == 0) {
    for (wchar_t& c : root)
      if (c == L'\\') c = L'/';
    return CString(std::wstring(kSoftware) + L"Tavik Test Profiles\\" + root + L"\\" + (keyName + kSoftwareLength));
  }
#endif
  return CString(keyName);
}
