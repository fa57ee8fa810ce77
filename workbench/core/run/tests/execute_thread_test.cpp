// The execution thread's rules with a job runner double: order, pauses, the
// queue monitor's hold, moving entries, the scan pause, the wake-up race,
// and how both worker threads stop.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cwchar>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "DiskSpaceThread.h"
#include "ExecuteThread.h"
#include "JobQueueManage.h"
#include "TestQueueHost.h"

namespace {

// Each call gives a new name from the base, the process id and a counter. For example, base "U" in
// process 1234 gives "U.1234.1" and then "U.1234.2", so the named events of two tests, or of two
// test processes running at once, are kept apart.
std::wstring UniqueName(const wchar_t* base) {
  static int n = 0;
  return std::wstring(base) + L"." + std::to_wstring(GetCurrentProcessId()) + L"." + std::to_wstring(++n);
}

// Builds a waiting entry that the host's destructor deletes once it is in one of the host's lists.
// Its source path is what RunJob records, and paused = 1 makes it an entry the thread is expected
// to skip.
CQueuedJob* Entry(const wchar_t* source, int paused = 0) {
  CQueuedJob* job = new CQueuedJob;
  job->sourceItems = new CJobSourceItem;
  wcscpy(job->sourceItems->sourcePath, source);
  job->targetItems = new CJobTargetItem;
  wcscpy(job->targetItems->outputPath, L"C:\\out\\x.lum");
  job->paused = paused;
  return job;
}

// Serves both as the execution thread's host and as the queue manager's host over one pair of
// lists and one list lock. It records every RunJob call so the tests can check order, run numbers
// and the state the thread set up.
class CThreadHost : public IExecuteHost, public CTestQueueHost {
 public:
  // Owns every entry still in either list at the end; the tests never delete entries they
  // submitted.
  ~CThreadHost() {
    for (CPtrArray* list : {&waiting, &finished})
      for (int i = 0; i < list->GetSize(); ++i) delete static_cast<CQueuedJob*>(list->GetAt(i));
    CloseHandle(release);
    CloseHandle(started);
  }
  CPtrArray* GetPendingJobs() override { return &waiting; }
  CPtrArray* GetFinishedJobs() override { return &finished; }
  CJobListLock& GetJobListLock() override { return lock; }
  CJobQueueManage* GetJobQueueManage() override { return &manager; }
  void SetMovingJob(bool m) override { moving = m; }
  CJobParameters* GetJobParameters() override { return &current; }
  // Under the test mutex, records the source, the run number n, and whether the thread had already
  // marked the entry running and put its source into the current parameters. It then signals
  // started, may block on release for up to 10 s, and may pause the entry while it is running.
  int RunJob(CQueuedJob* job, HWND, int n) override {
    {
      std::lock_guard<std::mutex> guard(mutex);
      ran.push_back(job->sourceItems->sourcePath);
      runNumbers.push_back(n);
      sawRunning.push_back(job->running != 0 && current.sourcePath == ran.back());
    }
    SetEvent(started);
    if (blockJobs) WaitForSingleObject(release, 10000);
    if (pauseWhileRunning == job->sourceItems->sourcePath) job->paused = 1;
    return 0;
  }
  // IJobQueueHost: only the manager's flags are used here.
  CBatchSettings* GetBatchSettings() override { return nullptr; }
  CConverterLibrary* GetConverter() override { return nullptr; }
  IJobMonitor* GetJobMonitor() override { return nullptr; }
  bool IsMovingJob() override { return moving; }
  void SetUserJobEvent() override {}
  void ShowJobMonitor() override {}
  IJobRunMonitor* GetJobRunMonitor() override { return &monitor; }

  // Records, when the thread lets go of an entry, where the entries are.
  class CLetGoMonitor : public IJobRunMonitor {
   public:
    explicit CLetGoMonitor(CThreadHost* host) : host_(host) {}
    // Only a null job, the thread letting go of its entry, takes a snapshot. The host mutex is
    // taken before Sources takes the list lock.
    void SetCurrentJob(CQueuedJob* job) override {
      if (job) return;
      std::lock_guard<std::mutex> guard(host_->mutex);
      seen.push_back({host_->Sources(host_->waiting), host_->Sources(host_->finished)});
    }
    void OnJobStart() override {}
    void FinishJobProgress(int) override {}
    void OnJobEnd(int) override {}
    void ResetProgress() override {}
    void ClearStatusText() override {}
    bool IsCurrentJobPaused() override { return false; }
    // One pair per let-go: the waiting sources first, the finished sources second.
    std::vector<std::pair<std::vector<std::wstring>, std::vector<std::wstring>>> seen;

