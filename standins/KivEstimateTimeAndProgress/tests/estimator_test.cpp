// Loads KivEstimateTimeAndProgress.dll by name as the workbench does and
// drives its estimator object by slot.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KivEstimateEngine.h"
#include "test_support.h"

using namespace testsupport;

namespace {

// Copies of the records passed to OnReport; each step clears it before checking.
std::vector<JobProgressRecord> g_reports;

void OUTSIDE_CALL OnReport(JobProgressRecord* record) { g_reports.push_back(*record); }

class EstimatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_reports.clear();
    // Names this test's temporary directory, the same one Log() reads and SetStandinControl
    // writes, before the library is loaded and the engine created.
    SetEnvironmentVariableW(L"TAVIK_STANDIN_DIR", dir_.Path().c_str());
    module_ = LoadLibraryW(KIV_ESTIMATE_LIBRARY);
    ASSERT_NE(module_, nullptr);
    create_ = reinterpret_cast<PFN_CreateEstimateEngine>(GetProcAddress(module_, "CreateEstimateEngine"));
    release_ = reinterpret_cast<PFN_ReleaseEstimateEngine>(GetProcAddress(module_, "ReleaseEstimateEngine"));
    ASSERT_NE(create_, nullptr);
    ASSERT_NE(release_, nullptr);
    // Every test starts with one engine, so CreateEstimateEngine is the first log line.
    engine_ = create_();
    ASSERT_NE(engine_, nullptr);
  }
  void TearDown() override {
    // engine_ may be null when a test released it itself.
    if (engine_) release_(engine_);
    if (module_) FreeLibrary(module_);
    // Clearing the variable keeps one test's directory from carrying into the next.
    SetEnvironmentVariableW(L"TAVIK_STANDIN_DIR", nullptr);
  }
  std::vector<std::string> Log() { return StandinLog(dir_.Path(), L"KivEstimateTimeAndProgress"); }

  TempDir dir_;
  HMODULE module_ = nullptr;
  PFN_CreateEstimateEngine create_ = nullptr;
  PFN_ReleaseEstimateEngine release_ = nullptr;
  CKivEstimateEngine* engine_ = nullptr;
};

TEST_F(EstimatorTest, CreationAndReleaseAreLoggedAndCreationCanFail) {
  // Releases the SetUp engine first so its release is logged before the failing creation.
  release_(engine_);
  engine_ = nullptr;
  // Written after the first creation, so only the second creation returns null.
  SetStandinControl(dir_.Path(), L"KivEstimateTimeAndProgress", "CreateEstimateEngine.fail", "1");
  EXPECT_EQ(create_(), nullptr);
  EXPECT_EQ(Log(), (std::vector<std::string>{"CreateEstimateEngine", "ReleaseEstimateEngine set",
                                             "CreateEstimateEngine"}));
}

// Calls through the raw table so that the slot numbers, not the names, are
// what is checked: each slot must log its own number.
TEST_F(EstimatorTest, SlotsSitInTheFixedOrder) {
  // The object's first pointer is read as its slot table, and each entry is called with the object
  // as its first argument.
  void** table = *reinterpret_cast<void***>(engine_);
  typedef void (*NoArg)(CKivEstimateEngine*);
  typedef void (*IntArg)(CKivEstimateEngine*, int32_t);
  typedef void (*IntPairArg)(CKivEstimateEngine*, int32_t, int32_t);
  typedef void (*FloatArg)(CKivEstimateEngine*, float);
  typedef void (*ArrayArg)(CKivEstimateEngine*, int32_t, const float*);
  const float two[] = {5, 7.5f};
  reinterpret_cast<IntArg>(table[0])(engine_, 1);
  reinterpret_cast<ArrayArg>(table[1])(engine_, 2, two);
  reinterpret_cast<NoArg>(table[2])(engine_);
  // A null array checks that SplitStep logs "null".
  reinterpret_cast<ArrayArg>(table[3])(engine_, 2, nullptr);
  reinterpret_cast<IntArg>(table[4])(engine_, 1);
  reinterpret_cast<FloatArg>(table[5])(engine_, 0.5f);
  reinterpret_cast<IntPairArg>(table[6])(engine_, 1, 2);
  reinterpret_cast<NoArg>(table[7])(engine_);
  reinterpret_cast<NoArg>(table[8])(engine_);
  reinterpret_cast<IntArg>(table[9])(engine_, 5);
  reinterpret_cast<IntArg>(table[10])(engine_, 0);
  reinterpret_cast<void (*)(CKivEstimateEngine*, EstimateReportCallback)>(table[11])(engine_, OnReport);
  reinterpret_cast<IntArg>(table[12])(engine_, 1);
  reinterpret_cast<NoArg>(table[13])(engine_);
  reinterpret_cast<ArrayArg>(table[14])(engine_, 2, two);

  std::vector<std::string> slots;
  for (const auto& line : Log())
    if (line.rfind("slot ", 0) == 0) slots.push_back(line);
  EXPECT_EQ(slots, (std::vector<std::string>{
                       "slot 0 EndStep 1", "slot 1 SetStepWeights 2 5,7.5", "slot 2 Restart",
                       "slot 3 SplitStep 2 null", "slot 4 BeginStep 1", "slot 5 SetStepFraction 0.500",
                       "slot 6 Recalibrate 1 2", "slot 7 UnmarkStep", "slot 8 Report", "slot 9 SetTickLimit 5",
                       "slot 10 Tick 0", "slot 11 SetReportCallback set", "slot 12 SetMonotonic 1",
                       "slot 13 Stop", "slot 14 InsertSteps 2 5,7.5"}));
}

