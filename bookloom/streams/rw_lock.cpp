/*
 * Writer-priority reader/writer lock. The critical section guards the counters, and each semaphore
 * parks one kind of waiter. state_ counts the readers holding, or is -1 for a writer. Unlock
 * chooses who goes next and sets state_ for them before signaling.
 */
#include "rw_lock.h"

#include <new>

namespace {
// The semaphores' maximum count, the largest LONG.
constexpr LONG kMaxWaiters = 2147483647;
}

CRWLock::CRWLock()
    : readerSemaphore_(CreateSemaphoreW(nullptr, 0, kMaxWaiters, nullptr)),
      writerSemaphore_(CreateSemaphoreW(nullptr, 0, kMaxWaiters, nullptr)) {
  InitializeCriticalSection(&guard_);
}

CRWLock::~CRWLock() {
  waitingReaders_ = waitingWriters_ = state_ = 0;
  DeleteCriticalSection(&guard_);
  if (readerSemaphore_) CloseHandle(readerSemaphore_);
  if (writerSemaphore_) CloseHandle(writerSemaphore_);
}

void CRWLock::LockShared() {
  EnterCriticalSection(&guard_);
  // A reader also waits while a writer is merely queued, so writers can't starve.
  bool wait = waitingWriters_ != 0 || state_ < 0;
  if (wait)
    ++waitingReaders_;
  else
    ++state_;
  LeaveCriticalSection(&guard_);
  // The releasing thread sets the state for us before it signals.
  if (wait) WaitForSingleObject(readerSemaphore_, INFINITE);
}

void CRWLock::LockExclusive() {
  EnterCriticalSection(&guard_);
  // A writer needs the lock entirely free, with no reader and no writer.
  bool wait = state_ != 0;
  if (wait)
    ++waitingWriters_;
  else
    state_ = -1;
  LeaveCriticalSection(&guard_);
  if (wait) WaitForSingleObject(writerSemaphore_, INFINITE);
}

void CRWLock::Unlock() {
  HANDLE wake = nullptr;
  LONG count = 0;
  EnterCriticalSection(&guard_);
  if (state_ > 0)
    --state_;
  else if (state_ < 0)
    state_ = 0;
  // A freed lock goes first to one queued writer. Otherwise every queued reader is admitted at
  // once, for example 3 waiting readers make state_ 3 and release 3 counts.
  if (state_ == 0) {
    if (waitingWriters_ > 0) {
      --waitingWriters_;
      state_ = -1;
      wake = writerSemaphore_;
      count = 1;
    } else if (waitingReaders_ > 0) {
      state_ = waitingReaders_;
      count = waitingReaders_;
      waitingReaders_ = 0;
      wake = readerSemaphore_;
    }
  }
  LeaveCriticalSection(&guard_);
  // Signaling is done outside the critical section, so woken threads don't block on guard_.
  if (wake) ReleaseSemaphore(wake, count, nullptr);
}

int32_t CRWLock::WaitingReaders() {
  EnterCriticalSection(&guard_);
  int32_t v = waitingReaders_;
  LeaveCriticalSection(&guard_);
  return v;
}

int32_t CRWLock::WaitingWriters() {
  EnterCriticalSection(&guard_);
  int32_t v = waitingWriters_;
  LeaveCriticalSection(&guard_);
  return v;
}

int32_t CRWLock::State() {
  EnterCriticalSection(&guard_);
  int32_t v = state_;
  LeaveCriticalSection(&guard_);
  return v;
}

CRWLockHolder::~CRWLockHolder() { ReleaseRWLockHolder(this); }

bool CreateRWLock(CRWLock** out) {
  if (!out) return false;
  *out = new CRWLock();
  return true;
}

void DestroyRWLock(CRWLock* lock) { delete lock; }

void AcquireRWLock(int kind, CRWLockHolder* holder) {
  if (!holder) return;
  if (!holder->lock) return;
  if (kind == 0)
    holder->lock->LockShared();
  else if (kind == 1)
    holder->lock->LockExclusive();
  else
    holder->lock = nullptr;
}

void ReleaseRWLockHolder(CRWLockHolder* holder) {
  if (holder && holder->lock) {
    holder->lock->Unlock();
    // Clearing the lock makes a second release, or the destructor, a no-op.
    holder->lock = nullptr;
  }
}
