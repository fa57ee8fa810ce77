// The crash reporter: its texts, the buffered writer, the stack block, and
// whole reports from a program that faults, against the faultnote stand-ins.
// Reports that end in 0 are made by calling WriteCrashReport directly: a 0
// from a real fault would hand the process to the system's debugger.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CrashBlocks.h"
#include "CrashFormat.h"
#include "CrashReport.h"
#include "ReportWriter.h"
#include "TestInstallTree.h"
#include "test_support.h"

using namespace testsupport;

namespace {

// GetCrashFolder's result keeps its trailing backslash, so file names can simply be appended.
std::wstring CrashFolder() {
  wchar_t folder[MAX_PATH];
  GetCrashFolder(folder);
  return folder;
}

// The UTF-16LE text of a file, as UTF-8.
std::string Utf16File(const std::wstring& path) {
  std::string bytes = ReadFileBytes(path);
  // The bytes are read as UTF-16LE wide characters; an odd last byte is dropped by the division.
  return Narrow(std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / 2));
}

size_t Count(const std::string& text, const std::string& piece) {
  size_t n = 0;
  // Searching again from at + 1 counts overlapping matches too.
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
  return n;
}

// What a block writes into a fresh file, read back.
template <typename Write>
std::string Written(const TempDir& dir, Write write) {
  std::wstring path = dir / L"block.txt";
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  write(file);
  // ReportPrintf keeps its text in a process-wide buffer. The flush completes this file and keeps
  // leftovers out of the next test's file.
  FlushReportBuffer(file);
  CloseHandle(file);
  return Utf16File(path);
}

TEST(CrashFormatTest, ExceptionDescriptions) {
  EXPECT_STREQ(GetExceptionDescription(0xC0000094), L"an Integer Divide by Zero");
  EXPECT_STREQ(GetExceptionDescription(0xC0000005), L"an Access Violation");
  EXPECT_STREQ(GetExceptionDescription(0xE06D7363), L"a Microsoft C++ Exception");
  EXPECT_STREQ(GetExceptionDescription(0x40010005), L"a Control-C");
  EXPECT_STREQ(GetExceptionDescription(0xC0000001), L"an Unknown exception type");
}

// Each case sits on one side of a branch limit in WindowsVersionNameFor, such as builds 950/951
// and 1080/1081. Moving any limit by one makes a case fail.
TEST(CrashFormatTest, SystemNamesAtTheBoundaries) {
  struct Case {
    DWORD platform, major, minor, build;
    const wchar_t* name;
  } cases[] = {
      {1, 4, 0, 949, L"unknown Windows version"}, {1, 4, 0, 950, L"Windows 95"},
      {1, 4, 0, 951, L"Windows 95 SP1"},          {1, 4, 0, 1080, L"Windows 95 SP1"},
      {1, 4, 0, 1081, L"Windows 95 OSR2"},        {1, 4, 10, 1998, L"Windows 98"},
      {1, 4, 10, 1999, L"Windows 98 SP1"},        {1, 4, 10, 2182, L"Windows 98 SP1"},
      {1, 4, 10, 2183, L"Windows 98 SE"},         {1, 4, 90, 3000, L"Windows ME"},
      {2, 3, 51, 1057, L"Windows NT 3.51"},       {2, 4, 0, 1381, L"Windows NT 4"},
      {2, 5, 0, 2195, L"Windows 2000"},           {2, 5, 1, 2600, L"Windows XP"},
      {2, 5, 2, 3790, L"Windows 2003 Server"},    {2, 6, 1, 7601, L"unknown Windows version"},
      {3, 5, 0, 1, L"Windows CE"},
  };
  for (const Case& c : cases)
    EXPECT_STREQ(WindowsVersionNameFor(c.platform, c.major, c.minor, c.build), c.name)
        << c.platform << " " << c.major << "." << c.minor << " build " << c.build;
  wchar_t name[64], version[32];
  // The running system's name may well be the unknown text, so only a non-empty version is
  // required.
  EXPECT_TRUE(GetWindowsVersionName(name, version));
  EXPECT_NE(version[0], L'\0');
}

