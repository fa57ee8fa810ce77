// CPrnEstEngine on an injected clock: the step model, the throttled and
// monotonic reports, ticks, and the neutral answers where an estimate would
// divide by zero.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "PrnEstEngine.h"

using drivepane::CPrnEstEngine;
using drivepane::EstimateStep;

namespace {

// Each report delivered through Collect is appended here. SetUp clears it for every test, and
// tests that loop over cases clear it again so each case counts only its own reports.
std::vector<JobProgressRecord> g_reports;
// Keeps a copy of the record, so later assertions do not depend on the pointer the engine passed.
void OUTSIDE_CALL Collect(JobProgressRecord* record) { g_reports.push_back(*record); }

int g_view;  // any address stands for a status view

class EstimatorTest : public ::testing::Test {
 protected:
  void SetUp() override { g_reports.clear(); }

  // An estimator on the fake clock, collecting its reports.
  CPrnEstEngine& Make(uint32_t startTick = 100000) {
    now_ = startTick;
    // The lambda is the engine's clock, so Advance moves time by exact milliseconds. 77 and
    // &g_view come back in the report record at offsets 540 and 544. Assigning est_ destroys any
    // earlier engine, so each Make starts clean.
    est_ = std::make_unique<CPrnEstEngine>(77, &g_view, [this] { return now_; });
    // The callback is set before any BeginStep, so the first report is captured.
    est_->SetReportCallback(Collect);
    return *est_;
  }

  // Restart, weights 1 and 2, split into one timed step of 20 s.
  CPrnEstEngine& Standard(uint32_t startTick = 100000) {
    CPrnEstEngine& e = Make(startTick);
    const float weights[2] = {1, 2};
    const float seconds[1] = {20};
    // The weights sum to 3. Splitting step 0 into one 20 s timed step gives 20 s per unit of
    // weight, so the open step of weight 2 is scaled to 40 s, for a total of 60 s.
    e.Restart();
    e.SetStepWeights(2, weights);
    e.SplitStep(1, seconds);
    return e;
  }

  // Unsigned addition wraps past 0xFFFFFFFF, which the tick-wrap test relies on.
  void Advance(uint32_t ms) { now_ += ms; }

  // ASSERT_LT returns only from this helper, so the calling test goes on after an out-of-range
  // index. SCOPED_TRACE tags each failure with the step index.
  static void ExpectStep(const CPrnEstEngine& e, size_t i, int32_t kind, float weight, float seconds) {
    SCOPED_TRACE("step " + std::to_string(i));
    ASSERT_LT(i, e.StepCount());
    EXPECT_EQ(e.Step(i).kind, kind);
    EXPECT_NEAR(e.Step(i).weight, weight, 1e-5);
    EXPECT_NEAR(e.Step(i).seconds, seconds, 1e-4);
  }

  uint32_t now_ = 0;
  std::unique_ptr<CPrnEstEngine> est_;
};

}  // namespace

// Nothing has elapsed, so the remaining time equals the total: 20 s for step 0 plus 2 × 20 s for
// step 1.
TEST_F(EstimatorTest, FirstTimedEstimateSetsTheScaleOfTheJob) {
  CPrnEstEngine& e = Standard();
  EXPECT_FLOAT_EQ(e.TotalWeight(), 3);
  ASSERT_EQ(e.StepCount(), 2u);
  ExpectStep(e, 0, EstimateStep::kTimed, 1, 20);
  ExpectStep(e, 1, EstimateStep::kOpen, 2, 40);
  EXPECT_FLOAT_EQ(e.TotalSeconds(), 60);
  EXPECT_FLOAT_EQ(e.RemainingSeconds(), 60);
  EXPECT_EQ(e.Current(), 0);
  EXPECT_TRUE(g_reports.empty()) << "reports start with BeginStep";
}

