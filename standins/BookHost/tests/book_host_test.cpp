// The book host: its font provider and image sizes, and the program run
// on books the tests' archive writer makes.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "epub_builder.h"
#include "host_interfaces.h"
#include "image_size.h"
#include "test_support.h"

namespace {

TEST(ImageSize, FromEachHeader) {
  std::string png = std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16) + std::string("\0\0\x01\x2c\0\0\0\xc8", 8);
  std::string gif = std::string("GIF89a\x40\x01\x20\x00", 10);
  std::string bmp = "BM" + std::string(16, '\0') + std::string("\x10\0\0\0\xf0\xff\xff\xff", 8);  // top-down
  std::string jpeg = std::string("\xff\xd8\xff\xe0\0\x04\0\0\xff\xc0\0\x0b\x08\x00\x30\x00\x50\x01", 18);
  struct Case {
    const char* name;
    std::string bytes;
    int32_t width, height;
  } cases[] = {{"png", png, 300, 200}, {"gif", gif, 320, 32}, {"bmp", bmp, 16, 16}, {"jpeg", jpeg, 80, 48}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t w = -1, h = -1;
    ASSERT_TRUE(ReadImageSize(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), &w, &h));
    EXPECT_EQ(c.width, w);
    EXPECT_EQ(c.height, h);
    // Cut anywhere inside the header, the sizes are left alone.
    for (size_t n = 0; n + 1 < c.bytes.size(); ++n) {
      w = h = -7;
      ReadImageSize(reinterpret_cast<const uint8_t*>(c.bytes.data()), n, &w, &h);
      EXPECT_EQ(-7, w) << n;
      EXPECT_EQ(-7, h) << n;
    }
  }
}

TEST(ImageSize, ProviderLeavesSizesForNullOrUnknownBytes) {
  CHostFontProvider provider(L"F:\\", L"F:\\cjk.ttc");
  int32_t w = 5, h = 6;
  provider.GetImageSize(nullptr, &w, &h);
  __BLRAWDATA unknown = {};
  uint8_t text[] = "plain text";
  unknown.data = text;
  unknown.size = sizeof text;
  provider.GetImageSize(&unknown, &w, &h);
  EXPECT_EQ(5, w);
  EXPECT_EQ(6, h);
  std::string gif = std::string("GIF87a\x02\x00\x03\x00", 10);
  __BLRAWDATA image = {};
  image.data = reinterpret_cast<uint8_t*>(&gif[0]);
  image.size = static_cast<int32_t>(gif.size());
  provider.noSizes = true;
  provider.GetImageSize(&image, &w, &h);
  EXPECT_EQ(5, w);
  provider.noSizes = false;
  provider.GetImageSize(&image, &w, &h);
  EXPECT_EQ(2, w);
  EXPECT_EQ(3, h);
}

__BLFONTFACE Face(const wchar_t* name, int32_t generic, int32_t style, int32_t weight, bool sources = false,
                  int32_t id = 0) {
  __BLFONTFACE face = {};
  face.id = id;
  face.name = name;
  face.genericFamily = generic;
  face.style = style;
  face.weight = weight;
  face.hasSources = sources;
  return face;
}

TEST(HostFontProvider, ChoosesByFamilyStyleWeightAndCharacterSet) {
  struct Case {
    std::vector<__BLFONTFACE> faces;
    int32_t charset;
    std::wstring path;
    std::wstring face;
    int32_t node;
  } cases[] = {
      {{Face(L"serif", 1, 2, 7)}, 0, L"F:\\DejaVuSerif-BoldItalic.ttf", L"DejaVu Serif", 0},
      {{Face(L"serif", 1, 1, 4)}, 0, L"F:\\DejaVuSerif.ttf", L"DejaVu Serif", 0},
      {{Face(L"Unknown Face", 0, 1, 4), Face(L"sans-serif", 2, 1, 4)}, 0, L"F:\\DejaVuSans.ttf", L"DejaVu Sans", 0},
      {{Face(L"sans-serif", 2, 3, 7)}, 0, L"F:\\DejaVuSans-BoldOblique.ttf", L"DejaVu Sans", 0},
      {{Face(L"monospace", 5, 1, 7)}, 0, L"F:\\DejaVuSansMono-Bold.ttf", L"DejaVu Sans Mono", 0},
      {{}, 0, L"F:\\DejaVuSerif.ttf", L"DejaVu Serif", 0},
      {{Face(L"serif", 1, 1, 4)}, 134, L"F:\\cjk.ttc", L"WenQuanYi Micro Hei", 0},
      {{Face(L"serif", 1, 1, 4), Face(L"Book Face", 0, 1, 4, true, 17)}, 0, L"", L"", 17},
  };
  for (const Case& c : cases) {
    CHostFontProvider provider(L"F:\\", L"F:\\cjk.ttc");
    std::vector<__BLFONTFACE> faces = c.faces;
    std::vector<__BLFONTFACE*> pointers;
    for (__BLFONTFACE& f : faces) pointers.push_back(&f);
    FontChoice answer;
    provider.ChooseFont(&answer, pointers.empty() ? nullptr : pointers.data(), static_cast<int32_t>(pointers.size()),
                        c.charset);
    SCOPED_TRACE(testsupport::Narrow(c.path));
    EXPECT_EQ(c.path, answer.path ? answer.path : L"");
    EXPECT_EQ(c.face, answer.faceName ? answer.faceName : L"");
    EXPECT_EQ(c.node, answer.fontNodeId);
    EXPECT_EQ(1u, provider.calls.size());
  }
}

