/*
 * Provides the system clock as an ILogClock by forwarding to the Windows local-time and tick
 * calls. One function-static instance is created on first use and shared by every caller.
 */
#include "LogClock.h"

namespace {

class CSystemLogClock : public ILogClock {
 public:
  void GetLocalTime(SYSTEMTIME* time) override { ::GetLocalTime(time); }
  DWORD GetTickCount() override { return ::GetTickCount(); }
};

}  // namespace

ILogClock* SystemLogClock() {
  static CSystemLogClock clock;
  return &clock;
}
