/*
 * Checks CWideString's value behaviour at its edges: self-assignment, null versus empty, clipped
 * slices, odd byte counts, self-append, long Format results and unsigned ordering. It also checks
 * the free text conversions: UTF-8 to UTF-16, and the lenient integer and decimal parsers with
 * their wrap-around and clamping. Table tests stream the failing input next to each mismatch.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

#include "text_convert.h"
#include "wide_string.h"

namespace {

TEST(WideString, SelfAssignmentKeepsText) {
  CWideString s(L"abc");
  const wchar_t* own = s.GetText();
  s.Assign(own);
  // Assigning the string's own pointer is detected, and the same buffer is kept rather than
  // replaced by a fresh copy.
  EXPECT_EQ(s.GetText(), own);
  s.Assign(s);
  EXPECT_STREQ(s.GetText(), L"abc");
  s = CWideString(L"xy");
  EXPECT_EQ(s.GetLength(), 2);
}

TEST(WideString, EqualityRules) {
  CWideString empty, a(L"a"), upperA(L"A");
  // A null pointer, an empty literal and a default-constructed string all count as the empty
  // string.
  EXPECT_TRUE(empty == static_cast<const wchar_t*>(nullptr));
  EXPECT_TRUE(empty == L"");
  EXPECT_TRUE(empty == CWideString());
  EXPECT_FALSE(a == static_cast<const wchar_t*>(nullptr));
  EXPECT_FALSE(a == L"");
  EXPECT_TRUE(a != upperA);
  EXPECT_TRUE(a == L"a");
  EXPECT_TRUE(CWideString(nullptr) == CWideString(L""));
}

TEST(WideString, SlicesTable) {
  CWideString s(L"abcde");
  EXPECT_STREQ(s.Right(0).GetText(), L"");
  EXPECT_STREQ(s.Left(5).GetText(), L"abcde");
  // Counts beyond the length clip: Right(10) of five units is the whole text, Mid(3, 10) keeps the
  // two units left, and Mid starting at the end is empty.
  EXPECT_STREQ(s.Right(10).GetText(), L"abcde");
  EXPECT_STREQ(s.Left(0).GetText(), L"");
  EXPECT_STREQ(s.Left(2).GetText(), L"ab");
  EXPECT_STREQ(s.Right(2).GetText(), L"de");
  EXPECT_STREQ(s.Mid(3, 10).GetText(), L"de");
  EXPECT_STREQ(s.Mid(5, 1).GetText(), L"");
  EXPECT_STREQ(s.Mid(1, 0).GetText(), L"");
  EXPECT_EQ(s.ReverseFind(L'c'), 2);
  EXPECT_EQ(s.ReverseFind(L'z'), -1);
  EXPECT_STREQ(MakeFragmentRef(CWideString(L"id")).GetText(), L"#id");
}

TEST(WideString, DeleteFrontAndByteAssign) {
  CWideString three(L"xyz");
  EXPECT_EQ(three.DeleteFront(9), 0);
  EXPECT_EQ(three.GetLength(), 0);
  CWideString empty;
  EXPECT_EQ(empty.DeleteFront(1), 0);
  CWideString s(L"hello");
  EXPECT_EQ(s.DeleteFront(2), 3);
  EXPECT_STREQ(s.GetText(), L"llo");

  const wchar_t units[] = {L'p', L'q', L'r'};
  CWideString bytes;
  // With 2-byte wchar_t, five bytes hold two whole units and the odd fifth byte is dropped; a
  // single byte empties the string.
  bytes.Assign(5, units);
  EXPECT_EQ(bytes.GetLength(), 2);
  EXPECT_STREQ(bytes.GetText(), L"pq");
  bytes.Assign(1, units);
  EXPECT_EQ(bytes.GetLength(), 0);
}

TEST(WideString, AppendNullAppendsNothing) {
  CWideString s(L"ab");
  s.Append(static_cast<const wchar_t*>(nullptr));
  EXPECT_STREQ(s.GetText(), L"ab");
  s.Append(s);
  // Appending the string to itself doubles it.
  EXPECT_STREQ(s.GetText(), L"abab");
  EXPECT_STREQ(ConcatStrings(s, L"!").GetText(), L"abab!");
}

TEST(WideString, FormatKeepsLongResultsWhole) {
  CWideString s;
  s.Format(L"@CSSIN%ld_%ld", 3L, 14L);
  EXPECT_STREQ(s.GetText(), L"@CSSIN3_14");
  // Attribute text from a book can be of any length.
  std::wstring value(5000, L'q');
  s.Format(L"text-align:%ls;", value.c_str());
  // "text-align:" is 11 units and ";" is one more, hence 5000 + 12.
  EXPECT_EQ(s.GetLength(), 5000 + 12);
  EXPECT_EQ(std::wstring(s.GetText()), L"text-align:" + value + L";");
}

TEST(WideString, LessComparesUnsignedCodeUnits) {
  CWideStringLess less;
  EXPECT_TRUE(less(CWideString(L"A"), CWideString(L"a")));
  // U+00E9 sorts before the surrogate U+D800 because units compare as unsigned values; the empty
  // string sorts before any text.
  EXPECT_TRUE(less(CWideString(L"\x00e9"), CWideString(L"\xd800\xdc00")));
  EXPECT_FALSE(less(CWideString(L"b"), CWideString(L"b")));
  EXPECT_TRUE(less(CWideString(), CWideString(L"a")));
}

TEST(TextConvert, Utf8ToWide) {
  // The dummy non-null start value shows that a failed call overwrites *out with null.
  wchar_t* out = reinterpret_cast<wchar_t*>(1);
  EXPECT_EQ(Utf8ToWide("abc", -1, &out), 3);
  EXPECT_STREQ(out, L"abc");
  delete[] out;
  EXPECT_EQ(Utf8ToWide("abcdef", 3, &out), 3);
  EXPECT_STREQ(out, L"abc");
  delete[] out;
  EXPECT_EQ(Utf8ToWide("abc", -2, &out), -1);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(Utf8ToWide(nullptr, 3, &out), -1);
  // The é takes two bytes and the € three, yet each becomes one UTF-16 unit, so the count is 2.
  EXPECT_EQ(Utf8ToWide("\xc3\xa9\xe2\x82\xac", -1, &out), 2);
  EXPECT_STREQ(out, L"\x00e9\x20ac");
  delete[] out;
  // The literal is split so that \xff does not swallow the b as a hex digit; the invalid byte
  // becomes U+FFFD and the count stays 3.
  EXPECT_EQ(Utf8ToWide("a\xff" "b", 3, &out), 3);
  EXPECT_STREQ(out, L"a\xfffd" L"b");
  delete[] out;
}

TEST(TextConvert, WideToIntTable) {
  struct Case {
    const wchar_t* text;
    int32_t value;
  } cases[] = {
      {L"  -42px", -42},          {L"+7", 7},
      {L"x1", 0},                 {L"\t12", 12},
      {L"", 0},                   {L"-", 0},
      {L"2147483647", INT32_MAX}, {L"-2147483648", INT32_MIN},
      {L"2147483648", INT32_MIN}, {L"4294967297", 1},
      {L"99999999999", 1215752191},
  };
  // 2147483648 wraps to INT32_MIN; 4294967297 is 2^32 + 1 and wraps to 1; 99999999999 minus 23
  // times 2^32 leaves 1215752191.
  for (const Case& c : cases) EXPECT_EQ(WideToInt(c.text), c.value) << c.text;
}

TEST(TextConvert, WideToDoubleTable) {
  struct Case {
    const wchar_t* text;
    double value;
  } cases[] = {
      {L"\t1.5e2", 150},   {L"-0.25", -0.25}, {L"2E-3", 0.002}, {L"1e400", 1e308},
      {L"1e-400", 1e-308}, {L"3e", 3},        {L".5", 0.5},     {L"abc", 0},
      {L"12px", 12},       {L"+4.", 4},
  };
  // Exponents cap at 308, so 1e400 gives 1e308 and 1e-400 gives 1e-308; "3e" has no exponent
  // digits and stays 3. The tolerance is relative, so the zero cases must match exactly.
  for (const Case& c : cases)
    EXPECT_NEAR(WideToDouble(c.text), c.value, std::fabs(c.value) * 1e-12) << c.text;
}

}  // namespace
