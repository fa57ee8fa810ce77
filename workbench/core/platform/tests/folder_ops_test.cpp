/*
 * Checks the folder helpers on temporary folders: creating whole folder chains, finding or
 * creating a folder, probing write access, copying over read-only files and moving a file into a
 * folder. The move tests also fix what result holds after success and after each kind of failure.
 */
#include <gtest/gtest.h>

#include "FolderOps.h"
#include "PathTests.h"
#include "test_support.h"

using testsupport::FileExists;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

namespace {

bool IsFolder(const std::wstring& path) { return IsDirectory(path.c_str()); }

TEST(CreateFolderChainTest, CreatesEveryLevelAndReportsTheDeepest) {
  testsupport::TempDir dir;
  // Relative paths, drive-relative paths and null are refused.
  EXPECT_FALSE(CreateFolderChain(L"relative\\a\\b"));
  EXPECT_FALSE(CreateFolderChain(L"C:relative"));
  EXPECT_FALSE(CreateFolderChain(nullptr));

  std::wstring chain = dir / L"a\\b\\c";
  EXPECT_TRUE(CreateFolderChain(chain.c_str()));
  EXPECT_TRUE(IsFolder(dir / L"a\\b\\c"));
  // An existing chain gives false, while a new one given with a trailing backslash is accepted.
  EXPECT_FALSE(CreateFolderChain(chain.c_str()));  // existed before
  EXPECT_TRUE(CreateFolderChain((dir / L"a\\b\\d\\").c_str()));
}

TEST(FolderExistsTest, FindsCreatesOrRefuses) {
  testsupport::TempDir dir;
  EXPECT_TRUE(FolderExists(dir.Path().c_str()));
  EXPECT_TRUE(FolderExists(L"C:\\"));
  std::wstring missing = dir / L"new\\deeper";
  EXPECT_TRUE(FolderExists((missing + L"  ").c_str()));  // trailing blanks trimmed, then created
  EXPECT_TRUE(IsFolder(missing));

  // A drive letter that does not exist.
  wchar_t drive[] = L"A:\\nothing\\here";
  DWORD drives = GetLogicalDrives();
  // Picks the first letter from Q to Y whose bit is clear in the drive mask; the bit is 1 shifted
  // by the letter's distance from A.
  for (wchar_t letter = L'Q'; letter <= L'Y'; ++letter)
    if (!(drives & (1u << (letter - L'A')))) {
      drive[0] = letter;
      break;
    }
  EXPECT_FALSE(FolderExists(drive));
}

TEST(IsFolderWritableTest, FoldersAndNonFolders) {
  testsupport::TempDir dir;
  WriteFileBytes(dir / L"f.txt", "x");
  EXPECT_TRUE(IsFolderWritable(dir.Path().c_str()));
  // A file and a missing path are not writable folders.
  EXPECT_FALSE(IsFolderWritable((dir / L"f.txt").c_str()));
  EXPECT_FALSE(IsFolderWritable((dir / L"none").c_str()));
  // The probe file is gone again.
  WIN32_FIND_DATAW data;
  // Finding no tmp* file in the folder shows that IsFolderWritable deletes its probe file.
  HANDLE find = FindFirstFileW((dir / L"tmp*").c_str(), &data);
  EXPECT_EQ(find, INVALID_HANDLE_VALUE);
  if (find != INVALID_HANDLE_VALUE) FindClose(find);
}

TEST(CopyFileReplacingTest, OverwritesReadOnlyTargets) {
  testsupport::TempDir dir;
  WriteFileBytes(dir / L"src", "new");
  WriteFileBytes(dir / L"dst", "old");
  // The read-only target must still be replaced.
  SetFileAttributesW((dir / L"dst").c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_TRUE(CopyFileReplacing((dir / L"src").c_str(), (dir / L"dst").c_str()));
  EXPECT_EQ(ReadFileBytes(dir / L"dst"), "new");
  EXPECT_FALSE(CopyFileReplacing((dir / L"none").c_str(), (dir / L"dst2").c_str()));
}

TEST(MoveFileToFolderTest, MovesIntoANewFolderOverAnOldCopy) {
  testsupport::TempDir dir;
  WriteFileBytes(dir / L"job.xml", "job");
  // The source is read-only too, and the move still succeeds and removes it.
  SetFileAttributesW((dir / L"job.xml").c_str(), FILE_ATTRIBUTE_READONLY);
  CString result;
  ASSERT_TRUE(MoveFileToFolder((dir / L"job.xml").c_str(), (dir / L"kept").c_str(), result));
  EXPECT_EQ(result, (dir / L"kept\\job.xml").c_str());
  EXPECT_EQ(ReadFileBytes(dir / L"kept\\job.xml"), "job");
  EXPECT_FALSE(FileExists(dir / L"job.xml"));

  WriteFileBytes(dir / L"job.xml", "second");
  // A second move replaces the copy already in the folder.
  ASSERT_TRUE(MoveFileToFolder((dir / L"job.xml").c_str(), (dir / L"kept").c_str(), result));
  EXPECT_EQ(ReadFileBytes(dir / L"kept\\job.xml"), "second");

  // Moving a file onto itself keeps it.
  ASSERT_TRUE(MoveFileToFolder((dir / L"kept\\job.xml").c_str(), (dir / L"kept").c_str(), result));
  EXPECT_EQ(ReadFileBytes(dir / L"kept\\job.xml"), "second");
}

TEST(MoveFileToFolderTest, AFailedCopyReportsItAndKeepsTheOldPath) {
  testsupport::TempDir dir;
  WriteFileBytes(dir / L"job.xml", "job");
  CString result;

  // The folder cannot be created: its parent does not exist.
  EXPECT_FALSE(MoveFileToFolder((dir / L"job.xml").c_str(), (dir / L"no\\such").c_str(), result));
  // On failure, result keeps the source path, so callers can go on using the file where it is.
  EXPECT_EQ(result, (dir / L"job.xml").c_str());

  // The target is held open without sharing.
  CreateDirectoryW((dir / L"kept").c_str(), nullptr);
  WriteFileBytes(dir / L"kept\\job.xml", "locked");
  // Share mode 0 makes every other open fail while held stays open.
  HANDLE held = CreateFileW((dir / L"kept\\job.xml").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(MoveFileToFolder((dir / L"job.xml").c_str(), (dir / L"kept").c_str(), result));
  CloseHandle(held);
  EXPECT_EQ(result, (dir / L"job.xml").c_str());
  EXPECT_EQ(ReadFileBytes(dir / L"job.xml"), "job");  // nothing lost

  // A missing source.
  EXPECT_FALSE(MoveFileToFolder((dir / L"none.xml").c_str(), (dir / L"kept").c_str(), result));
  // A missing source also leaves result at its own path.
  EXPECT_EQ(result, (dir / L"none.xml").c_str());
}

}  // namespace
