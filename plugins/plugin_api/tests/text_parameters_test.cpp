/*
 * Checks plainprint's parameter helpers: the defaults, the profile round trip with its exact file
 * contents, how restore handles odd or missing keys, and the PostScript font name check. Filled
 * presets every byte of a record, so a test can see which bytes a function wrote and which it left
 * alone.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "test_support.h"
#include "text_parameters.h"

using plugin::TextPlugInParameters;
using testsupport::Narrow;
using testsupport::TempDir;

namespace {

TextPlugInParameters Filled(unsigned char byte) {
  TextPlugInParameters p;
  // A known fill byte makes untouched bytes visible after a call.
  memset(&p, byte, sizeof p);
  return p;
}

}  // namespace

TEST(TextParameters, DefaultsWriteSixValuesOnly) {
  TextPlugInParameters p = Filled(0xCC);
  plugin::SetTextParametersToDefault(&p);
  EXPECT_STREQ(p.FONTNAME, "SSJ");
  EXPECT_EQ(p.FONTSIZE, 11.0f);
  EXPECT_EQ(p.LYINGDOWN, 0);
  EXPECT_EQ(p.FILTER, 0);
  EXPECT_EQ(p.TABSIZE, 4);
  EXPECT_EQ(p.HEADER[0], '\0');
  // "SSJ" and its terminator take bytes 0 to 3. Every byte from 4 on must keep the fill value.
  for (size_t i = 4; i < sizeof p.FONTNAME; ++i) ASSERT_EQ(static_cast<unsigned char>(p.FONTNAME[i]), 0xCC) << i;
  // Only the terminator at HEADER[0] is written.
  for (size_t i = 1; i < sizeof p.HEADER; ++i) ASSERT_EQ(static_cast<unsigned char>(p.HEADER[i]), 0xCC) << i;
}

TEST(TextParameters, ProfileRoundTripInKeyOrder) {
  TempDir dir;
  std::string ini = Narrow(dir / L"plain.ini");
  TextPlugInParameters saved = Filled(0);
  plugin::SetTextParametersToDefault(&saved);
  strcpy(saved.FONTNAME, "KTJ");
  saved.FONTSIZE = 12.3456789f;
  saved.LYINGDOWN = 7;  // any non-zero value is TRUE
  saved.FILTER = 0;
  saved.TABSIZE = 8;
  strcpy(saved.HEADER, "Chapter 1");
  plugin::SaveTextParameters(&saved, ini.c_str(), "Text");

  // The file must hold the keys in Save's call order. FONTSIZE 12.3456789 is written by "%f" with
  // six decimals, as 12.345679.
  EXPECT_EQ(testsupport::ReadFileBytes(dir / L"plain.ini"),
            "[Text]\r\nLYINGDOWN=TRUE\r\nFILTER=FALSE\r\nFONTNAME=KTJ\r\nFONTSIZE=12.345679\r\n"
            "TABSIZE=8\r\nHEADER=Chapter 1\r\n");

  TextPlugInParameters back = Filled(0);
  plugin::SetTextParametersToDefault(&back);
  plugin::RestoreTextParameters(&back, ini.c_str(), "Text");
  EXPECT_STREQ(back.FONTNAME, "KTJ");
  EXPECT_EQ(back.FONTSIZE, 12.345679f);  // the precision of "%f"
  // LYINGDOWN 7 was saved as TRUE and comes back as 1.
  EXPECT_EQ(back.LYINGDOWN, 1);
  EXPECT_EQ(back.FILTER, 0);
  EXPECT_EQ(back.TABSIZE, 8);
  EXPECT_STREQ(back.HEADER, "Chapter 1");
}

TEST(TextParameters, RestoreKeepsFieldsOfMissingKeysAndOddBooleans) {
  TempDir dir;
  std::wstring path = dir / L"odd.ini";
  // The file holds only two keys, and LYINGDOWN uses lowercase "true".
  ASSERT_TRUE(testsupport::WriteFileBytes(path, "[Text]\r\nLYINGDOWN=true\r\nFILTER=TRUE\r\n"));
  TextPlugInParameters p = Filled(0);
  plugin::SetTextParametersToDefault(&p);
  // LYINGDOWN starts at 0, so the unaccepted "true" is seen to leave it unchanged.
  p.LYINGDOWN = 0;
  strcpy(p.HEADER, "kept");
  plugin::RestoreTextParameters(&p, Narrow(path).c_str(), "Text");
  EXPECT_EQ(p.LYINGDOWN, 0);  // only exactly "TRUE" or "FALSE" counts
  EXPECT_EQ(p.FILTER, 1);
  EXPECT_STREQ(p.FONTNAME, "SSJ");
  EXPECT_EQ(p.FONTSIZE, 11.0f);
  EXPECT_EQ(p.TABSIZE, 4);
  // The file has no HEADER key, so the field's current value acts as the default and stays.
  EXPECT_STREQ(p.HEADER, "kept");
}

TEST(TextParameters, PostScriptNames) {
  struct Case {
    const char* name;
    bool valid;
  } cases[] = {
      {"SSJ", true},       {"Times-Roman", true}, {"", false},         {"two words", false},
      {"a/b", false},      {"x(y", false},        {"x%y", false},      {"tab\there", false},
      {"\xC8\xCE", false}, {"{}", false},         {"bad\r\n", false},
  };
  for (const Case& c : cases) EXPECT_EQ(plugin::IsValidPostScriptName(c.name, 256), c.valid) << c.name;
  // 127 characters is the longest accepted name. The 128th character fails the length check inside
  // the loop.
  std::string longest(127, 'N');
  EXPECT_TRUE(plugin::IsValidPostScriptName(longest.c_str(), 256));
  EXPECT_FALSE(plugin::IsValidPostScriptName((longest + "N").c_str(), 256));
  // No terminator falls within maxLength 4, so the loop runs to the limit and the check fails.
  char unterminated[4] = {'A', 'B', 'C', 'D'};
  EXPECT_FALSE(plugin::IsValidPostScriptName(unterminated, sizeof unterminated));
}
