#include "addin_registration.h"

#include <vector>

#include "HandleOwners.h"

namespace addinreg {
namespace {

// Longest path the system's wide-character functions accept.
constexpr DWORD kMaxPathChars = 32768;

std::wstring WithBackslash(std::wstring path) {
  if (!path.empty() && path.back() != L'\\') path += L'\\';
  return path;
}

}  // namespace

const wchar_t kAddinLibraryName[] = L"KivOfficeAddin.dll";

std::wstring OwnFolder() {
  // Room for the longest path: a cut-off path would name some other folder.
  std::vector<wchar_t> buf(kMaxPathChars);
  DWORD n = GetModuleFileNameW(nullptr, buf.data(), kMaxPathChars);
  if (n == 0 || n >= kMaxPathChars) return std::wstring();
  std::wstring path(buf.data(), n);
  size_t cut = path.find_last_of(L'\\');
  return cut == std::wstring::npos ? std::wstring() : path.substr(0, cut + 1);
}

std::wstring RegistrationToolPath() {
  UINT need = GetSystemDirectoryW(nullptr, 0);
  if (need == 0) return std::wstring();
  std::vector<wchar_t> buf(need);
  UINT n = GetSystemDirectoryW(buf.data(), need);
  if (n == 0 || n >= need) return std::wstring();
  return WithBackslash(std::wstring(buf.data(), n)) + L"regsvr32.exe";
}

std::wstring AddinLibraryPath(const std::wstring& folder) {
  std::wstring shortFolder;
  DWORD need = GetShortPathNameW(folder.c_str(), nullptr, 0);
  if (need > 0) {
    std::vector<wchar_t> buf(need);
    DWORD n = GetShortPathNameW(folder.c_str(), buf.data(), need);
    if (n > 0 && n < need) shortFolder.assign(buf.data(), n);
  }
  return WithBackslash(shortFolder.empty() ? folder : shortFolder) + kAddinLibraryName;
}

std::wstring RegistrationCommandLine(const std::wstring& toolPath, const std::wstring& libraryPath) {
  // Neither path ends with a backslash, so the closing quotes stay quotes.
  return L"\"" + toolPath + L"\" \"" + libraryPath + L"\"";
}

int RunRegistration(const std::wstring& toolPath, const std::wstring& libraryPath) {
  std::wstring commandLine = RegistrationCommandLine(toolPath, libraryPath);
  std::vector<wchar_t> buf(commandLine.begin(), commandLine.end());
  buf.push_back(L'\0');

  // Hidden, but any message the tool shows still reaches the user: no silent switch.
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessW(toolPath.c_str(), buf.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    return 0;
  }
  CKernelHandle process(pi.hProcess);
  CKernelHandle thread(pi.hThread);
  WaitForSingleObject(process.Get(), kRegistrationWaitMs);
  return 1;
}

}  // namespace addinreg