TEST(CrashFormatTest, FileTimeHasEvenSecondsAndNamesHaveTheirLastPart) {
  // A local time with 13 seconds. It is converted to UTC because FormatFileTime converts back to
  // local time, and the odd 13 seconds must print as 12.
  SYSTEMTIME local = {2024, 3, 0, 7, 9, 5, 13, 0};
  FILETIME localTime, utc;
  ASSERT_TRUE(SystemTimeToFileTime(&local, &localTime));
  ASSERT_TRUE(LocalFileTimeToFileTime(&localTime, &utc));
  wchar_t text[64];
  FormatFileTime(text, &utc);
  EXPECT_STREQ(text, L"3/7/2024 09:05:12");

  EXPECT_STREQ(GetFileNamePart(L"C:\\a\\b.exe"), L"b.exe");
  EXPECT_STREQ(GetFileNamePart(L"b.exe"), L"b.exe");
}

TEST(ReportWriterTest, LongReportComesOutWholeAndInOrder) {
  TempDir dir;
  std::string expected;
  // 400 lines of about 60 characters make over 24000 in all, so the 8192-character buffer flushes
  // several times in the middle.
  for (int i = 0; i < 400; ++i) expected += "line " + std::to_string(i) + " " + std::string(50, 'a' + i % 26) + "\r\n";
  std::string text = Written(dir, [](HANDLE file) {
    for (int i = 0; i < 400; ++i) {
      std::wstring run(50, static_cast<wchar_t>(L'a' + i % 26));
      ReportPrintf(file, L"line %d %s\r\n", i, run.c_str());
    }
  });
  // Guards the test itself: the text must be more than twice the buffer's size.
  EXPECT_GT(expected.size(), 8192u * 2);
  EXPECT_EQ(text, expected);
}

TEST(StackDumpTest, SevenWordsEndWithAShortLine) {
  TempDir dir;
  // The words are little-endian, so 0x64636261 reads as "abcd" in the character column. 0x20
  // prints as a blank, while 0x00, 0x19, 0x7f and 0xff come out as dots.
  alignas(16) DWORD words[7] = {0x64636261, 0x00000041, 0x7f7e2019, 0x31323334, 0x0, 0xFFFFFFFF, 0x5a595857};
  DWORD_PTR start = reinterpret_cast<DWORD_PTR>(&words[0]);
  // Seven words give one full line of four and a short line of three. The missing word on the
  // short line is padded with blanks so its characters line up.
  std::string text = Written(dir, [&](HANDLE file) { WriteStackDump(file, start, start + sizeof(words)); });
  char first[16], second[16];
  wsprintfA(first, "0x%08x: ", static_cast<DWORD>(start));
  wsprintfA(second, "0x%08x: ", static_cast<DWORD>(start + 16));
  EXPECT_EQ(text, std::string("\r\n\r\nStack:\r\n") + first + "64636261 00000041 7f7e2019 31323334 abcdA...." +
                      " ~.4321\r\n" + second + "00000000 ffffffff 5a595857          " + "........WXYZ\r\n\r\n");
}

TEST(StackDumpTest, UnreadableWordEndsTheDump) {
  TempDir dir;
  SYSTEM_INFO system;
  GetSystemInfo(&system);
  // Two pages are reserved and only the first is committed below, so reading past it runs into a
  // no-access page.
  BYTE* pages = static_cast<BYTE*>(VirtualAlloc(nullptr, 2 * system.dwPageSize, MEM_RESERVE, PAGE_NOACCESS));
  ASSERT_NE(pages, nullptr);
  ASSERT_NE(VirtualAlloc(pages, system.dwPageSize, MEM_COMMIT, PAGE_READWRITE), nullptr);
  // Starts 8 bytes before the end of the committed page: two words read, the third faults, and the
  // message replaces the rest of the line.
  DWORD_PTR start = reinterpret_cast<DWORD_PTR>(pages) + system.dwPageSize - 8;
  memcpy(reinterpret_cast<void*>(start), "abcdefgh", 8);
  std::string text = Written(dir, [&](HANDLE file) { WriteStackDump(file, start, start + 16); });
  VirtualFree(pages, 0, MEM_RELEASE);
  char first[16];
  wsprintfA(first, "0x%08x: ", static_cast<DWORD>(start));
  EXPECT_EQ(text, std::string("\r\n\r\nStack:\r\n") + first + "64636261 68676665 " +
                      "Exception encountered during stack dump.\r\n");
}

class CrashReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Points the reporter programs' start log at this folder, which Reporter reads.
    SetEnvironmentVariableW(L"TAVIK_STANDIN_DIR", records_.Path().c_str());
    // The once flag is process-wide; earlier tests that reported directly would otherwise leave it
    // taken.
    RearmCrashReport();
    SetDebuggerProbe(nullptr);
  }
  void TearDown() override {
    SetEnvironmentVariableW(L"TAVIK_STANDIN_DIR", nullptr);
    SetDebuggerProbe(nullptr);
    RearmCrashReport();
  }
  // Runs the probe, returns its exit code.
  DWORD Probe(const wchar_t* mode) {
    // Each fault runs in its own process, so the filter can end that process without ending the
    // test; 120000 ms bounds the wait.
    return static_cast<DWORD>(RunProcess(L"\"" + ProgramDir() + L"crash_probe.exe\" " + mode, 120000));
  }
  // The reporter is a process of its own: on a loaded machine it can take
  // tens of seconds to start, so the wait is generous and counted in real time.
  std::vector<std::string> Reporter(DWORD waitMs = 60000) const {
    const ULONGLONG start = GetTickCount64();
    for (;;) {
      std::vector<std::string> lines = StandinLog(records_.Path(), L"faultnote");
      // Returns once two lines are logged or the wait is over, whichever comes first.
      if (lines.size() >= 2 || GetTickCount64() - start >= waitMs) return lines;
      Sleep(100);
    }
  }
  std::string ErrorLog() const { return Utf16File(CrashFolder() + L"ERRORLOG.TXT"); }
  // A captured context with an access-violation record: a write to 0x10.
  LONG ReportDirectly() {
    CONTEXT context = {};
    // A real context of this thread, so the module lookup, code bytes and stack dump all read live
    // memory.
    RtlCaptureContext(&context);
    EXCEPTION_RECORD record = {};
    record.ExceptionCode = EXCEPTION_ACCESS_VIOLATION;
    record.NumberParameters = 2;
    // A nonzero first parameter selects "Write to", and the second parameter is the address.
    record.ExceptionInformation[0] = 1;
    record.ExceptionInformation[1] = 0x10;
    EXCEPTION_POINTERS pointers = {&record, &context};
    return WriteCrashReport(&pointers, L"Default");
  }

  wbtest::CTestInstallTree tree_;
  TempDir records_;
};

TEST_F(CrashReportTest, WriteTo0x10LeavesTheReportAndStartsTheReporter) {
  // The filter returns 1, so the process ends with the exception code as its exit code.
  EXPECT_EQ(Probe(L"write"), 0xC0000005u);
  std::string log = ErrorLog();
  std::string raw = ReadFileBytes(CrashFolder() + L"ERRORLOG.TXT");
  ASSERT_GE(raw.size(), 2u);
  EXPECT_EQ(raw.substr(0, 2), std::string("Z\0", 2));  // no byte-order mark
  EXPECT_EQ(log.rfind("Zelvo Tavik caused an Access Violation (0xc0000005) , version 50120\r\nin module ", 0), 0u)
      << log.substr(0, 200);
  EXPECT_NE(log.find("in module crash_probe.exe at "), std::string::npos);
  for (const char* piece :
       {"Exception handler called in Default.\r\n", "Write to location 00000010 caused an access violation.\r\n",
        "\r\nContext:\r\nEDI:    0x", "\r\nBytes at CS:EIP:\r\n", "\r\n\r\nStack:\r\n0x", "Module 1\r\n",
        "crash_probe.exe\r\n", "   Product:    Zelvo Tavik\r\n", "   ProdVer:    5.0.1.20\r\n",
        " MBytes user address space free.\r\n", "Operating system:  "})
    EXPECT_NE(log.find(piece), std::string::npos) << piece;
  const std::string end = "\r\n===== [end of ERRORLOG.TXT] =====\r\n";
  ASSERT_GE(log.size(), end.size());
  EXPECT_EQ(log.substr(log.size() - end.size()), end);
  EXPECT_GT(log.size(), 8192u);
  EXPECT_GT(ReadFileBytes(CrashFolder() + L"CRASH.DMP").size(), 0u);

  std::vector<std::string> reporter = Reporter();
  ASSERT_EQ(reporter.size(), 2u);
  // The reporter gets its own quoted path and the quoted product name.
  EXPECT_EQ(reporter[0], "Run faultnote.exe [\"" + Narrow(ProgramDir()) + "faultnote.exe\" \"Zelvo Tavik\"]");
  EXPECT_EQ(reporter[1].rfind("Files errorlog=", 0), 0u);
  EXPECT_EQ(reporter[1].find("=-1"), std::string::npos) << reporter[1];
}

