// Room run: the worker threads, the job process and its roads. Uses queue and
// every room below it.
//
// CQuorl_WorkerThread: a long-lived thread that runs the object's Run. Start
// creates it; Stop waits a little for it to end and terminates it when it
// does not (callers set the thread's own stop flag and events first).
#pragma once

#include <windows.h>

#include "TavikString.h"

class CQuorl_WorkerThread {
 public:
  CQuorl_WorkerThread() : CQuorl_WorkerThread(0) {}
  explicit CQuorl_WorkerThread(int priority);
  virtual ~CQuorl_WorkerThread();
  CQuorl_WorkerThread(const CQuorl_WorkerThread&) = delete;
  CQuorl_WorkerThread& operator=(const CQuorl_WorkerThread&) = delete;

  // 0; the thread runs Run. A running thread is left as it is.
  virtual int Start();
  // The thread's exit code; 0 when it had to be terminated or none ran.
  virtual DWORD Stop();
  virtual DWORD Run() = 0;

  bool IsStarted() const { return thread_ != nullptr; }
  // Stop's poll: checks in all, and the sleep between two checks.
  void SetStopPolls(int checks, DWORD intervalMs) {
    stopChecks_ = checks;
    pollInterval_ = intervalMs;
  }

 protected:
  CString name_ = L"Undefined";

 private:
  static unsigned __stdcall WorkerThreadProc(void* self);

  int priority_;
  HANDLE thread_ = nullptr;
  DWORD pollInterval_ = 20;
  int stopChecks_ = 11;
};
