// The book host: its font provider and image sizes, and the program run
// on books the tests' archive writer makes.
#include <windows.h>

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <cwctype>
#include <map>
#include <string>
#include <vector>

#include "book_dump.h"
#include "epub_builder.h"
#include "host_interfaces.h"
#include "image_size.h"
#include "png_writer.h"
#include "test_support.h"

namespace {

// Runs ReadImageSize on a minimal header of each of four raster formats and checks the result
// against the case table. It then cuts every header short at each shorter length and requires both
// outputs to stay untouched, so a reader that writes a partial size before it finds the data too
// short fails here.
TEST(ImageSize, FromEachHeader) {
  // The std::string(pointer, length) form keeps the embedded zero bytes; without the explicit
  // length the literal would end at its first NUL.
  std::string png = std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16) + std::string("\0\0\x01\x2c\0\0\0\xc8", 8);
  std::string gif = std::string("GIF89a\x40\x01\x20\x00", 10);
  // The BMP size fields come after the two signature bytes and sixteen zero bytes. This header is
  // the top-down kind, and the case still expects a positive height of 16.
  std::string bmp = "BM" + std::string(16, '\0') + std::string("\x10\0\0\0\xf0\xff\xff\xff", 8);  // top-down
  std::string jpeg = std::string("\xff\xd8\xff\xe0\0\x04\0\0\xff\xc0\0\x0b\x08\x00\x30\x00\x50\x01", 18);
  struct Case {
    const char* name;
    std::string bytes;
    int32_t width, height;
  } cases[] = {{"png", png, 300, 200}, {"gif", gif, 320, 32}, {"bmp", bmp, 16, 16}, {"jpeg", jpeg, 80, 48}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The -1 sentinels tell an untouched output apart from any real size.
    int32_t w = -1, h = -1;
    ASSERT_TRUE(ReadImageSize(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), &w, &h));
    EXPECT_EQ(c.width, w);
    EXPECT_EQ(c.height, h);
    // Cut anywhere inside the header, the sizes are left alone.
    for (size_t n = 0; n + 1 < c.bytes.size(); ++n) {
      // Reset to a distinct sentinel before each cut read, because the full read above has already
      // written real sizes into w and h.
      w = h = -7;
      // Only bytes [0, n) are offered, and n runs from 0 up to size - 1, so every proper prefix is
      // tried, the empty one included. The return value is ignored; only the untouched outputs are
      // checked.
      ReadImageSize(reinterpret_cast<const uint8_t*>(c.bytes.data()), n, &w, &h);
      // Streaming n into the message names the prefix length that broke.
      EXPECT_EQ(-7, w) << n;
      EXPECT_EQ(-7, h) << n;
    }
  }
}

// Checks that CHostFontProvider::GetImageSize writes nothing for a null record, for bytes no
// reader recognises, or while noSizes is on. With noSizes off, the same GIF bytes yield their
// size. The outputs start at 5 and 6 so that any write shows.
TEST(ImageSize, ProviderLeavesSizesForNullOrUnknownBytes) {
  // Going by the ChooseFont expectations below, the first argument is the folder placed before
  // chosen font file names and the second is the path answered for a CJK character set.
  CHostFontProvider provider(L"F:\\", L"F:\\cjk.ttc");
  int32_t w = 5, h = 6;
  provider.GetImageSize(nullptr, &w, &h);
  // Zero-initialised, so every field other than data and size is zero.
  __BLRAWDATA unknown = {};
  uint8_t text[] = "plain text";
  unknown.data = text;
  // sizeof text counts the terminating NUL, so eleven bytes are offered.
  unknown.size = sizeof text;
  provider.GetImageSize(&unknown, &w, &h);
  EXPECT_EQ(5, w);
  EXPECT_EQ(6, h);
  std::string gif = std::string("GIF87a\x02\x00\x03\x00", 10);
  __BLRAWDATA image = {};
  image.data = reinterpret_cast<uint8_t*>(&gif[0]);
  // size is an int32_t in the record, hence the narrowing cast.
  image.size = static_cast<int32_t>(gif.size());
  // With noSizes on, the GIF is recognisable yet the width stays 5, so the switch alone suppresses
  // the answer.
  provider.noSizes = true;
  provider.GetImageSize(&image, &w, &h);
  EXPECT_EQ(5, w);
  provider.noSizes = false;
  provider.GetImageSize(&image, &w, &h);
  EXPECT_EQ(2, w);
  EXPECT_EQ(3, h);
}

// Checks the SVG root-element size rules; a table width of 0 means ReadImageSize must return false
// and leave both sentinels at -7. Worked cases: 90pt is 90 * 96 / 72 = 120 px and 1in is 96 px.
// 25.4mm and 2.54cm are both 96 px. A viewBox of 200 by 100 with width 50 gives a height of 50 *
// 100 / 200 = 25. A height of 10em is 160 px, which makes the width 320 by the viewBox aspect.
TEST(ImageSize, SvgRootElement) {
  struct Case {
    const char* svg;
    int32_t width, height;  // 0: no size
  } cases[] = {
      {"<svg xmlns='http://www.w3.org/2000/svg' width='120' height='60'/>", 120, 60},
      {"<?xml version='1.0'?>\n<!-- drawn by hand -->\n<!DOCTYPE svg PUBLIC '-//W3C//DTD SVG 1.1//EN' "
       "'x.dtd' [ <!ENTITY a '>'> ]>\n<svg width=\"90pt\" height = \"1in\" viewBox=\"0 0 1 1\">",
       120, 96},
      {"\xef\xbb\xbf<svg:svg xmlns:svg='http://www.w3.org/2000/svg' width='25.4mm' height='2.54cm'>", 96, 96},
      {"<svg viewBox='0 0 200 100'>", 200, 100},
      {"<svg viewBox='0,0,200,100' width='100%' height='50%'>", 200, 100},
      {"<svg viewBox='-10 -10 200 100' width='50'>", 50, 25},
      {"<svg viewBox='0 0 200 100' height='10em'>", 320, 160},
      {"<svg width='120' height='60%'/>", 0, 0},
      {"<svg/>", 0, 0},
      {"<svg viewBox='0 0 0 100'>", 0, 0},
      {"<svg width='-5' height='5'>", 0, 0},
      {"<html><svg width='10' height='10'/></html>", 0, 0},
      {"<!-- <svg width='10' height='10'/> -->", 0, 0},
      {"<svg width='10' height='10'", 0, 0},
  };
  // The second case must skip an XML declaration, a comment and a DOCTYPE whose internal subset
  // holds a '>'. The third carries a byte-order mark and a prefixed root. Percent sizes fall back
  // to the viewBox. A non-svg root, an svg inside a comment, an unclosed root tag, a zero or
  // negative dimension, and a percent size without a viewBox all yield no size.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.svg);
    int32_t w = -7, h = -7;
    std::string bytes = c.svg;
    bool known = ReadImageSize(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &w, &h);
    // Every case with a size has a nonzero width, so the width alone tells whether a size is
    // expected.
    EXPECT_EQ(c.width != 0, known);
    EXPECT_EQ(c.width ? c.width : -7, w);
    EXPECT_EQ(c.height ? c.height : -7, h);
  }
}

// Builds a font-face record for ChooseFont. Only id, name, generic family, style, weight and the
// has-sources flag are set; the brace initialiser leaves every other field zero.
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

// Each case gives the faces a book asks for, the character set, and the expected answer: a file
// path and face name, or, for a face with its own sources, an empty path with that face's id as
// the font node. An unknown named face with generic family 0 gives way to the next face. An empty
// list answers the default serif file. Character set 134 answers the CJK collection whatever the
// face.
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
    // A fresh provider per case, so calls holds only this case's request.
    CHostFontProvider provider(L"F:\\", L"F:\\cjk.ttc");
    // The faces are copied so that the pointer array can point at records this loop iteration
    // owns.
    std::vector<__BLFONTFACE> faces = c.faces;
    std::vector<__BLFONTFACE*> pointers;
    for (__BLFONTFACE& f : faces) pointers.push_back(&f);
    FontChoice answer;
    // An empty list is passed as null with a count of 0; the no-faces case expects the default
    // serif answer for it.
    provider.ChooseFont(&answer, pointers.empty() ? nullptr : pointers.data(), static_cast<int32_t>(pointers.size()),
                        c.charset);
    SCOPED_TRACE(testsupport::Narrow(c.path));
    // Null answers compare as empty strings, which is how the book-font case expects no path and
    // no face name.
    EXPECT_EQ(c.path, answer.path ? answer.path : L"");
    EXPECT_EQ(c.face, answer.faceName ? answer.faceName : L"");
    EXPECT_EQ(c.node, answer.fontNodeId);
    // The provider logs each ChooseFont call, and exactly one entry shows this request was logged
    // once.
    EXPECT_EQ(1u, provider.calls.size());
  }
}

