#include "WorkerThread.h"

#include <process.h>

CQuorl_WorkerThread::CQuorl_WorkerThread(int priority) : priority_(priority) {}

CQuorl_WorkerThread::~CQuorl_WorkerThread() {
  if (thread_) CloseHandle(thread_);
}

unsigned __stdcall CQuorl_WorkerThread::WorkerThreadProc(void* self) {
  return static_cast<unsigned>(static_cast<CQuorl_WorkerThread*>(self)->Run());
}

int CQuorl_WorkerThread::Start() {
  if (thread_) return 0;
  unsigned id = 0;
  thread_ = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &WorkerThreadProc, this, CREATE_SUSPENDED, &id));
  if (!thread_) return 0;
  SetThreadPriority(thread_, priority_);
  ResumeThread(thread_);
  return 0;
}

DWORD CQuorl_WorkerThread::Stop() {
  if (!thread_) return 0;
  DWORD code = 0;
  if (GetExitCodeThread(thread_, &code)) {
    for (int check = 1; code == STILL_ACTIVE && check < stopChecks_; ++check) {
      Sleep(pollInterval_);
      if (!GetExitCodeThread(thread_, &code)) break;
    }
    if (code == STILL_ACTIVE) {
      TerminateThread(thread_, 0);
      WaitForSingleObject(thread_, 1000);
      code = 0;
    }
  } else {
    code = 0;
  }
  CloseHandle(thread_);
  thread_ = nullptr;
  return code;
}
