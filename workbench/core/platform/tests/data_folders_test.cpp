/*
 * Checks the data-folder functions against a CTestInstallTree. It covers where the per-user and
 * shared folders lie, how the AppDataFolder install-info value chooses between them, how settings
 * files are copied from the shared folder, how the UI language is read, and how the test profile
 * root redirects folders and registry keys. UserFolder and SharedFolder wrap the buffer-filling
 * calls as strings; paths are compared without regard to case.
 */
#include <gtest/gtest.h>
#include <shlobj.h>

#include "DataFolders.h"
#include "ProfileRoot.h"
#include "TestInstallTree.h"
#include "test_support.h"

using testsupport::ReadFileBytes;
using wbtest::CTestInstallTree;

namespace {

std::wstring UserFolder() {
  wchar_t folder[kPathChars] = {};
  GetUserDataFolder(folder);
  return folder;
}

std::wstring SharedFolder() {
  wchar_t folder[kPathChars] = {};
  GetDataFolder(folder);
  return folder;
}

TEST(DataFoldersTest, PerUserFolderEndsInTheVersionFolder) {
  CTestInstallTree tree;
  EXPECT_EQ(CString(UserFolder().c_str()).CompareNoCase(tree.UserDataFolder().c_str()), 0);
  // 24 is the length of \Orvent\Zelvo Tavik\5.0\, so the folder ends in the version subfolder with
  // a trailing backslash.
  EXPECT_EQ(UserFolder().substr(UserFolder().size() - 24), L"\\Orvent\\Zelvo Tavik\\5.0\\");
}

TEST(DataFoldersTest, SharedFolderIsTheAllUsersOneOnlyForAllUserExactly) {
  CTestInstallTree tree;
  struct Case {
    const wchar_t* value;  // null: value missing
    bool allUsers;
  } cases[] = {{L"AllUser", true}, {L"alluser", false}, {L"AllUsers", false}, {L"", false}, {nullptr, false}};
  for (const Case& c : cases) {
    tree.SetInstallInfo(L"AppDataFolder", c.value);
    const std::wstring& expected = c.allUsers ? tree.SharedDataFolder() : tree.UserDataFolder();
    EXPECT_EQ(CString(SharedFolder().c_str()).CompareNoCase(expected.c_str()), 0)
        << (c.value ? testsupport::Narrow(c.value) : "(missing)");
  }
  // Without the install-info key, the shared folder also falls back to the per-user one.
  tree.RemoveInstallInfoKey();
  EXPECT_EQ(CString(SharedFolder().c_str()).CompareNoCase(tree.UserDataFolder().c_str()), 0);
}

// Another version's install info in a chosen registry view; the workbench's
// own answers stay those of its 5.0 key in the 32-bit view.
TEST(DataFoldersTest, OtherVersionReadsItsOwnKeyInTheGivenView) {
  CTestInstallTree tree;
  const wchar_t* key = L"SOFTWARE\\Orvent\\Zelvo Tavik\\4.0\\InstallInfo";
  auto setValue = [&](REGSAM view, const wchar_t* value) {
    HKEY h = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, ProfileMachineKey(key), 0, nullptr, 0, KEY_WRITE | view, nullptr, &h, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(h, L"AppDataFolder", 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                   (DWORD)((wcslen(value) + 1) * sizeof(wchar_t)));
    RegCloseKey(h);
  };
  auto folder40 = [](REGSAM view) {
    wchar_t folder[kPathChars] = {};
    GetDataFolder(folder, L"4.0", view);
    return std::wstring(folder);
  };
  auto under = [](int csidl) {
    wchar_t base[MAX_PATH] = {};
    GetProfileSpecialFolder(csidl, base);
    return std::wstring(base) + L"\\Orvent\\Zelvo Tavik\\4.0\\";
  };
  // The 5.0 key says alluser, the 64-bit 4.0 key says AllUser and the 32-bit one says alluser, so
  // each answer shows which key and which view was read.
  tree.SetInstallInfo(L"AppDataFolder", L"alluser");
  setValue(KEY_WOW64_64KEY, L"AllUser");
  setValue(KEY_WOW64_32KEY, L"alluser");
  EXPECT_EQ(folder40(KEY_WOW64_64KEY), under(CSIDL_COMMON_APPDATA));
  EXPECT_EQ(folder40(KEY_WOW64_32KEY), under(CSIDL_APPDATA));
  EXPECT_EQ(CString(SharedFolder().c_str()).CompareNoCase(tree.UserDataFolder().c_str()), 0);
  // Once the 64-bit value becomes alluser, that view also gives the per-user folder, and
  // GetUserDataFolder for 4.0 names the per-user folder.
  setValue(KEY_WOW64_64KEY, L"alluser");
  EXPECT_EQ(folder40(KEY_WOW64_64KEY), under(CSIDL_APPDATA));
  wchar_t user[kPathChars] = {};
  GetUserDataFolder(user, L"4.0");
  EXPECT_EQ(std::wstring(user), under(CSIDL_APPDATA));
  // Removes the 4.0 key from both views so that later tests see no other version.
  for (REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
    HKEY parent = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, ProfileMachineKey(L"SOFTWARE\\Orvent\\Zelvo Tavik"), 0,
                      KEY_ALL_ACCESS | view, &parent) == ERROR_SUCCESS) {
      RegDeleteTreeW(parent, L"4.0");
      RegCloseKey(parent);
    }
  }
}