   private:
    CThreadHost* host_;
  };

  // Inserts under the lock, then signals, as a submitter does.
  void Submit(CQueuedJob* job, HANDLE userEvent, bool signal = true) {
    {
      CJobListGuard guard(lock);
      waiting.Add(job);
    }
    // With signal false the entry sits in the list without its event being set, as in the scan and
    // time-out tests.
    if (signal) SetEvent(userEvent);
  }
  std::vector<std::wstring> Ran() {
    std::lock_guard<std::mutex> guard(mutex);
    return ran;
  }
  // Copies the sources under the list lock, so the thread cannot move an entry halfway through the
  // copy.
  std::vector<std::wstring> Sources(CPtrArray& list) {
    CJobListGuard guard(lock);
    std::vector<std::wstring> out;
    for (int i = 0; i < list.GetSize(); ++i) out.push_back(static_cast<CQueuedJob*>(list.GetAt(i))->sourceItems->sourcePath);
    return out;
  }

  CPtrArray waiting, finished;
  CJobListLock lock;
  CJobQueueManage manager{this};
  std::atomic<bool> moving{false};
  CJobParameters current;
  std::mutex mutex;
  std::vector<std::wstring> ran;
  std::vector<int> runNumbers;
  std::vector<bool> sawRunning;
  // Both are set before Start and afterwards only read by RunJob on the thread.
  bool blockJobs = false;
  std::wstring pauseWhileRunning;
  CLetGoMonitor monitor{this};
  // Both events are auto-reset. Each SetEvent(release) lets exactly one blocked RunJob go on, and
  // each wait on started consumes one start.
  HANDLE release = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  HANDLE started = CreateEventW(nullptr, FALSE, FALSE, nullptr);
};

// Polls every 5 ms until the condition holds or ms has passed, then checks once more. With the
// default 5000 it tries at most 1001 times.
bool WaitFor(const std::function<bool()>& condition, DWORD ms = 5000) {
  for (DWORD waited = 0; waited < ms; waited += 5) {
    if (condition()) return true;
    Sleep(5);
  }
  return condition();
}

class ExecuteThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Fresh names per test keep an event left set by one test from waking the thread of the next.
    userName_ = UniqueName(L"UserJobProcess");
    autoName_ = UniqueName(L"AutoJobProcess");
    thread_.reset(new CExecuteThread(&host_, userName_.c_str(), autoName_.c_str()));
    // Opened by name, as the submitters and the job monitor do.
    userEvent_ = OpenEventW(EVENT_MODIFY_STATE | SYNCHRONIZE, FALSE, userName_.c_str());
    autoEvent_ = OpenEventW(EVENT_MODIFY_STATE | SYNCHRONIZE, FALSE, autoName_.c_str());
    // Long slices: a job that is only found after a time-out shows as one.
    thread_->SetWaits(60000, 5, 20);
  }
  void TearDown() override {
    // Stop is requested before release is set, so a job blocked in RunJob returns into a thread
    // that already has to end. Stop is then expected to give the thread's own exit code 0.
    thread_->RequestStop();
    SetEvent(host_.release);
    EXPECT_EQ(0u, thread_->Stop());
    thread_.reset();
    CloseHandle(userEvent_);
    CloseHandle(autoEvent_);
  }
  std::wstring userName_, autoName_;
  CThreadHost host_;
  std::unique_ptr<CExecuteThread> thread_;
  HANDLE userEvent_ = nullptr, autoEvent_ = nullptr;
};

// Three signaled entries are expected to run in list order with run numbers 0, 1 and 2 and all
// move to the finished list. Zero time-outs under the 60 s wait shows each was taken through its
// signal.
TEST_F(ExecuteThreadTest, JobsRunOneAtATimeInListOrderAndMoveToTheFinishedList) {
  host_.Submit(Entry(L"a"), userEvent_);
  host_.Submit(Entry(L"b"), userEvent_);
  host_.Submit(Entry(L"c"), userEvent_);
  thread_->Start();
  ASSERT_TRUE(WaitFor([&] { return host_.Sources(host_.finished).size() == 3; }));
  EXPECT_EQ((std::vector<std::wstring>{L"a", L"b", L"c"}), host_.Ran());
  EXPECT_EQ((std::vector<int>{0, 1, 2}), host_.runNumbers);
  EXPECT_EQ((std::vector<bool>{true, true, true}), host_.sawRunning);
  EXPECT_TRUE(host_.Sources(host_.waiting).empty());
  EXPECT_EQ(0, thread_->GetTimeouts());
}

