// One job through the job process with the Ferrywell stand-in: the road for
// e-book and PDF output, its checks and results, the per-job and day logs,
// the work files it prepares and cleans.
#include <windows.h>

#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

#include "DayLog.h"
#include "EngineCallbacks.h"
#include "ExecuteThread.h"
#include "JobProcess.h"
#include "ResourceHandle.h"
#include "TestInstallTree.h"
#include "test_support.h"

using namespace testsupport;

namespace {

// Name under which the sandbox holds the converter component's control values and call log, used
// by Control and RunJobLines.
const wchar_t kComponent[] = L"Ferrywell";

// Gives every log line the same local time and a tick count that moves, so the day log can be
// compared byte for byte.
class CFixedClock : public ILogClock {
 public:
  void GetLocalTime(SYSTEMTIME* time) override {
    *time = {};
    time->wYear = 2024;
    time->wMonth = 5;
    time->wDay = 6;
    time->wHour = 9;
    time->wMinute = 8;
    time->wSecond = 7;
  }
  // Each read is 1.5 s later than the one before.
  DWORD GetTickCount() override { return tick += 1500; }
  // Starts at 0, so the first read is 1500 and the second 3000. A job's start and end reads
  // therefore differ by 1500 ms, the "1.5 s" in the day log.
  DWORD tick = 0;
};

// Records only Restart, into the host's calls, so its place among the monitor calls can be
// checked; every other step is ignored.
class CRecordingEstimator : public CKivEstimateEngine {
 public:
  void EndStep(int32_t) override {}
  void SetStepWeights(int32_t, const float*) override {}
  void Restart() override { (*calls).push_back("Restart"); }
  void SplitStep(int32_t, const float*) override {}
  void BeginStep(int32_t) override {}
  void SetStepFraction(float) override {}
  void Recalibrate(int32_t, int32_t) override {}
  void UnmarkStep() override {}
  void Report() override {}
  void SetTickLimit(int32_t) override {}
  void Tick(int32_t) override {}
  void SetReportCallback(EstimateReportCallback) override {}
  void SetMonotonic(int32_t) override {}
  void Stop() override {}
  void InsertSteps(int32_t, const float*) override {}
  std::vector<std::string>* calls = nullptr;
};

// One object is run host, job monitor and message host at once; tests change its answers through
// the public fields below.
class CRunHost : public IJobRunHost, public IJobRunMonitor, public IInfoMessageHost {
 public:
  // IJobRunHost
  IJobRunMonitor* GetJobRunMonitor() override { return withMonitor ? this : nullptr; }
  CConverterLibrary* GetConverter() override { return converter; }
  CKivEstimateEngine* GetEstimateEngine() override { return &estimator; }
  CDayLog* GetDayLogWriter() override { return dayLog; }
  CInfoWindowManage* GetInfoWindowManage() override { return messages; }
  CJobParameters* GetJobParameters() override { return &current; }
  // Every source counts 12 pages, the "Pages: 12" in a successful job's day entry.
  int GetPageCount(const wchar_t*) override { return 12; }
  CPtrArray* GetPendingJobs() override { return &waiting; }
  CJobListLock& GetJobListLock() override { return lock; }
  ILogClock* GetLogClock() override { return &clock; }
  // IJobRunMonitor
  void SetCurrentJob(CQueuedJob*) override { calls.push_back("SetCurrentJob"); }
  void OnJobStart() override { calls.push_back("OnJobStart"); }
  void FinishJobProgress(int result) override { calls.push_back("FinishJobProgress " + std::to_string(result)); }
  void OnJobEnd(int ok) override { calls.push_back("OnJobEnd " + std::to_string(ok)); }
  void ResetProgress() override { calls.push_back("ResetProgress"); }
  void ClearStatusText() override { calls.push_back("ClearStatusText"); }
  // Finish reads this; with paused true the job file is kept.
  bool IsCurrentJobPaused() override { return paused; }
  // IInfoMessageHost
  HWND GetSplashWindow() override { return nullptr; }
  void SetShowMessages(int) override {}

  // The estimator and the monitor append to one list, giving one ordered record of both.
  CRunHost() { estimator.calls = &calls; }

