// The hand-off between the host's thread and the worker.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "plainprint_host.h"
#include "text_parameters.h"
#include "typesetter.h"

using pptest::Options;
using pptest::Typeset;

namespace {

// Several pages of text lines, with escapes, tabs and long words.
// Vertical text adds ideographs, symbols and quotes (in GBK).
std::string PagesOfText(int lines, bool vertical = false) {
  const std::string wide = vertical ? pptest::Utf8ToAnsi("竖排，“引号”、「括号」。") : "";
  std::string text;
  for (int i = 0; i < lines; ++i) {
    text += "Line " + std::to_string(i) + "\tof (some) text with a \\ backslash" + wide;
    // Every seventh line gets 120 'w's, more than a line holds, so the word must wrap.
    if (i % 7 == 0) text += std::string(120, 'w');
    text += "\r\n";
  }
  return text;
}

}  // namespace

// For both orientations and two read patterns, pulls through a 260-byte buffer must give pieces of
// 2 to 260 bytes, each ending in CRLF. After date masking, their concatenation must equal the
// output of a 64 KiB pull and of a 1 MiB pull.
TEST(HandOff, SmallBuffersEndOnLineEndsAndMatchOneLargePull) {
  for (int vertical : {0, 1})
    for (std::vector<int> chunks : {std::vector<int>{}, std::vector<int>{1, 7, 300}}) {
      SCOPED_TRACE(vertical ? "vertical" : "horizontal");
      const std::string text = PagesOfText(400, vertical != 0);
      auto layout = [vertical](plugin::TextPlugInParameters* p) { p->LYINGDOWN = vertical; };
      Options small;
      small.params = layout;
      small.buffer = 260;
      small.chunks = chunks;
      Options large;
      large.params = layout;
      large.chunks = chunks;
      Options huge = large;  // room for the worker to write into directly
      huge.buffer = 1 << 20;
      pptest::Result a = Typeset(text, small);
      pptest::Result b = Typeset(text, large);
      EXPECT_EQ(pptest::MaskDate(Typeset(text, huge).ps), pptest::MaskDate(b.ps));
      ASSERT_GT(a.pieces.size(), 100u);
      for (const std::string& piece : a.pieces) {
        ASSERT_LE(piece.size(), 260u);
        ASSERT_GE(piece.size(), 2u);
        ASSERT_EQ(piece.substr(piece.size() - 2), "\r\n");
      }
      EXPECT_EQ(pptest::MaskDate(a.ps), pptest::MaskDate(b.ps));
      // Zero means every callback ran while the host thread was inside a pull or close.
      EXPECT_EQ(a.callsOutsideWait, 0);
      EXPECT_EQ(b.callsOutsideWait, 0);
      EXPECT_EQ(a.bytesReported, static_cast<long long>(text.size()));
      // Every page but the one on which the text ends reports its progress.
      int pages = pptest::PageCount(a.ps);
      ASSERT_GT(pages, 5);
      ASSERT_EQ(a.pagesReported.size(), static_cast<size_t>(pages - 1));
      for (int i = 0; i < pages - 1; ++i) EXPECT_EQ(a.pagesReported[i], i + 1);
      // The trailer's page count must equal the number of %%Page comments.
      EXPECT_NE(a.ps.find("%%Pages: " + std::to_string(pages) + "\r\n%%EOF\r\n"), std::string::npos);
    }
}

// Runs 1000 conversions and closes each after 0, 3, 6 or 9 pulls (i%4*3). Reads are capped at 1,
// 998, 1995, 2992 or 3989 bytes (1 + i%5*997). The feeds stay alive, so a callback arriving after
// close would still be counted. After a 200 ms wait, no feed's call count may have grown since its
// close returned.
TEST(HandOff, NoCallbackAfterCloseReturns) {
  const pptest::Exports& e = pptest::Plain();
  const std::string text = PagesOfText(150);
  std::vector<std::unique_ptr<pptest::CFeed>> feeds;
  std::vector<int> callsAtClose;
  for (int i = 0; i < 1000; ++i) {
    feeds.emplace_back(new pptest::CFeed(text, {static_cast<int>(1 + i % 5 * 997)}));
    pptest::CFeed& feed = *feeds.back();
    plugin::TextPlugInParameters params;
    e.setDefaults(&params);
    void* h = e.initialize(&params, nullptr, &pptest::CFeed::Read, &feed, nullptr);
    e.setEstimate(h, &feed);
    ASSERT_NE(e.setPaperSize(h, 210, 297), nullptr);
    char buffer[260];
    for (int pull = 0; pull < i % 4 * 3; ++pull) {
      int size = sizeof buffer;
      feed.hostWaiting = true;
      int result = e.pull(h, buffer, &size);
      feed.hostWaiting = false;
      // Nine 260-byte pulls of 150 lines never reach the end, so each must return 0.
      ASSERT_EQ(result, 0);
    }
    feed.hostWaiting = true;
    e.close(h);
    feed.hostWaiting = false;
    callsAtClose.push_back(feed.calls.load());
  }
  Sleep(200);
  for (size_t i = 0; i < feeds.size(); ++i) {
    EXPECT_EQ(feeds[i]->calls.load(), callsAtClose[i]) << i;
    EXPECT_EQ(feeds[i]->callsOutsideWait.load(), 0) << i;
  }
}

