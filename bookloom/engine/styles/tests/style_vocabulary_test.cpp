/*
 * Tests the style vocabulary's lookups (keywords by group, property ids, named colours and tag
 * records), the wide-string comparison and the default style sheet text. The fixture builds one
 * vocabulary for the whole suite. Each helper passes a std::wstring as a begin/end pointer pair,
 * so a lookup sees exactly the word's characters and no terminator. Entries added by a test
 * (AddKeyword, AddNamedColour) go into that shared instance and stay for later tests. The
 * tag-record test builds its own vocabulary so it can count action deletions when that vocabulary
 * goes out of scope.
 */
#include <gtest/gtest.h>

#include <cwchar>
#include <string>

#include "compare_wide.h"
#include "default_style_sheet.h"
#include "style_vocabulary.h"
#include "test_support.h"

namespace {

class StyleVocabulary : public ::testing::Test {
 protected:
  // The keyword tables are filled once, before any test in the suite looks anything up.
  static void SetUpTestSuite() {
    vocabulary_ = new CBLStyleVocabulary;
    vocabulary_->BuildKeywordTables();
  }
  static void TearDownTestSuite() {
    delete vocabulary_;
    vocabulary_ = nullptr;
  }
  // The query is the half-open range [data, data + size), so a trailing space is part of the word:
  // "bold " fails in group 3 while "bold" gives 7.
  static bool Keyword(const std::wstring& word, int group, int32_t* value) {
    return vocabulary_->LookupKeyword(word.data(), word.data() + word.size(), group, value);
  }
  static int32_t Property(const std::wstring& name) {
    return vocabulary_->LookupPropertyId(name.data(), name.data() + name.size());
  }
  static bool Colour(const std::wstring& name, BLColour* colour) {
    return vocabulary_->LookupColour(name.data(), name.data() + name.size(), colour);
  }
  static CBLStyleVocabulary* vocabulary_;
};
CBLStyleVocabulary* StyleVocabulary::vocabulary_ = nullptr;

TEST_F(StyleVocabulary, KeywordsMatchWholeWordsFoldingOnlyAsciiLetters) {
  // The same word can carry a different value in each group: "fixed" gives 2 in groups 29 and 12
  // but 4 in group 18. "inherit" is found in group 15 but not in 23, and groups 30 and -1 find
  // nothing.
  struct {
    const wchar_t* word;
    int group;
    bool found;
    int32_t value;
  } cases[] = {
      {L"bold", 3, true, 7},        {L"Bold", 3, true, 7},          {L"BOLD", 3, true, 7},
      {L"bold ", 3, false, 0},      {L"bo", 3, false, 0},           {L"lighter", 3, true, 2},
      {L"200", 3, true, 2},         {L"normal", 4, true, 1},        {L"normal", 3, true, 4},
      {L"@IMPORT", 5, true, 4},     {L"@important", 5, true, 4},    {L"none", 7, true, 16},
      {L"line-through", 7, true, 8}, {L"inherit", 15, true, 19},    {L"inherit", 23, false, 0},
      {L"%", 21, true, 6},          {L"PX", 21, true, 4},           {L"lower-latin", 24, true, 10},
      {L"upper-alpha", 24, true, 11}, {L"Sans-Serif", 22, true, 2}, {L"fixed", 29, true, 2},
      {L"fixed", 18, true, 4},      {L"fixed", 12, true, 2},        {L"show", 28, true, 2},
      {L"justify", 1, true, 4},     {L"null", 6, true, 6},          {L"medium", 19, true, 3},
      {L"bold", 30, false, 0},      {L"", 3, false, 0},             {L"bold", -1, false, 0},
      {L"p", 14, false, 0},
  };
  for (const auto& c : cases) {
    // Starts at -1, so a lookup that reports success without writing its value fails the value
    // check.
    int32_t value = -1;
    EXPECT_EQ(c.found, Keyword(c.word, c.group, &value)) << testsupport::Narrow(c.word) << " in " << c.group;
    if (c.found) {
      EXPECT_EQ(c.value, value) << testsupport::Narrow(c.word);
    }
  }
  // Only 'A'..'Z' fold: a non-ASCII capital matches only itself.
  vocabulary_->AddKeyword(9, L"\u00E9t\u00E9", 42);
  int32_t value = 0;
  // Matches because only the ASCII 'T' differs in case from the stored word.
  EXPECT_TRUE(Keyword(L"\u00E9T\u00E9", 9, &value));
  EXPECT_FALSE(Keyword(L"\u00C9t\u00E9", 9, &value));
  // A null range counts as not found.
  EXPECT_FALSE(vocabulary_->LookupKeyword(nullptr, nullptr, 3, &value));
}

TEST_F(StyleVocabulary, PropertyIds) {
  struct {
    const wchar_t* name;
    int32_t id;
  } cases[] = {{L"color", 1},        {L"Margin", 11},    {L"font", 28},         {L"line-height", 35},
               {L"border", 41},      {L"outline", 61},   {L"display", 66},      {L"list-style", 71},
               {L"table-layout", 79}, {L"src", 80},      {L"position", 0},      {L"top", 0},
               {L"z-index", 0},      {L"colour", 0},     {L"", 0}};
  for (const auto& c : cases) EXPECT_EQ(c.id, Property(c.name)) << testsupport::Narrow(c.name);
}

TEST_F(StyleVocabulary, NamedColours) {
  // The count is checked again after "Snow" is re-added, which shows a repeated name replaces its
  // entry rather than adding one.
  EXPECT_EQ(136u, vocabulary_->ColourCount());
  BLColour c{};
  ASSERT_TRUE(Colour(L"LightGrey", &c));
  EXPECT_EQ(255, c.alpha);
  EXPECT_EQ(0xD3, c.red);
  EXPECT_EQ(0xD3, c.green);
  EXPECT_EQ(0xD3, c.blue);
  ASSERT_TRUE(Colour(L"DarkGray", &c));
  EXPECT_EQ(0xA9, c.red);
  ASSERT_TRUE(Colour(L"rebeccapurple", &c) == false);
  // The grey/gray spellings are not paired: "LightGrey" and "DarkGray" resolve, but "lightgray"
  // and "darkgrey" do not.
  for (const wchar_t* absent :
       {L"darkgoldenrod", L"darkgrey", L"darkolivegreen", L"darkslategrey", L"dimgrey", L"grey", L"lightgray",
        L"lightslategrey", L"mediumseagreen", L"slategrey", L"yellowgreen"}) {
    EXPECT_FALSE(Colour(absent, &c)) << testsupport::Narrow(absent);
  }
  // Cyan and Aqua both resolve to red 0, green 255, blue 255.
  BLColour cyan{}, aqua{};
  ASSERT_TRUE(Colour(L"Cyan", &cyan));
  ASSERT_TRUE(Colour(L"Aqua", &aqua));
  EXPECT_EQ(0, cyan.red);
  EXPECT_EQ(255, cyan.green);
  EXPECT_EQ(255, cyan.blue);
  EXPECT_EQ(aqua.blue, cyan.blue);
  ASSERT_TRUE(Colour(L"fuchsia", &c));
  EXPECT_EQ(255, c.red);
  EXPECT_EQ(0, c.green);
  EXPECT_EQ(255, c.blue);
  ASSERT_TRUE(Colour(L"steelblue", &c));
  EXPECT_EQ(0x46, c.red);
  EXPECT_EQ(0x82, c.green);
  EXPECT_EQ(0xB4, c.blue);
  // A repeated name overwrites the earlier value.
  vocabulary_->AddNamedColour(0x123456, L"Snow");
  ASSERT_TRUE(Colour(L"snow", &c));
  EXPECT_EQ(0x12, c.red);
  EXPECT_EQ(0x56, c.blue);
  EXPECT_EQ(136u, vocabulary_->ColourCount());
}

// Test action that bumps a shared counter before freeing itself, so the test can count how many
// actions the vocabulary released.
class CountingAction final : public CBLXMLTagActionBase {
 public:
  CountingAction(int32_t id, int* deleted) : CBLXMLTagActionBase(id), deleted_(deleted) {}
  void DeletingDestructor() override {
    ++*deleted_;
    delete this;
  }