TEST(HostFontProvider, ToldToAnswerNullLeavesTheAnswerEmpty) {
  // nullPaths makes both ChooseFont and GetFontPath answer null. Turning it off restores the CJK
  // collection path for character set 134, the same path the ChooseFont cases expect.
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

// A book of a few pages of long text items that notes how much of its
// dump had reached the file each time a page was asked for.
class LongPagesBook final : public IBLBook, public IBLPage {
 public:
  // Builds one text item of `glyphs` glyphs, 0.25 apart on y 12.5. Even indices hold a CJK
  // character and odd ones 'x'. Every page returns this same item.
  LongPagesBook(const std::wstring& dumpPath, int pages, int glyphs) : path_(dumpPath), pages_(pages) {
    glyphs_.resize(static_cast<size_t>(glyphs));
    for (int i = 0; i < glyphs; ++i) {
      // With 3000 glyphs the last x is 2999 * 0.25 = 749.75, which the dump test looks for.
      glyphs_[i].x = i * 0.25;
      glyphs_[i].y = 12.5;
      glyphs_[i].character = static_cast<uint16_t>(i % 2 ? L'x' : 0x4E2D);
    }
    // text_ points into glyphs_, so glyphs_ must not be resized after construction.
    text_.glyphs = glyphs_.data();
    text_.glyphCount = glyphs;
    item_.kind = BL_PAGEITEM_TEXT;
    item_.record = &text_;
  }
  std::vector<long long> sizeAtPage;  // index: page number

  int32_t Open(IBLProgressSink*, IBLFontProvider*) override { return 0; }
  int32_t Prepare(int32_t, int32_t) override { return 0; }
  int32_t Paginate() override { return 0; }
  int32_t GetPageCount() override { return pages_; }
  // Samples the dump file's size on disk each time a page is asked for. resize makes index
  // `number` valid and leaves any skipped index at 0. A failed attribute query leaves the zeroed
  // data, so 0 is recorded.
  IBLPage* GetPage(int32_t number) override {
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    GetFileAttributesExW(path_.c_str(), GetFileExInfoStandard, &data);
    sizeAtPage.resize(static_cast<size_t>(number) + 1);
    // Joins the two 32-bit halves into one 64-bit size.
    sizeAtPage[number] = static_cast<long long>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
    // The book is its own page object, so the item cursor lives here and every page shares it.
    return this;
  }
  IBLStructureDoc* GetStructureDoc() override { return nullptr; }
  IBLResource* GetResource() override { return nullptr; }
  IBLOutline* GetOutline() override { return nullptr; }
  void GetCoverImage(__BLRAWDATA**, int32_t*) override {}
  void FreeCoverImage(__BLRAWDATA**) override {}
  // Answers 1 only for position 1; the dump test expects the line "first pages 1".
  int32_t GetFirstPage(int32_t position) override { return position == 1 ? 1 : 0; }
  __BLMETADATA* GetMetadata() override { return nullptr; }
  __BLRAWDATA* ReadResource(const wchar_t*) override { return nullptr; }
  void SetPageMargins(const double*) override {}
  void SetPageRect(const double*) override {}
  void SetSpareRatio(double) override {}
  void SetSpareFraction(double) override {}
  void SetDefaultFontSize(double) override {}
  void SetRunConstant(int32_t) override {}
  void SetSpareInteger(int32_t) override {}
  // Each page: the same text item four times.
  void Reset() override { cursor_ = 0; }
  // cursor_ takes the values 1 to 4 for the four items; the fifth call returns false, and further
  // calls keep counting past 4.
  bool MoveNext() override { return ++cursor_ <= 4; }
  __BLPAGEITEM* GetCurrent() override { return cursor_ >= 1 && cursor_ <= 4 ? &item_ : nullptr; }
  __BLPAGEITEM* FindItemById(int32_t) override { return nullptr; }
  // Empty, so no call through the interface destroys this object, which the test keeps on the
  // stack.
  void DeletingDestructor(uint32_t) override {}

 private:
  std::wstring path_;
  int pages_;
  std::vector<__BLGLYPH> glyphs_;
  __BLTEXTITEM text_ = {};
  __BLPAGEITEM item_ = {};
  int cursor_ = 0;
};

TEST(BookDump, GoesToTheFileAsThePagesAreRead) {
  testsupport::TempDir dir;
  const std::wstring path = dir / L"book.txt";
  // 3000 glyphs make each item's dump line tens of kilobytes long, so any cut line shows as a
  // short glyph count.
  const int kGlyphs = 3000;
  LongPagesBook book(path, 8, kGlyphs);
  FILE* file = _wfopen(path.c_str(), L"wb");
  ASSERT_NE(nullptr, file);
  // The file stays open during DumpBook, so the sizes GetPage samples show how much had reached
  // disk partway through the dump.
  EXPECT_TRUE(DumpBook(&book, file));
  std::fclose(file);
  std::string dump = testsupport::ReadFileBytes(path);
  // Eight pages of four items of some 40 KB each: by the last page most
  // of the dump is on disk, and it grew page by page.
  ASSERT_GT(dump.size(), 8u * 4 * 30000);
  // Nine entries: GetPage wrote indices 1 to 8, and index 0 keeps resize's zero. So pages are
  // numbered from 1, and page 8 was the last one asked for.
  ASSERT_EQ(9u, book.sizeAtPage.size());
  // Strictly growing sizes mean each page's output reached the file before the next page was asked
  // for.
  for (int n = 2; n <= 8; ++n) EXPECT_GT(book.sizeAtPage[n], book.sizeAtPage[n - 1]) << n;
  // By page 8, more than three quarters of the final dump, less 64 KB of slack, must be on disk;
  // for example, a 400000-byte dump needs more than 300000 - 65536 = 234464 bytes.
  EXPECT_GT(book.sizeAtPage[8], static_cast<long long>(dump.size()) * 6 / 8 - 65536);
  // Lines of any length come out whole: every glyph, every character.
  size_t text = dump.find("  text #0 piece 0 node 0 size 0.00 charset 0 colour 0/255/0/0/0 \"\xe4\xb8\xadx\xe4\xb8\xad");
  ASSERT_NE(std::string::npos, text) << dump.substr(0, 300);
  // The glyph coordinates follow on the next line.
  size_t glyphLine = dump.find('\n', text) + 1;
  std::string glyphs = dump.substr(glyphLine, dump.find('\n', glyphLine) - glyphLine);
  // One comma per x,y pair, so 3000 commas mean no glyph was dropped however long the line.
  EXPECT_EQ(static_cast<size_t>(kGlyphs), static_cast<size_t>(std::count(glyphs.begin(), glyphs.end(), ',')));
  // The last glyph, printed to two decimals.
  EXPECT_NE(std::string::npos, glyphs.find(" 749.75,12.50"));
  // A book whose metadata is null must still not be reported as a null book.
  EXPECT_EQ(std::string::npos, dump.find("(null book)"));
  // These summary lines must follow one another in this order, with the null resource shown as
  // (null).
  EXPECT_NE(std::string::npos, dump.find("\nfirst pages 1\nresources (null)\nstyles (null)\n"));
}

// The host program run on a book written into a temporary folder, its
// standard output kept for Output().
class HostRun : public ::testing::Test {
 protected:
  // Starts BookHost.exe from the test program's folder on the given book, with output into the
  // temporary folder, --fixed-metrics and any extra options, and sends its standard output to
  // host-output.txt. It waits up to two minutes and returns the exit code, or -1 when the output
  // file or the process cannot be created or the wait runs out.
  int Run(const std::wstring& book, const std::wstring& more = L"") {
    // Without its trailing backslash, which would quote the closing quote.
    std::wstring out = dir_.Path().substr(0, dir_.Path().size() - 1);
    std::wstring command = L"\"" + testsupport::ProgramDir() + L"BookHost.exe\" \"" + book + L"\" --out \"" + out +
                           L"\" --fixed-metrics " + more;
    // bInheritHandle TRUE lets the child inherit the output handle; CreateProcessW's inherit
    // argument below must also be TRUE for the handle to pass.
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    HANDLE output = CreateFileW((dir_ / L"host-output.txt").c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (output == INVALID_HANDLE_VALUE) return -1;
    // STARTF_USESTDHANDLES makes the child use these three handles; standard input and standard
    // error are the test's own.
    STARTUPINFOW si = {sizeof si};
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = output;
    si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION pi = {};
    // CreateProcessW may write into its command-line buffer, so a writable copy ending in NUL is
    // passed instead of command.c_str().
    std::vector<wchar_t> line(command.begin(), command.end());
    line.push_back(L'\0');
    // The variable is set only around CreateProcessW. With a null environment argument the child
    // copies the parent's environment as it is at creation, and clearing it afterwards keeps it
    // from later processes.
    SetEnvironmentVariableW(L"TAVIK_STANDIN_DIR", dir_.Path().c_str());
    BOOL started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    SetEnvironmentVariableW(L"TAVIK_STANDIN_DIR", nullptr);
    // The parent's copy is closed at once; the child keeps its own inherited handle to the file.
    CloseHandle(output);
    if (!started) return -1;
    CloseHandle(pi.hThread);
    DWORD code = static_cast<DWORD>(-1);
    // 120000 ms is two minutes. A process still running then is terminated, and the run returns
    // -1.
    if (WaitForSingleObject(pi.hProcess, 120000) == WAIT_OBJECT_0) {
      GetExitCodeProcess(pi.hProcess, &code);
    } else {
      TerminateProcess(pi.hProcess, 1);
      code = static_cast<DWORD>(-1);
    }
    CloseHandle(pi.hProcess);
    return static_cast<int>(code);
  }
  std::string Output() { return testsupport::ReadFileBytes(dir_ / L"host-output.txt"); }
  // book.txt is the dump the host writes into the --out folder.
  std::string Dump() { return testsupport::ReadFileBytes(dir_ / L"book.txt"); }
  testsupport::TempDir dir_;
};

// A shell sees 8 bits of an exit code: the host ends with 1 on any failure
// and prints each step's own code.
TEST_F(HostRun, ExitCodeIsOneOnAnyFailureAndEachStepsCodeIsPrinted) {
  std::wstring text = dir_ / L"text.epub";
  testsupport::WriteFileBytes(text, "not an archive");
  std::wstring good = dir_ / L"latin.epub";
  epubtest::BookSpec spec;
  spec.docs.push_back({"c.xhtml", epubtest::Xhtml("<p>words</p>")});
  testsupport::WriteFileBytes(good, spec.Build());
  struct Case {
    std::wstring book, options;
    int code;
    const char* output;
  } cases[] = {
      {dir_ / L"absent.epub", L"", 1, "open 6006\r\nprepare -1\r\npaginate -1\r\npages 0\r\n"},
      {text, L"", 1, "open 7209\r\nprepare -1\r\npaginate -1\r\npages 0\r\n"},
      {text, L"--dpi nonsense", 1, ""},
      {good, L"", 0, "open 0\r\nprepare 0\r\npaginate 0\r\npages 1\r\n"},
  };
  // Each case expects the printed per-step codes verbatim, with CRLF line ends. After a failed
  // open the later steps print -1 and then pages 0. An option that cannot be parsed fails with
  // exit code 1 before any step prints.
  for (const Case& c : cases) {
    SCOPED_TRACE(testsupport::Narrow(c.book + L" " + c.options));
    EXPECT_EQ(c.code, Run(c.book, c.options));
    EXPECT_EQ(c.output, Output());
  }
  // Run again without options: even after a failed open, a dump is written, and its metadata shows
  // as (null).
  Run(text);
  EXPECT_NE(std::string::npos, Dump().find("metadata (null)"));
}

// A part of a split archive must fail at open with the same code as the plain-text file above, and
// the output must start with that line. The test is skipped when the shared test publications are
// absent.
TEST_F(HostRun, SplitArchivePartFailsOpenCleanly) {
  std::wstring part = testsupport::SourceDir() + L"..\\shared\\testdata\\epub-w3c\\ocf-zip-mult.z01";
  if (!testsupport::FileExists(part)) GTEST_SKIP() << "test publications not found: " << testsupport::Narrow(part);
  EXPECT_EQ(1, Run(part));
  EXPECT_EQ(0u, Output().find("open 7209\r\n")) << Output();
}

// Links to local files and web addresses appear in the dump only as link text. The host's call log
// must still show the progress sink's SetPhase 1 0 call.
TEST_F(HostRun, LinkPathsOutsideTheBookAreOnlyText) {
  epubtest::BookSpec spec;
  spec.docs.push_back({"c.xhtml", epubtest::Xhtml("<p><a href='file:///C:/windows/notepad.exe'>run</a> "
                                                  "<a href='http://example.invalid/x'>web</a></p>")});
  std::wstring book = dir_ / L"links.epub";
  testsupport::WriteFileBytes(book, spec.Build());
  EXPECT_EQ(0, Run(book));
  std::string dump = Dump();
  EXPECT_NE(std::string::npos, dump.find("link \"file:///C:/windows/notepad.exe\""));
  EXPECT_NE(std::string::npos, dump.find("link \"http://example.invalid/x\""));
  std::string calls = testsupport::ReadFileBytes(dir_ / L"calls.txt");
  EXPECT_NE(std::string::npos, calls.find("sink SetPhase 1 0"));
}

std::wstring GoldenDir() { return testsupport::SourceDir() + L"standins\\BookHost\\tests\\golden\\"; }

// A small PNG of solid colour, as the tests' books carry.
std::string SmallPng(int width, int height) {
  testsupport::TempDir dir;
  // 0x40 in every channel gives a dark grey fill: 3 * 64 = 192 is below the 384 that Ink counts as
  // dark.
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3, 0x40);
  WritePng(dir / L"p.png", width, height, rgb);
  return testsupport::ReadFileBytes(dir / L"p.png");
}

epubtest::BookSpec LatinBook() {
  epubtest::BookSpec spec;
  spec.metadata = "<dc:title>Latin</dc:title><dc:language>en</dc:language>";
  spec.docs.push_back({"c1.xhtml", epubtest::Xhtml(
      "<h1>Heading One</h1><p>A first paragraph with <em>emphasis</em> and <strong>strong</strong> words that "
      "runs over more than one line of the page.</p><h2>Heading Two</h2><ul><li>first item</li>"
      "<li>second item</li></ul><p>Closing words.</p>")});
  spec.navMap = epubtest::NavPoint("Heading One", "c1.xhtml");
  return spec;
}

// The link targets an id in the second document, and the nav map points at both documents, one of
// them by fragment.
epubtest::BookSpec TableBook() {
  epubtest::BookSpec spec;
  spec.metadata = "<dc:title>Table</dc:title>";
  spec.docs.push_back({"t1.xhtml", epubtest::Xhtml(
      "<table><tr><td style='border: 2px solid #800000; padding: 4px'>bordered cell</td>"
      "<td><a href='t2.xhtml#target'>into the book</a></td></tr></table>")});
  spec.docs.push_back({"t2.xhtml", epubtest::Xhtml("<p>before</p><p id='target'>the target</p>")});
  spec.navMap = epubtest::NavPoint("Table", "t1.xhtml") + epubtest::NavPoint("Target", "t2.xhtml#target");
  return spec;
}

// Mixes CJK and Latin text in one paragraph and carries a 40 by 30 PNG that the manifest declares.
epubtest::BookSpec ChineseBook() {
  epubtest::BookSpec spec;
  spec.metadata = "<dc:title>\xe4\xb8\xad\xe6\x96\x87</dc:title><dc:language>zh</dc:language>";
  spec.docs.push_back({"z1.xhtml", epubtest::Xhtml(
      "<p>\xe4\xb8\xad\xe6\x96\x87\xe5\x92\x8c Latin \xe6\xb7\xb7\xe5\x90\x88\xe3\x80\x82</p>"
      "<p><img src='pic.png' alt='pic'/></p>")});
  spec.manifestExtra = "<item id='pic' href='pic.png' media-type='image/png'/>";
  // Stored under OEBPS/ to match the relative src in z1.xhtml.
  spec.extra.push_back({"OEBPS/pic.png", SmallPng(40, 30), 0});
  return spec;
}

// Compares the dump with its golden file; with TAVIK_UPDATE_GOLDEN set the
// golden file is written instead.
void ExpectGolden(const std::string& dump, const std::wstring& name) {
  std::wstring path = GoldenDir() + name;
  wchar_t flag[8];
  // GetEnvironmentVariableW returns 0 only when the variable is unset or empty. A longer value
  // returns the size it needs, still above 0, so the 8-character buffer is enough to detect it.
  if (GetEnvironmentVariableW(L"TAVIK_UPDATE_GOLDEN", flag, 8) > 0) {
    ASSERT_TRUE(testsupport::WriteFileBytes(path, dump));
    return;
  }
  std::string golden = testsupport::ReadFileBytes(path);
  // A missing or empty golden file fails, so a new case first needs a run with the update variable
  // set.
  ASSERT_FALSE(golden.empty()) << testsupport::Narrow(path);
  EXPECT_EQ(golden, dump) << testsupport::Narrow(name);
}

// Each book is laid out on a 100 by 80 mm page with 5 mm margins, and the whole dump is compared
// byte for byte with its golden file.
TEST_F(HostRun, GoldenDumpsOfThreeSmallBooks) {
  struct Case {
    const wchar_t* name;
    epubtest::BookSpec spec;
  } cases[] = {{L"latin", LatinBook()}, {L"table", TableBook()}, {L"chinese", ChineseBook()}};
  for (const Case& c : cases) {
    std::wstring book = dir_ / (std::wstring(c.name) + L".epub");
    ASSERT_TRUE(testsupport::WriteFileBytes(book, c.spec.Build()));
    ASSERT_EQ(0, Run(book, L"--page 100x80 --margins 5,5,5,5"));
    ExpectGolden(Dump(), std::wstring(c.name) + L".txt");
  }
}

// The pixels of a PNG the host wrote (8-bit RGB, no filters).
bool ReadPng(const std::string& png, int* width, int* height, std::string* rgb) {
  // 33 bytes cover the 8-byte signature and the IHDR chunk: 4 length, 4 type, 13 data and 4 CRC
  // bytes. Width and height are the big-endian words at offsets 16 and 20.
  if (png.size() < 33 || png.compare(12, 4, "IHDR") != 0) return false;
  auto big = [&](size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(png[at])) << 24 |
           static_cast<uint32_t>(static_cast<uint8_t>(png[at + 1])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(png[at + 2])) << 8 | static_cast<uint8_t>(png[at + 3]);
  };
  *width = static_cast<int>(big(16));
  *height = static_cast<int>(big(20));
  // Walks the chunks after IHDR. Each chunk is 4 length bytes, 4 type bytes, its data and a 4-byte
  // CRC, hence the step of 12 + length. CRCs are not checked.
  size_t at = 33;
  std::string packed;
  while (at + 8 <= png.size()) {
    uint32_t length = big(at);
    // All IDAT data is joined, since one zlib stream may span several chunks.
    if (png.compare(at + 4, 4, "IDAT") == 0) packed += png.substr(at + 8, length);
    at += 12 + length;
  }
  // Each row is one filter byte plus 3 bytes per pixel; for example, 100 by 2 pixels gives (300 +
  // 1) * 2 = 602 bytes.
  uLongf size = static_cast<uLongf>((*width * 3 + 1) * *height);
  std::string raw(size, '\0');
  if (uncompress(reinterpret_cast<Bytef*>(&raw[0]), &size, reinterpret_cast<const Bytef*>(packed.data()),
                 static_cast<uLong>(packed.size())) != Z_OK)
    return false;
  rgb->clear();
  // Copies bytes 1 to width * 3 of each row, leaving out its leading filter byte.
  for (int y = 0; y < *height; ++y) rgb->append(raw, static_cast<size_t>(y * (*width * 3 + 1) + 1), *width * 3);
  return true;
}

