// CRWLock: reader/writer lock with writer priority (one critical section,
// two semaphores). Many readers at once, one writer alone, and a reader that
// arrives while a writer waits queues behind it. Holds are not re-entrant.
#pragma once

#include <windows.h>

#include <cstdint>

class CRWLock {
 public:
  void LockShared();
  void LockExclusive();
  void Unlock();  // releases the caller's hold, shared or exclusive

  // Counters, for callers that observe the queue (tests, diagnostics).
  int32_t WaitingReaders();
  int32_t WaitingWriters();
  int32_t State();  // 0 free, n > 0 readers, -1 one writer

 private:
  friend bool CreateRWLock(CRWLock** out);
  friend void DestroyRWLock(CRWLock* lock);
  CRWLock();
  ~CRWLock();

  CRITICAL_SECTION guard_;
  HANDLE readerSemaphore_;
  HANDLE writerSemaphore_;
  int32_t waitingReaders_ = 0;
  int32_t waitingWriters_ = 0;
  int32_t state_ = 0;
};

// The stack object that carries a hold; releases it when it goes.
struct CRWLockHolder {
  explicit CRWLockHolder(CRWLock* l) : lock(l) {}
  ~CRWLockHolder();
  CRWLockHolder(const CRWLockHolder&) = delete;
  CRWLockHolder& operator=(const CRWLockHolder&) = delete;
  CRWLock* lock;
};

// Creates a lock; throws std::bad_alloc when memory is exhausted.
bool CreateRWLock(CRWLock** out);
// Destroys a lock created by CreateRWLock. No hold may be active.
void DestroyRWLock(CRWLock* lock);
// Kind 0 takes a shared hold, kind 1 an exclusive one; any other kind clears
// the holder so that it holds nothing.
void AcquireRWLock(int kind, CRWLockHolder* holder);
// Releases the holder's hold, if any; the holder then holds nothing.
void ReleaseRWLockHolder(CRWLockHolder* holder);
