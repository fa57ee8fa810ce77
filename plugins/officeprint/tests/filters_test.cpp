// The four filters against the Office automation stand-in: what each asks
// of its application (golden logs), what the host pulls, and the progress.
#include <gtest/gtest.h>

#include <thread>

#include "office_fixture.h"
#include "printed_document.h"

using office_standin::PrintedDocument;
using optest::OfficeTest;

namespace {

// The seven trailing omitted arguments shared by the Open calls of Word and Excel.
const std::string kOmitted7 = "omitted, omitted, omitted, omitted, omitted, omitted, omitted";

// Zeroes the last eight bytes, or all of a shorter part, giving the form each Excel part takes
// inside the joined stream. A 5-byte part becomes five zero bytes.
std::string ZeroTail(std::string part) {
  for (size_t i = part.size() >= 8 ? part.size() - 8 : 0; i < part.size(); ++i) part[i] = '\0';
  return part;
}

// Keeps the log lines that contain text, in order.
std::vector<std::string> Matching(const std::vector<std::string>& log, const std::string& text) {
  std::vector<std::string> out;
  for (const std::string& line : log) {
    if (line.find(text) != std::string::npos) out.push_back(line);
  }
  return out;
}

}  // namespace

TEST_F(OfficeTest, WordPrintsAndRestoresThePrinter) {
  // The second argument is the pull size; 100 splits the stream over several pulls.
  optest::Outcome o = Convert("C:\\docs\\report.Docx", 100);
  ASSERT_TRUE(o.handle);
  EXPECT_TRUE(o.messages.empty());
  // Word's printer is read before the virtual one is put. It is put back right after PrintOut,
  // before the document and Word are closed. The end line confirms that Quit came first and the
  // user's printer is active.
  const std::vector<std::string> expected = {
      "Word create",
      "Word Application 0x6 get",
      "Word Documents 0xC method BSTR \"C:\\docs\\report.Docx\", omitted, BOOL TRUE, " + kOmitted7,
      "Word Document 0x10 get",
      "Word Paragraphs 0x2 get",
      "Word Paragraphs 0x0 method I4 3",
      "Word Paragraph 0x0 get",
      "Word Range 0x139 get I4 3",
      "Word Application 0x42 get",
      "Word Application 0x42 put BSTR \"Orvent LUM Converter\"",
      "Word Document 0x6D method BOOL TRUE, omitted, omitted, BSTR \"<printed>\", omitted, omitted, omitted, "
      "omitted, omitted, omitted, BOOL TRUE, omitted, omitted, omitted",
      "Word Application 0x42 put BSTR \"Office Printer\"",
      "Word Document 0x451 method I4 0, omitted, omitted",
      "Word Application 0x451 method I4 0, omitted, omitted",
      "Word end, Quit first: yes, printer \"Office Printer\"",
  };
  EXPECT_EQ(o.log, expected);
  const std::string printed = PrintedDocument("Word page", {1, 2});
  EXPECT_EQ(o.stream, printed);
  EXPECT_EQ(o.printed, printed);  // still there after the close
  // Two pages with equal weights of 2.0, framed by Begin and End.
  EXPECT_EQ(o.progress,
            (std::vector<std::string>{"Begin", "Prepare", "SetPageCount 2", "SetPageWeights 2 2.0 2.0", "End"}));
}

TEST_F(OfficeTest, WordKeepsTheVirtualPrinterWhenItWasActive) {
  // The active printer already is the virtual one, in other letter case, so it is not put back and
  // only one 0x42 put appears.
  Control("Word.printer", "orvent lum converter");
  Control("printer", "locked");  // the wait outlasts a printer that holds the file
  optest::Outcome o = Convert("C:\\docs\\report.doc");
  ASSERT_TRUE(o.handle);
  EXPECT_EQ(Matching(o.log, "0x42 put").size(), 1u);
  // The locked printer is waited out and the file is still read in full.
  EXPECT_EQ(o.stream, PrintedDocument("Word page", {1, 2}));
}

TEST_F(OfficeTest, WordEmptyDocumentCountsOnePage) {
  Control("Word.paragraphs", "0");
  optest::Outcome o = Convert("C:\\docs\\empty.rtf", 1 << 20);
  ASSERT_TRUE(o.handle);
  // A pull larger than the rest returns the rest, and the end with it.
  EXPECT_EQ(o.pulls, (std::vector<std::pair<int, int>>{{static_cast<int>(o.stream.size()), 1}}));
  // With no paragraphs Word is asked for no paragraph or range, and the document still counts as
  // one page.
  EXPECT_TRUE(Matching(o.log, "Paragraphs 0x0").empty());
  EXPECT_TRUE(Matching(o.log, "Range").empty());
  EXPECT_EQ(o.progress, (std::vector<std::string>{"Begin", "Prepare", "SetPageCount 1", "SetPageWeights 1 2.0", "End"}));
}

