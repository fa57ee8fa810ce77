#include "ExecuteThread.h"

#include <cwchar>

#include "JobQueueManage.h"

CExecuteThread::CExecuteThread(IExecuteHost* host, const wchar_t* userEvent, const wchar_t* autoEvent)
    : host_(host) {
  events_[0] = CreateEventW(nullptr, TRUE, FALSE, userEvent);
  events_[1] = CreateEventW(nullptr, TRUE, TRUE, autoEvent);
  name_ = L"ExecuteThread";
}

CExecuteThread::~CExecuteThread() {
  if (events_[0]) CloseHandle(events_[0]);
  if (events_[1]) CloseHandle(events_[1]);
}

void CExecuteThread::RequestStop() {
  InterlockedExchange(&stop_, 1);
  SetEvent(events_[0]);
  SetEvent(events_[1]);
}

int CExecuteThread::HasRunnableJobLocked() {
  CPtrArray* waiting = host_->GetPendingJobs();
  if (!waiting) return 0;
  for (int i = 0; i < waiting->GetSize(); ++i)
    if (!static_cast<CQueuedJob*>(waiting->GetAt(i))->paused) return 1;
  return 0;
}

int CExecuteThread::HasRunnableJob() {
  CJobListGuard guard(host_->GetJobListLock());
  return HasRunnableJobLocked();
}

bool CExecuteThread::IsScanning() {
  CJobQueueManage* manager = host_->GetJobQueueManage();
  return manager && manager->IsScanning();
}

// True when there is something to look at; false on stop.
bool CExecuteThread::WaitForWork() {
  for (;;) {
    bool runnable, scanning;
    {
      CJobListGuard guard(host_->GetJobListLock());
      runnable = HasRunnableJobLocked() != 0;
      scanning = IsScanning();
      if (beforeReset_) beforeReset_();
      if (!runnable && !scanning) ResetEvent(events_[0]);
    }
    if (!runnable && scanning) {
      // The scan appends entries without always signalling: look again soon,
      // without spinning.
      InterlockedIncrement(&scanPauses_);
      Sleep(scanPauseMs_);
      if (stop_) return false;
      continue;
    }
    // A scan appends entries without a signal of their own: only the job
    // monitor's hold keeps them back.
    DWORD waited = scanning ? WaitForSingleObject(events_[1], sliceMs_)
                            : WaitForMultipleObjects(2, events_, TRUE, sliceMs_);
    if (stop_) return false;
    if (waited == WAIT_TIMEOUT) {
      InterlockedIncrement(&timeouts_);
      // An entry that is runnable without its signal is still taken, but
      // never while the job monitor edits the queue.
      if (HasRunnableJob() && WaitForSingleObject(events_[1], 0) == WAIT_OBJECT_0) return true;
      continue;
    }
    if (waited == WAIT_FAILED) Sleep(sliceMs_ < 1000 ? sliceMs_ : 1000);
    return true;
  }
}

CQueuedJob* CExecuteThread::TakeRunnable() {
  CJobListGuard guard(host_->GetJobListLock());
  CPtrArray* waiting = host_->GetPendingJobs();
  if (!waiting) return nullptr;
  for (int i = 0; i < waiting->GetSize(); ++i) {
    CQueuedJob* job = static_cast<CQueuedJob*>(waiting->GetAt(i));
    if (job->paused) continue;
    job->running = 1;
    CJobParameters* current = host_->GetJobParameters();
    if (current) {
      current->sourcePath[0] = current->outputPath[0] = 0;
      if (job->sourceItems) wcsncpy(current->sourcePath, job->sourceItems->sourcePath, kPathChars - 1);
      if (job->targetItems) wcsncpy(current->outputPath, job->targetItems->outputPath, kPathChars - 1);
    }
    return job;
  }
  return nullptr;
}

void CExecuteThread::MoveFinished(CQueuedJob* job) {
  host_->SetMovingJob(true);
  {
    CJobListGuard guard(host_->GetJobListLock());
    CPtrArray* waiting = host_->GetPendingJobs();
    job->running = 0;
    for (int i = 0; waiting && i < waiting->GetSize(); ++i) {
      if (waiting->GetAt(i) != job) continue;
      if (!job->paused) {
        waiting->RemoveAt(i);
        CPtrArray* finished = host_->GetFinishedJobs();
        if (finished)
          finished->Add(job);
        else
          delete job;
      }
      break;
    }
  }
  host_->SetMovingJob(false);
}

DWORD CExecuteThread::Run() {
  for (int run = 0;;) {
    if (stop_) return 0;
    if (!WaitForWork()) return 0;
    CQueuedJob* job = TakeRunnable();
    if (!job) continue;
    host_->RunJob(job, window_, run);
    CJobQueueManage* manager = host_->GetJobQueueManage();
    while (manager && manager->IsBusy() && !stop_) Sleep(busyPollMs_);
    MoveFinished(job);
    // Until now the entry was in use here even when the user paused it: the
    // monitor keeps its row and the queue keeps it meanwhile.
    if (IJobRunMonitor* monitor = host_->GetJobRunMonitor()) monitor->SetCurrentJob(nullptr);
    if (disk_) disk_->EndJob();
    ++run;
  }
}
