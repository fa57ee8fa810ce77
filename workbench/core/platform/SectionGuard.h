// Holds a critical section for a scope: the one lock guard of the workbench
// (the job list and the dirtpl.map lock wrap it).
#pragma once

#include <windows.h>

class CSectionGuard {
 public:
  explicit CSectionGuard(CRITICAL_SECTION& section) : section_(section) { EnterCriticalSection(&section_); }
  ~CSectionGuard() { LeaveCriticalSection(&section_); }
  CSectionGuard(const CSectionGuard&) = delete;
  CSectionGuard& operator=(const CSectionGuard&) = delete;

 private:
  CRITICAL_SECTION& section_;
};
