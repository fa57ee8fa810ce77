// The updater proxy's command line, its private copy of the updater and what
// it starts, and the update command's product texts, against the UPW.exe,
// UPWRes and Patchprobe stand-ins.
#include <windows.h>

#include <gtest/gtest.h>

#include <shlobj.h>

#include <string>
#include <vector>

#include "ProfileRoot.h"
#include "TestInstallTree.h"
#include "UpdateCommand.h"
#include "UpwellProxy.h"
#include "test_support.h"

using namespace testsupport;

namespace {

// The same path PrepareUpdater builds from the profile's application data.
std::wstring AppDataUpdaterFolder() {
  wchar_t path[MAX_PATH] = {};
  GetProfileSpecialFolder(CSIDL_APPDATA, path);
  return std::wstring(path) + L"\\Orvent\\Zelvo Upwell\\";
}

// An ASSERT in this void helper ends only the helper, not the calling test. The key is created
// under the private profile's name in the 64-bit view.
void SetKeyValue(const wchar_t* key, const wchar_t* name, const std::wstring& value) {
  HKEY handle = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, ProfileMachineKey(key), 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr,
                            &handle, nullptr),
            ERROR_SUCCESS);
  RegSetValueExW(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(handle);
}

// Deletes the key and everything below it; a missing key is not an error worth checking.
void DeleteKey(const wchar_t* key) { RegDeleteTreeW(HKEY_LOCAL_MACHINE, ProfileMachineKey(key)); }

void CreateFoldersForUpdater() { wbtest::CreateFoldersFor(AppDataUpdaterFolder()); }

// Each build sits in its own "upw<n>" subfolder of the test program's folder.
std::wstring UpwBuild(int n) { return ProgramDir() + L"upw" + std::to_wstring(n) + L"\\UPW.exe"; }

// Fills folder with the four updater files, UPW.exe of build n (1..3:
// product versions 2.0.0.9, 2.0.1.0, 3.0.0.0); skip names one to leave out.
void PlaceUpdater(const std::wstring& folder, int n, const wchar_t* skip = nullptr) {
  CreateDirectoryW(folder.c_str(), nullptr);
  for (const wchar_t* name : kUpdaterFiles) {
    if (skip && wcscmp(skip, name) == 0) continue;
    // Only UPW.exe differs between builds; the other three files come from the program folder
    // itself.
    std::wstring from = wcscmp(name, L"UPW.exe") == 0 ? UpwBuild(n) : ProgramDir() + name;
    ASSERT_TRUE(CopyInto(from, folder + name)) << Narrow(name);
  }
}

class UpdateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RemoveTree(AppDataUpdaterFolder());
    DeleteKey(kUpdaterKey);
    SetEnvironmentVariableW(L"TAVIK_STANDIN_DIR", records_.Path().c_str());
  }
  // The edition keys are removed too, since the update command test writes them.
  void TearDown() override {
    SetEnvironmentVariableW(L"TAVIK_STANDIN_DIR", nullptr);
    RemoveTree(AppDataUpdaterFolder());
    DeleteKey(kUpdaterKey);
    DeleteKey(kEditionKey);
    DeleteKey(kEditionKey64);
  }
  void InstallUpdater(int n, const wchar_t* skip = nullptr) {
    PlaceUpdater(installed_.Path(), n, skip);
    // The value has no trailing backslash requirement; PrepareUpdater adds one when it is missing.
    SetKeyValue(kUpdaterKey, kUpdaterPathValue, installed_.Path());
  }
  // The UPW stand-in's two lines once it has run; empty when it did not
  // start within the wait.
  std::vector<std::string> UpwRun(DWORD waitMs = 20000) const {
    // Polls every 100 ms, since UPW.exe runs as its own process: 20000 ms allows 200 polls.
    // Callers pass 1000 ms and expect an empty result to show that nothing started.
    for (DWORD waited = 0;; waited += 100) {
      std::vector<std::string> lines = StandinLog(records_.Path(), L"UPW");
      if (lines.size() >= 2 || waited >= waitMs) return lines;
      Sleep(100);
    }
  }
  std::string PrivateFile(const wchar_t* name) const { return ReadFileBytes(AppDataUpdaterFolder() + name); }

  TempDir records_;
  TempDir installed_;
};

