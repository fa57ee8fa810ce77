// CKivEstimateEngine: the suite's time-and-progress estimator, created by the
// outside library "KivEstimateTimeAndProgress.dll" and called by slot.
//
// A job is a list of weighted steps with one current step. Reports fill a
// JobProgressRecord (fraction done, remaining seconds, job id; page fields 0,
// texts empty) and pass it to the report callback on the calling thread, at
// most once per second. No operation returns a result; the workbench relies on
// none. Weight and seconds arrays belong to the caller and are read during the
// call only.
//
// The slot order is fixed system-wide; every slot is declared here in order.
// The interface has no destructor slot: objects of the library are released
// with ReleaseEstimateEngine.
#pragma once

#include <cstdint>

#include "JobProgressRecord.h"
#include "OutsideCall.h"

// Receives each report; the record is valid during the call only.
typedef void(OUTSIDE_CALL* EstimateReportCallback)(JobProgressRecord* record);

class CKivEstimateEngine {
 public:
  // Slot 0: the current step is done; its weight joins the finished weight and
  // the next step (if any) becomes current. countTicks is stored (1: reports add
  // the tick progress inside a step). Then a report.
  virtual void EndStep(int32_t countTicks) = 0;
  // Slot 1: count relative weights become the job's steps (no steps yet), or
  // replace the current, not yet started step in proportion to the weights.
  virtual void SetStepWeights(int32_t count, const float* weights) = 0;
  // Slot 2: all steps removed, counters cleared, now is the start time.
  virtual void Restart() = 0;
  // Slot 3: the next open step is split into count timed steps (seconds may be
  // null: the old estimate is divided equally). No report.
  virtual void SplitStep(int32_t count, const float* seconds) = 0;
  // Slot 4: the current step's clock starts; countTicks as for slot 0. Then a report.
  virtual void BeginStep(int32_t countTicks) = 0;
  // Slot 5: part of the current step done, taken when 0 < fraction <= 1. Then a report.
  virtual void SetStepFraction(float fraction) = 0;
  // Slot 6: rescales the estimates ahead by the elapsed/estimated ratio of the
  // back finished steps. Then a report.
  virtual void Recalibrate(int32_t back, int32_t ahead) = 0;
  // Slot 7: reports stop; a timed current step becomes open again.
  virtual void UnmarkStep() = 0;
  // Slot 8: reports now (subject to the one-second throttle).
  virtual void Report() = 0;
  // Slot 9: bound in seconds of one tick's advance; values <= 0 are ignored.
  virtual void SetTickLimit(int32_t seconds) = 0;
  // Slot 10: advances the current timed step by one tick; reports when reportNow != 0.
  virtual void Tick(int32_t reportNow) = 0;
  // Slot 11: later reports go to this function.
  virtual void SetReportCallback(EstimateReportCallback callback) = 0;
  // Slot 12: when on, a report is passed on only while the remaining time falls.
  virtual void SetMonotonic(int32_t on) = 0;
  // Slot 13: reports stop.
  virtual void Stop() = 0;
  // Slot 14: count timed steps are inserted before the current (timed) step.
  virtual void InsertSteps(int32_t count, const float* seconds) = 0;

 protected:
  ~CKivEstimateEngine() = default;  // not a slot: release through the library
};

// Exports of "KivEstimateTimeAndProgress.dll", looked up by name.
extern "C" {
// Creates an estimator; null when none could be made. The caller owns it and
// gives it back with ReleaseEstimateEngine.
typedef CKivEstimateEngine*(OUTSIDE_CALL* PFN_CreateEstimateEngine)();
// Destroys an estimator made by CreateEstimateEngine; null is ignored.
typedef void(OUTSIDE_CALL* PFN_ReleaseEstimateEngine)(CKivEstimateEngine* engine);
}

#define KIV_ESTIMATE_LIBRARY L"KivEstimateTimeAndProgress.dll"