// Dark pixels inside the rectangle (pixels).
int Ink(const std::string& rgb, int width, int x0, int y0, int x1, int y1) {
  // The rectangle is half-open, x0 to x1 - 1 and y0 to y1 - 1, and there are no bounds checks, so
  // callers must keep it inside the picture.
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      size_t i = static_cast<size_t>(y * width + x) * 3;
      // A pixel is dark when its three channels sum below 384; for example, (128,128,127) sums to
      // 383 and counts, while (128,128,128) does not.
      if (static_cast<uint8_t>(rgb[i]) + static_cast<uint8_t>(rgb[i + 1]) + static_cast<uint8_t>(rgb[i + 2]) < 384)
        ++n;
    }
  return n;
}

// Draws page 1 of each book on a 210 by 297 mm page with 20 mm margins. It requires more than 50
// dark pixels inside the text area and none in the upper half of the top margin. The third book is
// skipped when the shared test data is absent.
TEST_F(HostRun, PagePicturesHaveInkInTheTextArea) {
  std::wstring w3c = testsupport::SourceDir() + L"..\\shared\\testdata\\epub-w3c\\cnt-css-fonts_tt";
  struct Case {
    const wchar_t* name;
    std::string bytes;
  } cases[] = {{L"latin", LatinBook().Build()},
               {L"chinese", ChineseBook().Build()},
               {L"cnt-css-fonts_tt", testsupport::FileExists(w3c + L"\\mimetype")
                                         ? ziptest::BuildZip(ziptest::EntriesOfFolder(w3c))
                                         : std::string()}};
  std::wstring artifacts = testsupport::ProgramDir() + L"..\\artifacts\\";
  CreateDirectoryW(artifacts.c_str(), nullptr);
  for (const Case& c : cases) {
    if (c.bytes.empty()) continue;  // the test publications are absent
    SCOPED_TRACE(testsupport::Narrow(c.name));
    std::wstring book = dir_ / (std::wstring(c.name) + L".epub");
    ASSERT_TRUE(testsupport::WriteFileBytes(book, c.bytes));
    ASSERT_EQ(0, Run(book, L"--draw 1 --page 210x297 --margins 20,20,20,20"));
    std::string png = testsupport::ReadFileBytes(dir_ / L"page-1.png");
    int width = 0, height = 0;
    std::string rgb;
    ASSERT_TRUE(ReadPng(png, &width, &height, &rgb));
    // 20 mm at 96 dpi is 20 * 96 / 25.4 = 75.59, truncated to 75 pixels.
    const int margin = static_cast<int>(20 * 96 / 25.4);
    EXPECT_GT(Ink(rgb, width, margin, margin, width - margin, height - margin), 50);
    // margin / 2 is 37 rows from the top edge.
    EXPECT_EQ(0, Ink(rgb, width, 0, 0, width, margin / 2));  // nothing above the text area
    // Kept beside the program as an artifact for looking at; the write's result is ignored.
    testsupport::WriteFileBytes(artifacts + L"bookhost-" + c.name + L".png", png);
  }
}