TEST(HostFontProvider, ToldToAnswerNullLeavesTheAnswerEmpty) {
  CHostFontProvider provider(L"F:\\", L"F:\\cjk.ttc");
  provider.nullPaths = true;
  __BLFONTFACE face = Face(L"serif", 1, 1, 4);
  __BLFONTFACE* faces[] = {&face};
  FontChoice answer;
  provider.ChooseFont(&answer, faces, 1, 0);
  EXPECT_EQ(nullptr, answer.path);
  EXPECT_EQ(nullptr, answer.faceName);
  EXPECT_EQ(nullptr, provider.GetFontPath(L"Simsun", 134));
  provider.nullPaths = false;
  EXPECT_STREQ(L"F:\\cjk.ttc", provider.GetFontPath(L"Simsun", 134));
}

// The host program run on a book written into a temporary folder.
class HostRun : public ::testing::Test {
 protected:
  int Run(const std::wstring& book, const std::wstring& more = L"") {
    // Without its trailing backslash, which would quote the closing quote.
    std::wstring out = dir_.Path().substr(0, dir_.Path().size() - 1);
    std::wstring command = L"\"" + testsupport::ProgramDir() + L"BookHost.exe\" \"" + book + L"\" --out \"" + out +
                           L"\" --fixed-metrics " + more;
    SetEnvironmentVariableW(L"TAVIK_STANDIN_DIR", dir_.Path().c_str());
    int code = testsupport::RunProcess(command, 120000);
    SetEnvironmentVariableW(L"TAVIK_STANDIN_DIR", nullptr);
    return code;
  }
  std::string Dump() { return testsupport::ReadFileBytes(dir_ / L"book.txt"); }
  testsupport::TempDir dir_;
};

TEST_F(HostRun, ExitCodeIsTheFirstFailingStep) {
  EXPECT_EQ(6006, Run(dir_ / L"absent.epub"));
  std::wstring text = dir_ / L"text.epub";
  testsupport::WriteFileBytes(text, "not an archive");
  EXPECT_EQ(7209, Run(text));
  EXPECT_NE(std::string::npos, Dump().find("metadata (null)"));
  EXPECT_EQ(9000, Run(text, L"--dpi nonsense"));
}

TEST_F(HostRun, SplitArchivePartFailsOpenCleanly) {
  std::wstring part = testsupport::SourceDir() + L"..\\shared\\testdata\\epub-w3c\\ocf-zip-mult.z01";
  if (!testsupport::FileExists(part)) GTEST_SKIP() << "test publications not found: " << testsupport::Narrow(part);
  EXPECT_EQ(7209, Run(part));
}

TEST_F(HostRun, LinkPathsOutsideTheBookAreOnlyText) {
  epubtest::BookSpec spec;
  spec.docs.push_back({"c.xhtml", epubtest::Xhtml("<p><a href='file:///C:/windows/notepad.exe'>run</a> "
                                                  "<a href='http://example.invalid/x'>web</a></p>")});
  std::wstring book = dir_ / L"links.epub";
  testsupport::WriteFileBytes(book, spec.Build());
  EXPECT_EQ(0, Run(book));
  std::string calls = testsupport::ReadFileBytes(dir_ / L"calls.txt");
  EXPECT_NE(std::string::npos, calls.find("sink SetPhase 1 0"));
}

}  // namespace