TEST_F(CrashReportTest, EnglishUiStartsTheEnglishReporter) {
  tree_.SetUiLanguage(L"ENU");
  EXPECT_EQ(Probe(L"write"), 0xC0000005u);
  std::vector<std::string> reporter = Reporter();
  ASSERT_FALSE(reporter.empty());
  EXPECT_EQ(reporter[0].rfind("Run faultnoteen.exe [\"" + Narrow(ProgramDir()) + "faultnoteen.exe\"", 0), 0u)
      << reporter[0];
}

TEST_F(CrashReportTest, TwoThreadsFaultingAtOnceLeaveOneCompleteReport) {
  EXPECT_EQ(Probe(L"threads"), 0xC0000005u);
  std::string log = ErrorLog();
  // There is exactly one header and one end marker, because the second thread waited instead of
  // writing a report of its own over the first.
  EXPECT_EQ(Count(log, "Zelvo Tavik caused "), 1u);
  EXPECT_EQ(Count(log, "===== [end of ERRORLOG.TXT] ====="), 1u);
  EXPECT_EQ(log.rfind("Zelvo Tavik caused an Access Violation", 0), 0u);
  // Gives a second reporter time to start had one been started, so two lines still mean a single
  // run.
  Sleep(1000);
  EXPECT_EQ(Reporter().size(), 2u);
}

TEST_F(CrashReportTest, UncaughtCppExceptionLeavesAReport) {
  // The terminate handler raised the C++ exception code, which reaches the filter like any other
  // fault.
  EXPECT_EQ(Probe(L"throw"), 0xE06D7363u);
  EXPECT_EQ(ErrorLog().rfind("Zelvo Tavik caused a Microsoft C++ Exception (0xe06d7363) , version 50120", 0), 0u)
      << ErrorLog().substr(0, 200);
  EXPECT_EQ(Reporter().size(), 2u);
}

TEST_F(CrashReportTest, DebuggerAttachedWritesBothFilesButStartsNoReporter) {
  // The probe claims a debugger, so WriteReport writes both files and returns 0 before starting
  // the reporter.
  SetDebuggerProbe([] { return true; });
  EXPECT_EQ(ReportDirectly(), 0);
  EXPECT_NE(ErrorLog().find("Write to location 00000010 caused an access violation.\r\n"), std::string::npos);
  EXPECT_GT(ReadFileBytes(CrashFolder() + L"CRASH.DMP").size(), 0u);
  // A short wait is enough when no start is expected.
  EXPECT_TRUE(Reporter(1500).empty());
}

TEST_F(CrashReportTest, OnlyTheFirstExceptionWritesAReport) {
  EXPECT_EQ(ReportDirectly(), 1);
  EXPECT_EQ(Reporter().size(), 2u);
  // Both files are deleted so their absence afterwards shows the second call wrote nothing.
  DeleteFileW((CrashFolder() + L"ERRORLOG.TXT").c_str());
  DeleteFileW((CrashFolder() + L"CRASH.DMP").c_str());
  // g_once is already taken and the first report is done, so the second call returns 0 at once.
  EXPECT_EQ(ReportDirectly(), 0);
  EXPECT_FALSE(FileExists(CrashFolder() + L"ERRORLOG.TXT"));
  EXPECT_FALSE(FileExists(CrashFolder() + L"CRASH.DMP"));
}

TEST_F(CrashReportTest, CrashFolderThatCannotBeMadeWritesNothing) {
  // A file where the crash folder belongs.
  std::wstring folder = CrashFolder();
  // A file takes the name of the last folder level. CreateFolderLevels sees it as present, and
  // creating the log beneath it fails.
  tree_.WriteUserFile(L"faultnote", "in the way");
  EXPECT_EQ(ReportDirectly(), 0);
  EXPECT_FALSE(FileExists(folder + L"ERRORLOG.TXT"));
  EXPECT_FALSE(FileExists(folder + L"CRASH.DMP"));
  EXPECT_TRUE(Reporter(1500).empty());
}

}  // namespace
