// Window-free rules of the class layer: control scaling, check-box
// narrowing, file-dialog filters and multiple-selection results.
#include <gtest/gtest.h>

#include <string>

#include "FileDialog.h"
#include "Layout.h"

namespace {

// A literal with its embedded NULs (without the one the compiler adds).
template <size_t N>
std::wstring Nuls(const wchar_t (&text)[N]) {
  return std::wstring(text, N - 1);
}

struct ScaleCase {
  RECT in;
  float fx, fy;
  bool resize;
  RECT out;
};

TEST(Layout, ScaleControlRectTruncatesTowardZero) {
  const ScaleCase cases[] = {
      {{100, 50, 200, 80}, 0.25f, 0.5f, true, {75, 25, 150, 40}},
      {{100, 50, 200, 80}, 0.25f, 0.5f, false, {75, 25, 175, 55}},
      // 2.1 -> 2, 0.9 -> 0, 2.1 + 3.6 -> 5, 0.9 + 1.0 -> 1.
      {{7, 9, 19, 19}, 0.3f, 0.1f, true, {5, 9, 14, 18}},
      // Negative factors grow: -2.5 truncates to -2, not -3.
      {{10, 10, 30, 20}, -0.25f, -0.25f, true, {12, 12, 37, 25}},
      {{0, 0, 40, 20}, 0.0f, 0.0f, true, {0, 0, 40, 20}},
  };
  for (const ScaleCase& c : cases) {
    RECT r = ScaleControlRect(c.in, c.fx, c.fy, c.resize);
    EXPECT_EQ(c.out.left, r.left) << c.in.left << " fx " << c.fx;
    EXPECT_EQ(c.out.top, r.top) << c.in.top << " fy " << c.fy;
    EXPECT_EQ(c.out.right, r.right) << c.in.right << " fx " << c.fx << " resize " << c.resize;
    EXPECT_EQ(c.out.bottom, r.bottom) << c.in.bottom << " fy " << c.fy << " resize " << c.resize;
  }
}

TEST(Layout, NarrowCheckBoxOnlyForFactorsBetweenZeroAndOne) {
  const struct {
    float fx;
    LONG right;
  } cases[] = {{0.25f, 182}, {0.5f, 175}, {1.0f, 200}, {0.0f, 200}, {-0.2f, 200}, {1.5f, 200}};
  for (const auto& c : cases) {
    RECT r = NarrowCheckBoxRect(RECT{100, 10, 200, 30}, c.fx);
    EXPECT_EQ(c.right, r.right) << c.fx;  // 100 * 0.25 * 0.75 = 18.75 -> 18
    EXPECT_EQ(100, r.left);
    EXPECT_EQ(10, r.top);
    EXPECT_EQ(30, r.bottom);
  }
}

TEST(FileDialogText, FilterBarsBecomeNuls) {
  EXPECT_EQ(Nuls(L"LUM \x6587\x4EF6(*.lum)\0*.lum\0\0"),
            ConvertFileFilter(L"LUM \x6587\x4EF6(*.lum)|*.lum|"));
  // A filter without its closing bar still ends with two NULs.
  EXPECT_EQ(Nuls(L"A\0*.a\0B\0*.b;*.c\0\0"), ConvertFileFilter(L"A|*.a|B|*.b;*.c"));
  EXPECT_EQ(Nuls(L"\0\0"), ConvertFileFilter(L""));
}

TEST(FileDialogText, MultiSelectGivesFullPaths) {
  const struct {
    std::wstring buffer;
    std::vector<std::wstring> paths;
  } cases[] = {
      {Nuls(L"C:\\docs\0a.txt\0b c.doc\0\0"), {L"C:\\docs\\a.txt", L"C:\\docs\\b c.doc"}},
      {Nuls(L"C:\\docs\\one.pdf\0\0"), {L"C:\\docs\\one.pdf"}},
      {Nuls(L"C:\\\0x.txt\0\0"), {L"C:\\x.txt"}},
      {Nuls(L"\0\0"), {}},
  };
  for (const auto& c : cases) {
    std::vector<CString> got = ParseMultiSelect(c.buffer.c_str());
    ASSERT_EQ(c.paths.size(), got.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(c.paths[i], got[i].Str());
  }
}

}  // namespace
