#include <gtest/gtest.h>

#include "ResourceHandle.h"
#include "ResourceLibrary.h"
#include "TavikString.h"
#include "TestInstallTree.h"
#include "test_support.h"

using wbtest::CTestInstallTree;

namespace {

std::wstring ModuleName(HMODULE module) {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(module, path, MAX_PATH);
  std::wstring text(path);
  return text.substr(text.find_last_of(L'\\') + 1);
}

TEST(ResourceLibraryTest, TheUiLanguageChoosesTheLibrary) {
  CTestInstallTree tree;
  struct Case {
    const wchar_t* language;
    const wchar_t* library;
    bool english;
    const wchar_t* standardTemplate;
  } cases[] = {
      {L"ENU", L"LexpackEN.dll", true, L"Standard template"},
      {L"CHS", L"LexpackZH.dll", false, L"\u6807\u51c6\u6a21\u677f"},
      {L"enu", L"LexpackZH.dll", false, L"\u6807\u51c6\u6a21\u677f"},
  };
  for (const Case& c : cases) {
    tree.SetUiLanguage(c.language);
    bool english = !c.english;
    HMODULE module = LoadUiResourceLibrary(&english);
    ASSERT_NE(module, nullptr) << testsupport::Narrow(c.language);
    EXPECT_EQ(english, c.english);
    EXPECT_EQ(CString(ModuleName(module).c_str()).CompareNoCase(c.library), 0);
    EXPECT_EQ(TavikGetResourceHandle(), module);
    CString text;
    EXPECT_TRUE(text.LoadString(241));
    EXPECT_EQ(text, c.standardTemplate);
    EXPECT_TRUE(text.LoadString(326));
    EXPECT_EQ(text, L"LUMX");
    EXPECT_TRUE(text.LoadString(261));
    TavikSetResourceHandle(nullptr);
    FreeLibrary(module);
  }
}

TEST(ResourceLibraryTest, MissingLibraryEndsTheProgramQuietly) {
  CTestInstallTree tree;
  testsupport::TempDir alone;
  std::wstring probe = alone / L"reslib_probe.exe";
  ASSERT_TRUE(testsupport::CopyInto(testsupport::ProgramDir() + L"reslib_probe.exe", probe));
  for (const wchar_t* language : {L"ENU", L"CHS"}) {
    tree.SetUiLanguage(language);
    // A message box would hold the process until the time-out (-1).
    EXPECT_EQ(testsupport::RunProcess(L"\"" + probe + L"\"", 20000, alone.Path().c_str()), 1)
        << testsupport::Narrow(language);
  }
  // With its library beside it the same program starts.
  ASSERT_TRUE(testsupport::CopyInto(testsupport::ProgramDir() + L"LexpackZH.dll", alone / L"LexpackZH.dll"));
  EXPECT_EQ(testsupport::RunProcess(L"\"" + probe + L"\"", 20000, alone.Path().c_str()), 0);
}

}  // namespace
