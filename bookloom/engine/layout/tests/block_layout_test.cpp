// One block through LythProcessor.dll as the line placement drives it: the
// strict pass, the lenient retry, and the walk of the items.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "block_layout.h"
#include "test_support.h"

namespace {

// A feeder whose strict pass names an unusable font file and whose lenient
// pass leaves it out, as the engine does with a book's embedded faces.
struct Feeder {
  // Feeder state: `text` is the one run every pass pulls; `strict` picks `strictFont` or
  // `lenientFont` for that run; `pulled` limits each load to a single run; `loads` records the
  // strictness of each Load in call order, so a test can check the sequence of passes.
  std::wstring text = L"abc def";
  std::wstring strictFont, lenientFont;
  bool strict = true;
  bool pulled = false;
  std::vector<bool> loads;

  // The loader LayoutBlock receives calls this once per pass; clearing `pulled` lets the next pass
  // pull the run again.
  void Load(bool s) {
    loads.push_back(s);
    strict = s;
    pulled = false;
  }
  // `context` is the Feeder handed to Create. After the first run of a load this returns false,
  // which ends the pass. The run starts from a reset record with id 10, and the tests expect the
  // seven characters of "abc def" to come back as items 10 to 16.
  static bool LYTH_CALL Pull(void* context, BlockRunRecord* run) {
    Feeder* f = static_cast<Feeder*>(context);
    if (f->pulled) return false;
    f->pulled = true;
    ResetBlockRunRecord(run);
    run->id = 10;
    run->text = f->text.c_str();
    run->fontPath = (f->strict ? f->strictFont : f->lenientFont).c_str();
    run->fontSize = 10;
    run->lineHeight = 12;
    return true;
  }
};

class BlockLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    // Points the layout library's control and log files at this test's temporary directory, then
    // asks for fixed metrics and for logging, which the expected log below relies on.
    SetEnvironmentVariableW(L"TAVIK_STANDIN_DIR", dir_.Path().c_str());
    testsupport::SetStandinControl(dir_.Path(), L"LythProcessor", "metrics", "fixed");
    testsupport::SetStandinControl(dir_.Path(), L"LythProcessor", "log", "1");
    // Writes 208 bytes (an 8-byte header and 200 zero bytes). The strict pass names this file as
    // its font, and the expected log reports it as unreadable with result 0.
    testsupport::WriteFileBytes(dir_ / L"face.woff", std::string("wOFF\0\1\0\0", 8) + std::string(200, '\0'));
    feeder_.strictFont = dir_ / L"face.woff";
  }
  void TearDown() override { SetEnvironmentVariableW(L"TAVIK_STANDIN_DIR", nullptr); }
  std::vector<std::string> Log() { return testsupport::StandinLog(dir_.Path(), L"LythProcessor"); }
  // Each pass LayoutBlock starts calls this with its strictness, which forwards it to the feeder's
  // Load.
  FeederLoad Loader() {
    return [this](bool strict) { feeder_.Load(strict); };
  }

  testsupport::TempDir dir_;
  Feeder feeder_;
};

// Expects a strict pass, then a lenient pass after the strict one fails. The second pass places
// seven items on two lines of the 12 px line height, so the height is 24 and the tops are 0 for
// the first four items and 12 for the last three.
TEST_F(BlockLayout, AFailedStrictPassIsRetriedLeniently) {
  CBLBlockProcessor* processor = CBLBlockProcessor::Create(600, 800, &feeder_, &Feeder::Pull);
  ASSERT_TRUE(processor);
  BlockLayoutOutcome outcome;
  // The 20 is the layout width; the log shows it as the box 0,0,20 with an unbounded height of
  // DBL_MAX.
  ASSERT_TRUE(LayoutBlock(processor->Get(), 20, Loader(), &outcome));
  EXPECT_EQ(feeder_.loads, (std::vector<bool>{true, false}));
  EXPECT_TRUE(outcome.result);
  EXPECT_EQ(outcome.itemCount, 7);
  EXPECT_EQ(outcome.height, 24);  // "abc " and "def" in 20 px

  std::vector<int> ids, lines;
  EXPECT_EQ(WalkBlockLayout(processor->Get(),
                            [&](const BlockItemRecord& item, const BlockLineRecord& line) {
                              ids.push_back(item.id);
                              lines.push_back(int(line.top));
                            }),
            7);
  EXPECT_EQ(ids, (std::vector<int>{10, 11, 12, 13, 14, 15, 16}));
  EXPECT_EQ(lines, (std::vector<int>{0, 0, 0, 0, 12, 12, 12}));
  delete processor;

  std::string unreadable = "LayoutBlock unreadable font " + testsupport::Narrow(feeder_.strictFont) + " -> 0";
  // The expected order: the box is set, the strict layout fails and leaves no result, the lenient
  // layout succeeds, height and item count are read, and the walk rewinds and closes after reading
  // all seven items.
  EXPECT_EQ(Log(), (std::vector<std::string>{
                       "CreateHTMLBlockProcessor box=0,0,600,800 -> set",
                       "SetLayoutBox 0,0,20,1.79769e+308",
                       unreadable,
                       "GetLayoutResult -> null",
                       "LayoutBlock runs=1 items=7 lines=2 height=24 -> 1",
                       "GetLayoutResult -> set",
                       "GetHeight -> 24",
                       "GetItemCount -> 7",
                       "GetLayoutResult -> set",
                       "Rewind",
                       "Close read=7",
                       "DestroyHTMLBlockProcessor",
                   }));
}

TEST_F(BlockLayout, TwoFailuresPlaceNothing) {
  // With this control every layout call fails, so both passes fail.
  testsupport::SetStandinControl(dir_.Path(), L"LythProcessor", "layout", "0");
  CBLBlockProcessor* processor = CBLBlockProcessor::Create(600, 800, &feeder_, &Feeder::Pull);
  ASSERT_TRUE(processor);
  BlockLayoutOutcome outcome;
  // Preset to 5 so the test can show that a failed LayoutBlock resets the count to 0.
  outcome.itemCount = 5;
  EXPECT_FALSE(LayoutBlock(processor->Get(), 100, Loader(), &outcome));
  EXPECT_EQ(feeder_.loads, (std::vector<bool>{true, false}));
  EXPECT_EQ(outcome.result, nullptr);
  EXPECT_EQ(outcome.itemCount, 0);
  // With no result there is nothing to walk, and the walk reports 0 items.
  EXPECT_EQ(WalkBlockLayout(processor->Get(), [](const BlockItemRecord&, const BlockLineRecord&) {}), 0);
  delete processor;
}

TEST_F(BlockLayout, NoProcessorWhenTheLibraryMakesNone) {
  // With this control the library creates no processor, so Create returns null. LayoutBlock on a
  // null processor then returns false before loading the feeder, which leaves `loads` empty.
  testsupport::SetStandinControl(dir_.Path(), L"LythProcessor", "create", "null");
  EXPECT_EQ(CBLBlockProcessor::Create(600, 800, &feeder_, &Feeder::Pull), nullptr);
  BlockLayoutOutcome outcome;
  EXPECT_FALSE(LayoutBlock(nullptr, 100, Loader(), &outcome));
  EXPECT_TRUE(feeder_.loads.empty());
}

}  // namespace