TEST_F(ExecuteThreadTest, AJobSubmittedDuringAnotherStartsWhenItEnds) {
  host_.blockJobs = true;
  thread_->Start();
  host_.Submit(Entry(L"first"), userEvent_);
  // The second entry arrives while the first is blocked inside RunJob. It still has to start after
  // the release, with no time-out, so its signal was not lost.
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(host_.started, 5000));
  host_.Submit(Entry(L"second"), userEvent_);
  SetEvent(host_.release);
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(host_.started, 5000));
  SetEvent(host_.release);
  EXPECT_EQ((std::vector<std::wstring>{L"first", L"second"}), host_.Ran());
  EXPECT_EQ(0, thread_->GetTimeouts());
}

TEST_F(ExecuteThreadTest, PausedEntriesWaitUntilOneIsResumed) {
  host_.Submit(Entry(L"p1", 1), userEvent_);
  host_.Submit(Entry(L"p2", 1), userEvent_);
  thread_->Start();
  // For 200 ms nothing may run, although the event was set, because both entries are paused.
  Sleep(200);
  EXPECT_TRUE(host_.Ran().empty());
  {
    CJobListGuard guard(host_.lock);
    // Only the later entry is resumed, under the list lock, so p2 runs ahead of p1.
    static_cast<CQueuedJob*>(host_.waiting.GetAt(1))->paused = 0;
  }
  SetEvent(userEvent_);
  ASSERT_TRUE(WaitFor([&] { return host_.Sources(host_.finished).size() == 1; }));
  EXPECT_EQ(L"p2", host_.Ran()[0]);
  EXPECT_EQ((std::vector<std::wstring>{L"p1"}), host_.Sources(host_.waiting));
}

TEST_F(ExecuteThreadTest, NoJobStartsWhileTheQueueIsEdited) {
  // A reset auto event holds the queue: the signaled entry must not start until the event is set
  // again.
  ResetEvent(autoEvent_);
  thread_->Start();
  host_.Submit(Entry(L"held"), userEvent_);
  Sleep(200);
  EXPECT_TRUE(host_.Ran().empty());
  SetEvent(autoEvent_);
  EXPECT_TRUE(WaitFor([&] { return host_.Ran().size() == 1; }));
}

TEST_F(ExecuteThreadTest, AnEntryPausedWhileRunningStaysWaiting) {
  host_.pauseWhileRunning = L"b";
  host_.Submit(Entry(L"a"), userEvent_);
  host_.Submit(Entry(L"b"), userEvent_);
  host_.Submit(Entry(L"c"), userEvent_);
  thread_->Start();
  // The condition needs three runs but only two finished entries, because b runs and is paused
  // during its run.
  ASSERT_TRUE(WaitFor([&] { return host_.Ran().size() == 3 && host_.Sources(host_.finished).size() == 2; }));
  EXPECT_EQ((std::vector<std::wstring>{L"a", L"c"}), host_.Sources(host_.finished));
  EXPECT_EQ((std::vector<std::wstring>{L"b"}), host_.Sources(host_.waiting));
  CJobListGuard guard(host_.lock);
  // The entry paused while running stays waiting but is no longer marked running.
  EXPECT_EQ(0, static_cast<CQueuedJob*>(host_.waiting.GetAt(0))->running);
}

TEST_F(ExecuteThreadTest, TheMonitorIsToldOnceEachEntryHasMovedOrStayed) {
  host_.pauseWhileRunning = L"b";
  host_.Submit(Entry(L"a"), userEvent_);
  host_.Submit(Entry(L"b"), userEvent_);
  thread_->Start();
  ASSERT_TRUE(WaitFor([&] {
    std::lock_guard<std::mutex> guard(host_.mutex);
    return host_.monitor.seen.size() == 2;
  }));
  std::lock_guard<std::mutex> guard(host_.mutex);
  using Lists = std::pair<std::vector<std::wstring>, std::vector<std::wstring>>;
  // At the first let-go, a is finished and b has not run yet. At the second, b was paused while
  // running and stayed waiting, so both snapshots are equal.
  EXPECT_EQ(Lists({L"b"}, {L"a"}), host_.monitor.seen[0]);
  EXPECT_EQ(Lists({L"b"}, {L"a"}), host_.monitor.seen[1]);
}

