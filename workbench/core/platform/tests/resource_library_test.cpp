/*
 * Checks how the resource library is chosen and loaded. LoadUiResourceLibrary picks a library from
 * the UI language set in the install tree, reports through its bool whether it is the English one,
 * and installs the module as the Tavik resource handle, so CString::LoadString reads from it. The
 * job outcome texts must join into readable sentences. A probe program run from a folder without
 * its library must exit quietly with code 1.
 */
#include <gtest/gtest.h>

#include "ResourceHandle.h"
#include "ResourceLibrary.h"
#include "TavikString.h"
#include "TestInstallTree.h"
#include "test_support.h"

using wbtest::CTestInstallTree;

namespace {

// The module's file name after its last backslash.
std::wstring ModuleName(HMODULE module) {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(module, path, MAX_PATH);
  std::wstring text(path);
  return text.substr(text.find_last_of(L'\\') + 1);
}

// Only ENU, compared with case, chooses the English library; enu falls to the other one.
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
    // english starts as the opposite of the expected value, so the call must set it.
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
    // The handle is cleared before the module is freed, so no later load reads from an unloaded
    // library.
    TavikSetResourceHandle(nullptr);
    FreeLibrary(module);
  }
}

// The day log's end entry is "<time> <kind>" + 167 or 168 + the elapsed
// time; 57649 is posted when an old 32-bit Office is present and blocks the
// conversion.
TEST(ResourceLibraryTest, JobOutcomeTextsReadAsAPersonExpects) {
  struct Case {
    bool english;
    const wchar_t* succeeded;
    const wchar_t* failed;
    const wchar_t* officeWord;  // 57649 names the Office that is present
  } cases[] = {
      {true, L"Conversion succeeded in 0.1 s", L"Conversion failed after 0.1 s", L"is installed"},
      {false, L"\u8f6c\u6362\u6210\u529f\uff0c\u7528\u65f6 0.1 s", L"\u8f6c\u6362\u5931\u8d25\uff0c\u7528\u65f6 0.1 s",
       L"\u5df2\u5b89\u88c5"},
  };
  for (const Case& c : cases) {
    HMODULE module = LoadResourceLibrary(c.english);
    ASSERT_NE(module, nullptr);
    TavikSetResourceHandle(module);
    CString kind, succeeded, failed, office;
    kind.LoadString(161);
    succeeded.LoadString(167);
    failed.LoadString(168);
    office.LoadString(57649);
    // The kind text, the outcome text and the elapsed time are joined with nothing between them,
    // so the spacing must live in the resources.
    EXPECT_EQ(kind + succeeded + L"0.1 s", c.succeeded);
    EXPECT_EQ(kind + failed + L"0.1 s", c.failed);
    EXPECT_NE(office.Find(c.officeWord), -1) << testsupport::Narrow(office.GetString());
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
  // The language left set is CHS, so LexpackZH alone lets the probe exit 0.
  EXPECT_EQ(testsupport::RunProcess(L"\"" + probe + L"\"", 20000, alone.Path().c_str()), 0);
}

}  // namespace