TEST_F(EstimatorTest, ReportsFollowTheStepsAndOnlyTheReportingSlots) {
  // Set before any report, so every record carries remaining 42.
  SetStandinControl(dir_.Path(), L"KivEstimateTimeAndProgress", "remaining", "42");
  engine_->SetReportCallback(OnReport);
  // Restart empties the list, so SetStepWeights takes the first-list path and sets three steps
  // with total weight 150.
  engine_->Restart();
  const float weights[] = {30, 90, 30};
  engine_->SetStepWeights(3, weights);

  // Each step names a call, whether it must make exactly one report, and the fraction that report
  // must carry.
  struct Step {
    const char* name;
    void (*call)(CKivEstimateEngine*);
    bool reports;
    float fraction;
  } steps[] = {
      {"BeginStep", [](CKivEstimateEngine* e) { e->BeginStep(1); }, true, 0.0f},
      {"SetStepFraction", [](CKivEstimateEngine* e) { e->SetStepFraction(0.5f); }, true, 0.1f},
      {"Tick without report", [](CKivEstimateEngine* e) { e->Tick(0); }, false, 0},
      {"Tick with report", [](CKivEstimateEngine* e) { e->Tick(1); }, true, 0.1f},
      {"EndStep", [](CKivEstimateEngine* e) { e->EndStep(1); }, true, 0.2f},
      {"Report", [](CKivEstimateEngine* e) { e->Report(); }, false, 0},
      {"Monotonic", [](CKivEstimateEngine* e) { e->SetMonotonic(1); }, false, 0},
      {"TickLimit", [](CKivEstimateEngine* e) { e->SetTickLimit(3); }, false, 0},
      {"Recalibrate", [](CKivEstimateEngine* e) { e->Recalibrate(1, 1); }, false, 0},
      {"Stop", [](CKivEstimateEngine* e) { e->Stop(); }, false, 0},
      {"second EndStep", [](CKivEstimateEngine* e) { e->EndStep(1); }, true, 0.8f},
      {"last EndStep", [](CKivEstimateEngine* e) { e->EndStep(1); }, true, 1.0f},
      {"EndStep after the last step", [](CKivEstimateEngine* e) { e->EndStep(1); }, false, 0},
  };
  // Over the total 150: half of the first step's 30 gives 0.1; Tick(0) then Tick(1) set the share
  // to 0.5 again, 0.1; EndStep makes 30, 0.2; the second 120, 0.8; the last 150, 1.0; the fourth
  // EndStep has no current step and reports nothing.
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    g_reports.clear();
    s.call(engine_);
    ASSERT_EQ(g_reports.size(), s.reports ? 1u : 0u);
    if (!s.reports) continue;
    const JobProgressRecord& r = g_reports[0];
    // The size field must match the native struct size, and in a 64-bit build also the fixed
    // 64-bit size.
    EXPECT_EQ(r.size, (int32_t)sizeof(JobProgressRecord));
#if defined(_WIN64)
    EXPECT_EQ(r.size, kJobProgressRecordSize64);
#endif
    EXPECT_NEAR(r.fraction, s.fraction, 1e-5);
    EXPECT_EQ(r.remaining, 42);
    EXPECT_EQ(r.jobId, -1);
    EXPECT_EQ(r.page, 0u);
    EXPECT_EQ(r.pageReport, 0);
    EXPECT_EQ(r.firstText[0], '\0');
    EXPECT_EQ(r.secondText[0], '\0');
  }
  std::vector<std::string> lines = Log();
  ASSERT_GE(lines.size(), 2u);
  // The last report is the 1.000 from the last EndStep; the extra EndStep after it logs its slot
  // line but no report.
  EXPECT_EQ(lines[lines.size() - 2], "report fraction=1.000 remaining=42");
  EXPECT_EQ(lines.back(), "slot 0 EndStep 1");
}

}  // namespace
