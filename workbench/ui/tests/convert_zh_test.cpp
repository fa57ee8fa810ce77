// The convert page's length checks count bytes of the system code page; run
// under a Chinese locale, where a Chinese character takes two of them.
#include <gtest/gtest.h>

#include <string>

#include "ConvertTestHost.h"
#include "PageText.h"

namespace {

struct NoView : IConvertView {};

using ConvertChinese = ConvertTest;

TEST_F(ConvertChinese, PathLengthsCountCodePage936Bytes) {
  ASSERT_EQ(936u, GetACP()) << "this test needs a zh_CN locale";
  IFileProbe probe;
  NoView view;
  CConvertPageModel model(host_.get(), &probe, &view);
  model.Initialise();
  const std::wstring source = MakeFile(L"a.txt");
  model.m_source = source.c_str();
  // 253 bytes pass, 254 are too many for an output path.
  std::wstring folder = files_.Path();
  for (int bytes : {253, 254}) {
    SCOPED_TRACE(bytes);
    std::wstring output = folder;
    int left = bytes - AnsiLength(folder.c_str()) - 5;
    output += std::wstring(static_cast<size_t>(left / 2), L'\x4E66');
    if (left % 2) output += L'b';
    output += L".lumx";
    ASSERT_EQ(bytes, AnsiLength(output.c_str()));
    ASSERT_LT(output.size(), 200u);
    seams_.boxes.clear();
    model.m_output = output.c_str();
    if (bytes == 253) {
      EXPECT_EQ(1, model.CheckInputs(1));
      EXPECT_TRUE(seams_.boxes.empty());
    } else {
      seams_.boxAnswers.push_back(IDOK);
      EXPECT_EQ(0, model.CheckInputs(1));
      ASSERT_EQ(1u, seams_.boxes.size());
      EXPECT_EQ(output + L" " + Str(32823), seams_.boxes[0].text);
    }
  }
}

}  // namespace
