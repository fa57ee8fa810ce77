// The WM_COPYDATA handler of the main window on its own: print status and job
// runner records, estimator commands, command lines, and what other
// processes may send that it must not act on.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "CopyDataHandler.h"
#include "test_support.h"

namespace {

// Every estimator slot the handler may call, as one text per call.
class RecordingEstimator : public CKivEstimateEngine {
 public:
  // Each override appends one text in call order, and the tests compare whole vectors, so both the
  // order of calls and the exact spelling of each entry matter.
  std::vector<std::string> calls;
  // The page-counting tests expect one "slot0 1" for each page counted against a total.
  void EndStep(int32_t ticks) override { Add("slot0 " + std::to_string(ticks)); }
  // The count comes first and then every value read. In the estimator table a count of 5 with
  // three weights 0.2, 0.3 and 0.1 is expected as "[0.2, 0.3, 0.1, 0.1, 0.1]", with the last
  // weight repeated.
  void SetStepWeights(int32_t count, const float* weights) override { Add("slot1 " + Floats(count, weights)); }
  void Restart() override { Add("slot2"); }
  void SplitStep(int32_t count, const float* seconds) override { Add("slot3 " + Floats(count, seconds)); }
  void BeginStep(int32_t ticks) override { Add("slot4 " + std::to_string(ticks)); }
  void SetStepFraction(float fraction) override { Add("slot5 " + Float(fraction)); }
  // The quarter-rescale test expects "slot6 3 9" after 3 of 12 pages: 3 pages done and 9 still
  // ahead.
  void Recalibrate(int32_t back, int32_t ahead) override {
    Add("slot6 " + std::to_string(back) + " " + std::to_string(ahead));
  }
  void UnmarkStep() override { Add("slot7"); }
  void Report() override { Add("slot8"); }
  // This slot and slots 10, 11 and 14 log only that they were called, not their arguments.
  void SetTickLimit(int32_t) override { Add("slot9"); }
  void Tick(int32_t) override { Add("slot10"); }
  void SetReportCallback(EstimateReportCallback) override { Add("slot11"); }
  void SetMonotonic(int32_t on) override { Add("slot12 " + std::to_string(on)); }
  void Stop() override { Add("slot13"); }
  void InsertSteps(int32_t, const float*) override { Add("slot14"); }

 private:
  void Add(const std::string& call) { calls.push_back(call); }
  // %g keeps at most six significant digits. So 0.2f prints as "0.2" and not its exact binary
  // value, and 1.5 prints as "1.5", which lets the expected texts stay short.
  static std::string Float(float value) {
    char text[32];
    snprintf(text, sizeof(text), "%g", value);
    return text;
  }
  // Reads only the first count values. Example: count 2 over {0.2, 0.3, 0.1} gives "2 [0.2, 0.3]",
  // and count 0 gives "0 []".
  static std::string Floats(int32_t count, const float* values) {
    std::string text = std::to_string(count) + " [";
    for (int32_t i = 0; i < count; ++i) text += (i ? ", " : "") + Float(values[i]);
    return text + "]";
  }
};

// Stands in for everything the handler reaches outside the progress object, and records each call
// so a test can tell what a message led to.
class RecordingSinks : public ICopyDataSinks {
 public:
  std::vector<std::string> messages;  // "<type> <text>"
  std::vector<unsigned> pages;        // page numbers of the progress records
  std::vector<std::wstring> convert, meld;
  RecordingEstimator estimator;
  // Set false to make GetEstimator return null, so a test can check that the handler skips
  // estimator calls and still reports pages.
  bool hasEstimator = true;
  // Status() stamps this id into its records, so they belong to the current job. A record carrying
  // 20002 is treated as another job's.
  int jobId = 20001;
  // Empty makes GetWorkFolder report failure. The Message.ini tests point it at a temporary
  // folder.
  std::wstring workFolder;
  // Runs inside ApplyConvertCommandLine, so a test can send further messages while the handler is
  // still busy with one command line.
  std::function<void(const wchar_t*)> onConvert;

