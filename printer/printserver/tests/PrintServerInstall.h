// A registered ZelPrintServer in the test prefix, for the server's and the
// bridge's tests.
//
// Construction copies ZelPrintServer.exe into a folder with blanks, gives it
// a ZelPrintServer.testenv (stand-in folder and message-box log), registers
// it machine-wide and makes an install folder whose bin\ holds the Inkforge
// stand-in; InstallInfo of version 5.0 under the product key
// HKLM\SOFTWARE\Wow6432Node\Orvent\Zelvo Tavik names it. Destruction waits for the server process
// to end, unregisters it and removes all of it.
//
// Tests that use it run in the COM tests' own Wine prefix and hold the ctest
// RESOURCE_LOCK "ZelPrintServerRegistration" (the class registration and the
// product key there, which only they use).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace pstest {

enum class EngineFile { kStandin, kMissing, kNoFactory };

class CPrintServerInstall {
 public:
  CPrintServerInstall();
  ~CPrintServerInstall();
  CPrintServerInstall(const CPrintServerInstall&) = delete;
  CPrintServerInstall& operator=(const CPrintServerInstall&) = delete;

  const std::wstring& Dir() const { return dir_; }          // stand-in logs live here
  const std::wstring& ServerPath() const { return server_; }
  // Which Inkforge.dll the server finds at its next LoadInkforge, under
  // version 5.0 of the product key.
  void UseEngine(EngineFile file);
  // Replaces the product key's versions by these (name, install folder).
  void SetVersions(const std::vector<std::pair<std::wstring, std::wstring>>& versions);
  // An install folder holding bin\Inkforge.dll as asked.
  std::wstring InstallFolder(EngineFile file) const;

  std::vector<std::string> EngineLog() const;  // lines of Inkforge.log
  void ClearEngineLog() const;
  void SetEngineControl(const std::string& key, const std::string& value) const;
  void ClearEngineControl() const;
  std::vector<std::string> MessageBoxes() const;  // lines of the message-box log

  // Runs the server copy with one argument; its exit code.
  int RunServer(const std::wstring& argument) const;
  // Waits until no process of the server copy is left; false after timeoutMs.
  bool WaitForServerEnd(DWORD timeoutMs) const;
  // Ids of the running processes of the server copy.
  std::vector<DWORD> ServerProcesses() const;

 private:
  std::wstring dir_;
  std::wstring server_;
  bool registered_ = false;
};

// Helpers over the stand-in's log lines.
// The line of the `index`-th call (0-based) named `call`; empty when absent.
std::string FindCall(const std::vector<std::string>& log, const std::string& call, size_t index = 0);
size_t CountCalls(const std::vector<std::string>& log, const std::string& call);
// The value after " key=" up to the next blank (a quoted text whole, quotes removed).
std::string Field(const std::string& line, const std::string& key);
// The bytes of a hex field.
std::string HexBytes(const std::string& hex);

}  // namespace pstest
