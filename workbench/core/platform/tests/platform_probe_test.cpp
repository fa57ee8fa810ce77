/*
 * Checks install-location, Office and version probing against a CTestInstallTree, through which
 * the tests set or remove the install-info value, the UI language and 32-bit Office install roots.
 * FindProgramFolderFor prefers the folder above the program when that folder holds the engine,
 * otherwise uses InstallDir, and reports found, missing or no install info.
 */
#include <gtest/gtest.h>

#include "PlatformProbe.h"
#include "TestInstallTree.h"
#include "test_support.h"

using wbtest::CTestInstallTree;

namespace {

// InstallDir points elsewhere, so success shows the folder above the program wins when it holds
// the engine; without an output buffer the result is missing.
TEST(FindProgramFolderTest, FolderAboveTheProgramWhenItHoldsTheEngine) {
  CTestInstallTree tree;
  tree.SetInstallInfo(L"InstallDir", L"C:\\Elsewhere\\");
  wchar_t folder[kPathChars] = {};
  EXPECT_EQ(FindProgramFolderFor(tree.ProgramPath().c_str(), folder), kProgramFolderFound);
  EXPECT_STREQ(folder, tree.Root().c_str());
  EXPECT_EQ(FindProgramFolderFor(tree.ProgramPath().c_str(), nullptr), kProgramFolderMissing);
  EXPECT_EQ(FindProgramFolder(nullptr), kProgramFolderMissing);
}

TEST(FindProgramFolderTest, FallsBackToTheInstallInfo) {
  CTestInstallTree tree;
  testsupport::TempDir other;  // a program folder without the engine beside it
  std::wstring program = other / L"bin\\ZelvoTavik.exe";
  wchar_t folder[kPathChars] = {};

  // The program's own parent lacks the engine, so the install-info value set by the tree decides.
  EXPECT_EQ(FindProgramFolderFor(program.c_str(), folder), kProgramFolderFound);
  EXPECT_STREQ(folder, tree.Root().c_str());

  // Without a trailing backslash in the registry the folder still gets one.
  std::wstring bare = tree.Root().substr(0, tree.Root().size() - 1);
  tree.SetInstallInfo(L"InstallDir", bare.c_str());
  EXPECT_EQ(FindProgramFolderFor(program.c_str(), folder), kProgramFolderFound);
  EXPECT_STREQ(folder, tree.Root().c_str());

  // An InstallDir without the engine gives missing, yet the folder is still written out.
  tree.SetInstallInfo(L"InstallDir", (other.Path()).c_str());
  EXPECT_EQ(FindProgramFolderFor(program.c_str(), folder), kProgramFolderMissing);
  EXPECT_STREQ(folder, other.Path().c_str());

  // A null value and a removed key both report no install info.
  tree.SetInstallInfo(L"InstallDir", nullptr);
  EXPECT_EQ(FindProgramFolderFor(program.c_str(), folder), kProgramFolderNoInstallInfo);
  tree.RemoveInstallInfoKey();
  EXPECT_EQ(FindProgramFolderFor(program.c_str(), folder), kProgramFolderNoInstallInfo);
}

TEST(OfficeProbeTest, OldThirtyTwoBitOfficeRefusesOfficeSourcesOn64BitWindows) {
  CTestInstallTree tree;
  ASSERT_TRUE(IsNativeX64());  // the tests run under 64-bit Wine
  EXPECT_TRUE(ProbeOfficeInstall());
  EXPECT_TRUE(IsOfficeSourceAllowed(L"C:\\in\\a.docx"));

  // 32-bit roots for 15.0 and 16.0 keep Office sources allowed; adding 12.0 makes the probe fail
  // and refuses .docx, .DOC, .pptx and .xls sources, while .pdf, .rtf and .wps still pass.
  tree.SetOffice32InstallRoot(L"15.0", L"C:\\Office15\\");
  tree.SetOffice32InstallRoot(L"16.0", L"C:\\Office16\\");
  EXPECT_TRUE(ProbeOfficeInstall());
  EXPECT_TRUE(IsOfficeSourceAllowed(L"C:\\in\\a.docx"));

  tree.SetOffice32InstallRoot(L"12.0", L"C:\\Office12\\");
  EXPECT_FALSE(ProbeOfficeInstall());
  for (const wchar_t* source : {L"C:\\in\\a.docx", L"C:\\in\\a.DOC", L"C:\\in\\a.pptx", L"C:\\in\\a.xls"})
    EXPECT_FALSE(IsOfficeSourceAllowed(source)) << testsupport::Narrow(source);
  for (const wchar_t* source : {L"C:\\in\\a.pdf", L"C:\\in\\a.rtf", L"C:\\in\\a.wps"})
    EXPECT_TRUE(IsOfficeSourceAllowed(source)) << testsupport::Narrow(source);
  EXPECT_FALSE(IsOfficeSourceAllowed(L""));
  EXPECT_FALSE(IsOfficeSourceAllowed(nullptr));

  tree.RemoveOffice32();
  // A key without a Path value does not count as an installed old Office.
  tree.SetOffice32InstallRoot(L"8.0", nullptr);  // the key without a Path value
  EXPECT_TRUE(ProbeOfficeInstall());
}

// The DLL's fixed version block fills both product-version words; the version-less test program
// and a missing file give false.
TEST(ProductVersionTest, ReadsTheFixedVersionBlock) {
  DWORD high = 0, low = 0;
  ASSERT_TRUE(GetFileProductVersion((testsupport::ProgramDir() + L"LexpackEN.dll").c_str(), &high, &low));
  EXPECT_EQ(high, 0x00050000u);
  EXPECT_EQ(low, 0x00000001u);
  EXPECT_FALSE(GetProgramProductVersion(&high, &low));  // the test program has no version block
  EXPECT_FALSE(GetFileProductVersion(L"C:\\no\\such.dll", &high, &low));
}

}  // namespace
