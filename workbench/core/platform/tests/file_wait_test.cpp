/*
 * Checks WaitForCompleteFile with a fake sleep that only counts passes, so the tests run without
 * real delays. The counts show that the file is checked after each one-second sleep. The wait ends
 * on the first pass that finds the file complete. Missing, read-only and held files use up the
 * whole kFileWaitBudget.
 */
#include <gtest/gtest.h>

#include <functional>

#include "FileWait.h"
#include "test_support.h"

namespace {

// Counts the one-second passes and runs an action before a chosen pass.
struct FakeSleep {
  int passes = 0;
  std::function<void(int)> beforePass;
  std::function<void(DWORD)> Fn() {
    return [this](DWORD ms) {
      EXPECT_EQ(ms, 1000u);
      ++passes;
      // beforePass runs after the count is raised, so on pass n it sees passes equal to n.
      if (beforePass) beforePass(passes);
    };
  }
};

TEST(WaitForCompleteFileTest, FileWithDataEndsAtOnce) {
  testsupport::TempDir dir;
  testsupport::WriteFileBytes(dir / L"a.ps", "data");
  FakeSleep sleep;
  EXPECT_TRUE(WaitForCompleteFile((dir / L"a.ps").c_str(), sleep.Fn()));
  EXPECT_EQ(sleep.passes, 1);
}

TEST(WaitForCompleteFileTest, EmptyFileGivesUpAfterTenPasses) {
  testsupport::TempDir dir;
  testsupport::WriteFileBytes(dir / L"a.ps", "");
  FakeSleep sleep;
  EXPECT_FALSE(WaitForCompleteFile((dir / L"a.ps").c_str(), sleep.Fn()));
  // An empty file stops after ten passes instead of using up the budget.
  EXPECT_EQ(sleep.passes, 10);
}

TEST(WaitForCompleteFileTest, FileThatAppearsLaterIsWaitedFor) {
  testsupport::TempDir dir;
  std::wstring path = dir / L"a.ps";
  FakeSleep sleep;
  sleep.beforePass = [&](int pass) {
    // The file is written before the sixth check, so the sixth pass succeeds.
    if (pass == 6) testsupport::WriteFileBytes(path, "data");
  };
  EXPECT_TRUE(WaitForCompleteFile(path.c_str(), sleep.Fn()));
  EXPECT_EQ(sleep.passes, 6);
}

TEST(WaitForCompleteFileTest, MissingOrReadOnlyFilesUseTheWholeBudget) {
  testsupport::TempDir dir;
  testsupport::WriteFileBytes(dir / L"ro.ps", "data");
  SetFileAttributesW((dir / L"ro.ps").c_str(), FILE_ATTRIBUTE_READONLY);
  for (const wchar_t* name : {L"missing.ps", L"ro.ps"}) {
    FakeSleep sleep;
    EXPECT_FALSE(WaitForCompleteFile((dir / name).c_str(), sleep.Fn()));
    EXPECT_EQ(sleep.passes, kFileWaitBudget);
  }
}

TEST(WaitForCompleteFileTest, FileHeldOpenForeverDoesNotBlockForever) {
  testsupport::TempDir dir;
  std::wstring path = dir / L"held.ps";
  testsupport::WriteFileBytes(path, "data");
  // Only read sharing is granted, so this writer holds the file for the whole wait.
  HANDLE writer = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  FakeSleep sleep;
  EXPECT_FALSE(WaitForCompleteFile(path.c_str(), sleep.Fn()));
  EXPECT_EQ(sleep.passes, kFileWaitBudget);
  CloseHandle(writer);
}

TEST(WaitForCompleteFileTest, WriterThatLetsGoEndsTheWait) {
  testsupport::TempDir dir;
  std::wstring path = dir / L"held.ps";
  testsupport::WriteFileBytes(path, "data");
  HANDLE writer = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  FakeSleep sleep;
  sleep.beforePass = [&](int pass) {
    // Closing the handle before the fourth check ends the wait on that pass.
    if (pass == 4) CloseHandle(writer);
  };
  EXPECT_TRUE(WaitForCompleteFile(path.c_str(), sleep.Fn()));
  EXPECT_EQ(sleep.passes, 4);
}

}  // namespace
