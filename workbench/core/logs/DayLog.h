// CDayLog: the day log, one ANSI file a day named "%Y%m%d.log" in a log
// folder (the workbench's is "log\" under the per-user data folder), and the
// counts of this run's jobs that its footer reports.
//
//   Open()       at start: header "%H:%M:%S <157> Zelvo Tavik 5.0", preceded
//                by a blank line when the file already existed.
//   Get()        before each job entry: changes to the file of a new date
//                (without a header) when the day has changed since.
//   WriteFooter() at stop: "%H:%M:%S <156> Zelvo Tavik 5.0", then string 341
//                with the success and failure counts and the run time.
// Used from the user-interface thread at start and stop and from the
// execution thread in between, never by both at once.
#pragma once

#include <windows.h>

#include "LogClock.h"
#include "Output.h"
#include "TavikString.h"

class CDayLog {
 public:
  // logFolder ends with a backslash; only its last level is created.
  explicit CDayLog(const wchar_t* logFolder, ILogClock* clock = SystemLogClock());
  ~CDayLog();
  CDayLog(const CDayLog&) = delete;
  CDayLog& operator=(const CDayLog&) = delete;

  // Resets the counts; opens the log and writes its header unless it is open.
  void Open();
  // The log to write a job entry to; null before Open and after the footer.
  COutput* Get();
  // Writes the footer, flushes and closes; nothing when not open.
  void WriteFooter();

  void CountSuccess() { ++successCount_; }
  void CountFailure() { ++failureCount_; }
  int GetSuccessCount() const { return successCount_; }
  int GetFailureCount() const { return failureCount_; }

 private:
  CString PathOfToday(SYSTEMTIME* now);

  CString folder_;
  ILogClock* clock_;
  COutput* log_ = nullptr;
  DWORD startTick_ = 0;
  WORD day_ = 0;
  int successCount_ = 0;
  int failureCount_ = 0;
};
