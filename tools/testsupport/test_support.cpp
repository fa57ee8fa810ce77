#include "test_support.h"

#include <shellapi.h>

namespace testsupport {

// Names combine the process id with a counter shared by every TempDir in the process, as in
// "tavik-test-1234-3\". When CreateDirectoryW fails, for example because the name already exists,
// the loop tries the next number.
TempDir::TempDir() {
  wchar_t base[MAX_PATH];
  GetTempPathW(MAX_PATH, base);
  static LONG counter = 0;
  for (;;) {
    wchar_t name[64];
    // InterlockedIncrement keeps the numbers distinct even when TempDirs are created on several
    // threads at once.
    swprintf(name, 64, L"tavik-test-%lu-%ld\\", GetCurrentProcessId(), InterlockedIncrement(&counter));
    path_ = std::wstring(base) + name;
    if (CreateDirectoryW(path_.c_str(), nullptr)) break;
  }
}

TempDir::~TempDir() { RemoveTree(path_); }

bool RunningUnderWine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  // Windows' own ntdll has no export of this name, so finding it tells Wine apart from Windows.
  return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

std::wstring ProgramDir() {
  wchar_t buf[MAX_PATH * 2];
  DWORD n = GetModuleFileNameW(nullptr, buf, MAX_PATH * 2);
  std::wstring p(buf, n);
  // find_last_of gives the last backslash, and adding 1 keeps it, so "C:\bin\t.exe" gives
  // "C:\bin\".
  return p.substr(0, p.find_last_of(L'\\') + 1);
}

std::wstring SourceDir() {
  wchar_t buf[MAX_PATH * 2];
  DWORD n = GetEnvironmentVariableW(L"TAVIK_SOURCE_DIR", buf, MAX_PATH * 2);
  // A result of zero means the variable is unset or empty; a count at or above the buffer size
  // means the value did not fit. Both give an empty path.
  if (n == 0 || n >= MAX_PATH * 2) return std::wstring();
  std::wstring unix(buf, n);
  // A Unix path reaches Wine's drive Z: as it is.
  std::wstring w = (unix.size() && unix[0] == L'/') ? L"Z:" + unix : unix;
  for (auto& c : w) if (c == L'/') c = L'\\';
  // w cannot be empty here, because n was above zero.
  if (w.back() != L'\\') w += L'\\';
  return w;
}

std::string ReadFileBytes(const std::wstring& path) {
  // Sharing read, write and delete lets the file be opened even while another handle holds it for
  // writing or deletion.
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::string();
  std::string data;
  char chunk[65536];
  DWORD got = 0;
  while (ReadFile(h, chunk, sizeof chunk, &got, nullptr) && got > 0) data.append(chunk, got);
  CloseHandle(h);
  return data;
}

bool WriteFileBytes(const std::wstring& path, const std::string& bytes) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  // An empty string skips WriteFile and leaves written at 0, which matches the size, so the file
  // is created empty and the result is true.
  BOOL ok = bytes.empty() || WriteFile(h, bytes.data(), (DWORD)bytes.size(), &written, nullptr);
  CloseHandle(h);
  return ok && written == bytes.size();
}

bool FileExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool CopyInto(const std::wstring& from, const std::wstring& to) { return CopyFileW(from.c_str(), to.c_str(), FALSE) != 0; }

void RemoveTree(const std::wstring& path) {
  std::wstring dir = path;
  while (!dir.empty() && dir.back() == L'\\') dir.pop_back();
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW((dir + L"\\*").c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      std::wstring name = fd.cFileName;
      if (name == L"." || name == L"..") continue;
      std::wstring full = dir + L"\\" + name;
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(full);
      } else {
        // Clearing the attributes first lets read-only files be deleted too.
        SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(full.c_str());
      }
    } while (FindNextFileW(h, &fd));
    FindClose(h);
  }
  // The folder itself is removed last, after its contents are gone.
  RemoveDirectoryW(dir.c_str());
}