// A TrueType font whose every printable ASCII character but the blank is a
// filled box (0.8 by 0.7 em), made in memory; `family` names it.
std::string BoxFont(const std::string& family) {
  // Writes a big-endian 16-bit value, as TrueType stores its integers; a negative value keeps its
  // low 16 bits in two's complement.
  auto u16 = [](std::string* out, int v) {
    out->push_back(static_cast<char>((v >> 8) & 0xff));
    out->push_back(static_cast<char>(v & 0xff));
  };
  auto u32 = [&](std::string* out, uint32_t v) {
    u16(out, static_cast<int>(v >> 16));
    u16(out, static_cast<int>(v & 0xffff));
  };
  const int kGlyphs = 96;  // 0 missing, 1 blank, 2..95 boxes for '!'..'~'
  std::string glyf, loca, hmtx;
  // loca holds 32-bit offsets of each glyph's start in glyf. The missing and blank glyphs append
  // nothing, so their entries span zero bytes.
  for (int g = 0; g < kGlyphs; ++g) {
    u32(&loca, static_cast<uint32_t>(glyf.size()));
    // Every glyph advances 1000 units; only the boxes have a left side bearing of 100.
    u16(&hmtx, 1000);
    u16(&hmtx, g >= 2 ? 100 : 0);
    // Each box glyph is 36 bytes: 10 header bytes, 2 for the end point and 2 for the instruction
    // length, then 4 flag bytes, 8 x bytes, 8 y bytes and 2 padding bytes.
    if (g < 2) continue;
    const int box[] = {1, 100, 0, 900, 700, 3, 0, 1, 1, 1, 1};  // contours, bounds, end point, no code, flags
    for (int i = 0; i < 7; ++i) u16(&glyf, box[i]);
    for (int i = 7; i < 11; ++i) glyf.push_back(static_cast<char>(box[i]));
    // Coordinates are relative, giving points (100,0), (100,700), (900,700) and (900,0): a box 800
    // by 700 units, which is 0.8 by 0.7 em at 1000 units per em.
    for (int dx : {100, 0, 800, 0}) u16(&glyf, dx);
    for (int dy : {0, 700, 0, -700}) u16(&glyf, dy);
    u16(&glyf, 0);  // to a four-byte boundary
  }
  // A final entry marks the end of the last glyph, so loca has kGlyphs + 1 entries.
  u32(&loca, static_cast<uint32_t>(glyf.size()));
  std::string head;
  for (int v : {1, 0, 1, 0, 0, 0, 0x5F0F, 0x3CF5, 0x000B, 1000}) u16(&head, v);
  head.append(16, '\0');  // created, modified
  for (int v : {0, -200, 1000, 800, 0, 8, 2, 1, 0}) u16(&head, v);
  std::string hhea;
  for (int v : {1, 0, 800, -200, 0, 1000, 0, 0, 900, 1, 0, 0, 0, 0, 0, 0, 0, kGlyphs}) u16(&hhea, v);
  std::string maxp;
  for (int v : {1, 0, kGlyphs, 4, 1, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0}) u16(&maxp, v);
  std::string cmap;  // format 4: 0x20..0x7E to glyphs 1..95
  for (int v : {0, 1, 3, 1, 0, 12, 4, 32, 0, 4, 4, 1, 0, 0x7E, 0xFFFF, 0, 0x20, 0xFFFF, 1 - 0x20, 1, 0, 0})
    u16(&cmap, v);
  std::string os2;
  for (int v : {3, 1000, 400, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 50, 300, 0}) u16(&os2, v);
  os2.append(10, '\0');  // PANOSE
  u32(&os2, 1);          // Basic Latin
  os2.append(12, '\0');
  os2 += "TEST";
  for (int v : {0x40, 0x20, 0x7E, 800, -200, 0, 800, 200}) u16(&os2, v);
  u32(&os2, 1);  // Latin 1 code page
  u32(&os2, 0);
  for (int v : {500, 700, 0, 0x20, 1}) u16(&os2, v);
  std::string post;
  for (int v : {3, 0, 0, 0, -100, 50}) u16(&post, v);
  post.append(20, '\0');
  std::string name, strings;
  // Windows Unicode English records for name IDs 1, 2, 4 and 6. `family` serves as both family and
  // full name, so a style sheet can find the font by that family.
  const std::pair<int, std::string> names[] = {{1, family}, {2, "Regular"}, {4, family}, {6, "BoxFont"}};
  u16(&name, 0);
  u16(&name, 4);
  // String storage starts after the 6-byte header and four 12-byte records: 6 + 48 = 54.
  u16(&name, 6 + 12 * 4);
  for (const auto& n : names) {
    std::string utf16;
    // Each character becomes a big-endian UTF-16 unit with a zero high byte.
    for (char c : n.second) u16(&utf16, static_cast<unsigned char>(c));
    for (int v : {3, 1, 0x409, n.first, static_cast<int>(utf16.size()), static_cast<int>(strings.size())})
      u16(&name, v);
    strings += utf16;
  }
  name += strings;
  // Tags are listed in ascending order, as the table directory needs for binary search.
  const std::pair<const char*, std::string*> tables[] = {{"OS/2", &os2}, {"cmap", &cmap}, {"glyf", &glyf},
                                                         {"head", &head}, {"hhea", &hhea}, {"hmtx", &hmtx},
                                                         {"loca", &loca}, {"maxp", &maxp}, {"name", &name},
                                                         {"post", &post}};
  const int count = 10;
  std::string font, data;
  u32(&font, 0x00010000);
  // With 10 tables: search range 16 * 8 = 128, entry selector log2(8) = 3, and range shift 160 -
  // 128 = 32.
  for (int v : {count, 128, 3, count * 16 - 128}) u16(&font, v);
  for (const auto& t : tables) {
    std::string& bytes = *t.second;
    // The directory records the unpadded length, while the checksum and the stored data use the
    // bytes padded to a multiple of four.
    const size_t length = bytes.size();
    while (bytes.size() % 4) bytes.push_back('\0');
    uint32_t sum = 0;
    for (size_t i = 0; i < bytes.size(); i += 4)
      sum += static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 24 |
             static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 16 |
             static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 2])) << 8 |
             static_cast<unsigned char>(bytes[i + 3]);
    font.append(t.first, 4);
    u32(&font, sum);
    // A table's offset is the 12-byte header plus 16 bytes per directory entry plus the tables
    // already placed; for example, the first one lands at 12 + 160 = 172.
    u32(&font, static_cast<uint32_t>(12 + 16 * count + data.size()));
    u32(&font, static_cast<uint32_t>(length));
    data += bytes;
  }
  return font + data;
}

