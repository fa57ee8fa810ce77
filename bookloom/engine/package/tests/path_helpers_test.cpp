/*
 * Table-driven tests for the path and text helpers. ResolveRelativePath joins a reference onto the
 * directory of a base path. CollapseWhiteSpace squeezes white space in place, and
 * CollapseWhiteSpaceInto writes the same result to another buffer. DuplicateText returns a fresh
 * copy limited by a count. Each failing case prints its input.
 */
#include <gtest/gtest.h>

#include <string>

#include "path_helpers.h"
#include "test_support.h"
#include "white_space.h"

namespace {

// Only leading './' and '../' segments are resolved. Each '../' drops one directory of the base,
// extra ones are discarded (a/b/c.html with ../../../x.png gives x.png), and inner ones such as
// x/../y stay literal. A reference with a scheme before '://' or a leading '/' comes back
// unchanged, and a base with no directory beyond a root '/' adds nothing.
TEST(ResolveRelativePath, Cases) {
  struct {
    const wchar_t* base;
    const wchar_t* reference;
    const wchar_t* result;
  } cases[] = {
      {L"OEBPS/Text/ch1.xhtml", L"../Images/a.png", L"OEBPS/Images/a.png"},
      {L"OEBPS/Text/ch1.xhtml", L"./b.css", L"OEBPS/Text/b.css"},
      {L"OEBPS/Text/ch1.xhtml", L"c.xhtml#p1", L"OEBPS/Text/c.xhtml#p1"},
      {L"ch1.xhtml", L"a.png", L"a.png"},
      {L"@DefaultCSS", L"../x/./y.css", L"x/./y.css"},
      {L"a/b/c.html", L"../../x.png", L"x.png"},
      {L"a/b/c.html", L"../../../x.png", L"x.png"},
      {L"a/c.html", L"./../x.png", L"x.png"},
      {L"a/b/c.html", L"..x/y", L"a/b/..x/y"},
      {L"a/b/c.html", L"x/../y", L"a/b/x/../y"},
      {L"a/b/c.html", L"..", L"a/b/.."},
      {L"/c.html", L"x.png", L"x.png"},
      {L"/a/c.html", L"x.png", L"/a/x.png"},
      {L"/a/c.html", L"../x.png", L"x.png"},
      {L"a/b/c.html", L"scheme://a/b", L"scheme://a/b"},
      {L"a/b/c.html", L"://a", L"a/b/://a"},
      {L"a/b/c.html", L"/x", L"/x"},
      {L"", L"./x", L"x"},
      {L"a/b/c.html", L"", L"a/b/"},
  };
  for (const auto& c : cases) {
    CWideString out;
    ResolveRelativePath(CWideString(c.base), CWideString(c.reference), &out);
    EXPECT_STREQ(c.result, out.GetText()) << testsupport::Narrow(c.base) << " + " << testsupport::Narrow(c.reference);
  }
}

// The output may be the same string as the reference.
TEST(ResolveRelativePath, ResolvesInPlace) {
  CWideString path(L"../b.css");
  ResolveRelativePath(CWideString(L"OEBPS/Text/a.xhtml"), path, &path);
  EXPECT_STREQ(L"OEBPS/b.css", path.GetText());
}

// The flag is in-out state passed by pointer, or null for kNone. The cases show soft hyphens and
// control characters below U+0020 removed, while U+3000 is kept.
TEST(CollapseWhiteSpace, Cases) {
  enum Flag { kNone, kClear, kSet };
  struct {
    const wchar_t* text;
    int mode;
    Flag flag;
    const wchar_t* result;
    Flag flagAfter;
  } cases[] = {
      {L"  a \t b  ", 1, kNone, L"a b ", kNone},
      {L"  a \t b  ", 1, kSet, L" a b ", kClear},
      {L"  a \t b  ", 1, kClear, L"a b ", kClear},
      {L"a\r\n\tb", 3, kClear, L"a b", kSet},
      {L"a  \n  b", 5, kClear, L"a \n b", kSet},
      {L"a\n", 5, kSet, L"a\n", kClear},
      {L"so\u00ADft", 1, kNone, L"soft", kNone},
      {L"\u00AD  x", 1, kClear, L" x", kSet},
      {L"   ", 1, kClear, L"", kClear},
      {L"   ", 1, kSet, L" ", kClear},
      {L"", 1, kSet, L"", kSet},
      {L"\x01\x1F\x20x\x21", 1, kNone, L"x!", kNone},
      {L"\u3000x", 1, kClear, L"\u3000x", kSet},
  };
  for (const auto& c : cases) {
    std::wstring text = c.text;
    bool flag = c.flag == kSet;
    int32_t n = CollapseWhiteSpace(c.flag == kNone ? nullptr : &flag, &text[0], c.mode);
    EXPECT_STREQ(c.result, text.c_str()) << testsupport::Narrow(c.text);
    EXPECT_EQ(static_cast<int32_t>(wcslen(c.result)), n);
    if (c.flag != kNone) {
      EXPECT_EQ(c.flagAfter == kSet, flag) << testsupport::Narrow(c.text);
    }
    // The same into another buffer, the source left as it was.
    const std::wstring source = c.text;
    // The buffer is filled with '#' and is one longer than the source, so STREQ fails unless the
    // terminator is written.
    std::wstring out(source.size() + 1, L'#');
    bool intoFlag = c.flag == kSet;
    n = CollapseWhiteSpaceInto(c.flag == kNone ? nullptr : &intoFlag, source.c_str(), &out[0], c.mode);
    EXPECT_STREQ(c.result, out.c_str()) << testsupport::Narrow(c.text);
    EXPECT_EQ(static_cast<int32_t>(wcslen(c.result)), n);
    // Both variants must leave the flag in the same state.
    EXPECT_EQ(flag, intoFlag);
    EXPECT_EQ(std::wstring(c.text), source);
  }
}

// A count of zero gives an empty string, a negative count copies the whole text, and a count past
// the end stops at the terminator. A null text gives null.
TEST(DuplicateText, Cases) {
  struct {
    int32_t n;
    const wchar_t* text;
    const wchar_t* result;
  } cases[] = {{0, L"abc", L""}, {-1, L"abc", L"abc"}, {2, L"abc", L"ab"}, {10, L"abc", L"abc"}};
  for (const auto& c : cases) {
    wchar_t* copy = DuplicateText(c.n, c.text);
    ASSERT_NE(nullptr, copy);
    EXPECT_STREQ(c.result, copy);
    delete[] copy;
  }
  EXPECT_EQ(nullptr, DuplicateText(3, nullptr));
}

}  // namespace
