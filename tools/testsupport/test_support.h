// Helpers shared by the Windows test programs.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace testsupport {

// A fresh, empty folder under the system temporary folder, removed with all
// it holds when the object goes. Path() ends with a backslash.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::wstring& Path() const { return path_; }
  std::wstring operator/(const std::wstring& name) const { return path_ + name; }

 private:
  std::wstring path_;
};

// True inside Wine. Tests that rebuild machine-wide state (registry keys, the
// data folders) run only there, in the build tree's throwaway prefix.
bool RunningUnderWine();

// Folder of the running test program (the build's bin folder), with a backslash.
std::wstring ProgramDir();
// Source tree root as a Windows path with a trailing backslash (from TAVIK_SOURCE_DIR).
std::wstring SourceDir();

std::string ReadFileBytes(const std::wstring& path);  // empty when missing
bool WriteFileBytes(const std::wstring& path, const std::string& bytes);
bool FileExists(const std::wstring& path);
bool CopyInto(const std::wstring& from, const std::wstring& to);  // overwrites
void RemoveTree(const std::wstring& path);

std::string Narrow(const std::wstring& w);   // UTF-8
std::wstring Widen(const std::string& s);    // from UTF-8

// Stand-in records: the lines of <dir><component>.log (empty when none), and
// one "key=value" appended to <dir><component>.ctl.
std::vector<std::string> StandinLog(const std::wstring& dir, const std::wstring& component);
void SetStandinControl(const std::wstring& dir, const std::wstring& component,
                       const std::string& key, const std::string& value);

// Sets an environment variable of this process (and so of the processes it
// starts) for the life of the object; null removes it. The previous value, or
// its absence, comes back at the end.
class ScopedVariable {
 public:
  ScopedVariable(const wchar_t* name, const wchar_t* value);
  ~ScopedVariable();
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  std::wstring name_, old_;
  bool had_ = false;
};

// The folders of a test that runs product code or stand-ins, fresh and its
// own for the life of the object: TMP and TEMP name temp (so %TEMP%\Tavik is
// this test's alone) and TAVIK_STANDIN_DIR names standins, where stand-ins
// record their calls and read their answers.
struct StandinSandbox {
  TempDir temp;
  TempDir standins;

 private:
  ScopedVariable tmp_{L"TMP", temp.Path().c_str()};
  ScopedVariable temp_{L"TEMP", temp.Path().c_str()};
  ScopedVariable standinDir_{L"TAVIK_STANDIN_DIR", standins.Path().c_str()};
};

// Copies each named file of the test program's folder into folder (with a
// backslash); false at the first that fails, named in *failed.
bool CopyFromProgramDir(const std::vector<std::wstring>& names, const std::wstring& folder,
                        std::wstring* failed = nullptr);

// Runs a program and waits at most timeoutMs; returns its exit code, or -1
// when it could not start or did not end in time (then it is terminated).
int RunProcess(const std::wstring& commandLine, DWORD timeoutMs = 60000,
               const wchar_t* currentDir = nullptr);

}  // namespace testsupport