// The first glyph (x, y in mm) of the first text item whose text starts
// with `text` (an item holds one character), or -1, -1.
std::pair<double, double> FirstGlyph(const std::string& dump, const std::string& text) {
  // Only the first quoted text that starts with `text` is tried. If its line does not begin as a
  // text item, the search does not go on and -1, -1 is returned. On the dump's first line, rfind
  // gives npos, and npos + 1 wraps to 0.
  size_t at = dump.find(" \"" + text);
  if (at == std::string::npos || dump.compare(dump.rfind('\n', at) + 1, 8, "  text #") != 0) return {-1, -1};
  double x = -1, y = -1;
  // The first x,y pair on the following line is the first glyph.
  std::sscanf(dump.c_str() + dump.find('\n', at) + 1, " %lf,%lf", &x, &y);
  return {x, y};
}

// The points of the first path item that strokes (pixels).
std::vector<std::pair<double, double>> FirstStrokePath(const std::string& dump) {
  std::vector<std::pair<double, double>> points;
  size_t at = dump.find("  path piece");
  // Moves from path item to path item until the first "stroke " field after it reads "stroke 1".
  while (at != std::string::npos && dump.compare(dump.find("stroke ", at), 8, "stroke 1") != 0)
    at = dump.find("  path piece", at + 1);
  if (at == std::string::npos) return points;
  size_t line = dump.find('\n', at) + 1;
  std::string elements = dump.substr(line, dump.find('\n', line) - line);
  const char* p = elements.c_str();
  char command = 0;
  double x = 0, y = 0;
  int used = 0;
  // Each element is a command letter and a point, and %n records how far to advance. The point of
  // a Z element is dropped, and parsing stops at the first element without three fields.
  while (std::sscanf(p, " %c %lf,%lf%n", &command, &x, &y, &used) == 3) {
    if (command != 'Z') points.emplace_back(x, y);
    p += used;
  }
  return points;
}

class HostPictures : public HostRun {
 protected:
  // Lays the book out on a 100 x 80 mm page at 96 dpi and reads page 1.
  void Draw(const std::string& bytes, const std::wstring& name) {
    std::wstring book = dir_ / (name + L".epub");
    ASSERT_TRUE(testsupport::WriteFileBytes(book, bytes));
    ASSERT_EQ(0, Run(book, L"--draw 1 --page 100x80 --margins 5,5,5,5"));
    std::string png = testsupport::ReadFileBytes(dir_ / L"page-1.png");
    ASSERT_TRUE(ReadPng(png, &width_, &height_, &rgb_));
    std::wstring artifacts = testsupport::ProgramDir() + L"..\\artifacts\\";
    CreateDirectoryW(artifacts.c_str(), nullptr);
    testsupport::WriteFileBytes(artifacts + L"bookhost-" + name + L".png", png);
  }
  // Dark pixels on the line of the first item that starts with `text`:
  // from its baseline up by `up` pixels, across the page.
  int InkOnLine(const std::string& text, int up = 10) {
    std::pair<double, double> glyph = FirstGlyph(Dump(), text);
    if (glyph.second < 0) return -1;
    // Converts mm to pixels at 96 dpi, rounded; for example, a baseline at 20 mm gives 20 * 96 /
    // 25.4 + 0.5 = 76.1, so row 76.
    int baseline = static_cast<int>(glyph.second * 96 / 25.4 + 0.5);
    // Counts from `up` rows above the baseline through the baseline row, clamped to the picture;
    // -1 means the text was not found in the dump.
    return Ink(rgb_, width_, 0, std::max(0, baseline - up), width_, std::min(height_, baseline + 1));
  }
  int width_ = 0, height_ = 0;
  std::string rgb_;
};

