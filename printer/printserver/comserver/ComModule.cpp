/*
 * Drives the shutdown phases of the one CComModule: an Unlock to zero moves running to waiting and
 * starts the timer, each timer callback advances waiting to pausing or pausing to ended, and a
 * Lock in waiting or pausing goes back to running.
 */
#include "ComModule.h"

#include <objbase.h>
#include <oleauto.h>

namespace comserver {
namespace {

// File-wide, so all CThreadShutdownTimer objects share one pending timer.
UINT_PTR g_threadTimerId = 0;

void CALLBACK OnThreadTimer(HWND, UINT, UINT_PTR id, DWORD) {
  // One wait at a time: the timer is stopped before the module is told.
  KillTimer(nullptr, id);
  if (id == g_threadTimerId) g_threadTimerId = 0;
  CComModule::Instance().OnShutdownTimer();
}

}  // namespace

void CThreadShutdownTimer::Start(DWORD ms) {
  Stop();
  g_threadTimerId = SetTimer(nullptr, 0, ms, OnThreadTimer);
}

void CThreadShutdownTimer::Stop() {
  if (g_threadTimerId != 0) KillTimer(nullptr, g_threadTimerId);
  g_threadTimerId = 0;
}

CComModule& CComModule::Instance() {
  static CComModule module;
  return module;
}

void CComModule::SetShutdownTimer(IShutdownTimer* timer) { timer_ = timer; }

void CComModule::SetQuitAction(std::function<void()> quit) { quit_ = std::move(quit); }

IShutdownTimer& CComModule::Timer() { return timer_ ? *timer_ : threadTimer_; }

LONG CComModule::Lock() {
  ++locks_;
  if (phase_ == Phase::kWaiting) {
    Timer().Stop();
    phase_ = Phase::kRunning;
  } else if (phase_ == Phase::kPausing) {
    // A client still held a class object: take activations again.
    Timer().Stop();
    CoResumeClassObjects();
    phase_ = Phase::kRunning;
  }
  return locks_;
}

LONG CComModule::Unlock() {
  // An Unlock at zero leaves the count at zero.
  if (locks_ > 0) --locks_;
  // Only the running phase starts a wait; an Unlock during waiting or pausing leaves the pending
  // timer alone.
  if (locks_ == 0 && phase_ == Phase::kRunning) {
    phase_ = Phase::kWaiting;
    Timer().Start(kShutdownWait);
  }
  return locks_;
}

void CComModule::OnShutdownTimer() {
  // In any other phase, or with a lock held, the callback does nothing; kEnded has no way back,
  // since Lock only leaves waiting and pausing.
  if (phase_ == Phase::kWaiting && locks_ == 0) {
    CoSuspendClassObjects();
    phase_ = Phase::kPausing;
    Timer().Start(kShutdownPause);
  } else if (phase_ == Phase::kPausing && locks_ == 0) {
    phase_ = Phase::kEnded;
    if (quit_) {
      quit_();
    } else {
      PostQuitMessage(0);
    }
  }
}

ITypeInfo* CComModule::TypeInfo(REFIID iid) {
  if (!typeLib_) {
    wchar_t path[MAX_PATH * 2];
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH * 2);
    if (n == 0 || n >= MAX_PATH * 2) return nullptr;
    // A failed load leaves typeLib_ null, so the next call tries again.
    if (FAILED(LoadTypeLibEx(path, REGKIND_NONE, &typeLib_))) typeLib_ = nullptr;
  }
  ITypeInfo* info = nullptr;
  if (!typeLib_ || FAILED(typeLib_->GetTypeInfoOfGuid(iid, &info))) return nullptr;
  return info;
}

void CComModule::ResetForTest() {
  Timer().Stop();
  locks_ = 0;
  phase_ = Phase::kRunning;
}

}  // namespace comserver
