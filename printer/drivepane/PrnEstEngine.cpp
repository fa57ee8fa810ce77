// CPrnEstEngine: the step model, its reports and the neutral answers where an
// estimate would divide by zero.
#include "PrnEstEngine.h"

#include <windows.h>

#include <climits>
#include <cmath>
#include <cstring>

namespace drivepane {
namespace {

// True when the magnitude of value is below bound. Every division in the model is guarded by this
// test, so a zero or near-zero divisor takes the neutral branch instead.
bool Tiny(double value, double bound) { return std::fabs(value) < bound; }

// The shortest gap between two reports. It is compared with an unsigned tick difference, so a wrap
// of the tick counter still yields the small elapsed value.
const uint32_t kReportIntervalMs = 1000;

// Remaining seconds as the record's int32, truncated toward zero.
int32_t ToSeconds(double value) {
  // The negated comparisons also send NaN to INT_MIN, because NaN fails value > INT_MIN.
  // Out-of-range values clamp, so 3e9 gives INT_MAX, while -2.7 truncates to -2.
  if (!(value > INT_MIN)) return INT_MIN;
  if (!(value < INT_MAX)) return INT_MAX;
  return (int32_t)value;
}

}  // namespace

// jobId and statusView are copied into every report; the tick source is moved in.
CPrnEstEngine::CPrnEstEngine(int32_t jobId, void* statusView, TickSource ticks)
    : jobId_(jobId), statusView_(statusView), ticks_(std::move(ticks)) {}

CPrnEstEngine::~CPrnEstEngine() = default;

uint32_t CPrnEstEngine::Now() const { return ticks_ ? ticks_() : GetTickCount(); }

// The new step has zero startTick and elapsedMs; index may equal the step count, which appends.
void CPrnEstEngine::InsertAt(size_t index, int32_t kind, float weight, float seconds) {
  auto step = std::make_unique<EstimateStep>();
  step->kind = kind;
  step->weight = weight;
  step->seconds = seconds;
  steps_.insert(steps_.begin() + (ptrdiff_t)index, std::move(step));
}

// Folds the current step's seconds into remainingSeconds_ and its weight into doneWeight_, then
// moves to the next step. active_ is zeroed while the model changes and restored before the one
// Report, which sends only if the estimator was active.
void CPrnEstEngine::EndStep(int32_t countTicks) {
  stepFraction_ = 0;
  tickFraction_ = 0;
  tickCount_ = 0;
  if (!HasCurrent()) return;
  int32_t saved = active_;
  active_ = 0;
  uint32_t now = Now();
  EstimateStep& step = CurrentStep();
  // Example: remaining 60 s and a current step of 20 s with weight 1 leave remaining 40 s and
  // doneWeight_ raised by 1.
  remainingSeconds_ -= step.seconds;
  doneWeight_ += step.weight;
  // The last step stays current, so later reports still have a step to read.
  if (current_ + 1 < (intptr_t)steps_.size()) {
    // Recalibrate reads elapsedMs later; the last step never gets one, since current_ stays on it.
    step.elapsedMs = now - step.startTick;
    ++current_;
    // Only a timed step gets its start time here; an open step is timed from BeginStep.
    if (CurrentStep().kind == EstimateStep::kTimed) CurrentStep().startTick = now;
  }
  countTicks_ = countTicks;
  active_ = saved;
  Report();
}

// Replaces the current open step with count open steps at the same index. On an empty list the new
// steps are the job's first and their raw weights are added to totalWeight_.
void CPrnEstEngine::SetStepWeights(int32_t count, const float* weights) {
  if (count < 1 || !weights) return;
  // An empty list is accepted only while current_ is 0; otherwise current_ must point at a step.
  if (steps_.empty() ? current_ != 0 : !HasCurrent()) return;
  float parentWeight = 0, parentSeconds = 0;
  if (!steps_.empty()) {
    EstimateStep& step = CurrentStep();
    if (step.kind != EstimateStep::kOpen) return;
    parentWeight = step.weight;
    parentSeconds = step.seconds;
    steps_.erase(steps_.begin() + current_);
  }
  const bool noParentWeight = Tiny(parentWeight, 1e-4);
  float sum = 0;
  for (int32_t k = 0; k < count; ++k) {
    InsertAt((size_t)current_ + k, EstimateStep::kOpen, weights[k], 0);
    sum += weights[k];
    // The total grows only when the parent had no weight; otherwise the children share the
    // parent's weight and the total stays the same.
    if (noParentWeight) totalWeight_ += weights[k];
  }
  // The job's first steps keep their raw weights.
  if (current_ == 0 && noParentWeight) return;
  for (int32_t k = 0; k < count; ++k) {
    EstimateStep& step = *steps_[(size_t)current_ + k];
    if (Tiny(sum, 1e-5)) {
      // Weights that add up to nothing share the parent equally.
      step.seconds = parentSeconds / count;
      step.weight = parentWeight / count;
    } else {
      // Example: weights {50, 10} under a parent of 12 s and weight 2 give sum 60, so the steps
      // get 10 s with weight 5/3 and 2 s with weight 1/3.
      step.seconds = weights[k] * parentSeconds / sum;
      step.weight = weights[k] * parentWeight / sum;
    }
  }
}

// Empties the job. The callback, the monotonic setting and active_ keep their values.
void CPrnEstEngine::Restart() {
  totalSeconds_ = 0;
  remainingSeconds_ = 0;
  stepFraction_ = 0;
  tickFraction_ = 0;
  tickCount_ = -1;
  current_ = 0;
  tickLimit_ = 0;
  doneWeight_ = 0;
  totalWeight_ = 0;
  steps_.clear();
  lastReportTick_ = 0;
  countTicks_ = 1;
}

// Replaces the first open step at or after current_ with count timed steps. Given seconds replace
// the parent's estimate in both totals; without them the parent's seconds are split equally and
// the totals stay the same.
void CPrnEstEngine::SplitStep(int32_t count, const float* seconds) {
  if (count < 1 || !HasCurrent()) return;
  size_t i = (size_t)current_;
  while (i < steps_.size() && steps_[i]->kind == EstimateStep::kTimed) ++i;
  if (i == steps_.size()) return;
  // Calibration applies only when the split step is the job's first and no seconds have been
  // counted yet.
  const bool calibrating = i == 0 && Tiny(totalSeconds_, 1e-4);
  const float parentWeight = steps_[i]->weight;
  float sum;
  if (seconds) {
    totalSeconds_ -= steps_[i]->seconds;
    remainingSeconds_ -= steps_[i]->seconds;
    sum = 0;
  } else {
    sum = steps_[i]->seconds;
  }
  steps_.erase(steps_.begin() + (ptrdiff_t)i);
  for (int32_t k = 0; k < count; ++k) {
    float s = seconds ? seconds[k] : sum / count;
    if (seconds) {
      totalSeconds_ += s;
      remainingSeconds_ += s;
      sum += s;
    }
    InsertAt(i + k, EstimateStep::kTimed, 0, s);
  }
  for (int32_t k = 0; k < count; ++k) {
    EstimateStep& step = *steps_[i + k];
    step.weight = Tiny(sum, 1e-5) ? parentWeight / count : parentWeight / sum * step.seconds;
  }
  // The first timed estimate sets the time scale of the whole job; a step
  // without weight gives no scale.
  if (calibrating && !Tiny(parentWeight, 1e-4)) {
    // Example: after Restart, weights {1, 2} give a total weight of 3. Splitting the first step
    // into {20} then gives f = 3, totals of 60 s, and 40 s for the weight-2 step.
    float f = totalWeight_ / parentWeight;
    remainingSeconds_ *= f;
    totalSeconds_ *= f;
    for (size_t j = i + count; j < steps_.size(); ++j) steps_[j]->seconds = sum / parentWeight * steps_[j]->weight;
  }
}

// Starts timing the current step and turns reporting on. lastReportTick_ is set to 0 so that the
// Report that follows is sent at once.
void CPrnEstEngine::BeginStep(int32_t countTicks) {
  if (!HasCurrent()) return;
  stepFraction_ = 0;
  tickFraction_ = 0;
  tickCount_ = 0;
  lastReportTick_ = 0;
  CurrentStep().startTick = Now();
  active_ = 1;
  countTicks_ = countTicks;
  Report();
}

void CPrnEstEngine::SetStepFraction(float fraction) {
  // fraction must be finite and in (1e-5, 1 + 1e-5].
  if (!std::isfinite(fraction) || Tiny(fraction, 1e-5) || fraction - 1.0 > 1e-5 || !HasCurrent()) return;
  int32_t saved = active_;
  active_ = 0;
  tickCount_ = 0;
  tickFraction_ = 0;
  if (std::fabs((double)fraction - stepFraction_) >= 1e-5) {
    stepFraction_ = fraction;
    EstimateStep& step = CurrentStep();
    totalSeconds_ -= step.seconds;
    remainingSeconds_ -= step.seconds;
    // Re-estimates the step from the time spent so far. Example: 4000 ms at a fraction of 0.25
    // gives 16 s.
    step.seconds = (float)((Now() - step.startTick) / 1000.0 / fraction);
    totalSeconds_ += step.seconds;
    remainingSeconds_ += step.seconds;
  }
  active_ = saved;
  Report();
}

// Scales the current step and the ahead - 1 steps after it by the actual pace of the back steps
// before it. This needs back ≤ current_ and current_ + ahead ≤ the step count.
void CPrnEstEngine::Recalibrate(int32_t back, int32_t ahead) {
  if (back < 1 || ahead < 1 || !HasCurrent() || current_ - back < 0 ||
      current_ + ahead - 1 >= (intptr_t)steps_.size())
    return;
  int32_t saved = active_;
  active_ = 0;
  uint32_t elapsedMs = 0;
  float seconds = 0;
  for (intptr_t j = current_ - back; j < current_; ++j) {
    elapsedMs += steps_[(size_t)j]->elapsedMs;
    seconds += steps_[(size_t)j]->seconds;
  }
  // Steps that were estimated at nothing say nothing about the pace.
  double ratio = Tiny(seconds, 1e-5) ? 1.0 : elapsedMs / 1000.0 / seconds;
  for (intptr_t j = current_; j < current_ + ahead; ++j) {
    EstimateStep& step = *steps_[(size_t)j];
    totalSeconds_ -= step.seconds;
    remainingSeconds_ -= step.seconds;
    step.seconds = (float)(step.seconds * ratio);
    totalSeconds_ += step.seconds;
    remainingSeconds_ += step.seconds;
  }
  active_ = saved;
  Report();
}

// Stops reporting, and makes a timed current step open so that Tick ignores it.
void CPrnEstEngine::UnmarkStep() {
  active_ = 0;
  if (HasCurrent() && CurrentStep().kind == EstimateStep::kTimed) CurrentStep().kind = EstimateStep::kOpen;
}

void CPrnEstEngine::Report() {
  if (!active_) return;
  // active_ stays 0 while the callback runs, so a Report or Tick called from inside the callback
  // does nothing.
  active_ = 0;
  uint32_t now = Now();
  // Ticks at the very start of the job are shown at once.
  const bool firstTicks = current_ == 0 && tickFraction_ > 1e-5 && Tiny(stepFraction_, 1e-5);
  // A lastReportTick_ of 0 means nothing has been sent since BeginStep or Restart.
  if (lastReportTick_ != 0 && now - lastReportTick_ < kReportIntervalMs && !firstTicks) {
    active_ = 1;
    return;
  }
  lastReportTick_ = now;

  JobProgressRecord record;
  std::memset(&record, 0, sizeof record);
  record.size = (int32_t)sizeof record;
  if (HasCurrent()) {
    const EstimateStep& step = CurrentStep();
    // p is the done part of the current step. Example: a step fraction of 0.5 and a tick fraction
    // of 0.5 give 0.75; with countTicks_ at 0, ticks are ignored.
    double p = countTicks_ ? (1.0 - stepFraction_) * tickFraction_ + stepFraction_ : stepFraction_;
    // Example: total weight 3, done weight 1, step weight 2 and p = 0.5 give 2/3.
    record.fraction = Tiny(totalWeight_, 1e-4) ? 0.0f : (float)((p * step.weight + doneWeight_) / totalWeight_);
    record.remaining = ToSeconds(remainingSeconds_ - p * step.seconds);
  }
  if (monotonic_) {
    // In monotonic mode a report is dropped unless its remaining time is below the last one sent;
    // 0 means none has been sent yet.
    if (lastRemaining_ != 0 && lastRemaining_ <= record.remaining) {
      active_ = 1;
      return;
    }
    lastRemaining_ = record.remaining;
  }
  record.jobId = jobId_;
  record.context = statusView_;
  if (callback_) callback_(&record);
  active_ = 1;
}

void CPrnEstEngine::SetTickLimit(int32_t seconds) {
  // Non-positive limits are ignored; only Restart sets the limit back to 0.
  if (seconds > 0) tickLimit_ = seconds;
}

// Moves tickFraction_ toward 1 as ticks accumulate. In the job's first step, ticks 1, 2, 3, 4 give
// 0.25, 0.5, 0.75, 0.8. In later steps the first tick gives nothing and the sequence is shifted by
// one. x is the not yet done part of the step.
void CPrnEstEngine::AdvanceTicks(float x) {
  const int32_t n = tickCount_;
  const bool firstStep = current_ == 0 && Tiny(tickFraction_, 1e-5) && Tiny(stepFraction_, 1e-5);
  double t;
  if (firstStep) {
    if (n <= 0) return;
    t = n <= 2 ? 0.25 * n : (double)n / (n + 1);
  } else {
    if (n <= 1) return;
    t = n <= 3 ? 0.25 * (n - 1) : (double)(n - 1) / n;
  }
  const double seconds = CurrentStep().seconds;
  const double span = (double)x * seconds;
  if ((t * x - tickFraction_) * seconds > tickLimit_ && !Tiny(span, 1e-5))
    tickFraction_ = (float)(tickFraction_ + tickLimit_ / span);
  else
    tickFraction_ = (float)t;
}

void CPrnEstEngine::Tick(int32_t reportNow) {
  // Only an active estimator whose current step is timed counts ticks.
  if (!HasCurrent() || !active_ || CurrentStep().kind == EstimateStep::kOpen) return;
  ++tickCount_;
  active_ = 0;
  AdvanceTicks(1.0f - stepFraction_);
  active_ = 1;
  if (reportNow) Report();
}

// With no callback, Report still throttles and updates state but sends nothing.
void CPrnEstEngine::SetReportCallback(EstimateReportCallback callback) { callback_ = callback; }

void CPrnEstEngine::SetMonotonic(int32_t on) {
  monotonic_ = on;
  // Switching off forgets the last remaining time, so switching on again starts fresh.
  if (!on) lastRemaining_ = 0;
}

void CPrnEstEngine::Stop() { active_ = 0; }

// Inserts count timed steps in front of the current timed step; the first one inserted becomes
// current.
void CPrnEstEngine::InsertSteps(int32_t count, const float* seconds) {
  if (count < 1 || !seconds || !HasCurrent() || CurrentStep().kind == EstimateStep::kOpen) return;
  const float parentWeight = CurrentStep().weight;
  float sum = CurrentStep().seconds;
  for (int32_t k = 0; k < count; ++k) {
    InsertAt((size_t)current_ + k, EstimateStep::kTimed, 0, seconds[k]);
    totalSeconds_ += seconds[k];
    remainingSeconds_ += seconds[k];
    sum += seconds[k];
  }
  // The new steps and the former current one share the parent's weight.
  for (int32_t k = 0; k <= count; ++k) {
    EstimateStep& step = *steps_[(size_t)current_ + k];
    // Example: a current step of 10 s with weight 2, plus an inserted step of {10}, gives sum 20,
    // so each step gets weight 1.
    step.weight = Tiny(sum, 1e-5) ? parentWeight / (count + 1) : parentWeight / sum * step.seconds;
  }
}

}  // namespace drivepane
