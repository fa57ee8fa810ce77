// CPrnEstEngine: Drivepane's own time-and-progress estimator, handed to the
// engines (lumcore, LUMXCore) and driven by the whole-chain hand-off.
//
// A job is a list of steps with one current step. A step is open (it may be
// replaced by weighted steps or split into timed ones) or timed (made by a
// split or an insertion; only timed steps take ticks). Progress is the weight
// of the ended steps plus the done part of the current step's weight, over
// the total weight; the remaining time is the remaining estimate less the done
// part of the current step's seconds. Reports fill the 64-bit
// JobProgressRecord (size, fraction, remaining seconds, job id, status view)
// and go to the report callback on the calling thread, at most once a second.
//
// No lock: one thread drives an estimator at a time (in Drivepane the holder
// of the conversion lock). Where an estimate would divide by a zero total
// weight, weight sum, parent weight or number of seconds, the neutral result
// is taken (fraction 0, ratio 1, equal shares, no calibration), so no report
// ever carries NaN or infinity.
//
// The interface has no destructor slot; the owner deletes the object as a
// CPrnEstEngine.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "KivEstimateEngine.h"

namespace drivepane {

struct EstimateStep {
  enum Kind : int32_t { kOpen = 0, kTimed = 1 };
  int32_t kind = kOpen;
  uint32_t startTick = 0;
  uint32_t elapsedMs = 0;  // set when the step ends
  float weight = 0;
  float seconds = 0;
};

class CPrnEstEngine final : public CKivEstimateEngine {
 public:
  // Millisecond tick count; differences are taken as unsigned 32-bit values.
  using TickSource = std::function<uint32_t()>;

  // Reports carry jobId and statusView, which never change. An empty tick
  // source means the system's GetTickCount.
  CPrnEstEngine(int32_t jobId, void* statusView, TickSource ticks = TickSource());
  ~CPrnEstEngine();
  CPrnEstEngine(const CPrnEstEngine&) = delete;
  CPrnEstEngine& operator=(const CPrnEstEngine&) = delete;

  void EndStep(int32_t countTicks) override;
  void SetStepWeights(int32_t count, const float* weights) override;
  void Restart() override;
  void SplitStep(int32_t count, const float* seconds) override;
  void BeginStep(int32_t countTicks) override;
  void SetStepFraction(float fraction) override;
  void Recalibrate(int32_t back, int32_t ahead) override;
  void UnmarkStep() override;
  void Report() override;
  void SetTickLimit(int32_t seconds) override;
  void Tick(int32_t reportNow) override;
  void SetReportCallback(EstimateReportCallback callback) override;
  void SetMonotonic(int32_t on) override;
  void Stop() override;
  void InsertSteps(int32_t count, const float* seconds) override;

  // Read-only view of the model.
  size_t StepCount() const { return steps_.size(); }
  const EstimateStep& Step(size_t index) const { return *steps_[index]; }
  intptr_t Current() const { return current_; }
  float TotalSeconds() const { return totalSeconds_; }
  float RemainingSeconds() const { return remainingSeconds_; }
  float DoneWeight() const { return doneWeight_; }
  float TotalWeight() const { return totalWeight_; }
  float StepFraction() const { return stepFraction_; }
  float TickFraction() const { return tickFraction_; }
  bool Active() const { return active_ != 0; }

 private:
  uint32_t Now() const;
  bool HasCurrent() const { return current_ >= 0 && current_ < (intptr_t)steps_.size(); }
  EstimateStep& CurrentStep() { return *steps_[(size_t)current_]; }
  void InsertAt(size_t index, int32_t kind, float weight, float seconds);
  void AdvanceTicks(float x);

  float totalSeconds_ = 0;
  float remainingSeconds_ = 0;
  std::vector<std::unique_ptr<EstimateStep>> steps_;
  intptr_t current_ = 0;
  float doneWeight_ = 0;
  float totalWeight_ = 0;
  float stepFraction_ = 0;
  float tickFraction_ = 0;
  int32_t tickCount_ = -1;
  int32_t tickLimit_ = 0;
  int32_t active_ = 0;
  EstimateReportCallback callback_ = nullptr;
  int32_t monotonic_ = 0;
  int32_t lastRemaining_ = 0;
  const int32_t jobId_;
  void* const statusView_;
  uint32_t lastReportTick_ = 0;
  int32_t countTicks_ = 1;
  TickSource ticks_;
};

}  // namespace drivepane
