/*
 * Checks the two calls that end job-runner processes, using copies of the sleeper helper saved as
 * jobmule.exe under differently cased names in separate temp folders. KillJobmuleProcesses must
 * end exactly one match per call, with exit code 1. EndAllJobmuleProcesses must end every match
 * with exit code 0 and leave jobmule2.exe running. Each test starts its processes with Start,
 * pauses so they exist, then waits on their handles with time-outs.
 */
#include <gtest/gtest.h>

#include "JobmuleProcess.h"
#include "test_support.h"

namespace {

// Starts the program with its quoted path as the command line and returns the process handle, or
// null when it cannot start; the caller closes the handle.
HANDLE Start(const std::wstring& program) {
  STARTUPINFOW startup = {sizeof(startup)};
  PROCESS_INFORMATION process = {};
  std::wstring line = L"\"" + program + L"\"";
  if (!CreateProcessW(program.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return nullptr;
  CloseHandle(process.hThread);
  return process.hProcess;
}

TEST(KillJobmuleProcessesTest, EndsOneRunnerPerCall) {
  testsupport::TempDir dir;
  std::wstring one = dir / L"a\\jobmule.exe", two = dir / L"b\\JobMule.exe";
  CreateDirectoryW((dir / L"a").c_str(), nullptr);
  CreateDirectoryW((dir / L"b").c_str(), nullptr);
  ASSERT_TRUE(testsupport::CopyInto(testsupport::ProgramDir() + L"wb_sleeper.exe", one));
  ASSERT_TRUE(testsupport::CopyInto(testsupport::ProgramDir() + L"wb_sleeper.exe", two));
  HANDLE first = Start(one), second = Start(two);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  Sleep(500);

  KillJobmuleProcesses();
  HANDLE both[] = {first, second};
  DWORD ended = WaitForMultipleObjects(2, both, FALSE, 10000);
  ASSERT_TRUE(ended == WAIT_OBJECT_0 || ended == WAIT_OBJECT_0 + 1);
  // ended is WAIT_OBJECT_0 plus the index of the process that ended, so index 0 leaves both[1] as
  // the survivor and index 1 leaves both[0].
  HANDLE survivor = both[1 - (ended - WAIT_OBJECT_0)];
  DWORD code = 0;
  GetExitCodeProcess(both[ended - WAIT_OBJECT_0], &code);
  EXPECT_EQ(code, 1u);
  EXPECT_EQ(WaitForSingleObject(survivor, 500), static_cast<DWORD>(WAIT_TIMEOUT));

  KillJobmuleProcesses();
  EXPECT_EQ(WaitForSingleObject(survivor, 10000), WAIT_OBJECT_0);
  CloseHandle(first);
  CloseHandle(second);
}

TEST(KillJobmuleProcessesTest, StartUpEndsEveryRunnerWithExitCodeZero) {
  testsupport::TempDir dir;
  std::wstring one = dir / L"a\\jobmule.exe", two = dir / L"b\\JOBMULE.EXE", other = dir / L"c\\jobmule2.exe";
  for (const wchar_t* sub : {L"a", L"b", L"c"}) CreateDirectoryW((dir / sub).c_str(), nullptr);
  for (const std::wstring* path : {&one, &two, &other})
    ASSERT_TRUE(testsupport::CopyInto(testsupport::ProgramDir() + L"wb_sleeper.exe", *path));
  HANDLE runners[] = {Start(one), Start(two)};
  HANDLE bystander = Start(other);
  ASSERT_NE(runners[0], nullptr);
  ASSERT_NE(runners[1], nullptr);
  ASSERT_NE(bystander, nullptr);
  Sleep(500);

  EndAllJobmuleProcesses();
  ASSERT_EQ(WaitForMultipleObjects(2, runners, TRUE, 10000), WAIT_OBJECT_0);
  for (HANDLE runner : runners) {
    // Starting from 99 means a failed read cannot look like exit code 0.
    DWORD code = 99;
    GetExitCodeProcess(runner, &code);
    EXPECT_EQ(code, 0u);
    CloseHandle(runner);
  }
  EXPECT_EQ(WaitForSingleObject(bystander, 500), static_cast<DWORD>(WAIT_TIMEOUT));
  TerminateProcess(bystander, 0);
  CloseHandle(bystander);
}

}  // namespace
