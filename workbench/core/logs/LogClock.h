// The clock of the logs: local time for the texts, a millisecond tick for
// elapsed times. Tests hand their own clock to the log writers.
#pragma once

#include <windows.h>

class ILogClock {
 public:
  virtual void GetLocalTime(SYSTEMTIME* time) = 0;
  virtual DWORD GetTickCount() = 0;

 protected:
  ~ILogClock() = default;
};

// The system's clock; one shared instance.
ILogClock* SystemLogClock();