  bool withMonitor = true;
  bool paused = false;
  CConverterLibrary* converter = nullptr;
  CRecordingEstimator estimator;
  CDayLog* dayLog = nullptr;
  CInfoWindowManage* messages = nullptr;
  CJobParameters current;
  CFixedClock clock;
  std::vector<std::string> calls;
  CPtrArray waiting;  // entries still waiting; the test owns them
  CJobListLock lock;
};

class JobProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The work folder and its JobXML subfolder are made under the sandbox temp folder; MakeJob
    // writes job files there.
    work_ = sandbox_.temp.Path() + L"Tavik\\";
    CreateDirectoryW(work_.c_str(), nullptr);
    CreateDirectoryW((work_ + L"JobXML").c_str(), nullptr);
    // The resource library is set before the converter loads, and TearDown undoes the steps in
    // reverse order.
    resources_ = LoadLibraryW(L"LexpackEN.dll");
    TavikSetResourceHandle(resources_);
    ASSERT_TRUE(converter_.Load());
    host_.converter = &converter_;
    host_.messages = &messages_;
    host_.dayLog = &dayLog_;
    // Engine messages go to messages_ for the whole test and are unset first in TearDown.
    SetEngineMessageManager(&messages_);
    dayLog_.Open();
    // What Open wrote is kept, so DayEntries can cut off exactly that header.
    dayHeader_ = ReadFileBytes(DayLogPath());
  }
  void TearDown() override {
    SetEngineMessageManager(nullptr);
    converter_.Unload();
    TavikSetResourceHandle(nullptr);
    if (resources_) FreeLibrary(resources_);
  }
  std::wstring DayLogPath() const { return logs_.Path() + L"20240506.log"; }
  // Writes the footer, then returns only what lies between the header and the footer. Because the
  // clock is fixed, the footer starts with the fixed time, which rfind locates.
  std::string DayEntries() {
    dayLog_.WriteFooter();
    std::string all = ReadFileBytes(DayLogPath());
    size_t footer = all.rfind("09:08:07 Stop");
    return all.substr(dayHeader_.size(), footer - dayHeader_.size());
  }
  void Control(const std::string& key, const std::string& value) {
    SetStandinControl(sandbox_.standins.Path(), kComponent, key, value);
  }
  std::vector<std::string> RunJobLines() {
    std::vector<std::string> out;
    for (const std::string& line : StandinLog(sandbox_.standins.Path(), kComponent))
      if (line.compare(0, 7, "RunJob ") == 0 && line.find('=') == std::string::npos) out.push_back(line);
    return out;
  }

  // A job whose job file lies in the work folder's job-file folder.
  CQueuedJob* MakeJob(const std::wstring& source, const std::wstring& output) {
    CQueuedJob* job = new CQueuedJob;
    job->kind = 1;
    job->sourceItems = new CJobSourceItem;
    wcscpy(job->sourceItems->sourcePath, source.c_str());
    wcscpy(job->sourceItems->templateText, L"Standard");
    job->targetItems = new CJobTargetItem;
    wcscpy(job->targetItems->outputPath, output.c_str());
    // Every job uses the same name 1.xml, rewritten each time, so a job made after an earlier
    // job's Finish removed the file still has one.
    std::wstring jobFile = work_ + L"JobXML\\1.xml";
    WriteFileBytes(jobFile, "<Job>one</Job>");
    wcscpy(job->jobFile, jobFile.c_str());
    return job;
  }
  std::wstring Source() {
    std::wstring path = data_.Path() + L"book.ps";
    // 3000 bytes, which the day log shows as "Size: 2 KB".
    WriteFileBytes(path, std::string(3000, 'p'));
    return path;
  }

  // Provides the user data folder whose ParamTPL files Prepare writes and Finish removes.
  wbtest::CTestInstallTree tree_;
  TempDir data_, logs_;
  StandinSandbox sandbox_;
  std::wstring work_;
  HMODULE resources_ = nullptr;
  CConverterLibrary converter_;
  CRunHost host_;
  // Members are built in declaration order, so host_ and its clock exist before messages_ and
  // dayLog_ are handed them.
  CInfoWindowManage messages_{&host_, &host_.clock};
  CDayLog dayLog_{logs_.Path().c_str(), &host_.clock};
  std::string dayHeader_;
};