TEST_F(OfficeTest, WordPrintsAgainInTheForegroundWhenTheFileStaysEmpty) {
  // The printer control makes the first print-out leave an empty file.
  Control("printer", "emptyfirst");
  optest::Outcome o = Convert("C:\\docs\\notes.mht");
  ASSERT_TRUE(o.handle);
  std::vector<std::string> prints = Matching(o.log, "0x6D method");
  ASSERT_EQ(prints.size(), 2u);
  // The first PrintOut's first argument is TRUE and the second's is FALSE.
  EXPECT_EQ(prints[0].find("method BOOL TRUE,"), prints[0].find("method "));
  EXPECT_NE(prints[1].find("method BOOL FALSE,"), std::string::npos);
  EXPECT_EQ(o.stream, PrintedDocument("Word page", {1, 2}));
}

TEST_F(OfficeTest, ExcelJoinsTheVisibleSheetsWhenOneIsHidden) {
  // Three sheets with the second hidden: sheets 1 and 3 are printed one by one into
  // "<printed>.tmp" and then joined.
  Control("Excel.sheets", "3");
  Control("Excel.hidden", "2");
  Control("printer", "delay");  // each part appears a while after its PrintOut
  optest::Outcome o = Convert("C:\\docs\\book.xls");
  ASSERT_TRUE(o.handle);
  const std::string print =
      " method omitted, omitted, omitted, BOOL FALSE, BSTR \"Orvent LUM Converter\", BOOL TRUE, omitted, "
      "BSTR \"<printed>.tmp\"";
  const std::vector<std::string> expected = {
      "Excel create",
      "Excel Application 0x188 get",
      "Excel Application 0x23C get",
      "Excel Workbooks 0x2AA method BSTR \"C:\\docs\\book.xls\", BOOL FALSE, BOOL TRUE, omitted, omitted, omitted, " +
          kOmitted7,
      "Excel Workbook 0x1E5 get",
      "Excel Worksheets 0x76 get",
      "Excel Worksheets 0xAA get I2 1",
      "Excel Worksheet 0x22E get",
      "Excel Worksheets 0xAA get I2 2",
      "Excel Worksheet 0x22E get",
      "Excel Worksheets 0xAA get I2 1",
      "Excel Worksheet 0x22E get",
      "Excel Worksheet 0x6EC" + print,
      "Excel Worksheets 0xAA get I2 2",
      "Excel Worksheet 0x22E get",
      "Excel Worksheets 0xAA get I2 3",
      "Excel Worksheet 0x22E get",
      "Excel Worksheet 0x6EC" + print,
      "Excel Workbook 0x115 method BOOL FALSE, omitted, BOOL FALSE",
      "Excel Application 0x12E method",
      "Excel end, Quit first: yes, printer \"Office Printer\"",
  };
  // The log pins the order of every visibility query and every PrintOut.
  EXPECT_EQ(o.log, expected);
  // Each part has its last eight bytes zeroed, followed by one closing trailer.
  const std::string joined = ZeroTail(PrintedDocument("Excel sheet", {1})) +
                             ZeroTail(PrintedDocument("Excel sheet", {3})) + std::string("\x0A%%EOF\x0A");
  EXPECT_EQ(o.stream, joined);
  // Three pages, weighted 3.0 for the first and 2.0 for the others.
  EXPECT_EQ(o.progress, (std::vector<std::string>{"Begin", "Prepare", "SetPageCount 3",
                                                  "SetPageWeights 3 3.0 2.0 2.0", "End"}));
}

TEST_F(OfficeTest, ExcelPrintsAllVisibleSheetsAtOnce) {
  Control("Excel.sheets", "2");
  Control("printer", "locked");
  // The type is taken after the last dot, so this is an Excel source.
  optest::Outcome o = Convert("C:\\docs\\archive.tar.xls");
  ASSERT_TRUE(o.handle);
  std::vector<std::string> prints = Matching(o.log, "0x6EC");
  ASSERT_EQ(prints.size(), 1u);
  // With every sheet visible, one PrintOut on the sheet collection writes straight into the
  // printed file, and no .tmp file is left.
  EXPECT_EQ(prints[0].rfind("Excel Worksheets 0x6EC method ", 0), 0u);
  EXPECT_NE(prints[0].find("BSTR \"<printed>\""), std::string::npos);
  EXPECT_EQ(o.stream, PrintedDocument("Excel sheet", {1, 2}));
  EXPECT_FALSE(testsupport::FileExists(PrintedPath() + L".tmp"));
}

