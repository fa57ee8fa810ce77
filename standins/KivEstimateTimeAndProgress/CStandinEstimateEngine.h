// The estimator object of the KivEstimateTimeAndProgress stand-in: logs each
// slot call with its arguments and reports a plain weighted-step fraction.
#pragma once

#include <vector>

#include "KivEstimateEngine.h"

namespace est {

class CStandinEstimateEngine final : public CKivEstimateEngine {
 public:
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

 private:
  void Deliver();

  std::vector<float> weights_;
  size_t current_ = 0;
  float doneWeight_ = 0;
  float stepShare_ = 0;  // part of the current step done
  int32_t ticks_ = 0;
  EstimateReportCallback callback_ = nullptr;
};

}  // namespace est
