// Addinreg end to end under the real system registration tool with the
// KivOfficeAddin stand-in, and its parts with the recording tool stand-in.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "addin_registration.h"
#include "test_support.h"

using namespace testsupport;

namespace {

const wchar_t kMarker[] = L"KivOfficeAddin.registered";

// Points every stand-in started from here at one records folder.
class CStandinDir {
 public:
  explicit CStandinDir(const std::wstring& dir) { SetEnvironmentVariableW(L"TAVIK_STANDIN_DIR", dir.c_str()); }
  ~CStandinDir() { SetEnvironmentVariableW(L"TAVIK_STANDIN_DIR", nullptr); }
};

std::wstring SystemToolPath() {
  wchar_t buf[MAX_PATH];
  UINT n = GetSystemDirectoryW(buf, MAX_PATH);
  return std::wstring(buf, n) + L"\\regsvr32.exe";
}

std::wstring ShortForm(const std::wstring& path) {
  wchar_t buf[MAX_PATH * 2] = {};
  DWORD n = GetShortPathNameW(path.c_str(), buf, MAX_PATH * 2);
  return n > 0 && n < MAX_PATH * 2 ? std::wstring(buf, n) : std::wstring();
}

// Text after "<key> " on the first log line that starts so; "<missing>" when none.
std::string Logged(const std::vector<std::string>& lines, const std::string& key) {
  for (const auto& line : lines) {
    if (line.compare(0, key.size() + 1, key + " ") == 0) return line.substr(key.size() + 1);
  }
  return "<missing>";
}

// Same file whichever spelling (short or long) each side uses.
bool SamePath(const std::string& a, const std::wstring& b) {
  auto longForm = [](const std::wstring& path) {
    wchar_t buffer[MAX_PATH * 4];
    DWORD n = GetLongPathNameW(path.c_str(), buffer, MAX_PATH * 4);
    return n > 0 && n < MAX_PATH * 4 ? std::wstring(buffer, n) : path;
  };
  return CompareStringOrdinal(longForm(Widen(a)).c_str(), -1, longForm(b).c_str(), -1, TRUE) == CSTR_EQUAL;
}

// Waits until `done` holds, at most timeoutMs.
template <typename F>
bool WaitFor(F done, DWORD timeoutMs) {
  for (DWORD waited = 0; !done(); waited += 100) {
    if (waited >= timeoutMs) return false;
    Sleep(100);
  }
  return true;
}

// An install folder holding Addinreg.exe and the add-in stand-in, under a
// fresh folder that also receives the stand-ins' records.
class CInstall {
 public:
  explicit CInstall(const std::wstring& name) : folder_(root_ / name + L"\\"), standins_(root_.Path()) {
    CreateDirectoryW(folder_.c_str(), nullptr);
    ok_ = CopyInto(ProgramDir() + L"Addinreg.exe", folder_ + L"Addinreg.exe") &&
          CopyInto(ProgramDir() + L"KivOfficeAddin.dll", folder_ + L"KivOfficeAddin.dll");
  }
  ~CInstall() {
    // A tool left running still holds the library; give it time to end.
    WaitFor([this] { return DeleteFileW((folder_ + L"KivOfficeAddin.dll").c_str()) != 0; }, 30000);
  }
  bool Ok() const { return ok_; }
  const std::wstring& Folder() const { return folder_; }
  const std::wstring& Records() const { return root_.Path(); }
  int Run(const std::wstring& arguments = L"", const wchar_t* cwd = nullptr) const {
    return RunProcess(L"\"" + folder_ + L"Addinreg.exe\"" + arguments, 60000, cwd);
  }
  std::vector<std::string> AddinLog() const { return StandinLog(Records(), L"KivOfficeAddin"); }
  bool Registered() const { return FileExists(Records() + kMarker); }

 private:
  TempDir root_;
  std::wstring folder_;
  CStandinDir standins_;
  bool ok_ = false;
};

}  // namespace