TEST_F(JobProcessTest, ASuccessfulJobRunsInOrderAndLeavesNoLog) {
  std::wstring output = data_.Path() + L"book.lum";
  CQueuedJob* job = MakeJob(Source(), output);
  // Run number 4 reaches both the converter's call log and the current parameters' runCount.
  EXPECT_EQ(0, RunQueuedJob(&host_, nullptr, job, 4));
  EXPECT_EQ((std::vector<std::string>{"SetCurrentJob", "OnJobStart", "Restart", "ResetProgress", "ClearStatusText",
                                      "FinishJobProgress 0", "OnJobEnd 1"}),
            host_.calls);
  EXPECT_EQ((std::vector<std::string>{"RunJob 4"}), RunJobLines());
  // A successful job keeps no per-job log beside its output.
  EXPECT_FALSE(FileExists(data_.Path() + L"book.log"));
  EXPECT_EQ(1, dayLog_.GetSuccessCount());
  EXPECT_EQ(0, dayLog_.GetFailureCount());
  EXPECT_EQ(4, host_.current.runCount);
  std::string source = Narrow(data_.Path() + L"book.ps"), out = Narrow(output);
  // Each line carries the fixed time; the duration comes from two clock reads 1500 ms apart.
  EXPECT_EQ("09:08:07 Conversion started\r\nSource: " + source + "\r\nSize: 2 KB\r\nTemplate: Standard\r\n" +
                "Output: " + out + "\r\nPages: 12\r\n09:08:07 Conversion succeeded in 1.5 s\r\n\r\n",
            DayEntries());
  delete job;
}