  void InfoMessage(const char* text, int type) override { messages.push_back(std::to_string(type) + " " + text); }
  // Every progress record that reaches here must be a page report with job id -1. Only its page
  // number is kept.
  void Progress(JobProgressRecord* record) override {
    EXPECT_EQ(1, record->pageReport);
    EXPECT_EQ(-1, record->jobId);
    pages.push_back(record->page);
  }
  CKivEstimateEngine* GetEstimator() override { return hasEstimator ? &estimator : nullptr; }
  int GetCurrentJobId() override { return jobId; }
  bool GetWorkFolder(CString& folder) override {
    folder = workFolder.c_str();
    return !workFolder.empty();
  }
  // With this format a runner end with value 7 becomes the message "runner error 7", shown with
  // type 3.
  CString GetRunnerErrorFormat() override { return CString(L"runner error %d"); }
  void ApplyConvertCommandLine(const wchar_t* text) override {
    convert.push_back(text);
    if (onConvert) onConvert(text);
  }
  void ApplyMeldCommandLine(const wchar_t* text) override { meld.push_back(text); }
};

// A print status or job runner record (2096 bytes).
std::vector<uint8_t> Record(int32_t jobId, int32_t value, int32_t status, const std::wstring& text = L"") {
  // The buffer starts all zero, so bytes 8 to 11 stay zero. The text is copied without its
  // terminator, and the zero fill ends it unless the text fills every kStatusTextChars unit.
  std::vector<uint8_t> bytes(kStatusRecordBytes, 0);
  memcpy(&bytes[0], &jobId, 4);
  memcpy(&bytes[4], &value, 4);
  memcpy(&bytes[12], &status, 4);
  memcpy(&bytes[kStatusTextOffset], text.c_str(), text.size() * sizeof(wchar_t));
  return bytes;
}

// Fields are in layout order, so the brace lists in the table fill them in turn. For example, {6,
// 0, 0, 0, 0, 0, 0, 2, 8} sets back to 2 and ahead to 8.
struct EstimatorCommand {
  int32_t command = 0;
  float w1 = 0, w2 = 0, w3 = 0;
  int32_t count = 0;
  float split = 0;
  int32_t splitCount = 0, back = 0, ahead = 0;
  float fraction = 0;
};

// The ten 4-byte fields cover offsets 0 to 39, so the hostile test's 39-byte send is exactly one
// byte short of the last field.
std::vector<uint8_t> Bytes(const EstimatorCommand& c) {
  std::vector<uint8_t> bytes(kEstimatorRecordBytes, 0);
  memcpy(&bytes[0], &c.command, 4);
  memcpy(&bytes[4], &c.w1, 4);
  memcpy(&bytes[8], &c.w2, 4);
  memcpy(&bytes[12], &c.w3, 4);
  memcpy(&bytes[16], &c.count, 4);
  memcpy(&bytes[20], &c.split, 4);
  memcpy(&bytes[24], &c.splitCount, 4);
  memcpy(&bytes[28], &c.back, 4);
  memcpy(&bytes[32], &c.ahead, 4);
  memcpy(&bytes[36], &c.fraction, 4);
  return bytes;
}

class CopyData : public ::testing::Test {
 protected:
  LRESULT Send(ULONG_PTR kind, const std::vector<uint8_t>& bytes) {
    // The size passed is the whole vector, so every record sent this way is as long as its layout.
    return handler_.Handle(kind, bytes.data(), static_cast<DWORD>(bytes.size()));
  }
  LRESULT Status(int32_t value, int32_t status, const std::wstring& text = L"") {
    // A print status record of the current job. The value slot carries numbers such as a page
    // total, and the status slot carries the status type.
    return Send(kCopyDataPrintStatus, Record(sinks_.jobId, value, status, text));
  }
  LRESULT Runner(int32_t value, int32_t type, const std::wstring& text = L"") {
    // Runner records carry job id 0, and their status slot is the message type.
    return Send(kCopyDataRunnerMessage, Record(0, value, type, text));
  }
  LRESULT Line(const std::wstring& text) {
    // Kind 0 is a command line. The byte count includes the terminator, which the handler needs to
    // see inside the data.
    return handler_.Handle(0, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
  }

  CPrintProgress progress_;
  RecordingSinks sinks_;
  // Declared after progress_ and sinks_, so both exist before the handler is built from them.
  CCopyDataHandler handler_{progress_, sinks_};
};

TEST_F(CopyData, PrintStatusOfAnotherJobLeavesMessageIniAlone) {
  testsupport::TempDir work;
  sinks_.workFolder = work.Path();
  std::wstring ini = work / L"Message.ini";

  // Another job's record is still answered with 1, but it writes no Message.ini, reports no page
  // and counts nothing.
  EXPECT_EQ(1, Send(kCopyDataPrintStatus, Record(sinks_.jobId + 1, 0, 1)));
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(ini.c_str()));
  EXPECT_TRUE(sinks_.pages.empty());
  EXPECT_EQ(0, progress_.PageCounter());