TEST_F(EstimatorTest, WeightsOnATimedStepChangeNothingAndASplitTakesTheNextOpenStep) {
  CPrnEstEngine& e = Standard();
  const float weights[2] = {5, 5};
  // The current step 0 is timed, so these weights are ignored and both steps stay as Standard
  // built them.
  e.SetStepWeights(2, weights);
  ASSERT_EQ(e.StepCount(), 2u);
  ExpectStep(e, 0, EstimateStep::kTimed, 1, 20);
  ExpectStep(e, 1, EstimateStep::kOpen, 2, 40);

  const float seconds[2] = {5, 15};
  // The split lands on step 1, the next open step, and its weight of 2 is shared by seconds: 2 ×
  // 5/20 = 0.5 and 2 × 15/20 = 1.5. The measured 20 s then replace the 40 s estimate, giving a
  // total of 40.
  e.SplitStep(2, seconds);
  EXPECT_EQ(e.Current(), 0);
  ASSERT_EQ(e.StepCount(), 3u);
  ExpectStep(e, 0, EstimateStep::kTimed, 1, 20);
  ExpectStep(e, 1, EstimateStep::kTimed, 0.5f, 5);
  ExpectStep(e, 2, EstimateStep::kTimed, 1.5f, 15);
  EXPECT_FLOAT_EQ(e.TotalSeconds(), 40);

  // Nothing open is left to split.
  e.SplitStep(1, seconds);
  EXPECT_EQ(e.StepCount(), 3u);
}

TEST_F(EstimatorTest, OpenStepIsReplacedInProportionToTheWeights) {
  CPrnEstEngine& e = Standard();
  e.BeginStep(1);
  e.EndStep(1);
  ASSERT_EQ(e.Current(), 1);
  const float weights[3] = {0, 1, 1};
  // Step 1 is now current and open, with weight 2 and 40 s. Its weight is shared 0 : 1 : 1, and
  // its seconds follow at 20 s per unit: 0, 20, 20. Step 0 plus three steps makes four, and the
  // total weight stays 3.
  e.SetStepWeights(3, weights);
  ASSERT_EQ(e.StepCount(), 4u);
  ExpectStep(e, 1, EstimateStep::kOpen, 0, 0);
  ExpectStep(e, 2, EstimateStep::kOpen, 1, 20);
  ExpectStep(e, 3, EstimateStep::kOpen, 1, 20);
  EXPECT_FLOAT_EQ(e.TotalWeight(), 3);
}

TEST_F(EstimatorTest, EndStepOnTheLastStepKeepsItCurrentAndReachesOne) {
  CPrnEstEngine& e = Standard();
  e.BeginStep(1);
  Advance(5000);
  // Ending step 0 stores its 5000 ms and moves to step 1.
  e.EndStep(1);
  EXPECT_EQ(e.Step(0).elapsedMs, 5000u);
  EXPECT_EQ(e.Current(), 1);
  Advance(1000);
  // Ending the last step leaves it current but counts its weight as done: 1 + 2 = 3.
  e.EndStep(1);
  EXPECT_EQ(e.Current(), 1);
  EXPECT_FLOAT_EQ(e.DoneWeight(), 3);
  Advance(1000);
  // This is 7 s after the first report, so the throttle lets it through, with fraction 3/3.
  e.Report();
  ASSERT_FALSE(g_reports.empty());
  EXPECT_FLOAT_EQ(g_reports.back().fraction, 1.0f);
}

