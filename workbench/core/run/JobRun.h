// What the job process and the worker threads need of the application object
// and of the job monitor page. The calls come from the execution thread.
#pragma once

#include <windows.h>

#include "ConverterLibrary.h"
#include "DayLog.h"
#include "InfoWindowManage.h"
#include "JobParameters.h"
#include "JobQueue.h"
#include "KivEstimateEngine.h"
#include "LogClock.h"
#include "QueuedJob.h"
#include "TavikString.h"

// The job monitor page's side of a running job.
class IJobRunMonitor {
 public:
  // The entry that runs now (its row shows the state); null between jobs.
  virtual void SetCurrentJob(CQueuedJob* job) = 0;
  virtual void OnJobStart() = 0;
  virtual void FinishJobProgress(int result) = 0;
  virtual void OnJobEnd(int ok) = 0;
  virtual void ResetProgress() = 0;
  virtual void ClearStatusText() = 0;
  // The user paused the running entry.
  virtual bool IsCurrentJobPaused() = 0;
  // Pages of the document the job runner program converts; 0 once it ended.
  virtual void SetTotalPages(int /*pages*/) {}

 protected:
  ~IJobRunMonitor() = default;
};

class IJobRunHost {
 public:
  virtual IJobRunMonitor* GetJobRunMonitor() = 0;    // null: the job fails with -1
  virtual CConverterLibrary* GetConverter() = 0;      // null without a converter
  virtual CKivEstimateEngine* GetEstimateEngine() = 0;  // null without an estimator
  virtual CDayLog* GetDayLogWriter() = 0;            // null: no day-log entries
  virtual CInfoWindowManage* GetInfoWindowManage() = 0;  // null: jobs count as without error
  virtual CJobParameters* GetJobParameters() = 0;
  // Page count of an e-book or PDF output, for the day log.
  virtual int GetPageCount(const wchar_t* path) = 0;
  // The waiting list (null: none) and its lock: cleaning the work folder
  // after a job leaves the job files of the entries still waiting.
  virtual CPtrArray* GetPendingJobs() = 0;
  virtual CJobListLock& GetJobListLock() = 0;
  // The clock of the day-log entries and of the job's elapsed time.
  virtual ILogClock* GetLogClock() { return SystemLogClock(); }
  // The application's current job id.
  virtual int GetCurrentJobId() { return 0; }
  // Folder of the workbench's own executable, with its backslash: the job
  // runner program and Docsifter lie there.
  virtual CString GetOwnFolder() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    CString folder(path);
    return folder.Left(folder.ReverseFind(L'\\') + 1);
  }
  // The main window's side of the job runner program; false: there is no
  // main window, and the packaged e-book roads fail.
  virtual bool HasMainWindow() { return false; }
  virtual void ResetRunnerResult() {}
  virtual bool HasRunnerResult() { return false; }
  virtual int GetRunnerResult() { return 0; }
  virtual void ResetPageCounter() {}

 protected:
  ~IJobRunHost() = default;
};

// What the execution thread needs: the lists and their lock, the queue
// manager's busy and scanning flags, the moving flag and the job runner.
class IExecuteHost {
 public:
  virtual CPtrArray* GetPendingJobs() = 0;
  virtual CPtrArray* GetFinishedJobs() = 0;
  virtual CJobListLock& GetJobListLock() = 0;
  virtual CJobQueueManage* GetJobQueueManage() = 0;  // null: no busy wait, no scan
  virtual void SetMovingJob(bool moving) = 0;
  virtual CJobParameters* GetJobParameters() = 0;
  // Runs one entry; the result is the job's result code.
  virtual int RunJob(CQueuedJob* job, HWND window, int runNumber) = 0;
  // The job monitor, told when the thread lets go of its entry; null: none.
  virtual IJobRunMonitor* GetJobRunMonitor() { return nullptr; }

 protected:
  ~IExecuteHost() = default;
};