TEST_F(ExecuteThreadTest, NoEntryMovesWhileTheQueueManagerInserts) {
  host_.blockJobs = true;
  host_.Submit(Entry(L"a"), userEvent_);
  thread_->Start();
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(host_.started, 5000));
  // The manager turns busy while a is blocked. After the release, a must stay out of the finished
  // list for 150 ms, until busy is cleared.
  host_.manager.SetBusy(true);
  SetEvent(host_.release);
  Sleep(150);
  EXPECT_TRUE(host_.Sources(host_.finished).empty());
  host_.manager.SetBusy(false);
  EXPECT_TRUE(WaitFor([&] { return host_.Sources(host_.finished).size() == 1; }));
}

TEST_F(ExecuteThreadTest, DuringAScanItPausesAndTakesEntriesAppendedWithoutASignal) {
  host_.manager.SetScanning(true);
  thread_->Start();
  // At least three counted pauses show the thread keeps pausing while a scan is on.
  ASSERT_TRUE(WaitFor([&] { return thread_->GetScanPauses() >= 3; }));
  // Appended without a signal, as a scan appends; the thread still has to find it.
  host_.Submit(Entry(L"scanned"), userEvent_, false);
  EXPECT_TRUE(WaitFor([&] { return host_.Ran().size() == 1; }));
  host_.manager.SetScanning(false);
  // 20 ms pauses: a spinning loop would count far more in this time.
  int before = thread_->GetScanPauses();
  EXPECT_LT(before, 400);
}

TEST_F(ExecuteThreadTest, ASubmissionBetweenTheTestAndTheResetIsNotLost) {
  std::thread submitter;
  std::atomic<int> hookCalls{0};
  // The hook runs each time the thread is about to reset its user event; only the first call acts.
  thread_->SetBeforeResetHook([&] {
    if (hookCalls++ != 0) return;
    // The submitter inserts and signals while the thread is between its
    // look at the list and the reset of the event.
    submitter = std::thread([&] { host_.Submit(Entry(L"raced"), userEvent_); });
    // Keeps the thread in that window long enough for the submitter's insert and SetEvent to land
    // inside it.
    Sleep(100);
  });
  thread_->Start();
  EXPECT_TRUE(WaitFor([&] { return host_.Ran().size() == 1; }, 3000));
  // With a 60 s wait, zero time-outs means the raced entry was not picked up by waiting out a
  // time-out.
  EXPECT_EQ(0, thread_->GetTimeouts());
  submitter.join();
}

TEST_F(ExecuteThreadTest, AfterATimeOutARunnableEntryIsTakenWithoutItsSignal) {
  // With a 50 ms wait, the unsignaled entry can only be found after a time-out.
  thread_->SetWaits(50, 5, 20);
  host_.Submit(Entry(L"late"), userEvent_, false);
  thread_->Start();
  EXPECT_TRUE(WaitFor([&] { return host_.Ran().size() == 1; }));
  EXPECT_GE(thread_->GetTimeouts(), 1);
}

// A worker that ignores its stop flag.
class CStubbornThread : public CQuorl_WorkerThread {
 public:
  // Never returns, so Stop can end it only by terminating it.
  DWORD Run() override {
    for (;;) Sleep(10);
  }
};

class CQuickThread : public CQuorl_WorkerThread {
 public:
  DWORD Run() override {
    WaitForSingleObject(stop, INFINITE);
    return 7;
  }
  // Manual-reset, so the event stays set however often it is waited on.
  HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
};

TEST(WorkerThreadTest, StopGivesTheExitCodeOrTerminatesAfterItsPolls) {
  CQuickThread quick;
  quick.Start();
  SetEvent(quick.stop);
  Sleep(50);
  // The 50 ms lets Run return. Stop then reads exit code 7 without terminating, and closes and
  // clears the handle.
  EXPECT_EQ(7u, quick.Stop());
  EXPECT_FALSE(quick.IsStarted());
  CloseHandle(quick.stop);

  CStubbornThread stubborn;
  // With 11 checks of 20 ms, Stop waits ten times, about 200 ms, then terminates the thread and
  // returns 0. The bound of 150 leaves room for the coarse tick count.
  stubborn.SetStopPolls(11, 20);
  stubborn.Start();
  DWORD start = GetTickCount();
  EXPECT_EQ(0u, stubborn.Stop());
  DWORD took = GetTickCount() - start;
  EXPECT_GE(took, 150u);  // ten sleeps of 20 ms before it gives up
  EXPECT_FALSE(stubborn.IsStarted());

  CStubbornThread never;
  // Never started, so Stop returns 0 at once.
  EXPECT_EQ(0u, never.Stop());
}