TEST(EnsureSettingsFileTest, CopiesOnlyAMissingFile) {
  CTestInstallTree tree;
  tree.WriteSharedFile(L"SysData\\AutoConvert.ini", "shared");
  wchar_t copied[kPathChars] = L"unchanged";
  // With only the shared copy present, the file is copied into the user folder and copied receives
  // its user path.
  EnsureSettingsFile(L"SysData\\AutoConvert.ini", copied);
  EXPECT_EQ(CString(copied).CompareNoCase((tree.UserDataFolder() + L"SysData\\AutoConvert.ini").c_str()), 0);
  EXPECT_EQ(ReadFileBytes(tree.UserDataFolder() + L"SysData\\AutoConvert.ini"), "shared");

  tree.WriteUserFile(L"SysData\\AutoConvert.ini", "mine");
  wcscpy(copied, L"unchanged");
  // An existing user copy is kept, and the buffer is left untouched.
  EnsureSettingsFile(L"SysData\\AutoConvert.ini", copied);
  EXPECT_STREQ(copied, L"unchanged");
  EXPECT_EQ(ReadFileBytes(tree.UserDataFolder() + L"SysData\\AutoConvert.ini"), "mine");

  // No shared copy: nothing happens.
  EnsureSettingsFile(L"SysData\\None.ini", copied);
  EXPECT_STREQ(copied, L"unchanged");
}

TEST(IsEnglishUiTest, OnlyENUExactlyIsEnglish) {
  CTestInstallTree tree;
  struct Case {
    const wchar_t* value;
    bool english;
  } cases[] = {{L"ENU", true}, {L"enu", false}, {L"ENG", false}, {L"", false}, {L"CHS", false}};
  for (const Case& c : cases) {
    tree.SetUiLanguage(c.value);
    EXPECT_EQ(IsEnglishUi(), c.english) << testsupport::Narrow(c.value);
  }
}

TEST(IsEnglishUiTest, FreshProfileReadsTheSharedLanguageOnFirstUse) {
  // Built with true, the tree has no user data folder yet, as the assertion checks. IsEnglishUi
  // must still end with the shared settings copied into it.
  CTestInstallTree tree(true);
  ASSERT_EQ(GetFileAttributesW(tree.UserDataFolder().c_str()), INVALID_FILE_ATTRIBUTES);
  tree.WriteSharedFile(L"SysData\\SysParam.ini", "[LanguageVersion]\r\nLanguage=ENU\r\n");
  EXPECT_TRUE(IsEnglishUi());
  // Sysdata and SysData name the same file because Windows file names ignore case.
  EXPECT_EQ(ReadFileBytes(tree.UserDataFolder() + L"Sysdata\\SysParam.ini"), "[LanguageVersion]\r\nLanguage=ENU\r\n");
}