TEST_F(JobProcessTest, FailedChecksAndConverterResults) {
  struct Case {
    const char* name;
    bool sourceExists;
    bool holdOutput;
    const char* runJobResult;
    const char* messageType;
    int expected;
    bool converterCalled;
    const char* logLine;  // in the kept per-job log
  } cases[] = {
      {"missing source", false, false, nullptr, nullptr, 3502, false, "Error: The source file cannot be found."},
      {"output held open", true, true, nullptr, nullptr, 3502, false, "Error: The output file is in use"},
      {"error message with result 0", true, false, "0", "3", 0x3000, true, "Error: Ferrywell stand-in run"},
      {"converter failure", true, false, "7", nullptr, 7, true, "Ferrywell stand-in run"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host_.calls.clear();
    std::wstring output = data_.Path() + L"out.pdf";
    std::wstring source = c.sourceExists ? Source() : data_.Path() + L"none.ps";
    HANDLE held = INVALID_HANDLE_VALUE;
    if (c.holdOutput) {
      WriteFileBytes(output, "old");
      // Opened with no sharing, so the job's check finds the output in use and fails before the
      // converter runs.
      held = CreateFileW(output.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    }
    // Sets the converter's result and message type for this case, 0 and 1 when the case gives
    // none.
    Control("RunJob", c.runJobResult ? c.runJobResult : "0");
    Control("RunJob.messageType", c.messageType ? c.messageType : "1");
    // Taken before the run, since the component's log and the day log counts add up across cases.
    size_t runsBefore = RunJobLines().size();
    int failuresBefore = dayLog_.GetFailureCount();
    CQueuedJob* job = MakeJob(source, output);
    EXPECT_EQ(c.expected, RunQueuedJob(&host_, nullptr, job, 1));
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    // Only cases that pass the checks add a RunJob line.
    EXPECT_EQ(c.converterCalled ? runsBefore + 1 : runsBefore, RunJobLines().size());
    EXPECT_EQ("OnJobEnd 0", host_.calls.back());
    EXPECT_EQ(failuresBefore + 1, dayLog_.GetFailureCount());
    std::string log = ReadFileBytes(data_.Path() + L"out.log");
    EXPECT_NE(std::string::npos, log.find(c.logLine)) << log;
    // Both check failures also mark the per-job log with an ERROR line.
    if (c.expected == 3502) {
      EXPECT_NE(std::string::npos, log.find("  ERROR\r\n")) << log;
    }
    // The per-job log and the output are removed so the next case starts without them.
    DeleteFileW((data_.Path() + L"out.log").c_str());
    DeleteFileW(output.c_str());
    delete job;
  }
  std::string entries = DayEntries();
  EXPECT_NE(std::string::npos, entries.find("09:08:07 Conversion failed after 1.5 s\r\n\r\n"));
  // Failed jobs write no page count to the day log.
  EXPECT_EQ(std::string::npos, entries.find("Pages:"));
}

TEST_F(JobProcessTest, AnOutputNoRoadMakesFailsWithoutTheConverter) {
  CQueuedJob* job = MakeJob(Source(), data_.Path() + L"book.txt");
  // An output of this kind has no road, so the job returns -1 before any converter call.
  EXPECT_EQ(-1, RunQueuedJob(&host_, nullptr, job, 0));
  EXPECT_TRUE(RunJobLines().empty());
  EXPECT_EQ("OnJobEnd 0", host_.calls.back());
  delete job;
}

TEST_F(JobProcessTest, WithoutAJobMonitorTheJobFails) {
  host_.withMonitor = false;
  CQueuedJob* job = MakeJob(Source(), data_.Path() + L"book.lum");
  EXPECT_EQ(-1, RunQueuedJob(&host_, nullptr, job, 0));
  EXPECT_TRUE(RunJobLines().empty());
  delete job;
}

// A job that could not be prepared is reported as failed, but nothing of the
// finish runs: a watched source is not moved to an error folder and the work
// folder is not cleaned.
TEST_F(JobProcessTest, AJobThatCannotBePreparedFails) {
  const std::wstring source = Source();
  CQueuedJob* job = MakeJob(source, data_.Path() + L"book.lum");
  // HandleSourceFile acts only when userFlag is 0, so an unmoved source here shows the finish was
  // skipped rather than declined by the source handling.
  job->userFlag = 0;
  // Without its job file the job cannot be prepared.
  DeleteFileW(job->jobFile);
  std::wstring jobFile = job->jobFile;
  // A file the work-folder clean-up would remove; if it is still there, the clean-up did not run.
  WriteFileBytes(work_ + L"Other.job", "another waiting job's file");
  EXPECT_EQ(3502, RunQueuedJob(&host_, nullptr, job, 0));
  EXPECT_TRUE(FileExists(source));
  EXPECT_FALSE(FileExists(data_.Path() + L"error\\book.ps"));
  EXPECT_TRUE(FileExists(work_ + L"Other.job"));
  DeleteFileW((work_ + L"Other.job").c_str());
  EXPECT_TRUE(RunJobLines().empty());
  std::string log = ReadFileBytes(data_.Path() + L"book.log");
  // The error in the per-job log names the missing job file.
  EXPECT_NE(std::string::npos, log.find("Error: " + Narrow(jobFile) + " The source file cannot be found.")) << log;
  EXPECT_EQ(1, dayLog_.GetFailureCount());
  delete job;
}

// A job whose id could not be stored must not run under an id handed out
// before: it fails with the reason, and nothing of it is touched.
TEST_F(JobProcessTest, ARefusedJobFailsWithItsReasonAndTouchesNothing) {
  const std::wstring source = Source();
  CQueuedJob* job = MakeJob(source, data_.Path() + L"book.lum");
  const std::wstring jobFile = job->jobFile;
  WriteFileBytes(work_ + L"Other.job", "another waiting job's file");
  // The given reason is what the per-job log reports.
  EXPECT_EQ(3502, RefuseQueuedJob(&host_, job, 0, L"No id could be stored."));
  EXPECT_TRUE(FileExists(source));
  EXPECT_TRUE(FileExists(jobFile));
  EXPECT_TRUE(FileExists(work_ + L"Other.job"));
  DeleteFileW((work_ + L"Other.job").c_str());
  EXPECT_TRUE(RunJobLines().empty());
  std::string log = ReadFileBytes(data_.Path() + L"book.log");
  EXPECT_NE(std::string::npos, log.find("Error: No id could be stored.")) << log;
  EXPECT_EQ("OnJobEnd 0", host_.calls.back());
  EXPECT_EQ(1, dayLog_.GetFailureCount());
  delete job;
}

TEST_F(JobProcessTest, PrepareCopiesTheJobFileAndFinishCleansTheWorkFolder) {
  CQueuedJob* job = MakeJob(Source(), data_.Path() + L"book.lum");
  CJobProcess process(&host_);
  // Prepare returns 1 when the job is ready to run.
  ASSERT_EQ(1, process.Prepare(job));
  std::wstring userData = tree_.UserDataFolder();
  // Prepare copies the job file under two names into ParamTPL.
  EXPECT_EQ("<Job>one</Job>", ReadFileBytes(userData + L"ParamTPL\\LastJob.job"));
  EXPECT_EQ("<Job>one</Job>", ReadFileBytes(userData + L"ParamTPL\\JobConv.xml"));
  WriteFileBytes(userData + L"ParamTPL\\PMJobConv.xml", "<pm/>");
  // Finish removes the first three work files; keep.xml must be the only file left afterwards.
  for (const wchar_t* name : {L"u19A.tmp", L"Message.ini", L"Job1.job", L"keep.xml"}) WriteFileBytes(work_ + name, "x");

  process.Finish(0, 0);
  std::vector<std::wstring> left;
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW((work_ + L"*").c_str(), &found);
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) left.push_back(found.cFileName);
  } while (FindNextFileW(find, &found));
  FindClose(find);
  EXPECT_EQ((std::vector<std::wstring>{L"keep.xml"}), left);
  EXPECT_FALSE(FileExists(work_ + L"JobXML\\1.xml"));
  // Finish deletes the job file and empties the entry's jobFile.
  EXPECT_EQ(0, job->jobFile[0]);
  EXPECT_FALSE(FileExists(userData + L"ParamTPL\\JobConv.xml"));
  EXPECT_FALSE(FileExists(userData + L"ParamTPL\\PMJobConv.xml"));
  // LastJob.job stays, unlike JobConv.xml and PMJobConv.xml.
  EXPECT_TRUE(FileExists(userData + L"ParamTPL\\LastJob.job"));
  delete job;
}

