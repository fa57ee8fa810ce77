#include "WorkerThread.h"

#include <process.h>

namespace {

// Sleeps ms, or less when thread ends, while handling the messages other
// threads send to this thread's windows: a worker that reports to a window
// of the stopping thread can still finish.
void WaitHandlingSentMessages(HANDLE thread, DWORD ms) {
  DWORD start = GetTickCount();
  for (;;) {
    DWORD spent = GetTickCount() - start;
    if (spent >= ms) return;
    DWORD woke = MsgWaitForMultipleObjects(1, &thread, FALSE, ms - spent, QS_SENDMESSAGE);
    if (woke != WAIT_OBJECT_0 + 1) return;
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
}

}  // namespace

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
      WaitHandlingSentMessages(thread_, pollInterval_);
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