// Estimate objects set before the paper size is set are taken over by the typesetter, and null
// does not replace the stored one. One set afterwards is never called. The 9 bytes reported are
// the length of "some text".
TEST(HandOff, EstimateIsTakenOverWhenTheWorkerStarts) {
  const pptest::Exports& e = pptest::Plain();
  pptest::CFeed feed("some text", {});
  pptest::CFeed late("", {});
  plugin::TextPlugInParameters params;
  e.setDefaults(&params);
  void* h = e.initialize(&params, nullptr, &pptest::CFeed::Read, &feed, nullptr);
  e.setEstimate(h, &feed);
  e.setEstimate(h, nullptr);  // keeps the stored object
  ASSERT_NE(e.setPaperSize(h, 210, 297), nullptr);
  e.setEstimate(h, &late);  // too late for the typesetter
  std::vector<char> buffer(65536);
  int size = 65536;
  feed.hostWaiting = true;
  while (e.pull(h, buffer.data(), &size) == 0) size = 65536;
  e.close(h);
  EXPECT_EQ(feed.bytesReported, 9);
  EXPECT_EQ(late.calls.load(), 0);
}

namespace {

// A reader that delivers lines of text and runs out of memory on its n-th
// call, as the decoding does when an allocation fails.
struct FailingInput {
  // The 1-based read call that throws.
  int failAt;
  int calls = 0;
};

// Fills the offered room with whole copies of a 30-byte line, so 100 bytes of room take 3 copies,
// 90 bytes. It never reports an end, so only the thrown bad_alloc ends the conversion.
int FailingReader(plainprint::CTypesetter* t, char* buffer, int* size) {
  auto* input = static_cast<FailingInput*>(t->readContext);
  if (++input->calls == input->failAt) throw std::bad_alloc();
  const std::string line = "a line of text to fill pages\r\n";
  int n = 0;
  while (n + static_cast<int>(line.size()) <= *size) {
    memcpy(buffer + n, line.data(), line.size());
    n += static_cast<int>(line.size());
  }
  *size = n;
  return 0;
}

}  // namespace

// A reader that throws on its first, second or fortieth call must make a pull return kPullFailed.
// The collected output must then lack %%EOF, and every later pull must fail again with size 0. The
// cap of 100000 pulls keeps a run that never fails from hanging.
TEST(HandOff, AFailureInTheWorkerFailsThePullAndSparesTheHost) {
  plugin::TextPlugInParameters params;
  plugin::SetTextParametersToDefault(&params);
  for (int failAt : {1, 2, 40}) {
    SCOPED_TRACE(failAt);
    FailingInput input{failAt};
    plainprint::CTypesetter* t = plainprint::CreateTypesetter(nullptr, &input, &params, nullptr, 210, 297);
    ASSERT_NE(t, nullptr);
    // Replaced before the start, so the worker reads through FailingReader with &input as its
    // context.
    t->reader = FailingReader;
    ASSERT_TRUE(plainprint::StartTypesetter(t));
    std::vector<char> buffer(4096);
    int result = 0, pulls = 0;
    std::string ps;
    while (result == 0 && pulls < 100000) {
      int size = static_cast<int>(buffer.size());
      result = plainprint::PullData(t, buffer.data(), &size);
      ps.append(buffer.data(), size);
      ++pulls;
    }
    EXPECT_EQ(result, kPullFailed);
    EXPECT_EQ(ps.find("%%EOF"), std::string::npos);  // an incomplete document never passes for a whole one
    for (int size : {4096, 10}) {  // and it stays failed
      EXPECT_EQ(plainprint::PullData(t, buffer.data(), &size), kPullFailed);
      EXPECT_EQ(size, 0);
    }
    plainprint::DestroyTypesetter(t);
  }
}
