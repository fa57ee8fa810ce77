// The job runner's job file and the job-parameter files, against golden files
// in tests/golden (the parameter files' goldens are their text in UTF-8; the
// expected bytes are that text as UTF-16LE behind the byte-order mark).
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "JobFile.h"
#include "ParameterXml.h"
#include "TempNames.h"
#include "XmlWrapper.h"
#include "test_support.h"

using namespace testsupport;

namespace {

// Golden files are read from the source tree. An empty result means the file is missing, and the
// test flags it with its name.
std::string Golden(const std::wstring& name) {
  std::string bytes = ReadFileBytes(SourceDir() + L"workbench\\core\\jobs\\tests\\golden\\" + name);
  EXPECT_FALSE(bytes.empty()) << Narrow(name);
  return bytes;
}

// Uses the same layout as WriteParameterFile: a byte-order mark, then each unit low byte first.
// This lets the goldens be kept as UTF-8 text.
std::string Utf16File(const std::string& utf8) {
  std::wstring text = Widen(utf8);
  std::string bytes = "\xFF\xFE";
  for (wchar_t unit : text) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

// These are the five texts WriteJobFile always writes; each case adds its optional fields on top.
JobFileRecord MandatoryRecord(const std::wstring& path) {
  JobFileRecord r;
  r.path = path.c_str();
  r.Src = L"D:\\in\\a.doc";
  r.Dst = L"D:\\out\\a.lumx";
  r.Tpl = L"Default";
  r.TmpDir = L"C:\\Temp\\Tavik\\";
  r.AppDir = L".\\";
  return r;
}

struct JobFileCase {
  const char* name;
  const wchar_t* golden;
  std::function<void(JobFileRecord&)> fill;
};

TEST(JobFileTest, MatchesGoldenFiles) {
  // The second case shares the minimal golden because only a JobID above 0 is written, so -1
  // changes nothing.
  const JobFileCase cases[] = {
      {"mandatory texts only", L"job_minimal.xml", [](JobFileRecord&) {}},
      {"negative JobID writes no element", L"job_minimal.xml", [](JobFileRecord& r) { r.JobID = -1; }},
      {"what the workbench fills", L"job_workbench.xml",
       [](JobFileRecord& r) {
         r.Cover = L"D:\\in\\cover.jpg";
         r.Merge = L"D:\\in\\m.lumx";
         r.WordInfo = L"C:\\Temp\\Tavik\\info.xml";
         r.JobID = 20001;
       }},
      {"every element, Server before Merge", L"job_all.xml",
       [](JobFileRecord& r) {
         r.Cover = L"D:\\in\\cover.jpg";
         r.Merge = L"D:\\in\\m.lumx";
         r.Server = L"srv";
         r.WordInfo = L"C:\\Temp\\Tavik\\info.xml";
         r.JobID = 29999;
         r.WndName = L"wnd";
         // The key is three units long, so KeyLen is 3.
         r.Key = L"k\u20ACy";
         r.KeyType = 2;
       }},
      {"escaping and sanitising", L"job_escaping.xml",
       [](JobFileRecord& r) {
         r.Src = L"D:\\in\\R&D <1> \"q\" 'a'.doc";
         // Form feed 0x0C is not an XML character and becomes a blank. The tab, LF and CR in
         // TmpDir are kept.
         r.Dst = L"a\fb";
         r.Tpl = L"t\xFFFEl";
         r.TmpDir = L"x\ty\nz\rw";
         // A surrogate pair: both of its units fail IsXmlChar, so two blanks are written.
         r.AppDir = L"[\U0001F600]";
         r.Cover = L"caf\u00E9 \u4E2D";
         // The value is negative, so no JobID element is written.
         r.JobID = -5;
       }},
  };
  TempDir dir;
  for (const JobFileCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case uses the same name; "wb" truncates, so each case reads back only its own output.
    std::wstring path = dir / L"Job1A2B.tmp.job";
    JobFileRecord record = MandatoryRecord(path);
    c.fill(record);
    EXPECT_TRUE(WriteJobFile(record));
    EXPECT_EQ(ReadFileBytes(path), Golden(c.golden));
  }
}

TEST(JobFileTest, UnwritablePathIsNotReportedAndWritesNothing) {
  TempDir dir;
  std::wstring path = dir / L"missing\\Job.tmp.job";
  // The missing folder makes _wfopen fail. WriteJobFile ignores the save result, so it still
  // returns true.
  EXPECT_TRUE(WriteJobFile(MandatoryRecord(path)));
  EXPECT_FALSE(FileExists(path));
}

TEST(JobFileTest, EmptyTextsStillGiveEveryMandatoryElement) {
  TempDir dir;
  JobFileRecord record;
  record.path = (dir / L"Job.tmp.job").c_str();
  EXPECT_TRUE(WriteJobFile(record));
  // Each empty text still gets a text node, which prints as an open and a close tag.
  EXPECT_EQ(ReadFileBytes(dir / L"Job.tmp.job"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
            "<Job><Src></Src><Dst></Dst><Tpl></Tpl><TmpDir></TmpDir><AppDir></AppDir></Job>");
}

TEST(XmlWrapperTest, RefusesWhatItCannotBuild) {
  CXmlDocument document;
  // An empty name converts to no UTF-8 text, so no document is created either.
  EXPECT_EQ(CreateXmlRoot(&document, L""), nullptr);
  EXPECT_EQ(document.node, nullptr);
  std::unique_ptr<CXmlElement> root(CreateXmlRoot(&document, L"Job"));
  ASSERT_NE(root, nullptr);
  EXPECT_TRUE(document.owns);
  // This root is refused because the document already holds one.
  EXPECT_EQ(CreateXmlRoot(&document, L"Again"), nullptr);
  EXPECT_EQ(AddXmlChild(root.get(), nullptr), nullptr);
  CXmlElement empty(nullptr);
  EXPECT_EQ(AddXmlChild(&empty, L"Src"), nullptr);
  CXmlWideString text(L"x");
  // A wrapper around no element reports kXmlNoNode, just as a null wrapper does.
  EXPECT_EQ(SetXmlText(&empty, text), kXmlNoNode);
  EXPECT_EQ(SetXmlText(nullptr, text), kXmlNoNode);

  // Setting a text twice replaces the first.
  std::unique_ptr<CXmlElement> child(AddXmlChild(root.get(), L"Src"));
  EXPECT_EQ(SetXmlText(child.get(), text), kXmlTextSet);
  CXmlWideString second(L"y");
  EXPECT_EQ(SetXmlText(child.get(), second), kXmlTextSet);

  TempDir dir;
  // An empty path fails before anything is printed, and a wrapper that holds no document fails
  // too.
  EXPECT_FALSE(SaveXmlDocument(&document, CXmlWideString()));
  CXmlDocument none;
  EXPECT_FALSE(SaveXmlDocument(&none, CXmlWideString((dir / L"a.xml").c_str())));
  EXPECT_TRUE(SaveXmlDocument(&document, CXmlWideString((dir / L"a.xml").c_str())));
  EXPECT_EQ(ReadFileBytes(dir / L"a.xml"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Job><Src>y</Src></Job>");
  EXPECT_EQ(OpenFileForWrite(nullptr), nullptr);
  EXPECT_EQ(OpenFileForWrite(L""), nullptr);
}

TEST(XmlWideStringTest, TextsCopiesAndUtf8) {
  CXmlWideString empty(static_cast<const wchar_t*>(nullptr));
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_EQ(empty.ToUtf8(), nullptr);
  EXPECT_EQ(CXmlWideString(L"").ToUtf8(), nullptr);

  CXmlWideString text(L"caf\u00E9");
  CXmlWideString copy(text);
  // Reassigning the source leaves the copy's own buffer untouched.
  text = L"other";
  EXPECT_STREQ(copy.ToUtf8(), "caf\xC3\xA9");
  // The string is four UTF-16 units long, though its UTF-8 copy is five bytes.
  EXPECT_EQ(copy.Length(), 4);

  CXmlWideString number;
  number.Format(L"%d", 20001);
  EXPECT_STREQ(number.Text(), L"20001");
  std::wstring longText(2000, L'x');
  number.Format(L"%s", longText.c_str());
  // The text is cut to the 1023 units that fit before the buffer's final terminator.
  EXPECT_EQ(number.Length(), CXmlWideString::kFormatChars - 1);
}

struct ParameterCase {
  const char* name;
  const wchar_t* golden;
  std::function<int(const wchar_t* file)> write;
};

TEST(ParameterXmlTest, MatchesGoldenFiles) {
  const ParameterCase cases[] = {
      {"range: e-book path gets lumx, pages from the caller", L"param_range.txt",
       [](const wchar_t* f) { return WriteParameterXmlRange(L"D:\\in\\a.ps", L"D:\\out\\book.pdf", L"Default", f, 3, 7); }},
      {"lum: e-book path unchanged, whole document", L"param_lum.txt",
       [](const wchar_t* f) { return WriteParameterXmlLum(L"D:\\in\\a.ps", L"D:\\out\\book.lum", L"Default", f); }},
      {"lumx: ampersands as %26, nothing else escaped", L"param_escaping.txt",
       [](const wchar_t* f) {
         // Expected output: "R%26D <1> ..." in both PSFile tags, "D:\\out\\A%26B.v1.lumx" because
         // only the last dot is replaced, and "Tpl %26 <x>". The "<" is not escaped.
         return WriteParameterXmlLumx(L"D:\\in\\R&D <1> \u4E2D.ps", L"D:\\out\\A&B.v1.pdf", L"Tpl & <x>", f);
       }},
      {"printer: texts as they are, e-book path unchanged, whole document", L"param_printer.txt",
       [](const wchar_t* f) {
         // With escaping off, every "&" stays as it is and the e-book path keeps its ".pdf".
         return WriteParameterXmlPrinter(L"D:\\in\\R&D \u4E2D.ps", L"D:\\out\\A&B.v1.pdf", L"Tpl & x", f);
       }},
  };
  TempDir dir;
  std::wstring path = dir / L"param.xml";
  // A longer file already there: the writers truncate it.
  ASSERT_TRUE(WriteFileBytes(path, std::string(4096, 'z')));
  for (const ParameterCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.write(path.c_str()), 0);
    EXPECT_EQ(ReadFileBytes(path), Utf16File(Golden(c.golden)));
  }
}

TEST(ParameterXmlTest, LumxNameComesFromTheFileName) {
  TempDir dir;
  std::wstring path = dir / L"param.xml";
  // The only dot lies in the folder name, before the last backslash, so ".lumx" is appended.
  ASSERT_EQ(WriteParameterXmlLumx(L"a.ps", L"D:\\my.dir\\book", L"T", path.c_str()), 0);
  std::string bytes = ReadFileBytes(path);
  std::string expected = Utf16File("<LUMFile>D:\\my.dir\\book.lumx</LUMFile>\n");
  // substr(2) drops the byte-order mark so that the line can be found inside the file.
  EXPECT_NE(bytes.find(expected.substr(2)), std::string::npos);
}

TEST(ParameterXmlTest, FileThatCannotBeCreatedGivesMinusOne) {
  TempDir dir;
  std::wstring missing = dir / L"missing\\param.xml";
  EXPECT_EQ(WriteParameterXmlRange(L"a.ps", L"b.pdf", L"T", missing.c_str(), 1, 2), -1);
  EXPECT_EQ(WriteParameterXmlLum(L"a.ps", L"b.lum", L"T", missing.c_str()), -1);
  EXPECT_EQ(WriteParameterXmlLumx(L"a.ps", L"b.pdf", L"T", missing.c_str()), -1);
  // An empty file path returns -1 before any create call is made.
  EXPECT_EQ(WriteParameterXmlLum(L"a.ps", L"b.lum", L"T", L""), -1);
  EXPECT_FALSE(FileExists(missing));
}

TEST(TempNamesTest, MakesAFreeNameInTheFolder) {
  TempDir dir;
  wchar_t name[MAX_PATH] = {};
  int length = MakeUniqueTempName(MAX_PATH, name, dir.Path().c_str(), L"Job");
  ASSERT_GT(length, 0);
  std::wstring made = name;
  EXPECT_EQ(static_cast<int>(made.size()), length);
  EXPECT_EQ(made.rfind(dir.Path() + L"Job", 0), 0u) << Narrow(made);
  EXPECT_EQ(made.substr(made.size() - 4), L".tmp");
  EXPECT_FALSE(FileExists(made)) << "the reserved file is removed again";

  wchar_t shortName[8] = {};
  // An 8-unit buffer holds 7 units plus the terminator; the expected result is the directory cut
  // to that length.
  EXPECT_EQ(MakeUniqueTempName(8, shortName, dir.Path().c_str(), L"Job"), 7);
  EXPECT_EQ(std::wstring(shortName), dir.Path().substr(0, 7));
}

TEST(TempNamesTest, RefusesBadArguments) {
  TempDir dir;
  wchar_t name[MAX_PATH] = L"untouched";
  EXPECT_EQ(MakeUniqueTempName(1, name, dir.Path().c_str(), L"Job"), 0);
  EXPECT_EQ(MakeUniqueTempName(0, name, dir.Path().c_str(), L"Job"), 0);
  EXPECT_EQ(MakeUniqueTempName(MAX_PATH, nullptr, dir.Path().c_str(), L"Job"), 0);
  EXPECT_EQ(MakeUniqueTempName(MAX_PATH, name, nullptr, L"Job"), 0);
  EXPECT_EQ(MakeUniqueTempName(MAX_PATH, name, L"", L"Job"), 0);
  EXPECT_EQ(MakeUniqueTempName(MAX_PATH, name, dir.Path().c_str(), nullptr), 0);
  // Every refused call must leave the buffer as it was.
  EXPECT_STREQ(name, L"untouched");
}

}  // namespace