// Language 2 adds no "/l" part, and "/b" always follows the language.
TEST(UpwellCommandLineTest, LanguageBackgroundProductAndModules) {
  struct Case {
    int language;
    int background;
    const char* expected;
  } cases[] = {
      {0, 0, " /l chs /t Zelvo Product /p "},
      {1, 0, " /l enu /t Zelvo Product /p "},
      {2, 0, " /t Zelvo Product /p "},
      {1, 1, " /l enu /b /t Zelvo Product /p "},
  };
  for (const Case& c : cases) {
    UpwellProxy proxy;
    proxy.SetLanguage(c.language);
    proxy.SetBackground(c.background);
    EXPECT_EQ(Narrow(proxy.BuildCommandLine()), c.expected) << c.language << " " << c.background;
  }

  UpwellProxy proxy;
  proxy.SetProductName(L"P");
  proxy.AddModuleFile(L"m", L"a");
  proxy.AddModuleFile(L"m", L"b");
  proxy.AddModuleFile(L"m", L"a");   // listed already
  proxy.AddModuleFile(L"m", L"");    // no file
  proxy.AddModuleFile(L"", L"c");    // no module
  proxy.AddModule(L"n");
  proxy.AddModule(L"n");             // one module per name
  proxy.AddModule(L"N");             // letter case makes another
  proxy.AddModule(L"");
  proxy.AddModuleFile(L"o", L"");    // module added, no file
  // "a" is kept once; the empty module, the second "n" and the empty name add nothing; "N" is a
  // separate module; and "o" is listed with no files.
  EXPECT_EQ(Narrow(proxy.BuildCommandLine()), " /l chs /t P /p m:a,b;n;N;o;");
}

// The installed files exist, but without the key PrepareUpdater returns 0 before creating any
// copy.
TEST_F(UpdateTest, NoUpdaterKeyCopiesAndStartsNothing) {
  PlaceUpdater(installed_.Path(), 2);
  UpwellProxy proxy;
  EXPECT_EQ(proxy.Run(), 0);
  EXPECT_FALSE(FileExists(AppDataUpdaterFolder() + L"UPW.exe"));
  EXPECT_TRUE(StandinLog(records_.Path(), L"UPW").empty());
}