  // Status 9 is no known type, yet for the current job it is still written to Message.ini together
  // with a time.
  Status(0, 9);
  wchar_t type[16] = {};
  GetPrivateProfileStringW(L"PrintMessage", L"MessageType", L"", type, 16, ini.c_str());
  EXPECT_STREQ(L"9", type) << "an unknown status is still noted";
  wchar_t time[16] = {};
  GetPrivateProfileStringW(L"PrintMessage", L"CurrentTime", L"", time, 16, ini.c_str());
  EXPECT_NE(L'\0', time[0]);
}

TEST_F(CopyData, PagesCountTowardsTheTotalAndRescaleOnceAtAQuarter) {
  // Total announced first: the rescale follows the third page.
  Status(12, 6);
  // Once 12 is announced, each page reports pages 2, 3 and 4 and ends one estimator step. After
  // the third, 3 of 12 is a quarter, and Recalibrate(3, 9) follows once.
  Status(0, 1);
  Status(0, 1);
  Status(0, 1);
  EXPECT_EQ((std::vector<unsigned>{2, 3, 4}), sinks_.pages);
  EXPECT_EQ((std::vector<std::string>{"slot0 1", "slot0 1", "slot0 1", "slot6 3 9"}), sinks_.estimator.calls);
  EXPECT_EQ(12, progress_.PageTotal());
}

TEST_F(CopyData, TotalAnnouncedLateIncludesCountedPagesAndNeverRescales) {
  Status(0, 1);
  Status(0, 1);
  Status(0, 1);
  // A total arriving after three counted pages is added to them: 12 + 3 = 15. Because the total
  // came late, no rescale call ever follows.
  Status(12, 6);
  EXPECT_EQ(15, progress_.PageTotal());
  Status(0, 1);
  EXPECT_EQ((std::vector<std::string>{"slot0 1", "slot0 1", "slot0 1", "slot0 1"}), sinks_.estimator.calls);
  // Pages beyond a total make no finish-step call.
  Status(2, 6);
  // A total of 2 after four counted pages gives 2 + 4 = 6.
  EXPECT_EQ(6, progress_.PageTotal());
  Status(0, 1);
  Status(0, 1);
  sinks_.estimator.calls.clear();
  Status(0, 1);
  // The seventh page is past the total of 6, so it is counted but ends no estimator step.
  EXPECT_EQ(7, progress_.PageCounter());
  EXPECT_TRUE(sinks_.estimator.calls.empty());
  Status(0, 6);
  // A total of zero clears the total instead of adding the 7 counted pages.
  EXPECT_EQ(0, progress_.PageTotal());
}

TEST_F(CopyData, StatusTextsByType) {
  // Type 4 texts are dropped until show messages is on. Types 4, 5 and 7 then reach InfoMessage as
  // types 1, 3 and 2.
  Status(0, 4, L"hidden");
  progress_.SetShowMessages(1);
  Status(0, 4, L"shown");
  Status(0, 5, L"broken");
  Status(0, 7, L"careful");
  EXPECT_EQ((std::vector<std::string>{"1 shown", "3 broken", "2 careful"}), sinks_.messages);
}

TEST_F(CopyData, RunnerResultIsTakenOnce) {
  // Type 11 is the runner's end: value 7 becomes the result and one error message.
  Runner(7, 11);
  EXPECT_EQ((std::vector<std::string>{"3 runner error 7"}), sinks_.messages);
  EXPECT_TRUE(progress_.HasRunnerResult());
  EXPECT_EQ(7, progress_.GetRunnerResult());
  // A second end leaves the result as it was and shows no second message.
  Runner(9, 11);
  EXPECT_EQ(7, progress_.GetRunnerResult()) << "a second end changes nothing";
  EXPECT_EQ(1u, sinks_.messages.size());

  // After "job done" an end changes nothing either.
  progress_.ResetRunnerResult();
  EXPECT_FALSE(progress_.HasRunnerResult());
  // Type 8 sets the result to 0 and blocks any later end.
  Runner(0, 8);
  Runner(5, 11);
  EXPECT_TRUE(progress_.HasRunnerResult());
  EXPECT_EQ(0, progress_.GetRunnerResult());
  EXPECT_EQ(1u, sinks_.messages.size());

  // After the printer path's "finished" the job succeeded, whatever the code.
  progress_.ResetRunnerResult();
  // A printer "finished" status likewise fixes the result at 0, so the runner's code 4 is not
  // taken.
  Status(0, 2);
  Runner(4, 11);
  EXPECT_EQ(0, progress_.GetRunnerResult());
  EXPECT_EQ(1u, sinks_.messages.size());
}

TEST_F(CopyData, RunnerMessagesAndPages) {
  // Types 2 and 5 pass their text on with the same type, type 6 is dropped, and type 10 reports
  // its value 42 as a page.
  Runner(0, 2, L"warn");
  Runner(0, 5, L"splash");
  Runner(0, 6, L"unknown");
  Runner(42, 10);
  EXPECT_EQ((std::vector<std::string>{"2 warn", "5 splash"}), sinks_.messages);
  EXPECT_EQ((std::vector<unsigned>{42}), sinks_.pages);
}

// Each command id maps to one estimator slot. Command 4 repeats its split value splitCount times,
// and command 8 turns any nonzero count into SetMonotonic(1). Ids 0 and 9 call nothing, and counts
// below zero or above the accepted range call nothing as well.
TEST_F(CopyData, EstimatorCommands) {
  struct Case {
    EstimatorCommand command;
    const char* call;  // null: no call
  } cases[] = {
      {{1}, "slot0 1"},
      {{2, 0.2f, 0.3f, 0.1f, 5}, "slot1 5 [0.2, 0.3, 0.1, 0.1, 0.1]"},
      {{2, 0.2f, 0.3f, 0.1f, 1}, "slot1 1 [0.2]"},
      {{2, 0.2f, 0.3f, 0.1f, 2}, "slot1 2 [0.2, 0.3]"},
      {{2, 0.2f, 0.3f, 0.1f, 0}, "slot1 0 []"},
      {{3}, "slot2"},
      {{4, 0, 0, 0, 0, 1.5f, 3}, "slot3 3 [1.5, 1.5, 1.5]"},
      {{4, 0, 0, 0, 0, 1.5f, 0}, "slot3 0 []"},
      {{5}, "slot4 1"},
      {{6, 0, 0, 0, 0, 0, 0, 2, 8}, "slot6 2 8"},
      {{7, 0, 0, 0, 0, 0, 0, 0, 0, 0.25f}, "slot5 0.25"},
      {{8, 0, 0, 0, 3}, "slot12 1"},
      {{8}, "slot12 0"},
      {{9}, nullptr},
      {{0}, nullptr},
      // Counts that another process cannot mean.
      {{2, 0.2f, 0.3f, 0.1f, -1}, nullptr},
      {{2, 0.2f, 0.3f, 0.1f, 2147483647}, nullptr},
      {{4, 0, 0, 0, 0, 1.0f, -1}, nullptr},
      {{4, 0, 0, 0, 0, 1.0f, 65536}, nullptr},
  };
  // Calls are cleared before each case. Every command is answered with 1, even one that leads to
  // no call.
  for (const Case& c : cases) {
    sinks_.estimator.calls.clear();
    EXPECT_EQ(1, Send(kCopyDataEstimator, Bytes(c.command)));
    if (c.call)
      EXPECT_EQ(std::vector<std::string>{c.call}, sinks_.estimator.calls) << c.call;
    else
      EXPECT_TRUE(sinks_.estimator.calls.empty()) << c.command.command << " " << c.command.count;
  }
}

TEST_F(CopyData, WithoutAnEstimatorItsCallsAreSkipped) {
  sinks_.hasEstimator = false;
  // Without an estimator the command is still answered with 1, and the page below is still
  // reported as page 2.
  EXPECT_EQ(1, Send(kCopyDataEstimator, Bytes({1})));
  Status(12, 6);
  Status(0, 1);
  EXPECT_EQ((std::vector<unsigned>{2}), sinks_.pages);
  EXPECT_TRUE(sinks_.estimator.calls.empty());
}

// Only a text starting exactly with "Convert" or "Meld" reaches a sink, unchanged and with its
// keyword. Case matters, and "Meld" on its own is enough. Other words are answered with 1 but go
// nowhere, and an empty text is answered with 0.
TEST_F(CopyData, CommandLines) {
  struct Case {
    std::wstring text;
    LRESULT result;
    size_t convert, meld;
  } cases[] = {
      {L"Convert 11 C:\\in\\a.doc|", 1, 1, 0},
      {L"Meld", 1, 0, 1},
      {L"Meld 8 C:\\a.pdf ", 1, 0, 1},
      {L"convert 11 C:\\in\\a.doc|", 1, 0, 0},
      {L"Batch 3 C:\\x", 1, 0, 0},
      {L"", 0, 0, 0},
  };
  for (const Case& c : cases) {
    sinks_.convert.clear();
    sinks_.meld.clear();
    EXPECT_EQ(c.result, Line(c.text)) << testsupport::Narrow(c.text);
    EXPECT_EQ(c.convert, sinks_.convert.size()) << testsupport::Narrow(c.text);
    EXPECT_EQ(c.meld, sinks_.meld.size()) << testsupport::Narrow(c.text);
    // The sink receives the whole command line, keyword included.
    if (c.convert) EXPECT_EQ(c.text, sinks_.convert[0]);
    if (c.meld) EXPECT_EQ(c.text, sinks_.meld[0]);
  }
}

TEST_F(CopyData, HostileDataHasNoEffect) {
  testsupport::TempDir work;
  sinks_.workFolder = work.Path();
  std::vector<uint8_t> status = Record(sinks_.jobId, 0, 1);
  // Records shorter than their layout.
  EXPECT_EQ(1, handler_.Handle(kCopyDataPrintStatus, status.data(), 100));
  // One byte short of a full runner record is enough for it to be dropped.
  EXPECT_EQ(1, handler_.Handle(kCopyDataRunnerMessage, Record(0, 7, 11).data(), kStatusRecordBytes - 1));
  // Estimator records shorter than the 40 bytes their fields span are dropped.
  EXPECT_EQ(1, handler_.Handle(kCopyDataEstimator, Bytes({1}).data(), 39));
  // Other sub-kinds of both record kinds.
  EXPECT_EQ(1, Send(0x10002, status));
  // An unknown sub-kind is still answered with 1 and otherwise ignored.
  EXPECT_EQ(1, Send(0x20003, Record(0, 7, 11)));
  // No data at all.
  EXPECT_EQ(0, handler_.Handle(kCopyDataPrintStatus, nullptr, kStatusRecordBytes));
  // Missing data is answered with 0 whatever the size claims.
  EXPECT_EQ(0, handler_.Handle(0, nullptr, 64));
  // A command line not terminated inside its data.
  std::wstring line = L"Meld 8 C:\\a.pdf ";
  // A command line counts only if a terminator lies inside the byte count. Without one the line is
  // refused with 0.
  EXPECT_EQ(0, handler_.Handle(0, line.c_str(), static_cast<DWORD>(line.size() * sizeof(wchar_t))));
  // One byte is less than a single wide character, so it is also refused.
  EXPECT_EQ(0, handler_.Handle(0, line.c_str(), 1));

  EXPECT_TRUE(sinks_.pages.empty());
  EXPECT_TRUE(sinks_.messages.empty());
  EXPECT_TRUE(sinks_.meld.empty());
  EXPECT_TRUE(sinks_.estimator.calls.empty());
  EXPECT_FALSE(progress_.HasRunnerResult());
  // None of the malformed records wrote Message.ini, even though a work folder was set.
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((work / L"Message.ini").c_str()));
}

