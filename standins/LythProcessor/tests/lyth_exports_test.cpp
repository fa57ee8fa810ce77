// The library as Bookloom meets it: exports, slots, font files, failures on
// demand and the call log.
#include <gtest/gtest.h>

#include "lyth_test_support.h"
#include "test_support.h"

using namespace lythtest;
using testsupport::StandinLog;

namespace {

// SetUp writes no metrics control, so each test picks its settings through Control. The
// environment variable leads the library to the temporary folder that holds the control settings
// and the call log.
class LythLibrary : public ::testing::Test {
 protected:
  void SetUp() override { SetEnvironmentVariableW(L"TAVIK_STANDIN_DIR", dir_.Path().c_str()); }
  // Clears the variable so that a later test does not use this fixture's folder.
  void TearDown() override { SetEnvironmentVariableW(L"TAVIK_STANDIN_DIR", nullptr); }
  void Control(const std::string& key, const std::string& value) {
    testsupport::SetStandinControl(dir_.Path(), L"LythProcessor", key, value);
  }
  // Tests compare log entries by position, so any extra or missing call shifts every later entry.
  std::vector<std::string> Log() { return StandinLog(dir_.Path(), L"LythProcessor"); }

  testsupport::TempDir dir_;
};

// 1767 × 16 / 2048 = 13.8047: the glyph's font units scaled to size 16 over the em. The second M
// starts exactly where the first ends. The CJK glyph's advance equals its size of 14.67.
TEST_F(LythLibrary, MeasuresWithTheFontFiles) {
  std::wstring sans = SystemFont(L"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  std::wstring hei = SystemFont(L"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc");
  // SystemFont answers empty for an absent file, and the test is then skipped rather than failed.
  if (sans.empty() || hei.empty()) GTEST_SKIP() << "fonts-dejavu-core or fonts-wqy-microhei not installed";
  Feeder feeder{Text(1, L"MM", 16, 20, sans), Text(3, L"中", 14.67, 20, hei)};
  Laid laid = LayOut(feeder, 500);
  ASSERT_EQ(laid.status, kLayoutDone);
  ASSERT_EQ(laid.items.size(), 3u);
  EXPECT_NEAR(laid.items[0].advance, 13.8047, 1e-4);
  EXPECT_DOUBLE_EQ(laid.items[0].advance, 1767 * 16 / 2048.0);
  EXPECT_DOUBLE_EQ(laid.items[1].x, 1767 * 16 / 2048.0);
  EXPECT_DOUBLE_EQ(laid.items[2].advance, 14.67);
}

// The directory record holds tag, checksum, offset and length, so +8 is the offset field. Setting
// it to 0x10000 points the hmtx table past the end of the small built file. The other file keeps
// only the first half of the font.
TEST_F(LythLibrary, UnusableFontFilesFailTheLayout) {
  std::string good = BuildFont(FontSpec());
  std::string pastEnd = good;
  PutU32(&pastEnd, DirectoryRecord(pastEnd, "hmtx") + 8, 0x10000);
  testsupport::WriteFileBytes(dir_ / L"truncated.ttf", good.substr(0, good.size() / 2));
  testsupport::WriteFileBytes(dir_ / L"pastend.ttf", pastEnd);
  std::vector<std::wstring> paths = {dir_ / L"truncated.ttf", dir_ / L"pastend.ttf"};
  // Logging starts before the first layout, so that its LayoutBlock entry can be read below.
  Control("log", "1");
  std::wstring woff = testsupport::SourceDir() +
                      L"..\\shared\\testdata\\epub-w3c\\cnt-css-fonts_woff\\EPUB\\fonts\\Pacifico.woff";
  // Without the publication files, the two built files are still tested instead of skipping the
  // whole test.
  if (testsupport::FileExists(woff)) paths.push_back(woff);
  else std::printf("test publications not found: the WOFF case is left out\n");
  for (const std::wstring& path : paths) {
    SCOPED_TRACE(testsupport::Narrow(path));
    // Run 1 has a usable font, yet the whole layout fails and returns no items at all.
    Feeder feeder{Text(1, L"ab", 10, 12), Text(3, L"cd", 10, 12, path)};
    Laid laid = LayOut(feeder, 100);
    EXPECT_EQ(laid.status, kLayoutFailed);
    EXPECT_TRUE(laid.items.empty());
  }
  // Entry 2 follows the create and SetLayoutBox entries of the first layout, so it gives the
  // reason for the truncated file.
  EXPECT_NE(Log()[2].find("LayoutBlock unreadable font"), std::string::npos);
}

// One path names a file that does not exist and the other is empty. Both are measured the same
// way.
TEST_F(LythLibrary, MissingFontsAreMeasuredWithTheFallback) {
  Feeder feeder{Text(1, L"AB", 10, 12, L"F:\\Windows\\Fonts\\simsun.ttc"), Text(3, L"A", 10, 12, L"")};
  Laid fixed = LayOut(feeder, 100);
  EXPECT_EQ(fixed.status, kLayoutDone);
  EXPECT_EQ(fixed.items[1].x, 5);  // the fixed metrics without a fallback font

  testsupport::WriteFileBytes(dir_ / L"fallback.ttf", BuildFont(FontSpec()));
  Control("fallback", testsupport::Narrow(dir_ / L"fallback.ttf"));
  // 'A' is 600 units, so 6 at size 10, and 'B' then starts at 6. The second run's 'A' starts at 6
  // + 7 = 13 and is 6 wide. Ascent 8 plus descent 2 leave 2 px of a 12 px line, so 1 px goes above
  // and the baseline is 1 + 8 = 9.
  Laid fallback = LayOut(feeder, 100);
  EXPECT_EQ(fallback.status, kLayoutDone);
  EXPECT_DOUBLE_EQ(fallback.items[1].x, 6);    // 'A': 600 of 1000 units at size 10
  EXPECT_DOUBLE_EQ(fallback.items[2].x, 13);   // 'B': 700
  EXPECT_DOUBLE_EQ(fallback.items[2].advance, 6);
  // Ascent and descent of the font: 800 and 200 units, in a 12 px line.
  EXPECT_DOUBLE_EQ(fallback.items[0].baseline, 9);

  // Forcing fixed metrics overrides the fallback font that is still configured.
  Control("metrics", "fixed");
  Laid forced = LayOut(feeder, 100);
  EXPECT_EQ(forced.items[1].x, 5);
}

// The log option is on before LP_Initialize, so even a folder that does not exist is recorded. No
// SetLayoutBox is called here, so none appears in the expected log.
TEST_F(LythLibrary, FailuresOnDemandAndTheCallLog) {
  Control("log", "1");
  LP_Initialize(L"Z:\\no\\such\\folder\\");
  Control("create", "null");
  const double page[4] = {0, 0, 600, 800};
  Feeder feeder{Text(1, L"ab", 10, 12)};
  EXPECT_EQ(CreateHTMLBlockProcessor(page, 0, 0, &feeder, &Feeder::Pull, 0), nullptr);
  // "yes" lifts the refusal; "layout" set to "0" makes LayoutBlock fail, and no result is given
  // afterwards.
  Control("create", "yes");
  Control("layout", "0");
  ILythBlockProcessor* p = CreateHTMLBlockProcessor(page, 0, 0, &feeder, &Feeder::Pull, 0);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->LayoutBlock(), kLayoutFailed);
  EXPECT_EQ(p->GetLayoutResult(), nullptr);
  DestroyHTMLBlockProcessor(p);
  LP_Destroy();
  // The second LP_Destroy is logged like the first.
  LP_Destroy();
  EXPECT_EQ(Log(), (std::vector<std::string>{
                       "LP_Initialize Z:\\no\\such\\folder\\",
                       "CreateHTMLBlockProcessor box=0,0,600,800 -> null",
                       "CreateHTMLBlockProcessor box=0,0,600,800 -> set",
                       "LayoutBlock refused -> 0",
                       "GetLayoutResult -> null",
                       "DestroyHTMLBlockProcessor",
                       "LP_Destroy",
                       "LP_Destroy",
                   }));
}

// Control settings persist across iterations, and only the last one turns logging on. The log
// therefore holds only the third pass, and the file must be absent after the first two. "Close
// read=11" counts the 11 items the walk read.
TEST_F(LythLibrary, OneBlockAsTheEngineWalksIt) {
  // Unasked, or told "log=0", the library writes no call log.
  for (const char* log : {"", "0", "1"}) {
    if (*log) Control("log", log);
    LP_Initialize(nullptr);
    Feeder feeder{Text(1, L"abcde fghij", 20, 24)};
    Laid laid = LayOut(feeder, 50);
    EXPECT_EQ(laid.items.size(), 11u);
    EXPECT_EQ(*log == '1', testsupport::FileExists(dir_ / L"LythProcessor.log")) << log;
  }
  EXPECT_EQ(Log(), (std::vector<std::string>{
                       "LP_Initialize (null)",
                       "CreateHTMLBlockProcessor box=0,0,600,800 -> set",
                       "SetLayoutBox 0,0,50,1.79769e+308",
                       "LayoutBlock runs=1 items=11 lines=2 height=48 -> 1",
                       "GetLayoutResult -> set",
                       "GetHeight -> 48",
                       "Rewind",
                       "Close read=11",
                       "DestroyHTMLBlockProcessor",
                   }));
}

TEST_F(LythLibrary, ANewLayoutReplacesAnUnclosedResult) {
  Control("metrics", "fixed");
  const double page[4] = {0, 0, 600, 800};
  Feeder first{Text(1, L"abc", 10, 12)};
  ILythBlockProcessor* p = CreateHTMLBlockProcessor(page, 0, 0, &first, &Feeder::Pull, 0);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->LayoutBlock(), kLayoutDone);
  ILythLayoutResult* r = p->GetLayoutResult();
  ASSERT_TRUE(r);
  r->Rewind();
  ASSERT_TRUE(r->MoveNext());
  // The result is left unclosed in the middle of the walk, to show that a new layout starts a
  // fresh cursor.
  ASSERT_TRUE(r->MoveNext());  // left open in the middle of the walk
  // Pull has served every run, so without the restart the second layout would get an empty feed.
  first.Restart();
  EXPECT_EQ(p->LayoutBlock(), kLayoutDone);
  r = p->GetLayoutResult();
  EXPECT_EQ(r->GetItemCount(), 3);
  BlockItemRecord item;
  EXPECT_FALSE(r->GetItem(&item));  // the cursor starts before the first item again
  r->Rewind();
  int seen = 0;
  while (r->MoveNext()) {
    ASSERT_TRUE(r->GetItem(&item));
    EXPECT_EQ(item.id, 1 + seen++);
  }
  EXPECT_EQ(seen, 3);
  EXPECT_FALSE(r->MoveNext());
  EXPECT_FALSE(r->GetItem(&item));
  BlockLineRecord line;
  EXPECT_FALSE(r->GetItemLine(&line));
  // The unused slots answer 0.
  EXPECT_EQ(r->Slot2() + r->Slot3() + r->Slot7(), 0);
  EXPECT_EQ(p->Slot2() + p->Slot3() + p->Slot4() + p->Slot5() + p->Slot6(), 0);
  DestroyHTMLBlockProcessor(p);
  // Destroying a null processor is accepted.
  DestroyHTMLBlockProcessor(nullptr);
}

// With no runs, the layout still succeeds, with height 0 and no items.
TEST_F(LythLibrary, AnEmptyFeedLaysOutNothing) {
  Feeder feeder;
  Laid laid = LayOut(feeder, 100);
  EXPECT_EQ(laid.status, kLayoutDone);
  EXPECT_TRUE(laid.items.empty());
  EXPECT_EQ(laid.height, 0);
}

}  // namespace