TEST_F(EstimatorTest, ReportsAreThrottledToOneASecondExceptFirstTicks) {
  struct Case {
    const char* name;
    uint32_t gap;
    bool ticked;  // a tick on the first step before the second report
    size_t expected;
  } cases[] = {{"500 ms", 500, false, 1}, {"1000 ms", 1000, false, 2}, {"first ticks", 500, true, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_reports.clear();
    CPrnEstEngine& e = Standard();
    // Without a tick limit, Tick does not advance at all (see TickLimitBoundsOneTicksAdvance).
    e.SetTickLimit(100);
    e.BeginStep(1);  // the first report
    Advance(c.gap);
    if (c.ticked) e.Tick(0);
    e.Report();
    EXPECT_EQ(g_reports.size(), c.expected);
  }
}

TEST_F(EstimatorTest, MonotonicRuleDropsARisingRemainingTime) {
  CPrnEstEngine& e = Standard();
  e.SetMonotonic(1);
  e.BeginStep(1);
  Advance(2000);
  // 2 s at 0.05 implies a 40 s step, so the remaining time is 38 + 40 = 78 s. That is above the
  // reported 60, so the rule drops this report.
  e.SetStepFraction(0.05f);  // the step now looks like 40 s: more time left
  Advance(1000);
  // 3 s at 0.5 implies 6 s, so the remaining time is 3 + 40 = 43 s, which is reported.
  e.SetStepFraction(0.5f);  // 6 s: less
  ASSERT_EQ(g_reports.size(), 2u);
  EXPECT_EQ(g_reports[0].remaining, 60);
  EXPECT_EQ(g_reports[1].remaining, 43);

  e.SetMonotonic(0);
  Advance(1000);
  // At 4 s, 0.05 implies 80 s, so 76 + 40 s remain. This is a rise, reported now because 1 s has
  // passed since the last report.
  e.SetStepFraction(0.05f);
  EXPECT_EQ(g_reports.size(), 3u) << "without the rule a rising time is reported";
}

TEST_F(EstimatorTest, StepFractionSetsTheEstimateAlsoAcrossTheTickWrap) {
  // 0xFFFFF000 is 4096 ms before the counter wraps, so the 10 s advance crosses zero. The same
  // results are expected only if elapsed time is measured through the wrap.
  for (uint32_t start : {100000u, 0xFFFFF000u}) {
    SCOPED_TRACE(start);
    CPrnEstEngine& e = Standard(start);
    e.BeginStep(1);
    Advance(10000);
    // 0, a value above 1 and NaN are all refused, so StepFraction stays 0.
    e.SetStepFraction(0.0f);
    e.SetStepFraction(1.5f);
    e.SetStepFraction(NAN);
    EXPECT_FLOAT_EQ(e.Step(0).seconds, 20);
    EXPECT_FLOAT_EQ(e.StepFraction(), 0);
    e.SetStepFraction(0.5f);
    EXPECT_FLOAT_EQ(e.StepFraction(), 0.5f);
    EXPECT_FLOAT_EQ(e.Step(0).seconds, 20);  // 10 s for half of it
    Advance(5000);
    e.SetStepFraction(0.75f);
    // The fraction changes the reported estimate only; the step's stored 20 s and the 60 s total
    // are untouched.
    EXPECT_FLOAT_EQ(e.Step(0).seconds, 20);
    EXPECT_FLOAT_EQ(e.TotalSeconds(), 60);
  }
}

TEST_F(EstimatorTest, TicksAdvanceOnlyTimedSteps) {
  CPrnEstEngine& e = Make();
  const float one[1] = {1};
  e.Restart();
  e.SetStepWeights(1, one);
  e.BeginStep(1);
  // The current step is open, so the tick moves nothing.
  e.Tick(1);
  EXPECT_FLOAT_EQ(e.TickFraction(), 0) << "open step";

  const float none[1] = {0};
  // Step 0 is the current open step, so it becomes a timed step of 0 s.
  e.SplitStep(1, none);
  e.BeginStep(1);
  std::vector<float> seen;
  for (int i = 0; i < 4; ++i) {
    e.Tick(0);
    seen.push_back(e.TickFraction());
  }
  // The first two ticks both read 0.25; after that, each tick adds 0.25.
  EXPECT_EQ(seen, (std::vector<float>{0.25f, 0.25f, 0.5f, 0.75f}));
}

TEST_F(EstimatorTest, TickLimitBoundsOneTicksAdvance) {
  struct Case {
    int32_t limit;
    float expected;
  } cases[] = {{0, 0.0f}, {-3, 0.0f}, {5, 0.05f}, {100, 0.25f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    CPrnEstEngine& e = Make();
    const float one[1] = {1}, seconds[1] = {100};
    e.Restart();
    e.SetStepWeights(1, one);
    e.SplitStep(1, seconds);
    e.SetTickLimit(c.limit);
    e.BeginStep(1);
    e.Tick(0);
    EXPECT_NEAR(e.TickFraction(), c.expected, 1e-6);
  }
}

TEST_F(EstimatorTest, RecalibrateScalesTheStepsAheadByThePaceBehind) {
  CPrnEstEngine& e = Make();
  // Step 0 is split to 10 s, which gives 10 s per unit and 30 s for the three steps.
  const float weights[3] = {1, 1, 1}, ten[1] = {10};
  e.Restart();
  e.SetStepWeights(3, weights);
  e.SplitStep(1, ten);
  ASSERT_FLOAT_EQ(e.TotalSeconds(), 30);
  e.BeginStep(1);
  Advance(20000);
  e.EndStep(1);

  // A count of 0, a range running past the last step and a range starting at step 2 all leave the
  // estimates unchanged.
  e.Recalibrate(0, 1);
  e.Recalibrate(1, 3);  // runs past the end
  e.Recalibrate(2, 1);  // before the first step
  EXPECT_FLOAT_EQ(e.TotalSeconds(), 30);

  // Ratio 20/10 = 2 doubles steps 1 and 2 to 20 s each: total 10 + 20 + 20 = 50. Step 0 is done,
  // so 40 s remain.
  e.Recalibrate(1, 2);  // took 20 s for 10 s: twice as long ahead
  ExpectStep(e, 1, EstimateStep::kOpen, 1, 20);
  ExpectStep(e, 2, EstimateStep::kOpen, 1, 20);
  EXPECT_FLOAT_EQ(e.TotalSeconds(), 50);
  EXPECT_FLOAT_EQ(e.RemainingSeconds(), 40);
}

TEST_F(EstimatorTest, InsertedStepsShareTheCurrentStepsWeight) {
  CPrnEstEngine& e = Standard();
  const float seconds[2] = {10, 10};
  // The new steps go before the current timed step, and the three share its weight of 1 by
  // seconds: 10/40, 10/40 and 20/40. Open step 3 keeps 40 s, so the total becomes 80.
  e.InsertSteps(2, seconds);
  ASSERT_EQ(e.StepCount(), 4u);
  EXPECT_EQ(e.Current(), 0);
  ExpectStep(e, 0, EstimateStep::kTimed, 0.25f, 10);
  ExpectStep(e, 1, EstimateStep::kTimed, 0.25f, 10);
  ExpectStep(e, 2, EstimateStep::kTimed, 0.5f, 20);
  EXPECT_FLOAT_EQ(e.TotalSeconds(), 80);

  e.BeginStep(1);
  e.EndStep(1);
  e.EndStep(1);
  e.EndStep(1);
  ASSERT_EQ(e.Current(), 3);  // the open step
  // The current step is open, so nothing is inserted.
  e.InsertSteps(2, seconds);
  EXPECT_EQ(e.StepCount(), 4u);
}

TEST_F(EstimatorTest, UnmarkAndStopEndTheReports) {
  CPrnEstEngine& e = Standard();
  e.BeginStep(1);
  // The current timed step turns open and the engine goes inactive, so the Report and Tick below
  // send nothing.
  e.UnmarkStep();
  EXPECT_EQ(e.Step(0).kind, EstimateStep::kOpen);
  EXPECT_FALSE(e.Active());
  Advance(2000);
  e.Report();
  e.Tick(1);
  EXPECT_EQ(g_reports.size(), 1u);

  // BeginStep makes the engine active again and reports at once.
  e.BeginStep(1);
  EXPECT_EQ(g_reports.size(), 2u);
  e.Stop();
  Advance(2000);
  e.Report();
  EXPECT_EQ(g_reports.size(), 2u);

  // Restart keeps the callback and the (stopped) state.
  e.Restart();
  EXPECT_EQ(e.StepCount(), 0u);
  EXPECT_FALSE(e.Active());
}

TEST_F(EstimatorTest, ReportIsThe552ByteRecord) {
  CPrnEstEngine& e = Standard();
  // No step has begun, so setting a fraction sends nothing.
  e.SetStepFraction(0.5f);  // not begun: no report
  EXPECT_TRUE(g_reports.empty());
  e.BeginStep(1);
  Advance(10000);
  e.SetStepFraction(0.5f);
  ASSERT_EQ(g_reports.size(), 2u);
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&g_reports.back());
  // memcpy reads each field at its byte offset without needing the record's alignment or its field
  // names.
  auto at = [&](size_t offset, auto value) {
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
  };
  EXPECT_EQ(sizeof(JobProgressRecord), 552u);
  EXPECT_EQ(at(0, int32_t()), 552);
  EXPECT_EQ(at(4, int32_t()), 0);
  EXPECT_EQ(at(8, int32_t()), 0);
  EXPECT_EQ(bytes[12], 0);
  EXPECT_EQ(bytes[276], 0);
  // Half of step 0, whose weight is 1 out of 3.
  EXPECT_FLOAT_EQ(at(272, float()), 0.5f / 3);
  // 50 matches the remaining seconds: 10 left of step 0 plus 40 for step 1.
  EXPECT_EQ(at(536, int32_t()), 50);
  EXPECT_EQ(at(540, int32_t()), 77);
  EXPECT_EQ(at(544, static_cast<void*>(nullptr)), &g_view);
}

TEST_F(EstimatorTest, ZeroDivisionsTakeTheNeutralResult) {
  const float zeros[2] = {0, 0}, ten[1] = {10}, zero[1] = {0}, one[1] = {1};

  {
    SCOPED_TRACE("total weight 0: fraction 0");
    g_reports.clear();
    CPrnEstEngine& e = Make();
    e.Restart();
    e.SetStepWeights(2, zeros);
    // Even with zero weights the split records 10 s, so the remaining time is 10 while the
    // fraction falls back to 0.
    e.SplitStep(1, ten);
    e.BeginStep(1);
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_EQ(g_reports[0].fraction, 0.0f);
    EXPECT_EQ(g_reports[0].remaining, 10);
  }
  {
    SCOPED_TRACE("weights adding up to 0: equal shares");
    CPrnEstEngine& e = Standard();
    e.BeginStep(1);
    e.EndStep(1);
    // Step 1 is current and open with weight 2. Zero shares split it 1 and 1, at 20 s each.
    e.SetStepWeights(2, zeros);
    ExpectStep(e, 1, EstimateStep::kOpen, 1, 20);
    ExpectStep(e, 2, EstimateStep::kOpen, 1, 20);
  }
  {
    SCOPED_TRACE("parent weight 0: no calibration");
    CPrnEstEngine& e = Make();
    const float weights[2] = {0, 1};
    e.Restart();
    e.SetStepWeights(2, weights);
    // Step 0 has weight 0, so no seconds per unit can be found, and open step 1 stays at 0 s.
    e.SplitStep(1, ten);
    EXPECT_FLOAT_EQ(e.TotalSeconds(), 10);
    EXPECT_FLOAT_EQ(e.RemainingSeconds(), 10);
    ExpectStep(e, 1, EstimateStep::kOpen, 1, 0);
  }
  {
    SCOPED_TRACE("0 seconds behind: ratio 1");
    CPrnEstEngine& e = Make();
    const float weights[2] = {1, 1};
    e.Restart();
    e.SetStepWeights(2, weights);
    e.SplitStep(1, zero);
    e.SplitStep(1, ten);
    e.BeginStep(1);
    Advance(5000);
    e.EndStep(1);
    // Step 0 was planned at 0 s but took 5 s. There is no ratio to take, so step 1 keeps its 10 s.
    e.Recalibrate(1, 1);
    ExpectStep(e, 1, EstimateStep::kTimed, 1, 10);
  }
  {
    SCOPED_TRACE("inserted steps of 0 seconds: equal shares");
    CPrnEstEngine& e = Make();
    e.Restart();
    e.SetStepWeights(1, one);
    e.SplitStep(1, zero);
    // All of the seconds are 0, so the weight of 1 is split evenly into halves.
    e.InsertSteps(1, zero);
    ExpectStep(e, 0, EstimateStep::kTimed, 0.5f, 0);
    ExpectStep(e, 1, EstimateStep::kTimed, 0.5f, 0);
  }
}