TEST(Addinreg, RegistersTheAddinBesideItWithTheSystemTool) {
  struct Case {
    const wchar_t* folder;
    const wchar_t* arguments;  // given to Addinreg, which must ignore them
  } cases[] = {
      {L"Add in Tool", L""},
      {L"ADDIN", L" /u /s"},
      {L"Zelvo Tavik 4.0 (x86)", L" \"C:\\Other Place\\Other.dll\" /i:x /n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Narrow(c.folder));
    CInstall install(c.folder);
    ASSERT_TRUE(install.Ok());
    std::wstring shortFolder = ShortForm(install.Folder());
    ASSERT_FALSE(shortFolder.empty());
    std::wstring library = shortFolder + L"KivOfficeAddin.dll";
    ASSERT_EQ(library.find(L' '), std::wstring::npos);

    EXPECT_EQ(install.Run(c.arguments), 1);

    auto log = install.AddinLog();
    EXPECT_EQ(Logged(log, "host-command-line"), Narrow(L"\"" + SystemToolPath() + L"\" \"" + library + L"\""));
    EXPECT_EQ(Logged(log, "host-show-window"), "0");  // SW_HIDE
    EXPECT_TRUE(SamePath(ReadFileBytes(install.Records() + kMarker), library));

    // The stand-in undoes its marker under the same tool.
    EXPECT_EQ(RunProcess(L"\"" + SystemToolPath() + L"\" /s /u \"" + library + L"\"", 60000), 0);
    EXPECT_FALSE(install.Registered());
    EXPECT_NE(Logged(install.AddinLog(), "DllUnregisterServer"), "<missing>");
  }
}

TEST(Addinreg, StartsTheSystemToolEvenWithATwinInItsOwnAndTheCurrentFolder) {
  CInstall install(L"Twin");
  ASSERT_TRUE(install.Ok());
  ASSERT_TRUE(CopyInto(ProgramDir() + L"standin-regsvr32\\regsvr32.exe", install.Folder() + L"regsvr32.exe"));

  EXPECT_EQ(install.Run(L"", install.Folder().c_str()), 1);

  EXPECT_TRUE(StandinLog(install.Records(), L"regsvr32").empty());
  EXPECT_TRUE(install.Registered());
}

TEST(Addinreg, EndsAfterItsWaitAndLeavesASlowToolRunning) {
  CInstall install(L"Slow Tool");
  ASSERT_TRUE(install.Ok());
  SetStandinControl(install.Records(), L"KivOfficeAddin", "DllRegisterServer.sleep", "15000");

  EXPECT_EQ(install.Run(), 1);

  // The tool was under way, not yet done, and is not ended with Addinreg.
  EXPECT_NE(Logged(install.AddinLog(), "DllRegisterServer"), "<missing>");
  EXPECT_FALSE(install.Registered());
  EXPECT_TRUE(WaitFor([&] { return install.Registered(); }, 60000));
}

TEST(RunRegistration, QuotesBothPathsAndStartsTheToolHidden) {
  TempDir root;
  CStandinDir standins(root.Path());
  std::wstring toolFolder = root / L"Tool Folder\\";
  ASSERT_TRUE(CreateDirectoryW(toolFolder.c_str(), nullptr));
  std::wstring tool = toolFolder + L"regsvr32.exe";
  ASSERT_TRUE(CopyInto(ProgramDir() + L"standin-regsvr32\\regsvr32.exe", tool));
  // A long-form library path with blanks, as when no short form exists.
  std::wstring library = L"C:\\Program Files\\Zelvo Tavik\\KivOfficeAddin.dll";

  EXPECT_EQ(addinreg::RunRegistration(tool, library), 1);

  auto log = StandinLog(root.Path(), L"regsvr32");
  EXPECT_EQ(Logged(log, "argc"), "2");
  EXPECT_TRUE(SamePath(Logged(log, "argv[0]"), tool));
  EXPECT_EQ(Logged(log, "argv[1]"), Narrow(library));
  EXPECT_EQ(Logged(log, "show-window"), "0");
}

TEST(RunRegistration, ReportsAToolThatCannotStart) {
  TempDir empty;
  EXPECT_EQ(addinreg::RunRegistration(empty / L"regsvr32.exe", L"C:\\KivOfficeAddin.dll"), 0);
}

TEST(AddinLibraryPath, KeepsTheFolderAsGivenWhenItHasNoShortForm) {
  EXPECT_EQ(addinreg::AddinLibraryPath(L"C:\\No Such Folder\\"), L"C:\\No Such Folder\\KivOfficeAddin.dll");
}
