// Runs with a Simplified Chinese system locale (code page 936).
#include <gtest/gtest.h>

#include <memory>

#include "DirTplMap.h"
#include "ParamTemplates.h"
#include "ResourceHandle.h"
#include "ResourceLibrary.h"
#include "TestInstallTree.h"
#include "TextConvert.h"
#include "test_support.h"

namespace {

// Each test below compares against this name, so the source must keep the escapes and not depend
// on the compiler's source code page.
const wchar_t kStandard[] = L"\u6807\u51c6\u6a21\u677f";  // the standard template's Chinese name

TEST(ChineseLocaleTest, AnsiTextsUseCodePage936) {
  // Every check below depends on the process ANSI code page, so asserting it first makes a run
  // under another locale fail here rather than as a byte mismatch further down.
  ASSERT_EQ(GetACP(), 936u);
  // The unique_ptr<char[]> owns the converted text and releases it with delete[]; converting it
  // back with AnsiToWide then shows that no character was lost on the way.
  std::unique_ptr<char[]> ansi(WideToAnsi(kStandard));
  ASSERT_NE(ansi, nullptr);
  EXPECT_STREQ(ansi.get(), "\xB1\xEA\xD7\xBC\xC4\xA3\xB0\xE5");
  std::unique_ptr<wchar_t[]> wide(AnsiToWide(ansi.get()));
  ASSERT_NE(wide, nullptr);
  EXPECT_STREQ(wide.get(), kStandard);
}

TEST(ChineseLocaleTest, ChineseTemplateNamesSurviveTheSettingsFile) {
  wbtest::CTestInstallTree tree;
  HMODULE module = LoadResourceLibrary(false);
  ASSERT_NE(module, nullptr);
  // The resource handle is set before any options are loaded and reset to null before FreeLibrary
  // at the end, so the handle never outlives the module.
  TavikSetResourceHandle(module);

  CZelvoTavikOptions options;
  LoadFileHistory(&options);
  // Nothing has been saved in this fresh tree yet, and the test still expects the standard
  // template's Chinese name.
  EXPECT_STREQ(options.ParamTpl, kStandard);
  wcscpy(options.LUMXTpl, L"\u6211\u7684\u6a21\u677f");  // "my template"
  wcscpy(options.Directory, L"D:\\\u6587\u6863");         // a Chinese folder name
  SaveFileHistory(&options);

  CZelvoTavikOptions loaded;
  // A second, untouched object reads back what SaveFileHistory wrote, so the checks cover the
  // saved file and not the values still held in options.
  LoadFileHistory(&loaded);
  EXPECT_STREQ(loaded.ParamTpl, kStandard);
  EXPECT_STREQ(loaded.LUMXTpl, L"\u6211\u7684\u6a21\u677f");
  EXPECT_STREQ(loaded.Directory, L"D:\\\u6587\u6863");

  TavikSetResourceHandle(nullptr);
  FreeLibrary(module);
}

// The Chinese display names of the built-in templates are also their file names.
TEST(ChineseLocaleTest, ChineseBuiltInTemplateNamesAreFileNames) {
  wbtest::CTestInstallTree tree;
  HMODULE module = LoadResourceLibrary(false);
  ASSERT_NE(module, nullptr);
  TavikSetResourceHandle(module);

  const std::wstring office = L"\u529e\u516c\u6587\u6863";      // string 248
  const std::wstring compact = L"LUMX\u7cbe\u7b80";             // string 337
  const std::wstring image = L"LUMX\u56fe\u50cf";               // string 332, file name
  // The .tpd file is listed by ListParamTemplates and the two .tpdx files by ListLumxTemplates, as
  // the counts below show.
  tree.WriteSharedFile(L"ParamTpl\\" + office + L".tpd", "");
  tree.WriteSharedFile(L"ParamTpl\\" + compact + L".tpdx", "");
  tree.WriteSharedFile(L"ParamTpl\\" + image + L".tpdx", "[GeneralInformation]\r\nLUMXFileType=3\r\n");

  CStringArray older;
  ListParamTemplates(older);
  ASSERT_EQ(older.GetSize(), 1);
  EXPECT_EQ(older[0].Str(), office);

  // Rebuilt after the .tpdx files exist and before they are listed.
  RebuildTemplateMap();
  CStringArray packaged;
  ListLumxTemplates(packaged);
  ASSERT_EQ(packaged.GetSize(), 2);
  EXPECT_EQ(packaged[0].Str(), compact);
  // The image template is listed under a name that differs from its file name by a space after
  // LUMX, and GetTemplateLumxType finds the file's LUMXFileType=3 through that listed name.
  EXPECT_EQ(packaged[1].Str(), L"LUMX \u56fe\u50cf");  // string 333
  EXPECT_EQ(GetTemplateLumxType(L"LUMX \u56fe\u50cf"), 3);
  int index = -1;
  EXPECT_TRUE(FindTemplateIndex(compact.c_str(), 2, index));
  EXPECT_EQ(index, 0);

  TavikSetResourceHandle(nullptr);
  FreeLibrary(module);
}

}  // namespace