// The body background, the heading's fill and the box's fill must all be painted beneath their
// text and the box border. The dump's page fill shows the grey body background.
TEST_F(HostPictures, FillsLieUnderBordersAndText) {
  epubtest::BookSpec spec;
  spec.docs.push_back({"c.xhtml", epubtest::Xhtml(
      "<h1>Heading</h1><p>Words on the page background.</p><div class='box'>Boxed words</div>",
      "<style>body { background-color: #d0d0d0 } h1 { background-color: #ffe0a0 }"
      " div.box { border: 4px solid #000000; background-color: #e8e8ff; padding: 6px }</style>")});
  Draw(spec.Build(), L"layers");
  std::string dump = Dump();
  ASSERT_NE(std::string::npos, dump.find("fill 1 2/255/208/208/208"));  // the page background is there
  for (const char* text : {"H", "W", "B"}) EXPECT_GT(InkOnLine(text), 20) << text;  // their lines' first letters
  // The box's left border, inside edge included: not hidden by the box's fill.
  std::vector<std::pair<double, double>> border = FirstStrokePath(dump);
  ASSERT_GE(border.size(), 4u);
  // Bounding box of the first stroked path, in pixels.
  double left = border[0].first, top = border[0].second, bottom = border[0].second;
  for (const auto& p : border) {
    left = std::min(left, p.first);
    top = std::min(top, p.second);
    bottom = std::max(bottom, p.second);
  }
  // Three pixels are trimmed from the top and bottom to keep clear of the corners, and a column
  // two pixels wide is checked from the rounded left edge.
  int x = static_cast<int>(std::lround(left)), y0 = static_cast<int>(top) + 3, y1 = static_cast<int>(bottom) - 3;
  ASSERT_LT(y0, y1);
  // Every pixel in that column must be dark, 2 * (y1 - y0) of them, so the box's fill has not
  // painted over the inner part of the 4 px black border.
  EXPECT_EQ(2 * (y1 - y0), Ink(rgb_, width_, x, y0, x + 2, y1));
}

// Borders far wider than the page, or far off it: the page is drawn, all
// covered, and the dump keeps the width the style sheet gave.
TEST_F(HostPictures, BordersWiderThanThePageCoverIt) {
  struct Case {
    const char* css;
    double width;
  } cases[] = {
      {".b { border: 1e6px solid #000 }", 1e6},
      {".b { border: 1e6px solid #000; margin-left: -1e12px }", 1e6},
  };
  // The first case only widens the border; the second also pushes the box far to the left, yet the
  // page must still be fully covered.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.css);
    epubtest::BookSpec spec;
    spec.docs.push_back({"c.xhtml", epubtest::Xhtml("<p class='b'>boxed</p><p>after <span class='b'>this</span></p>",
                                                    std::string("<style>") + c.css + "</style>")});
    Draw(spec.Build(), L"border");
    const std::string dump = Dump();
    const size_t path = dump.find("  path piece");
    ASSERT_NE(std::string::npos, path);
    // The dump carries the stroke width exactly as written, 1e6.
    EXPECT_DOUBLE_EQ(c.width, std::strtod(dump.c_str() + dump.find(" width ", path) + 7, nullptr));
    // Every pixel is dark: the border covers the whole page.
    EXPECT_EQ(width_ * height_, Ink(rgb_, width_, 0, 0, width_, height_));
  }
}

TEST_F(HostPictures, QuotedFamilyNamesFindTheBooksFont) {
  // The family as a style sheet may write it: in either quotes or bare.
  for (const char* family : {"\"Box Face\"", "'Box Face'", "Box Face"}) {
    SCOPED_TRACE(family);
    epubtest::BookSpec spec;
    spec.docs.push_back({"c.xhtml", epubtest::Xhtml(
        "<p class='box'>xxxxxxxxxx xxxxxxxxxx</p>",
        std::string("<style>@font-face { font-family: ") + family + "; src: url(box.ttf) }"
        " p.box { font-family: " + family + " }</style>")});
    // The font is declared in the manifest and stored under OEBPS/ to match the relative url() in
    // the style sheet.
    spec.manifestExtra = "<item id='font' href='box.ttf' media-type='application/x-font-ttf'/>";
    spec.extra.push_back({"OEBPS/box.ttf", BoxFont("Box Face"), 0});
    Draw(spec.Build(), L"family");
    // Boxes nearly fill the line's height where the letters of a
    // fallback face would leave most of it white.
    EXPECT_GT(InkOnLine("x", 8), 1000);
  }
}

// SVG images get their size from the root element. 120 by 60 px at 96 dpi is 120 * 25.4 / 96 =
// 31.75 mm by 15.875 mm; matching only " 15.8" lets either rounding of the second figure pass. The
// percent-width image takes its viewBox, 200 by 100 px, which is 52.92 by 26.46 mm.
TEST_F(HostRun, SvgImagesTakeTheirSize) {
  epubtest::BookSpec spec;
  spec.docs.push_back({"c.xhtml", epubtest::Xhtml("<p><img src='sized.svg' alt='a'/></p><p><img src='box.svg' alt='b'/></p>")});
  spec.manifestExtra = "<item id='a' href='sized.svg' media-type='image/svg+xml'/>"
                       "<item id='b' href='box.svg' media-type='image/svg+xml'/>";
  spec.extra.push_back({"OEBPS/sized.svg", "<?xml version='1.0'?>\n<svg xmlns='http://www.w3.org/2000/svg' "
                                           "width='120' height='60'><rect width='120' height='60'/></svg>", 8});
  spec.extra.push_back({"OEBPS/box.svg", "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 200 100' "
                                         "width='100%'><rect width='200' height='100'/></svg>", 8});
  std::wstring book = dir_ / L"svg.epub";
  ASSERT_TRUE(testsupport::WriteFileBytes(book, spec.Build()));
  ASSERT_EQ(0, Run(book, L"--page 100x80 --margins 5,5,5,5"));
  std::string dump = Dump();
  EXPECT_NE(std::string::npos, dump.find(" size 31.75 x 15.8")) << dump;  // 120 x 60 px at 96 dpi
  EXPECT_NE(std::string::npos, dump.find(" size 52.92 x 26.46"));          // 200 x 100
}

// --quiet leaves neither a dump nor a call log in the out folder, even with --timing. A second run
// without it must create the dump, showing that the first run lacked it because of the flag.
TEST_F(HostRun, QuietWritesNoDump) {
  std::wstring book = dir_ / L"latin.epub";
  ASSERT_TRUE(testsupport::WriteFileBytes(book, LatinBook().Build()));
  EXPECT_EQ(0, Run(book, L"--quiet --timing"));
  EXPECT_FALSE(testsupport::FileExists(dir_ / L"book.txt"));
  EXPECT_FALSE(testsupport::FileExists(dir_ / L"calls.txt"));
  EXPECT_EQ(0, Run(book));
  EXPECT_TRUE(testsupport::FileExists(dir_ / L"book.txt"));
}

std::wstring CorpusDir() { return testsupport::SourceDir() + L"..\\shared\\testdata\\epub-w3c\\"; }

// Lists every subfolder whose name contains a hyphen, in FindFirstFileW order; the hyphen test
// also leaves out "." and "..". An absent corpus gives an empty list.
std::vector<std::wstring> CorpusFolders() {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW((CorpusDir() + L"*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    std::wstring name = data.cFileName;
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name.find(L'-') != std::wstring::npos)
      names.push_back(name);
  } while (FindNextFileW(find, &data));
  FindClose(find);
  return names;
}

// Splits on '\n' only: a trailing newline adds no empty line, and any '\r' stays at the end of its
// line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

// What the dump of one book says about its pages and fonts.
struct DumpFacts {
  // Stays -1 until a "pages" line is read.
  int pages = -1;
  bool glyphsOnPages = true;
  std::vector<int> textNodes;    // font node of every text item
  std::vector<int> bookFontNodes;  // font nodes with the book's own font data
};