TEST_F(OfficeTest, PowerPointQuitsOnlyWithoutOtherPresentations) {
  // Quit is asked for only when no other presentation remains open. Either way the end line still
  // names the virtual printer.
  for (int others : {0, 1}) {
    SCOPED_TRACE(others);
    Fresh();
    Control("PowerPoint.slides", "3");
    Control("PowerPoint.others", std::to_string(others));
    optest::Outcome o = Convert("C:\\docs\\NOTES.PPTX");
    ASSERT_TRUE(o.handle);
    std::vector<std::string> expected = {
        "PowerPoint create",
        "PowerPoint Application 0x7D1 get",
        "PowerPoint Presentations 0x7D4 method BSTR \"C:\\docs\\NOTES.PPTX\", I4 1, I4 0, I4 0",
        "PowerPoint Presentation 0x7F1 get",
        "PowerPoint Presentation 0x7DB get",
        "PowerPoint PrintOptions 0x7DF put BSTR \"Orvent LUM Converter\"",
        "PowerPoint Slides 0xB get",
        "PowerPoint Presentation 0x7F2 method I4 1, I4 3, BSTR \"<printed>\", I4 1, I4 0",
        "PowerPoint Presentation 0x7F7 method",
        "PowerPoint Presentations 0xB get",
    };
    if (others == 0) expected.push_back("PowerPoint Application 0x7E5 method");
    expected.push_back(std::string("PowerPoint end, Quit first: ") + (others ? "no" : "yes") +
                       ", printer \"Orvent LUM Converter\"");
    EXPECT_EQ(o.log, expected);
    // Three slides print as pages 1 to 3.
    EXPECT_EQ(o.stream, PrintedDocument("PowerPoint slide", {1, 2, 3}));
    // kSlideWeight gives every slide, the first included, the weight 3.0.
    EXPECT_EQ(o.progress, (std::vector<std::string>{"Begin", "Prepare", "SetPageCount 3",
                                                    "SetPageWeights 3 3.0 3.0 3.0", "End"}));
  }
}

TEST_F(OfficeTest, VisioPrintsWithoutProgress) {
  // The user's printer is Plotter, and Visio gets it back right after PrintOut.
  Control("Visio.printer", "Plotter");
  optest::Outcome o = Convert("C:\\docs\\a.vsd");
  ASSERT_TRUE(o.handle);
  const std::vector<std::string> expected = {
      "Visio create",
      "Visio Application 0x43 put BOOL FALSE",
      "Visio Application 0xE get",
      "Visio Application 0x4 get",
      "Visio Documents 0x5 method BSTR \"C:\\docs\\a.vsd\"",
      "Visio Application 0x60020070 get",
      "Visio Application 0x60020070 put BSTR \"Orvent LUM Converter\"",
      "Visio Document 0x600200D0 method I4 0, I4 0, I4 0, BOOL FALSE, BSTR \"Orvent LUM Converter\", BOOL TRUE, "
      "BSTR \"<printed>\", I4 1, BOOL FALSE, BOOL FALSE",
      "Visio Application 0x60020070 put BSTR \"Plotter\"",
      "Visio Document 0x17 method",
      "Visio Application 0x9 method",
      "Visio end, Quit first: yes, printer \"Plotter\"",
  };
  EXPECT_EQ(o.log, expected);
  EXPECT_EQ(o.stream, PrintedDocument("Visio page", {1}));
  // Visio reports no progress at all, not even Begin and End.
  EXPECT_TRUE(o.progress.empty());
}

TEST_F(OfficeTest, TypesWithoutAFilterStartNothing) {
  // A path without a dot, a dot only in a folder name, or a type without a filter each still
  // returns a handle, with nothing printed, logged or reported.
  for (const char* source : {"C:\\docs\\notes.txt", "C:\\docs\\README", "C:\\docs.d\\README"}) {
    optest::Outcome o = Convert(source);
    ASSERT_TRUE(o.handle) << source;
    EXPECT_TRUE(o.stream.empty()) << source;
    EXPECT_TRUE(o.log.empty()) << source;
    EXPECT_TRUE(o.messages.empty()) << source;
  }
}

TEST_F(OfficeTest, AnApartmentThreadKeepsItsCom) {
  std::thread host([this] {
    // CreateFileFilter's multithreaded initialisation fails on this apartment thread, so it must
    // not be undone.
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    optest::Outcome o = Convert("C:\\docs\\report.docx");
    EXPECT_TRUE(o.handle);
    EXPECT_EQ(o.stream, PrintedDocument("Word page", {1, 2}));
    // Still in the same apartment: initialising again only counts.
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_FALSE);
    // Two uninitialisations for the two successful initialisations on this thread.
    CoUninitialize();
    CoUninitialize();
  });
  host.join();
}

TEST_F(OfficeTest, OneWordDocumentThroughThePlugInHost) {
  const std::wstring out = temp_->Path() + L"report.ps";
  // Runs the host program end to end on the built plug-in and writes its output to out.
  int code = testsupport::RunProcess(L"\"" + testsupport::ProgramDir() + L"PlugInHost.exe\" \"" +
                                     testsupport::ProgramDir() + L"officeprint.ipn\" \"C:\\docs\\report.docx\" \"" +
                                     out + L"\"");
  EXPECT_EQ(code, 0);
  EXPECT_EQ(testsupport::ReadFileBytes(out), PrintedDocument("Word page", {1, 2}));
  EXPECT_EQ(Log().back(), "Word end, Quit first: yes, printer \"Office Printer\"");
}
