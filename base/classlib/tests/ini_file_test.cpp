/*
 * Checks CIniFile against a temporary CRLF INI file that SetUp writes, opens and points at the
 * Option section before each test. The tests cover the section Open picks, the read-only state
 * Open notes, fallbacks for missing keys, boolean parsing, truncation into short buffers, and
 * writes, including failed writes that leave a read-only file's bytes unchanged.
 */
#include <gtest/gtest.h>

#include <string>

#include "IniFile.h"
#include "test_support.h"

namespace {

class IniFileTest : public ::testing::Test {
 protected:
  // Open alone selects Miscellany, as the first test checks, so SetSection has to come after it.
  void SetUp() override {
    path_ = dir_ / L"settings.ini";
    testsupport::WriteFileBytes(path_,
                                "[Option]\r\nCount=7\r\nFlagUpper=TRUE\r\nFlagLower=true\r\nFlagMixed=FaLsE\r\n"
                                "FlagYes=yes\r\nFlagEmpty=\r\nText=hello\r\n");
    ini_.Open(path_.c_str());
    ini_.SetSection(L"Option");
  }
  testsupport::TempDir dir_;
  std::wstring path_;
  CIniFile ini_;
};

TEST_F(IniFileTest, OpenSelectsMiscellanyAndNotesReadOnly) {
  CIniFile ini;
  ini.Open(path_.c_str());
  EXPECT_EQ(ini.GetSection(), L"Miscellany");
  EXPECT_FALSE(ini.IsReadOnly());
  // The file is opened again after the attribute change so that IsReadOnly is taken anew.
  SetFileAttributesW(path_.c_str(), FILE_ATTRIBUTE_READONLY);
  ini.Open(path_.c_str());
  EXPECT_TRUE(ini.IsReadOnly());
  SetFileAttributesW(path_.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(IniFileTest, MissingKeysReadAsMarkerOrDefault) {
  wchar_t buffer[259];
  // With no default given, a missing key fills the buffer with the literal text pszDefault;
  // ReadCString does the same.
  ini_.ReadString(L"Nope", buffer);
  EXPECT_STREQ(buffer, L"pszDefault");
  ini_.ReadStringDefault(L"Nope", buffer, L"C:\\Temp");
  EXPECT_STREQ(buffer, L"C:\\Temp");
  ini_.ReadString(L"Text", buffer);
  EXPECT_STREQ(buffer, L"hello");
  CString text;
  ini_.ReadCString(L"Nope", text);
  EXPECT_EQ(text, L"pszDefault");

  // Starts at -5 to show that a missing key overwrites the value with 0 rather than leaving it as
  // it was.
  int value = -5;
  ini_.ReadInt(L"Nope", value);
  EXPECT_EQ(value, 0);
  ini_.ReadIntDefault(L"Nope", value, 19999);
  EXPECT_EQ(value, 19999);
  ini_.ReadInt(L"Count", value);
  EXPECT_EQ(value, 7);
}

TEST_F(IniFileTest, BooleansAcceptTrueAndFalseInAnyCaseOnly) {
  struct Case {
    const wchar_t* key;
    int before;
    int after;
  } cases[] = {
      {L"FlagUpper", 0, 1}, {L"FlagLower", 0, 1}, {L"FlagMixed", 1, 0},
      {L"FlagYes", 0, 0},   {L"FlagYes", 1, 1},   {L"FlagEmpty", 1, 1},
      {L"Missing", 1, 0},  // ReadBool defaults to FALSE
  };
  // TRUE, true and FaLsE parse in any case. The values yes and empty leave the flag as it was, and
  // a missing key sets 0.
  for (const Case& c : cases) {
    int flag = c.before;
    ini_.ReadBool(c.key, flag);
    EXPECT_EQ(flag, c.after) << testsupport::Narrow(c.key) << " from " << c.before;
  }
  int flag = 0;
  ini_.ReadBoolDefault(L"Missing", flag, true);
  EXPECT_EQ(flag, 1);
}

TEST_F(IniFileTest, ShortFieldsKeepTheirLengthLessOne) {
  // The 300-character value is stored whole; a 128-slot field gets 127 characters plus the
  // terminator.
  ini_.WriteString(L"Long", std::wstring(300, L'a').c_str());
  wchar_t field[128];
  ini_.ReadString(L"Long", field, 128);
  EXPECT_EQ(std::wstring(field), std::wstring(127, L'a'));
  wchar_t wide[260];
  // Both a 260-slot buffer and a CString come back with 258 characters.
  ini_.ReadString(L"Long", wide, 260);
  EXPECT_EQ(std::wstring(wide).size(), 258u);
  CString text;
  ini_.ReadCString(L"Long", text);
  EXPECT_EQ(text.GetLength(), 258);
}

TEST_F(IniFileTest, WritesRoundTripAndReadOnlyFilesAreLeftAlone) {
  EXPECT_TRUE(ini_.WriteInt(L"Number", -42));
  EXPECT_TRUE(ini_.WriteBool(L"Switch", true));
  int value = 0, flag = 0;
  ini_.ReadInt(L"Number", value);
  ini_.ReadBool(L"Switch", flag);
  EXPECT_EQ(value, -42);
  EXPECT_EQ(flag, 1);

  std::string before = testsupport::ReadFileBytes(path_);
  SetFileAttributesW(path_.c_str(), FILE_ATTRIBUTE_READONLY);
  // A fresh object opened after the attribute is set sees the file as read-only, so each write
  // returns false.
  CIniFile readOnly;
  readOnly.Open(path_.c_str());
  readOnly.SetSection(L"Option");
  EXPECT_FALSE(readOnly.WriteString(L"Text", L"changed"));
  EXPECT_FALSE(readOnly.WriteInt(L"Number", 1));
  EXPECT_FALSE(readOnly.WriteBool(L"Switch", false));
  SetFileAttributesW(path_.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(testsupport::ReadFileBytes(path_), before);
}

TEST(IniFileNewTest, FirstWriteCreatesTheFile) {
  testsupport::TempDir dir;
  std::wstring path = dir / L"new.ini";
  CIniFile ini;
  ini.Open(path.c_str());
  EXPECT_FALSE(ini.IsReadOnly());
  EXPECT_TRUE(ini.WriteString(L"Key", L"v"));
  // The first write creates the file, with the default section header and CRLF line ends.
  EXPECT_EQ(testsupport::ReadFileBytes(path), "[Miscellany]\r\nKey=v\r\n");
}

}  // namespace