// A worker that reports to a window of the stopping thread on its way out.
class CReportingThread : public CQuorl_WorkerThread {
 public:
  // Blocks until the test thread's window procedure answers. An answer of 42 gives exit code 5,
  // any other answer 6.
  DWORD Run() override {
    WaitForSingleObject(stop, INFINITE);
    return SendMessageW(window, WM_USER + 7, 0, 0) == 42 ? 5 : 6;
  }
  HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HWND window = nullptr;
};

LRESULT CALLBACK AnswerFortyTwo(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Answers the worker's message with 42, so the worker's exit code shows the message reached this
  // procedure.
  if (message == WM_USER + 7) return 42;
  return DefWindowProcW(window, message, wParam, lParam);
}

TEST(WorkerThreadTest, StopHandlesWhatTheThreadSendsToTheStoppingThreadsWindows) {
  WNDCLASSW windowClass = {};
  windowClass.lpfnWndProc = &AnswerFortyTwo;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"StopReportTarget";
  RegisterClassW(&windowClass);
  CReportingThread reporting;
  reporting.window = CreateWindowExW(0, L"StopReportTarget", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                     GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(reporting.window, nullptr);
  reporting.Start();
  SetEvent(reporting.stop);
  // Stop runs on the window's own thread, and its waits handle sent messages. The worker's
  // SendMessageW therefore returns 42 and the thread ends with 5 instead of being terminated with
  // 0.
  EXPECT_EQ(5u, reporting.Stop());
  DestroyWindow(reporting.window);
  CloseHandle(reporting.stop);
}

TEST(WorkerThreadTest, IdleThreadsEndAtTheFirstPoll) {
  CThreadHost host;
  std::wstring user = UniqueName(L"U"), autoName = UniqueName(L"A");
  CExecuteThread execute(&host, user.c_str(), autoName.c_str());
  CCheckDiskSpaceThread disk;
  execute.Start();
  disk.Start();
  Sleep(100);
  execute.RequestStop();
  disk.RequestStop();
  // One poll of 20 ms is all an idle thread needs.
  execute.SetStopPolls(2, 200);
  // With 2 checks, Stop waits once for at most 200 ms and returns early as soon as the thread
  // handle is signaled.
  disk.SetStopPolls(2, 200);
  EXPECT_EQ(0u, execute.Stop());
  EXPECT_EQ(0u, disk.Stop());
}

TEST(DiskSpaceThreadTest, SamplesBothDrivesOnlyWhileAJobRuns) {
  CCheckDiskSpaceThread disk;
  std::mutex mutex;
  std::vector<std::wstring> roots;
  // Replaces the real free-space read: every root asked for is recorded, and 4096 KB is reported.
  disk.SetSampler([&](const wchar_t* root) {
    std::lock_guard<std::mutex> guard(mutex);
    roots.push_back(root);
    return 4096ull;
  });
  disk.SetSampleInterval(10);
  disk.SetProgramPath(L"C:\\Program\\ZelvoTavik.exe");
  auto count = [&] {
    std::lock_guard<std::mutex> guard(mutex);
    return roots.size();
  };
  disk.Start();
  Sleep(100);
  // No job has begun, so no sample is taken in 100 ms.
  EXPECT_EQ(0u, count());
  disk.BeginJob(L"Z:\\books\\out.lum");
  // At a 10 ms interval, four samples mean at least two rounds over both drives.
  ASSERT_TRUE(WaitFor([&] { return count() >= 4; }));
  disk.EndJob();
  Sleep(50);
  // After 50 ms to settle, a further 100 ms must add no sample once the job has ended.
  size_t after = count();
  Sleep(100);
  EXPECT_EQ(after, count());
  {
    std::lock_guard<std::mutex> guard(mutex);
    EXPECT_EQ(L"C:\\", roots[0]);
    EXPECT_EQ(L"Z:\\", roots[1]);
  }
  EXPECT_EQ(4096ull, disk.GetOutputDriveFreeKb());
  disk.RequestStop();
  EXPECT_EQ(0u, disk.Stop());
}

// Uses the real drive read with no sampler set.
TEST(DiskSpaceThreadTest, FreeSpaceOfARealDriveIsRead) { EXPECT_GT(SampleFreeKb(L"C:\\"), 0ull); }

}  // namespace
