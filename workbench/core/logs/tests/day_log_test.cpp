// The day log across midnight, its header and footer, the elapsed-time texts
// and the log file class underneath.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "DayLog.h"
#include "ElapsedTime.h"
#include "LogTestDoubles.h"
#include "Output.h"
#include "ResourceHandle.h"
#include "test_support.h"

using namespace testsupport;

namespace {

// Tests the day log, the elapsed-time texts and the log file class beneath them. CDayLog opens a
// file in the given folder, named after the fake clock's date, and writes a start header. Callers
// write through Get() and count successes and failures. WriteFooter writes a stop line with the
// counts and the run time, then closes the file. The fixture holds one fake clock, so each test
// sets the time before it constructs or uses the log. When the date on the clock moves on, later
// writes go to the next day's file.
class DayLogTest : public logtest::CEnglishTextsTest {
 protected:
  TempDir dir_;
  logtest::CFakeClock clock_;
};

TEST_F(DayLogTest, JobsEitherSideOfMidnightGoToTwoFiles) {
  const std::wstring folder = dir_.Path() + L"log\\";
  // The last argument is the millisecond tick that the run time is measured from; 23:59:58 puts
  // the first entry in the 4th's file.
  clock_.Set(2026, 3, 4, 23, 59, 58, 1000);
  CDayLog log(folder.c_str(), &clock_);
  log.Open();
  const char first[] = "entry one\r\n";
  log.Get()->WriteLog(first, sizeof first - 1);
  log.CountSuccess();

  // The footer's run time is 66500 - 1000 = 65500 ms, which is printed as 1 min 5.5 s.
  clock_.Set(2026, 3, 5, 0, 0, 3, 66500);
  const char second[] = "entry two\r\n";
  log.Get()->WriteLog(second, sizeof second - 1);
  log.CountFailure();
  log.WriteFooter();
  // WriteFooter closes the log, so Get() has nothing to return afterwards.
  EXPECT_EQ(log.Get(), nullptr);

  // The new day's file gets no header of its own: it starts with the entry written after midnight
  // and ends with the footer.
  EXPECT_EQ(ReadFileBytes(folder + L"20260304.log"), "23:59:58 Start Zelvo Tavik 5.0\r\n\r\nentry one\r\n");
  EXPECT_EQ(ReadFileBytes(folder + L"20260305.log"),
            "entry two\r\n00:00:03 Stop Zelvo Tavik 5.0\r\nSucceeded: 1, failed: 1, run time: 1 min 5.5 s\r\n");
}

TEST_F(DayLogTest, ASecondRunOfTheDaySeparatesItsHeaderAndResetsTheCounts) {
  const std::wstring folder = dir_.Path() + L"log\\";
  clock_.Set(2026, 1, 2, 8, 0, 0, 0);
  {
    CDayLog log(folder.c_str(), &clock_);
    log.Open();
    log.CountSuccess();
    log.WriteFooter();
  }
  // The second CDayLog appends to the same day's file, and an empty line separates its header from
  // the earlier footer.
  clock_.Set(2026, 1, 2, 9, 30, 0, 500);
  CDayLog log(folder.c_str(), &clock_);
  log.Open();
  log.CountSuccess();
  log.Open();  // already open: only the counts start again
  // Both counts are 0 because the second Open reset them, and the run time is 0.0 s because the
  // clock did not move.
  log.WriteFooter();
  EXPECT_EQ(ReadFileBytes(folder + L"20260102.log"),
            "08:00:00 Start Zelvo Tavik 5.0\r\n\r\n"
            "08:00:00 Stop Zelvo Tavik 5.0\r\nSucceeded: 1, failed: 0, run time: 0.0 s\r\n"
            "\r\n09:30:00 Start Zelvo Tavik 5.0\r\n\r\n"
            "09:30:00 Stop Zelvo Tavik 5.0\r\nSucceeded: 0, failed: 0, run time: 0.0 s\r\n");
}

TEST_F(DayLogTest, MissingFolderLeavesTheLogClosedAndSilent) {
  const std::wstring folder = dir_.Path() + L"absent\\log\\";
  clock_.Set(2026, 1, 2, 8, 0, 0, 0);
  CDayLog log(folder.c_str(), &clock_);
  log.Open();
  // Open still leaves a log object behind, but its file is not open, so the write and the footer
  // are dropped.
  ASSERT_NE(log.Get(), nullptr);
  EXPECT_FALSE(log.Get()->IsLogOpen());
  log.Get()->WriteLog("x", 1);
  log.WriteFooter();
  // The log never creates the missing folder.
  EXPECT_EQ(GetFileAttributesW(folder.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(DayLogTest, ElapsedTimeTexts) {
  const struct {
    DWORD ms;
    const wchar_t* text;
  } cases[] = {
      {0, L"0.0 s"},
      {1260, L"1.3 s"},
      {59999, L"60.0 s"},  // the fraction is added after the minutes were split off
      {60000, L"1 min 0.0 s"},
      {3600000, L"1 h 0.0 s"},
      {3723456, L"1 h 2 min 3.5 s"},
      {90061100, L"25 h 1 min 1.1 s"},
  };
  // As a worked case, 3723456 ms is 3600000 (1 h) plus 120000 (2 min) plus 3456 ms, and the last
  // part is shown rounded as 3.5 s.
  for (const auto& c : cases) EXPECT_EQ(FormatElapsedTime(c.ms).Str(), c.text) << c.ms;
}

TEST(OutputTest, OpensOnlyInAnExistingFolderAndAppendsOrTruncates) {
  TempDir dir;
  COutput out;
  // In a missing folder OpenLog fails, and the write and close that follow do nothing.
  EXPECT_EQ(out.OpenLog((dir / L"missing\\a.log").c_str(), 0), kOpenLogFailed);
  out.WriteLog("lost", 4);
  out.CloseLog();
  EXPECT_FALSE(FileExists(dir / L"missing\\a.log"));

  ASSERT_TRUE(WriteFileBytes(dir / L"a.log", "old\r\n"));
  // Mode 0 appends, so the old content stays in front.
  ASSERT_EQ(out.OpenLog((dir / L"a.log").c_str(), 0), 0u);
  out.WriteLogText(L"more\r\n");
  // Other writers are kept out while it is open.
  HANDLE other = CreateFileW((dir / L"a.log").c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
  EXPECT_EQ(other, INVALID_HANDLE_VALUE);
  if (other != INVALID_HANDLE_VALUE) CloseHandle(other);
  out.CloseLog();
  EXPECT_EQ(ReadFileBytes(dir / L"a.log"), "old\r\nmore\r\n");

  // Mode 1 truncates, so only the new text remains.
  ASSERT_EQ(out.OpenLog((dir / L"a.log").c_str(), 1), 0u);
  out.WriteLogText(L"new\r\n");
  out.CloseLog();
  EXPECT_EQ(ReadFileBytes(dir / L"a.log"), "new\r\n");
}

}  // namespace