 private:
  int* deleted_;
};

TEST(StyleVocabularyTags, TagRecordsAreCaseInsensitiveAndOwnTheirActions) {
  int deleted = 0;
  {
    CBLStyleVocabulary v;
    v.AddTagRecord(L"body", 7, new CountingAction(7, &deleted));
    v.AddTagRecord(L"p", 3, nullptr);
    // The name matches "body" regardless of case, so the record keeps tag id 7 and this new action
    // is deleted at once, making the count 1.
    v.AddTagRecord(L"BODY", 9, new CountingAction(9, &deleted));  // already there
    EXPECT_EQ(1, deleted);
    for (const wchar_t* name : {L"body", L"BODY", L"Body"}) {
      const BLTagRecord* r = v.FindTagRecord(name);
      ASSERT_NE(nullptr, r);
      EXPECT_EQ(7, r->tagId);
    }
    EXPECT_EQ(nullptr, v.FindTagRecord(L"section"));
    EXPECT_EQ(nullptr, v.FindTagRecord(L""));
    EXPECT_EQ(nullptr, v.FindTagRecord(nullptr));
  }
  // Destroying the vocabulary deletes the remaining "body" action. "p" had no action, so the total
  // is 2.
  EXPECT_EQ(2, deleted);
}

// The third argument turns ASCII case folding on or off. Null sorts before every string, even the
// empty one. With folding, "b" is after "A"; without it, "B" is before "a" in code-unit order. É
// and é stay unequal even with folding.
TEST(CompareWide, EqualityAndOrder) {
  const wchar_t* same = L"x";
  EXPECT_EQ(0, CompareWide(L"ABC", L"abc", true));
  EXPECT_NE(0, CompareWide(L"ABC", L"abc", false));
  EXPECT_EQ(0, CompareWide(same, same, false));
  EXPECT_EQ(0, CompareWide(nullptr, nullptr, true));
  EXPECT_LT(CompareWide(nullptr, L"", true), 0);
  EXPECT_GT(CompareWide(L"", nullptr, true), 0);
  EXPECT_LT(CompareWide(L"ab", L"abc", true), 0);
  EXPECT_GT(CompareWide(L"b", L"A", true), 0);
  EXPECT_LT(CompareWide(L"B", L"a", false), 0);
  EXPECT_NE(0, CompareWide(L"\u00C9", L"\u00E9", true));
}

// The sheet is one line with no CR or LF and 40 brace pairs. It starts at position 0 with the "li"
// rule, so the earlier "previous content" is replaced, and it ends with the "small" rule.
TEST(DefaultStyleSheet, IsOneLineOfFortyRules) {
  CWideString sheet;
  sheet = L"previous content";
  LoadDefaultStyleSheet(&sheet);
  std::wstring text(sheet.GetText(), static_cast<size_t>(sheet.GetLength()));
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(std::wstring::npos, text.find_first_of(L"\r\n"));
  size_t open = 0, close = 0;
  for (wchar_t c : text) {
    open += c == L'{';
    close += c == L'}';
  }
  EXPECT_EQ(40u, open);
  EXPECT_EQ(40u, close);
  EXPECT_EQ(0u, text.find(L"li {display: list-item}"));
  for (const wchar_t* rule :
       {L"td, th {display: table-cell}", L"h1 {font-size: 2em; margin: .67em 0}",
        L"table {border-spacing: 2px;}", L"td, th, tr {vertical-align: inherit}",
        L"ol ul, ul ol,\t\tul ul, ol ol {margin-top: 0; margin-bottom: 0}",
        L"a {text-decoration: underline; color: blue;}"}) {
    EXPECT_NE(std::wstring::npos, text.find(rule)) << testsupport::Narrow(rule);
  }
  EXPECT_EQ(text.size() - wcslen(L"small {font-size: smaller;}"), text.rfind(L"small {font-size: smaller;}"));
}

}  // namespace
