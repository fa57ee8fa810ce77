// The batch page's decisions without a window: the refusals of a new pair,
// the mappings left without a pair, the selection after removal.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "BatchPageModel.h"

namespace {

// Folders that exist and folders that can be written, by text.
class FakeProbe : public IBatchFolderProbe {
 public:
  // Lookups match the exact text, so a path must be listed here with the case the test passes;
  // "D:\\Work" exists but "D:\\work" does not.
  std::set<std::wstring> existing, writable;
  bool FolderExists(const wchar_t* folder) override { return existing.count(folder) > 0; }
  bool IsFolderWritable(const wchar_t* folder) override { return writable.count(folder) > 0; }
};

// Each case runs against the same probe and the same already-listed source C:\in, so the expected
// text shows which check wins. "C:\\in\\sub" is missing from the probe yet expects 318, not 291,
// so nesting is checked before existence. An empty template with a too-long output still expects
// 32824, so the length check comes before the empty-template Ignore.
TEST(BatchPairChecks, RefusalsComeInTheirOrder) {
  FakeProbe probe;
  probe.existing = {L"C:\\in2", L"C:\\out", L"C:\\work", L"C:\\work\\out", L"C:\\ro", L"D:\\Work", L"D:\\work\\out"};
  probe.writable = {L"C:\\out", L"C:\\work\\out", L"D:\\work\\out"};
  // 260 characters: three for "C:\" and 257 letters.
  const std::wstring longSource = L"C:\\" + std::wstring(257, L'a');
  struct Case {
    std::wstring source, output, templ;
    PairCheck::Verdict verdict;
    UINT text;
    std::wstring prefix;
    // owned and folderCaption are compared only for refusals.
    bool owned, folderCaption;
  } cases[] = {
      {L"C:\\in2", L"C:\\out", L"LUMX", PairCheck::Accept, 0, L"", true, false},
      {L"C:\\in\\sub", L"C:\\out", L"LUMX", PairCheck::Refuse, 318, L"", false, false},
      // Folders compare without case: nesting too.
      {L"C:\\IN\\sub", L"C:\\out", L"LUMX", PairCheck::Refuse, 318, L"", false, false},
      {L"D:\\Work", L"D:\\work\\out", L"LUMX", PairCheck::Refuse, 319, L"", false, false},
      {L"C:\\IN", L"C:\\out", L"LUMX", PairCheck::Refuse, 318, L"", false, false},
      {L"C:\\work", L"C:\\work\\out", L"LUMX", PairCheck::Refuse, 319, L"", false, false},
      {L"Q:\\in2", L"C:\\out", L"LUMX", PairCheck::Refuse, 291, L"", true, true},
      {L"C:\\in2", L"Q:\\out", L"LUMX", PairCheck::Refuse, 291, L"", true, true},
      {L"C:\\in2", L"C:\\out", L"", PairCheck::Ignore, 0, L"", true, false},
      {L"", L"C:\\out", L"LUMX", PairCheck::Ignore, 0, L"", true, false},
      {longSource, L"C:\\out", L"LUMX", PairCheck::Refuse, 32824, longSource, true, false},
      {L"C:\\in2", longSource, L"", PairCheck::Refuse, 32824, longSource, true, false},
      {L"C:\\in2", L"C:\\ro", L"LUMX", PairCheck::Refuse, 322, L"C:\\ro", true, true},
  };
  for (const Case& c : cases) {
    PairCheck check = CheckNewPair(c.source.c_str(), c.output.c_str(), c.templ.c_str(), {L"C:\\in"}, &probe);
    SCOPED_TRACE(c.source + L" " + c.output);
    EXPECT_EQ(c.verdict, check.verdict);
    EXPECT_EQ(c.text, check.text);
    // prefix carries the path that was refused for the long and read-only cases and stays empty
    // otherwise.
    EXPECT_EQ(c.prefix, check.prefix.Str());
    if (c.verdict == PairCheck::Refuse) {
      EXPECT_EQ(c.owned, check.owned);
      EXPECT_EQ(c.folderCaption, check.folderCaption);
    }
  }
}

// StaleMappings gives the indexes of stored mappings that have no equal pair. Mapping 0 matches
// pairs[0] with folders and template compared without case, mapping 1 has no pair, mapping 2
// differs in template and mapping 3 differs in format (0 against 1), so the result is {1, 2, 3}.
// With no pairs at all, every index comes back.
TEST(BatchPairChecks, StaleMappingsAreThoseWithoutAnEqualPair) {
  CBatchSettings settings;
  settings.AddMapping(MakePair(L"C:\\a", L"C:\\x", L"LUMX", 1).release());
  settings.AddMapping(MakePair(L"C:\\b", L"C:\\x", L"LUMX", 1).release());
  settings.AddMapping(MakePair(L"C:\\c", L"C:\\x", L"LUMX", 1).release());
  settings.AddMapping(MakePair(L"C:\\d", L"C:\\x", L"LUMX", 0).release());
  std::vector<std::unique_ptr<CDirTemplateItem>> pairs;
  pairs.push_back(MakePair(L"c:\\A", L"C:\\X", L"lumx", 1));   // equal ignoring case
  pairs.push_back(MakePair(L"C:\\c", L"C:\\x", L"Other", 1));  // another template
  pairs.push_back(MakePair(L"C:\\d", L"C:\\x", L"LUMX", 1));   // another format
  EXPECT_EQ((std::vector<int>{1, 2, 3}), StaleMappings(settings, pairs));
  pairs.clear();
  EXPECT_EQ((std::vector<int>{0, 1, 2, 3}), StaleMappings(settings, pairs));
}

// The 200-character template is cut to 127, and the last argument lands in LUMXTemplate.
TEST(BatchPairChecks, NewPairKeeps127TemplateCharacters) {
  auto pair = MakePair(L"C:\\a", L"C:\\b", std::wstring(200, L't').c_str(), 1);
  EXPECT_EQ(127u, wcslen(pair->Template));
  EXPECT_EQ(1, pair->LUMXTemplate);
}

// Each case is the first removed row and the rows left. Row 2 of 3 still exists and keeps the
// selection. Row 2 of 2 is past the end and falls back to 0. An empty list gives -1.
TEST(BatchPairChecks, SelectionAfterRemoval) {
  struct Case {
    int first, remaining, expected;
  } cases[] = {{2, 3, 2}, {2, 2, 0}, {0, 0, -1}, {0, 4, 0}};
  for (const Case& c : cases) EXPECT_EQ(c.expected, SelectionAfterRemoval(c.first, c.remaining)) << c.first;
}

}  // namespace