// Scans the dump line by line. Every coordinate pair on a four-space-indented line that is not a
// quoted string must lie on a page of the given size, with 0.01 mm of slack.
DumpFacts ReadFacts(const std::string& dump, double widthMm, double heightMm) {
  DumpFacts facts;
  for (const std::string& line : Lines(dump)) {
    int a = 0, b = 0;
    if (std::sscanf(line.c_str(), "pages %d", &a) == 1) facts.pages = a;
    if (line.compare(0, 8, "  text #") == 0 && std::sscanf(line.c_str(), "  text #%d piece %*d node %d", &a, &b) == 2)
      facts.textNodes.push_back(b);
    // A font-node line whose data field reads 0 is not counted among the nodes with the book's own
    // font data.
    if (line.compare(0, 13, "  font node #") == 0 && line.find(" data 0 ") == std::string::npos &&
        std::sscanf(line.c_str(), "  font node #%d", &a) == 1)
      facts.bookFontNodes.push_back(a);
    if (line.compare(0, 4, "    ") == 0 && line.compare(0, 5, "    \"") != 0) {
      const char* p = line.c_str();
      double x = 0, y = 0;
      int used = 0;
      while (std::sscanf(p, " %lf,%lf%n", &x, &y, &used) == 2) {
        if (x < -0.01 || y < -0.01 || x > widthMm + 0.01 || y > heightMm + 0.01) facts.glyphsOnPages = false;
        p += used;
      }
    }
  }
  return facts;
}

// ---- What the source documents of a test publication say.

std::string AttributeOf(const std::string& tag, const std::string& name) {
  // Returns the first name='...' or name="..." value whose name follows a blank; asking for id in
  // <item xml:id='a' id='b'> yields b. A missing or unclosed value gives an empty string, and no
  // blanks may surround the '='.
  size_t at = 0;
  while ((at = tag.find(name + "=", at)) != std::string::npos) {
    bool starts = at > 0 && (tag[at - 1] == ' ' || tag[at - 1] == '\n' || tag[at - 1] == '\t' || tag[at - 1] == '\r');
    size_t quote = at + name.size() + 1;
    if (starts && quote < tag.size() && (tag[quote] == '"' || tag[quote] == '\'')) {
      size_t end = tag.find(tag[quote], quote + 1);
      if (end != std::string::npos) return tag.substr(quote + 1, end - quote - 1);
    }
    at += name.size();
  }
  return "";
}

// Every start tag `<name ...>` of the text, whole.
std::vector<std::string> Tags(const std::string& text, const std::string& name) {
  std::vector<std::string> tags;
  size_t at = 0;
  // A blank, '/', '>' or line break must follow the name, so a search for item does not match
  // itemref. Each tag ends at the first '>' after its start.
  while ((at = text.find("<" + name, at)) != std::string::npos) {
    size_t after = at + 1 + name.size();
    size_t end = text.find('>', at);
    if (end == std::string::npos) break;
    if (after < text.size() && (text[after] == ' ' || text[after] == '/' || text[after] == '>' || text[after] == '\n' ||
                                text[after] == '\t' || text[after] == '\r'))
      tags.push_back(text.substr(at, end - at + 1));
    // The search resumes at that '>', so every later occurrence is still found.
    at = end;
  }
  return tags;
}

// The spine's documents, folder-relative with "\\", one per itemref.
std::vector<std::wstring> SpineDocuments(const std::wstring& folder) {
  std::vector<std::wstring> docs;
  // Reads the first rootfile's full-path and maps manifest ids to hrefs relative to the package
  // file's folder. It then lists documents in itemref order: a spine that names one id three times
  // lists it three times, and an idref with no item is dropped.
  std::string container = testsupport::ReadFileBytes(folder + L"\\META-INF\\container.xml");
  std::vector<std::string> roots = Tags(container, "rootfile");
  if (roots.empty()) return docs;
  std::string opfPath = AttributeOf(roots[0], "full-path");
  // The folder part, slash included; empty when the package file is at the archive root, since
  // npos + 1 wraps to 0.
  std::string base = opfPath.substr(0, opfPath.rfind('/') + 1);
  std::string opf = testsupport::ReadFileBytes(folder + L"\\" + testsupport::Widen(opfPath));
  std::vector<std::pair<std::string, std::string>> items;
  for (const std::string& tag : Tags(opf, "item")) items.emplace_back(AttributeOf(tag, "id"), AttributeOf(tag, "href"));
  for (const std::string& tag : Tags(opf, "itemref")) {
    std::string idref = AttributeOf(tag, "idref");
    for (const auto& item : items)
      if (item.first == idref) {
        std::wstring path = testsupport::Widen(base + item.second);
        for (wchar_t& c : path)
          if (c == L'/') c = L'\\';
        docs.push_back(path);
      }
  }
  return docs;
}

bool Blank(wchar_t c) {
  // Control characters and the space, the no-break space, soft hyphen, U+2000 to U+200B, the
  // ideographic space and the byte-order mark all count as blank.
  return c <= 0x20 || c == 0xA0 || c == 0xAD || (c >= 0x2000 && c <= 0x200B) || c == 0x3000 || c == 0xFEFF;
}

// Lowercased, without blanks: the form in which texts are compared.
std::wstring Folded(const std::wstring& text) {
  std::wstring out;
  for (wchar_t c : text)
    if (!Blank(c)) out += static_cast<wchar_t>(towlower(c));
  return out;
}

// The characters of an XHTML document's body: tags, comments, scripts and
// style sheets dropped, character references decoded.
std::wstring BodyText(const std::string& xhtml) {
  std::wstring source = testsupport::Widen(xhtml);
  // Everything before the body start tag is ignored, and a document without one gives empty text.
  size_t body = source.find(L"<body");
  if (body == std::wstring::npos) return L"";
  std::wstring text;
  size_t at = body;
  while (at < source.size()) {
    if (source.compare(at, 4, L"<!--") == 0) {
      size_t end = source.find(L"-->", at);
      at = end == std::wstring::npos ? source.size() : end + 3;
    } else if (source.compare(at, 7, L"<script") == 0 || source.compare(at, 6, L"<style") == 0) {
      // Tells <script from <style by its second and third letters. A self-closed element has no
      // content to skip.
      bool script = source[at + 1] == L's' && source[at + 2] == L'c';
      size_t close = source.find(L'>', at);
      if (close != std::wstring::npos && source[close - 1] == L'/') {
        at = close + 1;
        continue;
      }
      size_t end = source.find(script ? L"</script>" : L"</style>", at);
      // Skips past the end tag; an element that is never closed drops the rest of the document.
      at = end == std::wstring::npos ? source.size() : source.find(L'>', end) + 1;
    } else if (source[at] == L'<') {
      // Any other tag is dropped whole, up to its '>'.
      size_t end = source.find(L'>', at);
      at = end == std::wstring::npos ? source.size() : end + 1;
    } else if (source[at] == L'&') {
      size_t end = source.find(L';', at);
      // An '&' with no later ';' ends the text there.
      if (end == std::wstring::npos) break;
      std::wstring name = source.substr(at + 1, end - at - 1);
      // The five XML entities and nbsp are decoded, and nbsp becomes a plain space, which Folded
      // drops. &#65; and &#x41; both give 'A'. Any other named entity adds nothing.
      if (name == L"amp") text += L'&';
      else if (name == L"lt") text += L'<';
      else if (name == L"gt") text += L'>';
      else if (name == L"quot") text += L'"';
      else if (name == L"apos") text += L'\'';
      else if (name == L"nbsp") text += L' ';
      else if (!name.empty() && name[0] == L'#')
        text += static_cast<wchar_t>(name.size() > 1 && (name[1] == L'x' || name[1] == L'X')
                                         ? std::wcstoul(name.c_str() + 2, nullptr, 16)
                                         : std::wcstoul(name.c_str() + 1, nullptr, 10));
      at = end + 1;
    } else {
      text += source[at++];
    }
  }
  return text;
}