TEST_F(CopyData, TextsAreReadWithinTheirRecord) {
  // A text that fills all 260 units without a terminator is cut there.
  std::vector<uint8_t> record = Record(0, 0, 3, std::wstring(kStatusTextChars, L'x'));
  // Runner type 3 passes its text on. The text is read only up to kStatusTextChars units, so the
  // record's end bounds it.
  Send(kCopyDataRunnerMessage, record);
  ASSERT_EQ(1u, sinks_.messages.size());
  EXPECT_EQ("3 " + std::string(kStatusTextChars, 'x'), sinks_.messages[0]);
}

// A command line arriving while another is being handled is answered with 1 at once, but it is
// applied only after the first one returns, in the order it arrived.
TEST_F(CopyData, ACommandLineDuringAnotherFollowsIt) {
  std::vector<std::wstring> order;
  sinks_.onConvert = [&](const wchar_t* text) {
    order.push_back(text);
    // The page's modal prompt lets other messages in.
    if (order.size() == 1) {
      // Sent from inside the first line's sink, the way a modal prompt on the page would let them
      // in.
      EXPECT_EQ(1, Line(L"Convert 2 C:\\b|"));
      EXPECT_EQ(1, Line(L"Convert 2 C:\\c|"));
      // The queued lines have not run yet while the first is still in its sink.
      EXPECT_EQ(1u, order.size()) << "not handled inside the first";
    }
  };
  EXPECT_EQ(1, Line(L"Convert 2 C:\\a|"));
  EXPECT_EQ((std::vector<std::wstring>{L"Convert 2 C:\\a|", L"Convert 2 C:\\b|", L"Convert 2 C:\\c|"}), order);
}

}  // namespace
