/*
 * Tracks progress as a list of weighted steps and reports the finished share to a caller-set
 * callback. SetStepWeights fills the list or splits the current step; BeginStep, SetStepFraction
 * and Tick set the current step's done share, and EndStep moves on to the next step. Deliver turns
 * that state into a JobProgressRecord. Every slot logs its name and arguments first, and several
 * slots do nothing else.
 */
#include "CStandinEstimateEngine.h"

#include <cstring>
#include <string>

#include "standin.h"

namespace est {
namespace {

const wchar_t kComponent[] = L"KivEstimateTimeAndProgress";

// Formats count floats with %g joined by commas, so {5, 7.5} gives "5,7.5"; a null array gives
// "null" and a count of zero or below an empty string.
std::wstring Floats(int32_t count, const float* values) {
  if (!values) return L"null";
  std::wstring out;
  for (int32_t i = 0; i < count; ++i) {
    wchar_t buf[32];
    swprintf(buf, 32, L"%g", (double)values[i]);
    if (i) out += L",";
    out += buf;
  }
  return out;
}

}  // namespace

void CStandinEstimateEngine::EndStep(int32_t countTicks) {
  standin::Logf(kComponent, L"slot 0 EndStep %d", countTicks);
  // Without a current step (none yet, or all done) nothing happens.
  if (current_ >= weights_.size()) return;
  // The whole weight is added even if the share never reached 1, so each EndStep moves the
  // fraction by a full step.
  doneWeight_ += weights_[current_];
  ++current_;
  stepShare_ = 0;
  ticks_ = 0;
  Deliver();
}

void CStandinEstimateEngine::SetStepWeights(int32_t count, const float* weights) {
  standin::Logf(kComponent, L"slot 1 SetStepWeights %d %ls", count, Floats(count, weights).c_str());
  if (count <= 0 || !weights) return;
  if (weights_.empty()) {
    weights_.assign(weights, weights + count);
    current_ = 0;
    return;
  }
  if (current_ >= weights_.size()) return;
  // The current step's weight is shared out in proportion to the new weights.
  float sum = 0;
  for (int32_t i = 0; i < count; ++i) sum += weights[i];
  if (sum <= 0) return;
  float parent = weights_[current_];
  std::vector<float> parts;
  // With weights {30, 90, 30}, the current step at index 1 and new weights {1, 2}, the sum is 3,
  // the parts are 30 and 60, and the list becomes {30, 30, 60, 30}; the total stays 150.
  for (int32_t i = 0; i < count; ++i) parts.push_back(parent * weights[i] / sum);
  weights_.erase(weights_.begin() + current_);
  weights_.insert(weights_.begin() + current_, parts.begin(), parts.end());
}

void CStandinEstimateEngine::Restart() {
  standin::Log(kComponent, L"slot 2 Restart");
  // The report callback is kept, so it need not be set again after Restart.
  weights_.clear();
  current_ = 0;
  doneWeight_ = 0;
  stepShare_ = 0;
  ticks_ = 0;
}

void CStandinEstimateEngine::SplitStep(int32_t count, const float* seconds) {
  standin::Logf(kComponent, L"slot 3 SplitStep %d %ls", count, Floats(count, seconds).c_str());
}

void CStandinEstimateEngine::BeginStep(int32_t countTicks) {
  standin::Logf(kComponent, L"slot 4 BeginStep %d", countTicks);
  stepShare_ = 0;
  ticks_ = 0;
  Deliver();
}

void CStandinEstimateEngine::SetStepFraction(float fraction) {
  standin::Logf(kComponent, L"slot 5 SetStepFraction %.3f", (double)fraction);
  // Fractions outside (0, 1.00001] leave the share unchanged, values just above 1 are clamped to
  // 1, and a report is made either way.
  if (fraction > 0 && fraction <= 1.00001f) stepShare_ = fraction > 1 ? 1 : fraction;
  Deliver();
}

void CStandinEstimateEngine::Recalibrate(int32_t back, int32_t ahead) {
  standin::Logf(kComponent, L"slot 6 Recalibrate %d %d", back, ahead);
}

void CStandinEstimateEngine::UnmarkStep() { standin::Log(kComponent, L"slot 7 UnmarkStep"); }

void CStandinEstimateEngine::Report() { standin::Log(kComponent, L"slot 8 Report"); }

void CStandinEstimateEngine::SetTickLimit(int32_t seconds) {
  standin::Logf(kComponent, L"slot 9 SetTickLimit %d", seconds);
}

void CStandinEstimateEngine::Tick(int32_t reportNow) {
  standin::Logf(kComponent, L"slot 10 Tick %d", reportNow);
  ++ticks_;
  // A quarter, a half, then n/(n+1) of the step at the n-th tick.
  stepShare_ = ticks_ <= 2 ? 0.25f * ticks_ : (float)ticks_ / (float)(ticks_ + 1);
  // Ticks 1 to 4 give shares of 0.25, 0.5, 0.75 and 0.8; the share is stored even when no report
  // is made.
  if (reportNow) Deliver();
}

void CStandinEstimateEngine::SetReportCallback(EstimateReportCallback callback) {
  standin::Logf(kComponent, L"slot 11 SetReportCallback %ls", callback ? L"set" : L"null");
  callback_ = callback;
}

void CStandinEstimateEngine::SetMonotonic(int32_t on) { standin::Logf(kComponent, L"slot 12 SetMonotonic %d", on); }

void CStandinEstimateEngine::Stop() { standin::Log(kComponent, L"slot 13 Stop"); }

void CStandinEstimateEngine::InsertSteps(int32_t count, const float* seconds) {
  standin::Logf(kComponent, L"slot 14 InsertSteps %d %ls", count, Floats(count, seconds).c_str());
}

void CStandinEstimateEngine::Deliver() {
  float total = 0;
  for (float w : weights_) total += w;
  float fraction = 0;
  if (total > 0) {
    // After the last EndStep current_ equals the list size, so the current weight is 0 and the
    // fraction is doneWeight_ over the total, e.g. 150/150 = 1.
    float currentWeight = current_ < weights_.size() ? weights_[current_] : 0;
    fraction = (doneWeight_ + stepShare_ * currentWeight) / total;
    if (fraction > 1) fraction = 1;
  }
  JobProgressRecord record;
  std::memset(&record, 0, sizeof record);
  record.size = sizeof record;
  record.fraction = fraction;
  // Read from the control file on every report, so a changed value shows at the next report.
  record.remaining = standin::ControlInt(kComponent, L"remaining", 0);
  record.jobId = standin::ControlInt(kComponent, L"jobId", -1);
  standin::Logf(kComponent, L"report fraction=%.3f remaining=%d", (double)fraction, record.remaining);
  if (callback_) callback_(&record);
}

}  // namespace est
