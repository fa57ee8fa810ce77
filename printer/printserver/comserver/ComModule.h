// The COM local-server module of the class layer: what an out-of-process
// server needs in place of a framework module.
//
// One module per process counts live objects and server locks. When the
// count falls to zero it waits kShutdownWait ms; a new object or lock in that
// time cancels the wait. After the wait the class objects are suspended (no
// new activations), and after a further kShutdownPause ms the quit action
// runs (by default it ends the main thread's message loop).
//
// The waits run on an IShutdownTimer: the real one is a thread timer of the
// thread that runs the message loop; tests inject their own and fire it.
// Everything here is called on the server's single apartment thread.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <functional>

namespace comserver {

class IShutdownTimer {
 public:
  // Starts a wait of `ms`; at its end the timer calls CComModule::OnShutdownTimer
  // once. Starting again replaces a pending wait.
  virtual void Start(DWORD ms) = 0;
  virtual void Stop() = 0;

 protected:
  ~IShutdownTimer() = default;
};

// A thread timer (SetTimer without a window) of the calling thread.
class CThreadShutdownTimer : public IShutdownTimer {
 public:
  void Start(DWORD ms) override;
  void Stop() override;
};

class CComModule {
 public:
  static constexpr DWORD kShutdownWait = 5000;
  static constexpr DWORD kShutdownPause = 1000;

  static CComModule& Instance();

  // The timer is not owned; null restores the thread timer.
  void SetShutdownTimer(IShutdownTimer* timer);
  // Replaces what ends the server (default: PostQuitMessage on this thread).
  void SetQuitAction(std::function<void()> quit);

  // Objects and LockServer(TRUE) call Lock; their end calls Unlock.
  LONG Lock();
  LONG Unlock();
  LONG LockCount() const { return locks_; }
  bool ShuttingDown() const { return phase_ != Phase::kRunning; }

  void OnShutdownTimer();

  // The type information of one interface from the type library embedded in
  // this program (resource 1). The caller releases it. Null when missing.
  ITypeInfo* TypeInfo(REFIID iid);

  // Test support: forget all counts and phases.
  void ResetForTest();

 private:
  enum class Phase { kRunning, kWaiting, kPausing, kEnded };

  IShutdownTimer& Timer();

  LONG locks_ = 0;
  Phase phase_ = Phase::kRunning;
  IShutdownTimer* timer_ = nullptr;
  CThreadShutdownTimer threadTimer_;
  std::function<void()> quit_;
  ITypeLib* typeLib_ = nullptr;
};

}  // namespace comserver
