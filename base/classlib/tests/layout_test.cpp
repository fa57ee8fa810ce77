// Window-free rules of the class layer: file-dialog filters and
// multiple-selection results.
#include <gtest/gtest.h>

#include <string>

#include "FileDialog.h"

namespace {

// A literal with its embedded NULs (without the one the compiler adds).
template <size_t N>
std::wstring Nuls(const wchar_t (&text)[N]) {
  return std::wstring(text, N - 1);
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
