// The main window's plain job list: the execution thread's calls and the
// converter's messages arrive from another thread and show in its rows and
// lines; after the window is gone the calls do nothing.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "InfoMessages.h"
#include "JobProgressRecord.h"
#include "PlainJobList.h"
#include "QueuedJob.h"
#include "UiTestSupport.h"

namespace {

// Each test gets a fresh popup STATIC parent and a list created inside it with control id 1024.
// TearDown destroys the list before its parent, and the third test destroys the list early.
class PlainJobListTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    parent_ = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    RECT rect = {0, 0, 400, 300};
    // Because the ASSERT sits in SetUp, a failed Create stops the test before its body runs
    // against a list without a window.
    ASSERT_TRUE(list_.Create(parent_, rect, 1024));
  }
  void TearDown() override {
    list_.DestroyWindow();
    DestroyWindow(parent_);
    UiTest::TearDown();
  }

  // Builds a job with one source item and one target item. Each path is copied with lstrcpynW, so
  // text longer than kPathChars is cut short and still null-terminated. The test deletes each job
  // itself once the list is done with it.
  static CQueuedJob* Job(const wchar_t* source, const wchar_t* output) {
    auto* job = new CQueuedJob;
    job->sourceItems = new CJobSourceItem;
    lstrcpynW(job->sourceItems->sourcePath, source, kPathChars);
    job->targetItems = new CJobTargetItem;
    lstrcpynW(job->targetItems->outputPath, output, kPathChars);
    return job;
  }

  // Runs body on another thread, handling this thread's messages meanwhile,
  // as the execution thread talks to the window.
  static void FromWorker(std::function<void()> body) {
    // Atomic because the worker writes it while this thread keeps reading it in the loop.
    std::atomic<bool> done(false);
    std::thread worker([&] {
      body();
      done = true;
    });
    while (!done) {
      // Waits at most 10 ms for any queued input. It then pumps, so a SendMessageW from the worker
      // to the list's window is handled here on the window's own thread. Without the pumping, the
      // worker's sends would block and done would never be set.
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
      PumpMessages();
    }
    // The join comes only after done, so everything body captured by reference stays alive until
    // the worker has returned.
    worker.join();
  }

  HWND parent_ = nullptr;
  CPlainJobList list_;
};

// The three jobs follow three paths: the first runs to success, the second runs and fails, and the
// third is never started.
TEST_F(PlainJobListTest, AJobRunFromAnotherThreadShowsStateResultLinesAndProgress) {
  CQueuedJob* done = Job(L"C:\\in\\a.ps", L"D:\\out\\a.lum");
  CQueuedJob* failed = Job(L"C:\\in\\b.doc", L"D:\\out\\b.lum");
  CQueuedJob* waiting = Job(L"C:\\in\\c.doc", L"D:\\out\\c.lum");
  std::wstring midway;
  FromWorker([&] {
    for (CQueuedJob* job : {done, failed, waiting}) list_.AddQueueRow(job);
    list_.SetCurrentJob(done);
    // A line sent with wParam 0 shows unprefixed. Further down, wParam 2 gets a "Warning: " prefix
    // and wParam 3 an "Error: " prefix, as the expected lines show.
    SendMessageW(list_.GetHwnd(), WM_USER + 1, 0, reinterpret_cast<LPARAM>(L"Start Job"));
    list_.OnJobStart();
    list_.ResetProgress();
    list_.ClearStatusText();
    JobProgressRecord record;
    InitJobProgressRecord(&record);
    record.fraction = 0.5f;
    // A fraction of 0.5 appears as "50%" in the running row. The row is read back at once, before
    // the job finishes.
    SendMessageW(list_.GetHwnd(), WM_USER + 2, 0, reinterpret_cast<LPARAM>(&record));
    midway = list_.GetRowText(0);
    SendMessageW(list_.GetHwnd(), WM_USER + 1, 2, reinterpret_cast<LPARAM>(L"low on fonts"));
    SendMessageW(list_.GetHwnd(), WM_USER + 1, 3, reinterpret_cast<LPARAM>(L"page 3 lost"));
    list_.FinishJobProgress(0);
    // FinishJobProgress(0) and OnJobEnd(1) turn the row into "Succeeded ... result 0". The second
    // job, with 3502 and OnJobEnd(0), reads "Failed ... result 3502".
    list_.OnJobEnd(1);

    list_.SetCurrentJob(failed);
    list_.OnJobStart();
    list_.FinishJobProgress(3502);
    list_.OnJobEnd(0);
  });

  EXPECT_EQ(midway, L"Running  a.ps -> a.lum  50%");
  ASSERT_EQ(list_.GetRowCount(), 3);
  EXPECT_EQ(list_.GetRowText(0), L"Succeeded  a.ps -> a.lum  result 0");
  EXPECT_EQ(list_.GetRowText(1), L"Failed  b.doc -> b.lum  result 3502");
  // A job that never started keeps "Waiting" with no result part.
  EXPECT_EQ(list_.GetRowText(2), L"Waiting  c.doc -> c.lum");
  std::vector<std::wstring> lines = {L"Start Job", L"Warning: low on fonts", L"Error: page 3 lost"};
  EXPECT_EQ(list_.GetLines(), lines);
  for (CQueuedJob* job : {done, failed, waiting}) delete job;
}

TEST_F(PlainJobListTest, PausedEntryKeepsAPausedRowAndOnlyWaitingRowsAreRemoved) {
  CQueuedJob* running = Job(L"C:\\in\\a.doc", L"D:\\out\\a.lum");
  CQueuedJob* waiting = Job(L"C:\\in\\B.doc", L"D:\\out\\b.lum");
  bool pausedAnswer = false;
  FromWorker([&] {
    list_.AddQueueRow(running);
    list_.AddQueueRow(waiting);
    list_.SetCurrentJob(running);
    list_.OnJobStart();
    // The paused flag is set on the job after it has started. The row then reads "Paused", even
    // though OnJobEnd gets 0.
    running->paused = 1;
    pausedAnswer = list_.IsCurrentJobPaused();
    list_.FinishJobProgress(1);
    list_.OnJobEnd(0);
    // The path matches the running row despite the different case, but that row is no longer
    // waiting, so it stays. The next call removes the waiting row, again matching
    // case-insensitively.
    list_.RemoveQueueRow(L"c:\\IN\\a.doc");  // not waiting: stays
    list_.RemoveQueueRow(L"c:\\in\\b.DOC");
  });
  EXPECT_TRUE(pausedAnswer);
  ASSERT_EQ(list_.GetRowCount(), 1);
  EXPECT_EQ(list_.GetRowText(0), L"Paused  a.doc -> a.lum  result 1");
  delete running;
  delete waiting;
}

// Once the window is destroyed, the calls change nothing. The row keeps its text from before, and
// the paused query answers false.
TEST_F(PlainJobListTest, CallsAfterTheWindowIsGoneDoNothing) {
  CQueuedJob* job = Job(L"C:\\in\\a.doc", L"D:\\out\\a.lum");
  list_.AddQueueRow(job);
  list_.DestroyWindow();
  list_.SetCurrentJob(job);
  list_.OnJobStart();
  list_.OnJobEnd(1);
  EXPECT_FALSE(list_.IsCurrentJobPaused());
  EXPECT_EQ(list_.GetRowText(0), L"Waiting  a.doc -> a.lum");
  delete job;
}

}  // namespace
