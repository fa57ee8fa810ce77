#include "install_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace printer;

namespace {

// A product key of the tests' own, so that no real installation is touched.
const wchar_t kKey[] = L"SOFTWARE\\TavikTest\\InstallFolder";

class InstallFolder : public ::testing::Test {
 protected:
  void SetUp() override { RegDeleteTreeW(HKEY_LOCAL_MACHINE, kKey); }
  void TearDown() override { RegDeleteTreeW(HKEY_LOCAL_MACHINE, kKey); }

  static void AddVersion(const std::wstring& version, const wchar_t* installDir) {
    std::wstring path = std::wstring(kKey) + L"\\" + version + L"\\InstallInfo";
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    if (installDir != nullptr) {
      RegSetValueExW(key, L"InstallDir", 0, REG_SZ, reinterpret_cast<const BYTE*>(installDir),
                     static_cast<DWORD>((wcslen(installDir) + 1) * sizeof(wchar_t)));
    }
    RegCloseKey(key);
  }
};

TEST_F(InstallFolder, NewestVersionIsTheGreatestTextAboveZero) {
  struct Case {
    std::vector<std::wstring> versions;
    size_t limit;
    const wchar_t* newest;
  } cases[] = {
      {{}, 256, L""},
      {{L"4.0", L"5.0"}, 256, L"5.0"},
      {{L"4.0", L"10.0"}, 256, L"4.0"},  // text order, as the stored versions expect
      {{L"0.0", L"abc", L"0.0001"}, 256, L""},
      {{L"5.0", L"5.0b"}, 256, L"5.0B"},
      {{L"4.0", L"5.0long"}, 4, L"4.0"},
  };
  for (const Case& c : cases) {
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kKey);
    for (const std::wstring& v : c.versions) AddVersion(v, L"C:\\x\\");
    wchar_t name[256] = L"stale";
    EXPECT_EQ(FindNewestVersionKey(kKey, 0, name, c.limit), 1);
    EXPECT_STREQ(name, c.newest);
  }
}

TEST_F(InstallFolder, InstallDirOfTheNewestVersion) {
  AddVersion(L"4.0", L"C:\\Old\\");
  AddVersion(L"5.0", L"C:\\Program Files\\Tavik\\");
  wchar_t dir[260];
  EXPECT_EQ(ReadInstallDir(kKey, 0, dir, sizeof dir), 1);
  EXPECT_STREQ(dir, L"C:\\Program Files\\Tavik\\");

  // Too small a buffer fails rather than giving a cut folder.
  wchar_t small[8] = L"stale";
  EXPECT_EQ(ReadInstallDir(kKey, 0, small, sizeof small), 0);
  EXPECT_STREQ(small, L"");
}

// Only a full path names the install folder: the callers make its bin\ the
// current folder and load from it, so a relative one would be read against a
// folder of their own changing, and "\" against the current drive.
TEST_F(InstallFolder, OnlyAFullPathIsTheInstallFolder) {
  const struct {
    const wchar_t* installDir;
    const wchar_t* folder;  // null: none
  } cases[] = {
      {L"C:\\Program Files\\Tavik\\", L"C:\\Program Files\\Tavik\\"},
      {L"d:\\Tavik", L"d:\\Tavik\\"},
      {L"C:/Tavik", L"C:/Tavik\\"},
      {L"\\\\server\\share\\Tavik\\", L"\\\\server\\share\\Tavik\\"},
      {L"", nullptr},
      {L".", nullptr},
      {L"bin\\..", nullptr},
      {L"Tavik\\", nullptr},
      {L"\\", nullptr},
      {L"\\Tavik\\", nullptr},
      {L"\\\\", nullptr},
      {L"C:", nullptr},
      {L"C:Tavik\\", nullptr},
      // A share path names a server and a share, each by a name of its own,
      // with backslashes between them.
      {L"\\\\server\\share", L"\\\\server\\share\\"},
      {L"\\\\srv.lan\\tavik$\\Tavik", L"\\\\srv.lan\\tavik$\\Tavik\\"},
      {L"\\\\my server\\my share\\", L"\\\\my server\\my share\\"},
      {L"\\\\server", nullptr},
      {L"\\\\server\\", nullptr},
      {L"\\\\server\\\\Tavik\\", nullptr},
      {L"\\\\ \\x", nullptr},
      {L"\\\\server\\ \\Tavik\\", nullptr},
      {L"\\\\..\\share\\", nullptr},
      {L"\\\\server\\..\\Tavik\\", nullptr},
      {L"\\\\server\\sh?re\\", nullptr},
      {L"\\/server\\share\\", nullptr},
      {L"/\\server\\share\\", nullptr},
      {L"//server/share/", nullptr},
      {L"\\\\server/share\\Tavik\\", nullptr},
      {L"\\\\server\\share/Tavik\\", nullptr},
      // Device and long-path prefixes name no share.
      {L"\\\\?\\", nullptr},
      {L"\\\\.\\", nullptr},
      {L"\\\\?", nullptr},
      {L"\\\\.", nullptr},
      {L"\\\\?\\C:\\Tavik\\", nullptr},
      {L"\\\\.\\C:\\Tavik\\", nullptr},
      {L"\\\\?\\UNC\\server\\share\\", nullptr},
  };
  for (const auto& c : cases) {
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kKey);
    AddVersion(L"5.0", c.installDir);
    std::wstring folder = L"stale";
    EXPECT_EQ(FindInstallFolder(kKey, 0, 520, &folder), c.folder != nullptr) << testing::PrintToString(c.installDir);
    EXPECT_EQ(folder, c.folder ? c.folder : L"") << testing::PrintToString(c.installDir);
  }
}

TEST_F(InstallFolder, MissingPiecesFail) {
  wchar_t dir[260] = L"stale";
  EXPECT_EQ(ReadInstallDir(kKey, 0, dir, sizeof dir), 0);  // no product key
  EXPECT_STREQ(dir, L"");
  AddVersion(L"5.0", nullptr);  // version without InstallDir
  EXPECT_EQ(ReadInstallDir(kKey, 0, dir, sizeof dir), 0);
  EXPECT_EQ(ReadInstallDir(kKey, 0, nullptr, 100), 0);
}

}  // namespace
