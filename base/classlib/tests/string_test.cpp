/*
 * Covers CString, the list and pointer array, and CFile at their edges: long format arguments,
 * out-of-range indexes, missing resources, and file sharing and truncation modes.
 */
#include <gtest/gtest.h>

#include "ResourceHandle.h"
#include "TavikContainers.h"
#include "TavikFile.h"
#include "TavikString.h"
#include "test_support.h"

TEST(CStringTest, FormatTakesWideTextsAndNumbers) {
  CString s;
  s.Format(L"%s%d", L"Directory", 12);
  EXPECT_EQ(s, L"Directory12");
  std::wstring longText(5000, L'x');
  // A 5000-character argument gives 5002 characters in all.
  s.Format(L"[%s]", longText.c_str());
  EXPECT_EQ(s.GetLength(), 5002);
}

TEST(CStringTest, SearchAndSlicingStayInBounds) {
  CString s(L"C:\\dir\\a.txt");
  EXPECT_EQ(s.ReverseFind(L'\\'), 6);
  EXPECT_EQ(s.Find(L'\\'), 2);
  EXPECT_EQ(s.Find(L"zz"), -1);
  // Out-of-range positions are clamped: a start past the end finds nothing or gives an empty
  // string, an overlong count stops at the end, and a negative count gives an empty string.
  EXPECT_EQ(s.Find(L'x', 100), -1);
  EXPECT_EQ(s.Mid(7), L"a.txt");
  EXPECT_EQ(s.Mid(100), L"");
  EXPECT_EQ(s.Mid(3, 100), L"dir\\a.txt");
  EXPECT_EQ(s.Left(-1), L"");
  EXPECT_EQ(s.Left(100), s);
  EXPECT_EQ(CString(L"abc").CompareNoCase(L"ABC"), 0);
  EXPECT_NE(CString(L"abc").CompareNoCase(L"ABD"), 0);
  EXPECT_EQ(CString(L"a \t\r\n").TrimRight(), L"a");
  EXPECT_EQ(CString(static_cast<const wchar_t*>(nullptr)), L"");
}

TEST(CStringTest, LoadStringOfMissingEntryIsEmptyAndFalse) {
  CString s(L"old");
  // A failed load empties the string instead of keeping the old text.
  EXPECT_FALSE(s.LoadString(54321));
  EXPECT_TRUE(s.IsEmpty());
}

TEST(ContainersTest, StringListAndPointerArrayKeepOrder) {
  CStringList list;
  list.AddTail(L"a");
  list.AddTail(L"b");
  CStringList more;
  // Appending a list adds all its entries in order; Contains is case-sensitive.
  more.AddTail(list);
  more.AddTail(L"c");
  std::wstring joined;
  for (const CString& s : more) joined += s.Str();
  EXPECT_EQ(joined, L"abc");
  EXPECT_TRUE(more.Contains(L"c"));
  EXPECT_FALSE(more.Contains(L"C"));

  int a = 1, b = 2, c = 3;
  CPtrArray array;
  array.Add(&a);
  array.Add(&c);
  // InsertAt shifts later entries up, giving a, b, c; RemoveAt(0) then shifts them back down.
  array.InsertAt(1, &b);
  ASSERT_EQ(array.GetSize(), 3);
  EXPECT_EQ(array.GetAt(1), &b);
  array.RemoveAt(0);
  EXPECT_EQ(array.GetAt(0), &b);
}

TEST(CFileTest, WritesReadsAndReportsMissingFiles) {
  testsupport::TempDir dir;
  CFile file;
  EXPECT_FALSE(file.Open((dir / L"missing.bin").c_str(), CFile::modeRead));
  // A failed Open leaves GetLength at -1.
  EXPECT_EQ(file.GetLength(), -1);

  ASSERT_TRUE(file.Open((dir / L"a.bin").c_str(), CFile::modeCreate | CFile::modeWrite));
  EXPECT_TRUE(file.Write("hello", 5));
  file.Close();
  // modeNoTruncate keeps the 5 existing bytes, so the write after SeekToEnd makes the file 6 bytes
  // long.
  ASSERT_TRUE(file.Open((dir / L"a.bin").c_str(), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite));
  EXPECT_EQ(file.GetLength(), 5);
  ASSERT_TRUE(file.SeekToEnd());
  EXPECT_TRUE(file.Write("!", 1));
  file.Close();

  ASSERT_TRUE(file.Open((dir / L"a.bin").c_str(), CFile::modeRead | CFile::shareExclusive));
  CFile second;
  // While the exclusive handle is open, a second open for reading fails.
  EXPECT_FALSE(second.Open((dir / L"a.bin").c_str(), CFile::modeRead));
  // Zeroed so that the 6 bytes read are followed by a terminator for EXPECT_STREQ.
  char buffer[16] = {};
  EXPECT_EQ(file.Read(buffer, sizeof(buffer)), 6u);
  EXPECT_STREQ(buffer, "hello!");
}