// The text of the dump's pages (index 0 unused), as runs: the texts of
// consecutive text items of one piece joined.
std::vector<std::vector<std::wstring>> TextRunsByPage(const std::string& dump) {
  // Index 0 stays unused. A "page N" line grows the list so that index N exists and resets the
  // last piece.
  std::vector<std::vector<std::wstring>> pages(1);
  int lastPiece = -1;
  for (const std::string& line : Lines(dump)) {
    int n = 0;
    if (line.compare(0, 5, "page ") == 0 && std::sscanf(line.c_str(), "page %d", &n) == 1) {
      pages.resize(static_cast<size_t>(n) + 1);
      lastPiece = -1;
    }
    int piece = 0;
    // Only text-item lines that carry a piece number contribute.
    if (line.compare(0, 8, "  text #") != 0 || std::sscanf(line.c_str(), "  text #%*d piece %d", &piece) != 1) continue;
    size_t at = line.find('"');
    if (at == std::string::npos) continue;
    std::string text;
    for (++at; at < line.size() && line[at] != '"'; ++at) {
      // A \xHH escape becomes that raw byte. Any other escape keeps the character after the
      // backslash, so \" adds a quote and the string goes on.
      if (line[at] == '\\' && at + 1 < line.size()) {
        ++at;
        if (line[at] == 'x' && at + 2 < line.size()) {
          text += static_cast<char>(std::strtoul(line.substr(at + 1, 2).c_str(), nullptr, 16));
          at += 2;
          continue;
        }
      }
      text += line[at];
    }
    // A new run starts when the piece changes or the page has no run yet; for example, items of
    // pieces 3, 3 and 4 make two runs.
    if (piece != lastPiece || pages.back().empty()) pages.back().emplace_back();
    pages.back().back() += testsupport::Widen(text);
    lastPiece = piece;
  }
  return pages;
}

// Gathers every number on each "first pages" line, one per spine document in order, with 0 for a
// document that was not laid out.
std::vector<int> FirstPages(const std::string& dump) {
  std::vector<int> first;
  for (const std::string& line : Lines(dump))
    if (line.compare(0, 11, "first pages") == 0) {
      const char* p = line.c_str() + 11;
      int page = 0, used = 0;
      while (std::sscanf(p, " %d%n", &page, &used) == 1) {
        first.push_back(page);
        p += used;
      }
    }
  return first;
}

// A list marker: a bullet, or a short number or letters closed by a point.
bool MarkerLike(const std::wstring& folded) {
  // A single bullet or circle character counts as a marker.
  if (folded.size() == 1 && (folded[0] == 0x2022 || folded[0] == 0x25E6 || folded[0] == 0x25AA || folded[0] == 0x25A0 ||
                             folded[0] == 0x25CB || folded[0] == 0x25CF))
    return true;
  // Otherwise the run must be 2 to 10 characters and end in its only '.': "12." and "iv." pass,
  // while "1.2." and "a" do not.
  if (folded.size() < 2 || folded.size() > 10 || folded.back() != L'.') return false;
  return folded.find(L'.') == folded.size() - 1;
}

// Whether the text runs lay out exactly the source's characters, list
// markers aside; on failure `where` tells the first difference.
bool SameCharacters(const std::vector<std::wstring>& items, const std::wstring& source, std::string* where) {
  size_t s = 0;
  for (const std::wstring& item : items) {
    std::wstring f = Folded(item);
    // Each folded run must continue the source at position s. A run that does not, but looks like
    // a marker, is skipped without advancing, which tolerates generated list numbers.
    if (source.compare(s, f.size(), f) == 0) {
      s += f.size();
    } else if (!MarkerLike(f)) {
      *where = "run \"" + testsupport::Narrow(item) + "\" where the source has \"" +
               testsupport::Narrow(source.substr(s, 40)) + "\"";
      return false;
    }
  }
  // Every source character must have been used, so text missing at the end also fails.
  if (s != source.size()) {
    *where = "source text not laid out: \"" + testsupport::Narrow(source.substr(s, 40)) + "\"";
    return false;
  }
  return true;
}

TEST_F(HostRun, TestPublicationsLayOutWithoutACrash) {
  std::vector<std::wstring> folders = CorpusFolders();
  if (folders.empty()) GTEST_SKIP() << "test publications not found under " << testsupport::Narrow(CorpusDir());
  for (const std::wstring& name : folders) {
    SCOPED_TRACE(testsupport::Narrow(name));
    std::wstring book = dir_ / (name + L".epub");
    // Each corpus folder is zipped into an .epub in the temporary folder before it is run.
    ASSERT_TRUE(testsupport::WriteFileBytes(book, ziptest::BuildZip(ziptest::EntriesOfFolder(CorpusDir() + name))));
    // A library code, not a crash, a time-out or the host's own failure.
    int code = Run(book);
    EXPECT_TRUE(code == 0 || code == 1) << code;
    // The output must begin with the open line.
    EXPECT_EQ(0u, Output().find("open ")) << Output();
    std::string dump = Dump();
    // Glyphs are checked against a 210 by 297 mm page, since Run passes no --page here.
    DumpFacts facts = ReadFacts(dump, 210, 297);
    EXPECT_TRUE(facts.glyphsOnPages);
    // OnNewPage once per page, in order.
    std::vector<std::string> newPages;
    for (const std::string& line : Lines(testsupport::ReadFileBytes(dir_ / L"calls.txt")))
      if (line.compare(0, 10, "OnNewPage ") == 0) newPages.push_back(line);
    // A dump without a pages line counts as zero pages.
    ASSERT_EQ(static_cast<size_t>(facts.pages < 0 ? 0 : facts.pages), newPages.size());
    for (size_t i = 0; i < newPages.size(); ++i) EXPECT_EQ("OnNewPage " + std::to_string(i + 1), newPages[i]);

    // Embedded TrueType and OpenType faces are the book's font nodes; the
    // WOFF ones fall back to the host's fonts.
    bool bookFont = false;
    // Book fonts count as used when any text item's node is one of the nodes with their own data.
    for (int node : facts.textNodes)
      for (int own : facts.bookFontNodes) bookFont = bookFont || node == own;
    if (name == L"cnt-css-fonts_tt" || name == L"cnt-css-fonts_ot") {
      EXPECT_TRUE(bookFont);
    }
    if (name == L"cnt-css-fonts_woff" || name == L"cnt-css-fonts_woff2") {
      EXPECT_FALSE(bookFont);
    }

    // The first page of each spine document never goes back; documents
    // that were not laid out answer 0.
    std::vector<int> first = FirstPages(dump);
    int last = 0;
    // Zeros are skipped, so a document that was not laid out does not break the order check.
    for (int page : first)
      if (page != 0) {
        EXPECT_GE(page, last);
        last = page;
      }

    // Each laid-out document's pages carry exactly its characters. A
    // document with text starts a page of its own, so its pages run up to
    // the next such document's first page; one without text may start on
    // the last page of the one before and is no boundary.
    std::vector<std::wstring> docs = SpineDocuments(CorpusDir() + name);
    std::vector<std::wstring> sources;
    for (const std::wstring& doc : docs)
      sources.push_back(Folded(BodyText(testsupport::ReadFileBytes(CorpusDir() + name + L"\\" + doc))));
    std::vector<std::vector<std::wstring>> runs = TextRunsByPage(dump);
    std::map<std::wstring, int> laidOut;
    // Only as many documents as both lists hold are checked.
    for (size_t i = 0; i < first.size() && i < docs.size(); ++i) {
      if (first[i] == 0) continue;
      ++laidOut[docs[i]];
      // A document whose body has no text counts as laid out but has nothing to compare.
      if (sources[i].empty()) continue;
      // A document's pages run from its first page up to, but not including, the next laid-out
      // document with text; otherwise they run through the last page. For example, first pages 1,
      // 0, 3 give the first document pages 1 and 2.
      int end = facts.pages + 1;
      for (size_t j = i + 1; j < first.size() && j < docs.size(); ++j)
        if (first[j] != 0 && !sources[j].empty()) {
          end = first[j];
          break;
        }
      std::vector<std::wstring> docRuns;
      // Clamped to the pages the dump actually lists.
      for (int page = first[i]; page < end && page < static_cast<int>(runs.size()); ++page)
        docRuns.insert(docRuns.end(), runs[page].begin(), runs[page].end());
      std::string where;
      EXPECT_TRUE(SameCharacters(docRuns, sources[i], &where)) << testsupport::Narrow(docs[i]) << ": " << where;
    }
    // The repeated document is laid out each time the spine names it.
    if (name == L"pkg-spine-duplicate-item-rendering") {
      // Four spine entries, and the document of the fourth must be laid out three times.
      ASSERT_EQ(4u, docs.size());
      EXPECT_EQ(1, laidOut[docs[0]]);
      EXPECT_EQ(3, laidOut[docs[3]]);
    }
  }
}

}  // namespace