TEST(IsEnglishUiTest, MissingSettingsFileIsCopiedFromTheSharedFolderFirst) {
  CTestInstallTree tree;
  tree.WriteSharedFile(L"SysData\\SysParam.ini", "[LanguageVersion]\r\nLanguage=ENU\r\n");
  EXPECT_TRUE(IsEnglishUi());
  EXPECT_EQ(ReadFileBytes(tree.UserDataFolder() + L"Sysdata\\SysParam.ini"), "[LanguageVersion]\r\nLanguage=ENU\r\n");
}

TEST(IsEnglishUiTest, NoSettingsAnywhereMeansChinese) {
  CTestInstallTree tree;
  // With neither copy of SysParam.ini present, the language falls back to Chinese.
  DeleteFileW((tree.SharedDataFolder() + L"SysData\\SysParam.ini").c_str());
  EXPECT_FALSE(IsEnglishUi());
}

// The test builds' profile root: the data folders and SOFTWARE keys follow
// TAVIK_PROFILE_ROOT while it is set, and are the system's without it.
TEST(ProfileRootTest, FoldersAndMachineKeysFollowTheVariable) {
  testsupport::TempDir root;
  {
    testsupport::ScopedVariable variable(L"TAVIK_PROFILE_ROOT", root.Path().c_str());
    wchar_t folder[MAX_PATH] = {};
    ASSERT_TRUE(GetProfileSpecialFolder(CSIDL_APPDATA, folder));
    EXPECT_EQ(root.Path() + L"AppData", folder);
    ASSERT_TRUE(GetProfileSpecialFolder(CSIDL_COMMON_APPDATA, folder));
    EXPECT_EQ(root.Path() + L"ProgramData", folder);
    EXPECT_TRUE(testsupport::FileExists(folder));
    EXPECT_EQ(UserFolder(), root.Path() + L"AppData\\Orvent\\Zelvo Tavik\\5.0\\");

    // The root path ends in a backslash, which the machine-key tag drops before its backslashes
    // become slashes.
    std::wstring tag = root.Path().substr(0, root.Path().size() - 1);
    for (wchar_t& c : tag)
      if (c == L'\\') c = L'/';
    EXPECT_EQ(std::wstring(ProfileMachineKey(L"SOFTWARE\\Orvent\\A")), L"SOFTWARE\\Tavik Test Profiles\\" + tag + L"\\Orvent\\A");
    EXPECT_EQ(std::wstring(ProfileMachineKey(L"Software\\B")), L"SOFTWARE\\Tavik Test Profiles\\" + tag + L"\\B");
    // Keys outside SOFTWARE are never redirected.
    EXPECT_STREQ(ProfileMachineKey(L"SYSTEM\\C"), L"SYSTEM\\C");
  }
  // With the variable cleared, folders and keys are the system's own.
  testsupport::ScopedVariable none(L"TAVIK_PROFILE_ROOT", nullptr);
  wchar_t system[MAX_PATH] = {}, folder[MAX_PATH] = {};
  ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, system, CSIDL_APPDATA, FALSE));
  ASSERT_TRUE(GetProfileSpecialFolder(CSIDL_APPDATA, folder));
  EXPECT_STREQ(system, folder);
  EXPECT_STREQ(ProfileMachineKey(L"SOFTWARE\\Orvent\\A"), L"SOFTWARE\\Orvent\\A");
}

TEST(GetWorkTempFolderTest, IsTavikUnderTheTemporaryFolderAndExists) {
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  CString folder(L"unchanged");
  // The folder is the temporary folder plus Tavik\, and it exists after the call.
  ASSERT_TRUE(GetWorkTempFolder(folder));
  EXPECT_EQ(folder, (std::wstring(temp) + L"Tavik\\").c_str());
  DWORD attributes = GetFileAttributesW(folder);
  EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY));
}

}  // namespace
