// CExecuteThread: runs the queued jobs one at a time, in list order. It waits
// on two named manual-reset events together: "UserJobProcess" (a runnable job
// may be queued) and "AutoJobProcess" (the job monitor is not editing the
// queue). Each job's entry stays in the waiting list while it runs and then
// moves to the finished list unless the user paused it meanwhile.
//
// The test for a runnable entry and the reset of "UserJobProcess" happen
// under the job-list lock: a submitter inserts under it and sets the event
// afterwards, so no submission can slip between the test and the reset.
#pragma once

#include <windows.h>

#include <functional>

#include "DiskSpaceThread.h"
#include "JobRun.h"
#include "WorkerThread.h"

constexpr wchar_t kAutoJobEvent[] = L"AutoJobProcess";

class CExecuteThread : public CQuorl_WorkerThread {
 public:
  // Event names may be replaced (tests run side by side).
  explicit CExecuteThread(IExecuteHost* host, const wchar_t* userEvent = L"UserJobProcess",
                          const wchar_t* autoEvent = kAutoJobEvent);
  ~CExecuteThread() override;

  DWORD Run() override;
  // 1 when the waiting list holds an entry that is not paused.
  int HasRunnableJob();

  // Program end: the stop flag and both events.
  void RequestStop();
  void SetDiskSpaceThread(CCheckDiskSpaceThread* disk) { disk_ = disk; }
  void SetMainWindow(HWND window) { window_ = window; }
  bool IsStopping() const { return stop_ != 0; }
  // Set once the thread is asked to stop; the converter's cancel answer.
  volatile LONG* GetStopFlag() { return &stop_; }

  // Waits: the two-event wait's slice, the poll of the queue manager's busy
  // flag and the pause while a scan runs with nothing runnable.
  void SetWaits(DWORD sliceMs, DWORD busyPollMs, DWORD scanPauseMs) {
    sliceMs_ = sliceMs;
    busyPollMs_ = busyPollMs;
    scanPauseMs_ = scanPauseMs;
  }
  // Runs between the runnable test and the reset of "UserJobProcess".
  void SetBeforeResetHook(std::function<void()> hook) { beforeReset_ = std::move(hook); }
  int GetScanPauses() const { return scanPauses_; }
  int GetTimeouts() const { return timeouts_; }

 private:
  int HasRunnableJobLocked();
  bool IsScanning();
  bool WaitForWork();
  CQueuedJob* TakeRunnable();
  void MoveFinished(CQueuedJob* job);

  IExecuteHost* host_;
  HANDLE events_[2];
  volatile LONG stop_ = 0;
  CCheckDiskSpaceThread* disk_ = nullptr;
  HWND window_ = nullptr;
  DWORD sliceMs_ = 180000;
  DWORD busyPollMs_ = 100;
  DWORD scanPauseMs_ = 200;
  std::function<void()> beforeReset_;
  volatile LONG scanPauses_ = 0;
  volatile LONG timeouts_ = 0;
};
