/*
 * Pins down the edge behaviour of the path and text helpers through tables of inputs and expected
 * results. Comparisons ignore case, and input is bounded by the 260-character path buffer: longer
 * text is cut or read only in part, never overflowed. Null or empty input gives false, zero or
 * null rather than failing. File-system probes run in a temp folder holding a file, a plain folder
 * and a hidden folder, and each failing expectation prints the narrowed input.
 */
#include <gtest/gtest.h>

#include <string>

#include "PathTests.h"
#include "TextConvert.h"
#include "test_support.h"

using testsupport::Narrow;

namespace {

TEST(HasExtensionTest, Cases) {
  // A 3-character drive prefix, 254 or 253 letters and the 4-character ".pdf" give 261 and 260
  // characters, so the table shows a match at 260 but not at 261.
  std::wstring len261 = L"C:\\" + std::wstring(254, L'a') + L".pdf";
  std::wstring len260 = L"C:\\" + std::wstring(253, L'a') + L".pdf";
  ASSERT_EQ(len261.size(), 261u);
  struct Case {
    std::wstring path;
    const wchar_t* ext;
    bool expected;
  } cases[] = {
      {L"a.pdf", L"PDF", true},   {L"A.PDF", L"pdf", true},     {L"x.tar.pdf", L"tar", false},
      {L"x.tar.pdf", L"pdf", true}, {L"a.p", L"p", false},       // 3 characters
      {L"ab.p", L"p", true},      {L"C:\\dir\\noext", L"", false},
      {len260, L"pdf", true},     {len261, L"pdf", false},      {L"a.pdfx", L"pdf", false},
  };
  // Only the last extension counts, matched whole with case ignored: x.tar.pdf has pdf but not
  // tar, and a.pdfx lacks pdf.
  for (const Case& c : cases)
    EXPECT_EQ(HasExtension(c.path.c_str(), c.ext), c.expected) << Narrow(c.path) << " / " << Narrow(c.ext);
  EXPECT_FALSE(HasExtension(nullptr, L"pdf"));
}

TEST(IsImageFileTest, Cases) {
  for (const wchar_t* p : {L"a.jpg", L"a.TIF", L"a.jpeg", L"a.tiff", L"a.bmp", L"a.png"}) EXPECT_TRUE(IsImageFile(p));
  for (const wchar_t* p : {L"a.gif", L"a.pdf", L"jpg"}) EXPECT_FALSE(IsImageFile(p));
}

// The folder keeps its trailing backslash; a path without any backslash comes back whole as both
// file and folder, and a trailing backslash gives an empty file name.
TEST(SplitPathTest, Cases) {
  struct Case {
    const wchar_t* path;
    const wchar_t* file;
    const wchar_t* folder;
  } cases[] = {
      {L"C:\\dir\\a.txt", L"a.txt", L"C:\\dir\\"},
      {L"a.txt", L"a.txt", L"a.txt"},
      {L"C:\\dir\\", L"", L"C:\\dir\\"},
      {L"\\\\srv\\share\\b", L"b", L"\\\\srv\\share\\"},
      {L"", L"", L""},
  };
  for (const Case& c : cases) {
    // Both buffers start as junk, so an empty expected result proves SplitPath wrote a terminator.
    wchar_t file[kPathChars] = L"junk", folder[kPathChars] = L"junk";
    SplitPath(c.path, file, folder);
    EXPECT_STREQ(file, c.file) << Narrow(c.path);
    EXPECT_STREQ(folder, c.folder) << Narrow(c.path);
  }
}

TEST(SplitPathTest, LongPathsAreCutAt259AndNeverOverflow) {
  // Guard characters after each 260-character buffer catch an overflow.
  struct Guarded {
    wchar_t buffer[kPathChars];
    wchar_t guard[8];
  } file, folder;
  for (Guarded* g : {&file, &folder}) wmemset(g->guard, L'#', 8);

  // Without any backslash, both outputs take the first 259 characters, one less than the buffer.
  std::wstring noSlash(1000, L'n');
  SplitPath(noSlash.c_str(), file.buffer, folder.buffer);
  EXPECT_EQ(std::wstring(file.buffer), std::wstring(259, L'n'));
  EXPECT_EQ(std::wstring(folder.buffer), std::wstring(259, L'n'));

  // The last backslash within the first 259 characters decides.
  std::wstring deep = L"C:\\" + std::wstring(250, L'd') + L"\\" + std::wstring(500, L'f') + L"\\x.txt";
  SplitPath(deep.c_str(), file.buffer, folder.buffer);
  // "C:\" is 3 characters and 250 d's follow, so the backslash sits at index 253: the folder is
  // the first 254 characters and the file the 5 f's at indexes 254 to 258.
  EXPECT_EQ(std::wstring(folder.buffer), deep.substr(0, 254));
  EXPECT_EQ(std::wstring(file.buffer), std::wstring(5, L'f'));
  for (Guarded* g : {&file, &folder}) EXPECT_EQ(std::wstring(g->guard, 8), std::wstring(8, L'#'));
}

// Nesting holds either way round and ignores case, but the same folder with and without a trailing
// backslash, a name that only shares a prefix (AB and A) and another drive are not nested.
TEST(IsNestedFolderTest, Cases) {
  struct Case {
    const wchar_t* a;
    const wchar_t* b;
    bool expected;
  } cases[] = {
      {L"C:\\A", L"c:\\a\\", false}, {L"C:\\A\\B", L"C:\\A", true}, {L"C:\\A", L"C:\\A\\B", true},
      {L"C:\\AB", L"C:\\A", false},  {L"C:\\A\\B", L"c:\\a", true},  {L"c:\\work\\out", L"C:\\Work", true},
      {L"D:\\x", L"C:\\x", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsNestedFolder(c.a, c.b), c.expected) << Narrow(c.a) << " | " << Narrow(c.b);
}

// True only when the last folder or the last name is Error in any case; a folder deeper below
// Error, a folder merely starting with error and a bare name without a backslash do not count.
TEST(IsInErrorFolderTest, Cases) {
  struct Case {
    const wchar_t* path;
    bool expected;
  } cases[] = {
      {L"D:\\in\\Error\\x.doc", true}, {L"D:\\in\\Error", true},    {L"D:\\in\\ERROR\\", true},
      {L"D:\\errors\\x.doc", false},   {L"x.doc", false},           {L"error", false},
      {L"D:\\error\\sub\\x.doc", false}, {L"\\error", true},
  };
  for (const Case& c : cases) EXPECT_EQ(IsInErrorFolder(c.path), c.expected) << Narrow(c.path);
}

TEST(HasInvalidNameCharsTest, Cases) {
  for (const wchar_t* bad : {L"a*b", L"a|b", L"a:b", L"a\"b", L"a<b", L"a>b", L"a?b", L"a/b", L"a\\b"})
    EXPECT_TRUE(HasInvalidNameChars(bad)) << Narrow(bad);
  for (const wchar_t* good : {L"", L"report 2024.docx", L"\u6587\u4ef6"}) EXPECT_FALSE(HasInvalidNameChars(good));
  EXPECT_FALSE(HasInvalidNameChars(nullptr));
  std::wstring late = std::wstring(261, L'a') + L"*";
  EXPECT_FALSE(HasInvalidNameChars(late.c_str()));  // only the first 261 characters count
  // Index 260 is the last of the first 261 characters, so the ? there is found.
  late[260] = L'?';
  EXPECT_TRUE(HasInvalidNameChars(late.c_str()));
}

TEST(FileTestsTest, FilesFoldersAndPatterns) {
  testsupport::TempDir dir;
  testsupport::WriteFileBytes(dir / L"a.txt", "x");
  CreateDirectoryW((dir / L"sub").c_str(), nullptr);
  CreateDirectoryW((dir / L"hidden").c_str(), nullptr);
  SetFileAttributesW((dir / L"hidden").c_str(), FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN);

  EXPECT_TRUE(FileExists((dir / L"a.txt").c_str()));
  EXPECT_TRUE(FileExists((dir / L"*.txt").c_str()));
  EXPECT_FALSE(FileExists((dir / L"*.doc").c_str()));
  EXPECT_FALSE(FileExists((dir / L"sub").c_str()));    // a plain folder is no file
  EXPECT_TRUE(FileExists((dir / L"hidden").c_str()));  // a folder with a further attribute counts
  EXPECT_TRUE(IsDirectory((dir / L"sub").c_str()));
  EXPECT_FALSE(IsDirectory((dir / L"a.txt").c_str()));
  EXPECT_FALSE(IsDirectory((dir / L"none").c_str()));

  EXPECT_TRUE(CanOpenForWrite((dir / L"a.txt").c_str()));
  EXPECT_FALSE(CanOpenForWrite((dir / L"none.txt").c_str()));
  // Opened with only read sharing, the file refuses a writer until the handle closes.
  HANDLE held = CreateFileW((dir / L"a.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_FALSE(CanOpenForWrite((dir / L"a.txt").c_str()));
  CloseHandle(held);

  EXPECT_TRUE(CanCreateFile((dir / L"new.txt").c_str()));
  EXPECT_FALSE(testsupport::FileExists(dir / L"new.txt"));  // deleted again
  EXPECT_FALSE(CanCreateFile((dir / L"nowhere\\new.txt").c_str()));
}

// Leading spaces and tabs are skipped, an optional sign is read, then digits up to the first
// non-digit; a sign followed by a space, a leading newline, empty text, letters or null all give
// 0.
TEST(TextConvertTest, ParseDecimalCases) {
  struct Case {
    const wchar_t* text;
    int expected;
  } cases[] = {
      {L"42", 42}, {L"  \t-17x", -17}, {L"+8", 8}, {L"", 0}, {L"abc", 0}, {L"- 5", 0}, {L"12 34", 12}, {L"\n5", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseDecimal(c.text), c.expected) << Narrow(c.text);
  EXPECT_EQ(ParseDecimal(nullptr), 0);
}

// Both conversions give null for null and otherwise a new[] array that the caller frees with
// delete[].
TEST(TextConvertTest, AnsiRoundTripAndNulls) {
  EXPECT_EQ(WideToAnsi(nullptr), nullptr);
  EXPECT_EQ(AnsiToWide(nullptr), nullptr);
  char* ansi = WideToAnsi(L"C:\\Temp\\a.ps");
  ASSERT_NE(ansi, nullptr);
  EXPECT_STREQ(ansi, "C:\\Temp\\a.ps");
  wchar_t* wide = AnsiToWide(ansi);
  ASSERT_NE(wide, nullptr);
  EXPECT_STREQ(wide, L"C:\\Temp\\a.ps");
  delete[] ansi;
  delete[] wide;
  char* empty = WideToAnsi(L"");
  ASSERT_NE(empty, nullptr);  // the terminator alone still converts
  EXPECT_STREQ(empty, "");
  delete[] empty;
}

}  // namespace
