/*
 * Checks ShowInExplorer through an injected process starter that records its arguments instead of
 * starting anything, so no Explorer window opens.
 */
#include <gtest/gtest.h>

#include "ExplorerHandOff.h"
#include "test_support.h"

namespace {

struct Started {
  int calls = 0;
  CString application, commandLine;
};

ProcessStarter Recorder(Started& started) {
  // The starter captures started by reference, so started must outlive it. It reports success the
  // way a started process would.
  return [&started](const CString& application, const CString& commandLine) {
    ++started.calls;
    started.application = application;
    started.commandLine = commandLine;
    return true;
  };
}

TEST(ShowInExplorerTest, StartsExplorerByFullPathWithTheFileQuoted) {
  testsupport::TempDir dir;
  // The comma and the blank in the name check that the file is quoted.
  std::wstring path = dir / L"my book, final.lumx";
  testsupport::WriteFileBytes(path, "x");
  Started started;
  ShowInExplorer(path.c_str(), Recorder(started));

  wchar_t windows[MAX_PATH] = {};
  GetWindowsDirectoryW(windows, MAX_PATH);
  std::wstring explorer = std::wstring(windows) + L"\\explorer.exe";
  ASSERT_EQ(started.calls, 1);
  EXPECT_EQ(CString(started.application).CompareNoCase(explorer.c_str()), 0);
  // Explorer's full path comes first, quoted, then /n, /select, and the quoted file.
  std::wstring expectedLine = L"\"" + explorer + L"\" /n, /select, \"" + path + L"\"";
  EXPECT_EQ(CString(started.commandLine).CompareNoCase(expectedLine.c_str()), 0);
}

TEST(ShowInExplorerTest, MissingFileStartsNothing) {
  testsupport::TempDir dir;
  Started started;
  ShowInExplorer((dir / L"none.lumx").c_str(), Recorder(started));
  ShowInExplorer(nullptr, Recorder(started));
  EXPECT_EQ(started.calls, 0);
}

}  // namespace
