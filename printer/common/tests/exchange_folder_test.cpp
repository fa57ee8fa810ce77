/*
 * Tests where the exchange folder is placed, how it is created, and that it agrees with the
 * spooler. Derivation drops the last two parts of the driver directory and appends
 * PRINTERS\Tavik\. Creation either builds both folders or only the last one. GetExchangeFolder
 * must give the same folder in either creation mode, with a trailing backslash.
 */
#include "exchange_folder.h"

#include <windows.h>
#include <winspool.h>

#include <gtest/gtest.h>

#include "test_support.h"

using namespace printer;
using testsupport::TempDir;

namespace {

bool IsFolder(const std::wstring& path) {
  DWORD a = GetFileAttributesW(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

// "C:\a\b" shows that the two dropped parts need not be named drivers or x64. "C:\x64" fails
// because only one part follows the root.
TEST(ExchangeFolder, DerivedFromDriverDirectory) {
  struct Case {
    const wchar_t* driverDirectory;
    bool ok;
    const wchar_t* folder;
  } cases[] = {
      {L"C:\\Windows\\system32\\spool\\drivers\\x64", true, L"C:\\Windows\\system32\\spool\\PRINTERS\\Tavik\\"},
      {L"C:\\spool\\drivers\\W32X86", true, L"C:\\spool\\PRINTERS\\Tavik\\"},
      {L"C:\\a\\b", true, L"C:\\PRINTERS\\Tavik\\"},
      {L"\\\\server\\print$\\drivers\\x64", true, L"\\\\server\\print$\\PRINTERS\\Tavik\\"},
      {L"C:\\x64", false, L""},
      {L"x64", false, L""},
      {L"", false, L""},
  };
  for (const Case& c : cases) {
    // The "stale" seed proves the output is overwritten even when derivation fails; a failure
    // leaves it empty.
    std::wstring folder = L"stale";
    EXPECT_EQ(ExchangeFolderFromDriverDirectory(c.driverDirectory, &folder), c.ok)
        << testsupport::Narrow(c.driverDirectory);
    EXPECT_EQ(folder, c.folder) << testsupport::Narrow(c.driverDirectory);
  }
}

TEST(ExchangeFolder, CreatesBothFoldersOrOnlyTheLast) {
  TempDir dir;
  const std::wstring printers = dir / L"PRINTERS\\";
  const std::wstring tavik = printers + L"Tavik\\";

  // Only the last folder: a missing parent is not created, so neither is it.
  EXPECT_FALSE(CreateExchangeFolder(tavik, ExchangeFolderCreation::kLastFolderOnly));
  // The failed call must also leave the missing parent uncreated.
  EXPECT_FALSE(IsFolder(printers));

  EXPECT_TRUE(CreateExchangeFolder(tavik, ExchangeFolderCreation::kBothFolders));
  EXPECT_TRUE(IsFolder(tavik));

  // Existing folders are fine for both variants.
  EXPECT_TRUE(CreateExchangeFolder(tavik, ExchangeFolderCreation::kBothFolders));
  EXPECT_TRUE(CreateExchangeFolder(tavik, ExchangeFolderCreation::kLastFolderOnly));

  RemoveDirectoryW(tavik.c_str());
  // With only Tavik removed, its PRINTERS parent still exists, so creating the last folder alone
  // succeeds.
  EXPECT_TRUE(CreateExchangeFolder(tavik, ExchangeFolderCreation::kLastFolderOnly));
  EXPECT_TRUE(IsFolder(tavik));
}

TEST(ExchangeFolder, FollowsTheSpoolerAndExists) {
  wchar_t driverDirectory[260] = {};
  DWORD needed = 0;
  // Level 1 is requested. The size is passed in bytes (520), not in characters.
  ASSERT_TRUE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(driverDirectory),
                                         sizeof driverDirectory, &needed));
  std::wstring expected;
  ASSERT_TRUE(ExchangeFolderFromDriverDirectory(driverDirectory, &expected));

  std::wstring folder;
  ASSERT_TRUE(GetExchangeFolder(ExchangeFolderCreation::kBothFolders, &folder));
  EXPECT_EQ(folder, expected);
  // The trailing backslash lets callers append a file name directly, as in "12.ps".
  EXPECT_EQ(folder.back(), L'\\');
  EXPECT_TRUE(IsFolder(folder));

  std::wstring again;
  EXPECT_TRUE(GetExchangeFolder(ExchangeFolderCreation::kLastFolderOnly, &again));
  EXPECT_EQ(again, folder);
}