std::string Narrow(const std::wstring& w) {
  if (w.empty()) return std::string();
  // Passing an explicit length means no terminating zero is counted, so n is exactly the size of
  // the result.
  int n = WideCharToMultiByte(CP_UTF8, 0, w.c_str(), (int)w.size(), nullptr, 0, nullptr, nullptr);
  std::string s(n, '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.c_str(), (int)w.size(), &s[0], n, nullptr, nullptr);
  return s;
}

std::wstring Widen(const std::string& s) {
  if (s.empty()) return std::wstring();
  int n = MultiByteToWideChar(CP_UTF8, 0, s.c_str(), (int)s.size(), nullptr, 0);
  std::wstring w(n, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.c_str(), (int)s.size(), &w[0], n);
  return w;
}

std::vector<std::string> StandinLog(const std::wstring& dir, const std::wstring& component) {
  std::string data = ReadFileBytes(dir + component + L".log");
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < data.size()) {
    size_t end = data.find('\n', pos);
    if (end == std::string::npos) end = data.size();
    lines.push_back(data.substr(pos, end - pos));
    // This skips the newline. A final newline ends the loop without producing an empty last line,
    // so "a\nb\n" gives two lines, and a "\r" stays part of its line.
    pos = end + 1;
  }
  return lines;
}

void SetStandinControl(const std::wstring& dir, const std::wstring& component, const std::string& key,
                       const std::string& value) {
  std::wstring path = dir + component + L".ctl";
  // Earlier lines are kept and the new one is appended, so a repeated key leaves both lines in the
  // file.
  std::string data = ReadFileBytes(path) + key + "=" + value + "\n";
  WriteFileBytes(path, data);
}

ScopedVariable::ScopedVariable(const wchar_t* name, const wchar_t* value) : name_(name) {
  // With no buffer, the call returns the size the value needs including its terminating zero, or 0
  // when the variable is unset.
  DWORD length = GetEnvironmentVariableW(name, nullptr, 0);
  if (length > 0) {
    std::vector<wchar_t> old(length);
    DWORD got = GetEnvironmentVariableW(name, old.data(), length);
    // When the value fits, the second call returns its length without the zero, so got < length
    // confirms it was read. Otherwise had_ stays false and the destructor removes the variable.
    had_ = got < length;
    if (had_) old_.assign(old.data(), got);
  }
  SetEnvironmentVariableW(name, value);
}

ScopedVariable::~ScopedVariable() { SetEnvironmentVariableW(name_.c_str(), had_ ? old_.c_str() : nullptr); }

bool CopyFromProgramDir(const std::vector<std::wstring>& names, const std::wstring& folder, std::wstring* failed) {
  for (const std::wstring& name : names) {
    if (CopyInto(ProgramDir() + name, folder + name)) continue;
    if (failed) *failed = name;
    return false;
  }
  return true;
}

int RunProcess(const std::wstring& commandLine, DWORD timeoutMs, const wchar_t* currentDir) {
  // CreateProcessW may write into its command-line buffer, so it gets a writable copy ending in a
  // zero.
  std::vector<wchar_t> cmd(commandLine.begin(), commandLine.end());
  cmd.push_back(L'\0');
  STARTUPINFOW si = {sizeof si};
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, currentDir, &si, &pi)) return -1;
  CloseHandle(pi.hThread);
  DWORD code = (DWORD)-1;
  // A process that does not end within timeoutMs is terminated and reported as -1, the same value
  // as a failed start.
  if (WaitForSingleObject(pi.hProcess, timeoutMs) == WAIT_OBJECT_0) {
    GetExitCodeProcess(pi.hProcess, &code);
  } else {
    TerminateProcess(pi.hProcess, 1);
    code = (DWORD)-1;
  }
  CloseHandle(pi.hProcess);
  return (int)code;
}

}  // namespace testsupport