// A saved job file kept at the last stop is queued again from the work
// folder; another job ending first once deleted it with the work files.
TEST_F(JobProcessTest, TheCleanUpLeavesTheJobFilesOfWaitingEntries) {
  // A waiting entry whose job file lies directly in the work folder.
  CQueuedJob waiting;
  const std::wstring restored = work_ + L"report.job";
  WriteFileBytes(restored, "<Job>saved by the user</Job>");
  wcscpy(waiting.jobFile, restored.c_str());
  // Being in the host's waiting list is what must spare its job file from another job's clean-up.
  host_.waiting.Add(&waiting);
  WriteFileBytes(work_ + L"u19B.tmp", "x");

  CQueuedJob* job = MakeJob(Source(), data_.Path() + L"book.lum");
  CJobProcess process(&host_);
  ASSERT_EQ(1, process.Prepare(job));
  process.Finish(0, 0);
  EXPECT_EQ("<Job>saved by the user</Job>", ReadFileBytes(restored));
  EXPECT_FALSE(FileExists(work_ + L"u19B.tmp"));
  EXPECT_FALSE(FileExists(work_ + L"JobXML\\1.xml"));

  // Once its own job has run it goes like any other.
  host_.waiting.RemoveAll();
  CJobProcess after(&host_);
  ASSERT_EQ(1, after.Prepare(&waiting));
  after.Finish(0, 0);
  EXPECT_FALSE(FileExists(restored));
  delete job;
}