// The private copy is refreshed only from a higher installed product version
// (compared as one 64-bit number: 2.0.0.9 is below 2.0.1.0).
TEST_F(UpdateTest, PrivateCopyIsRefreshedOnlyFromANewerInstall) {
  struct Case {
    int privateBuild;  // 0: no private copy
    int installedBuild;
    bool copied;
    const char* runs;
  } cases[] = {
      {0, 2, true, "Start version=2.0.1.0"},
      {1, 2, true, "Start version=2.0.1.0"},
      {2, 2, false, "Start version=2.0.1.0"},
      {3, 2, false, "Start version=3.0.0.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.privateBuild);
    RemoveTree(AppDataUpdaterFolder());
    // Clearing the log makes UpwRun see only this case's run.
    DeleteFileW((records_ / L"UPW.log").c_str());
    if (c.privateBuild) {
      CreateFoldersForUpdater();
      PlaceUpdater(AppDataUpdaterFolder(), c.privateBuild);
      // The "mine" marker survives only when nothing was copied over it.
      ASSERT_TRUE(WriteFileBytes(AppDataUpdaterFolder() + L"UPWRes_ENU.dll", "mine"));
    }
    InstallUpdater(c.installedBuild);

    UpwellProxy proxy;
    EXPECT_EQ(proxy.Run(), 1);
    EXPECT_EQ(proxy.GetUpdaterFolder(), AppDataUpdaterFolder());
    EXPECT_EQ(PrivateFile(L"UPWRes_ENU.dll") == "mine", !c.copied);
    for (const wchar_t* name : kUpdaterFiles) EXPECT_TRUE(FileExists(AppDataUpdaterFolder() + name));
    std::vector<std::string> run = UpwRun();
    ASSERT_EQ(run.size(), 2u);
    EXPECT_EQ(run[0].rfind(c.runs, 0), 0u) << run[0];
    EXPECT_NE(run[0].find("folder=" + Narrow(AppDataUpdaterFolder())), std::string::npos) << run[0];
    EXPECT_EQ(run[1], "Args [ /l chs /t Zelvo Product /p ]");
  }
}

TEST_F(UpdateTest, FailingCopyKeepsWhatWasCopiedAndStartsNothing) {
  // UPWRes_ENU.dll is the third file copied. UPW.exe and UPWRes_CHS.dll arrive before the failure,
  // and Patchprobe.dll, after it, is never tried.
  InstallUpdater(2, L"UPWRes_ENU.dll");
  UpwellProxy proxy;
  EXPECT_EQ(proxy.Run(), 0);
  EXPECT_TRUE(FileExists(AppDataUpdaterFolder() + L"UPW.exe"));
  EXPECT_TRUE(FileExists(AppDataUpdaterFolder() + L"UPWRes_CHS.dll"));
  EXPECT_FALSE(FileExists(AppDataUpdaterFolder() + L"UPWRes_ENU.dll"));
  EXPECT_FALSE(FileExists(AppDataUpdaterFolder() + L"Patchprobe.dll"));
  EXPECT_TRUE(UpwRun(1000).empty());
}

TEST_F(UpdateTest, BackgroundModeHandsTheCommandLineToCheckUpdate) {
  InstallUpdater(2);
  SetStandinControl(records_.Path(), L"Patchprobe", "result", "7");
  UpwellProxy proxy;
  proxy.SetLanguage(1);
  proxy.SetBackground(1);
  proxy.AddModuleFile(L"m", L"a");
  EXPECT_EQ(proxy.Run(), 7);
  EXPECT_EQ(StandinLog(records_.Path(), L"Patchprobe"),
            std::vector<std::string>{"CheckUpdate [ /l enu /b /t Zelvo Product /p m:a;]"});
  EXPECT_TRUE(UpwRun(1000).empty());
}

TEST_F(UpdateTest, BackgroundModeWithoutPatchprobeStartsTheUpdater) {
  CreateFoldersForUpdater();
  PlaceUpdater(AppDataUpdaterFolder(), 2, L"Patchprobe.dll");
  InstallUpdater(2);  // equal: nothing is copied, so Patchprobe stays missing
  UpwellProxy proxy;
  proxy.SetBackground(1);
  EXPECT_EQ(proxy.Run(), 1);
  EXPECT_FALSE(FileExists(AppDataUpdaterFolder() + L"Patchprobe.dll"));
  std::vector<std::string> run = UpwRun();
  ASSERT_EQ(run.size(), 2u);
  EXPECT_EQ(run[1], "Args [ /l chs /b /t Zelvo Product /p ]");
}

// A Path value that does not end within 520 bytes cannot be read: the
// private copy is used as it is.
TEST_F(UpdateTest, OverlongUpdaterPathLeavesThePrivateCopyAsItIs) {
  CreateFoldersForUpdater();
  PlaceUpdater(AppDataUpdaterFolder(), 1);
  PlaceUpdater(installed_.Path(), 3);
  // The extra 300 characters make the value too long for the 260-character buffer, so the read
  // fails. The private build 1 runs although the install holds 3.0.0.0.
  std::wstring longPath = installed_.Path() + std::wstring(300, L'x') + L"\\";
  SetKeyValue(kUpdaterKey, kUpdaterPathValue, longPath);
  UpwellProxy proxy;
  EXPECT_EQ(proxy.Run(), 1);
  std::vector<std::string> run = UpwRun();
  ASSERT_EQ(run.size(), 2u);
  EXPECT_EQ(run[0].rfind("Start version=2.0.0.9", 0), 0u) << run[0];
}

// Only whole-word matches count: "Professional" and the empty edition give Std.
TEST(UpdateProductTextTest, EditionWordsInAnyCase) {
  struct Case {
    const wchar_t* edition;
    bool x64;
    const wchar_t* text;
  } cases[] = {
      {L"Home", false, L"Zelvo Tavik Home"}, {L"pro", false, L"Zelvo Tavik Pro"},
      {L"OCR", true, L"Zelvo Tavik OCR(x64)"}, {L"ocr", false, L"Zelvo Tavik OCR"},
      {L"x", false, L"Zelvo Tavik Std"},      {L"", true, L"Zelvo Tavik Std(x64)"},
      {L"Professional", false, L"Zelvo Tavik Std"},
  };
  for (const Case& c : cases) EXPECT_EQ(UpdateProductText(c.edition, c.x64), c.text) << Narrow(c.edition);
}

TEST_F(UpdateTest, UpdateCommandNamesTheEditionAndTheLanguage) {
  // The tree provides the per-user SysParam.ini that SetUiLanguage writes in each case.
  wbtest::CTestInstallTree tree;
  InstallUpdater(2);
  struct Case {
    const wchar_t* language;
    const wchar_t* key;
    const wchar_t* edition;
    const char* args;
  } cases[] = {
      {L"CHS", kEditionKey, L"pro", "Args [ /l chs /t Zelvo Tavik Pro /p Zelvo Tavik Pro;]"},
      {L"ENU", kEditionKey, L"pro", "Args [ /l enu /t Zelvo Tavik Pro /p Zelvo Tavik Pro;]"},
      {L"CHS", kEditionKey64, L"pro", "Args [ /l chs /t Zelvo Tavik Pro(x64) /p Zelvo Tavik Pro(x64);]"},
      {L"CHS", kEditionKey, L"x", "Args [ /l chs /t Zelvo Tavik Std /p Zelvo Tavik Std;]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    // Only the case's edition key may exist, since the 64-bit key alone adds "(x64)".
    DeleteKey(kEditionKey);
    DeleteKey(kEditionKey64);
    DeleteFileW((records_ / L"UPW.log").c_str());
    tree.SetUiLanguage(c.language);
    SetKeyValue(c.key, L"Version", c.edition);
    EXPECT_TRUE(RunUpdateCommand());
    std::vector<std::string> run = UpwRun();
    ASSERT_EQ(run.size(), 2u);
    EXPECT_EQ(run[1], c.args);
  }

  DeleteKey(kEditionKey);
  DeleteKey(kEditionKey64);
  RemoveTree(AppDataUpdaterFolder());
  DeleteFileW((records_ / L"UPW.log").c_str());
  // With neither edition key, RunUpdateCommand returns false before the proxy runs, so no private
  // UPW.exe appears.
  EXPECT_FALSE(RunUpdateCommand());
  EXPECT_FALSE(FileExists(AppDataUpdaterFolder() + L"UPW.exe"));
  EXPECT_TRUE(UpwRun(1000).empty());
}

}  // namespace
