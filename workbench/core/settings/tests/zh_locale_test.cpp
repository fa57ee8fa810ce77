// Runs with a Simplified Chinese system locale (code page 936).
#include <gtest/gtest.h>

#include <memory>

#include "DirTplMap.h"
#include "ResourceHandle.h"
#include "ResourceLibrary.h"
#include "TestInstallTree.h"
#include "TextConvert.h"
#include "test_support.h"

namespace {

const wchar_t kStandard[] = L"\u6807\u51c6\u6a21\u677f";  // the standard template's Chinese name

TEST(ChineseLocaleTest, AnsiTextsUseCodePage936) {
  ASSERT_EQ(GetACP(), 936u);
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
  TavikSetResourceHandle(module);

  CZelvoTavikOptions options;
  LoadFileHistory(&options);
  EXPECT_STREQ(options.ParamTpl, kStandard);
  wcscpy(options.LUMXTpl, L"\u6211\u7684\u6a21\u677f");  // "my template"
  wcscpy(options.Directory, L"D:\\\u6587\u6863");         // a Chinese folder name
  SaveFileHistory(&options);

  CZelvoTavikOptions loaded;
  LoadFileHistory(&loaded);
  EXPECT_STREQ(loaded.ParamTpl, kStandard);
  EXPECT_STREQ(loaded.LUMXTpl, L"\u6211\u7684\u6a21\u677f");
  EXPECT_STREQ(loaded.Directory, L"D:\\\u6587\u6863");

  TavikSetResourceHandle(nullptr);
  FreeLibrary(module);
}

}  // namespace