TEST_F(JobProcessTest, PausedJobsAndSavedJobFilesKeepTheirJobFile) {
  CQueuedJob* paused = MakeJob(Source(), data_.Path() + L"book.lum");
  // Makes IsCurrentJobPaused true while this job finishes.
  host_.paused = true;
  {
    CJobProcess process(&host_);
    ASSERT_EQ(1, process.Prepare(paused));
    process.Finish(0, 1);
  }
  EXPECT_TRUE(FileExists(paused->jobFile));
  host_.paused = false;

  CQueuedJob* saved = MakeJob(Source(), data_.Path() + L"book.lum");
  std::wstring outside = data_.Path() + L"saved.xml";
  WriteFileBytes(outside, "<Job>saved</Job>");
  // A job file outside the work folder is kept, and the entry keeps its path.
  wcscpy(saved->jobFile, outside.c_str());
  {
    CJobProcess process(&host_);
    ASSERT_EQ(1, process.Prepare(saved));
    process.Finish(0, 0);
  }
  EXPECT_TRUE(FileExists(outside));
  EXPECT_EQ(outside, saved->jobFile);
  delete paused;
  delete saved;
}

// The execution thread with the real job runner, stopped while the converter
// is inside a long job: the cancel callback tells it to end, so the thread
// ends with its own exit code instead of being terminated.
class CQueueHost : public IExecuteHost {
 public:
  // Runs each entry through RunQueuedJob with the given run host; it has no queue manager, and it
  // records the last result.
  explicit CQueueHost(IJobRunHost* run) : run_(run) {}
  ~CQueueHost() {
    for (CPtrArray* list : {&waiting, &finished})
      for (int i = 0; i < list->GetSize(); ++i) delete static_cast<CQueuedJob*>(list->GetAt(i));
  }
  CPtrArray* GetPendingJobs() override { return &waiting; }
  CPtrArray* GetFinishedJobs() override { return &finished; }
  CJobListLock& GetJobListLock() override { return lock; }
  CJobQueueManage* GetJobQueueManage() override { return nullptr; }
  void SetMovingJob(bool) override {}
  CJobParameters* GetJobParameters() override { return &current; }
  int RunJob(CQueuedJob* job, HWND, int n) override {
    result = RunQueuedJob(run_, nullptr, job, n);
    return result;
  }
  IJobRunHost* run_;
  CPtrArray waiting, finished;
  CJobListLock lock;
  CJobParameters current;
  // Starts at -100 so a run that never happened shows; it is read only after Stop.
  volatile int result = -100;
};

TEST_F(JobProcessTest, AStoppedThreadCancelsTheRunningConversion) {
  // Keeps the converter call running until it is cancelled, and then returns 9.
  Control("RunJob.untilCancel", "1");
  Control("RunJob.cancelled", "9");
  CQueueHost queue(&host_);
  std::wstring user = L"UserJobProcess.cancel." + std::to_wstring(GetCurrentProcessId());
  CExecuteThread thread(&queue, user.c_str(), (user + L".auto").c_str());
  // The engine's cancel callback reads the thread's stop flag: 0 before RequestStop, 1 after.
  SetEngineCancelFlag(thread.GetStopFlag());
  EXPECT_EQ(0, EngineCancelCallback());
  {
    CJobListGuard guard(queue.lock);
    queue.waiting.Add(MakeJob(Source(), data_.Path() + L"long.lum"));
  }
  thread.SetWaits(50, 5, 20);
  thread.Start();
  // Gives the converter call up to 500 × 10 ms = 5 s to begin.
  for (int i = 0; i < 500 && RunJobLines().empty(); ++i) Sleep(10);
  ASSERT_EQ((std::vector<std::string>{"RunJob 0"}), RunJobLines());
  thread.RequestStop();
  EXPECT_EQ(1, EngineCancelCallback());
  // 200 checks of 20 ms give the converter about 4 s to see the cancel before Stop would terminate
  // the thread.
  thread.SetStopPolls(200, 20);
  EXPECT_EQ(0u, thread.Stop());
  // Cleared before the thread object goes out of scope.
  SetEngineCancelFlag(nullptr);
  EXPECT_EQ(9, queue.result);  // the job ended by itself, with its own result
  bool logged = false;
  // The component logs that it saw the cancel.
  for (const std::string& line : StandinLog(sandbox_.standins.Path(), kComponent)) logged |= line == "RunJob cancel=1";
  EXPECT_TRUE(logged);
}

}  // namespace
