// Drives the built Jobquill.dll through its exports and checks the settings
// file it leaves in the exchange folder.
#include <windows.h>

#include <climits>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "exchange_folder.h"
#include "jobquill.h"
#include "test_support.h"

namespace {

// The exports are looked up by name, as outside callers find them.
using WriteIniFileFn = decltype(&WriteIniFile);
using WritePPTIniFileFn = decltype(&WritePPTIniFile);
using ReadIniFileFn = decltype(&ReadIniFile);
using WriteSDKIniFileFn = decltype(&WriteSDKIniFile);

// The default that GetPrivateProfileStringW returns for a missing key, so a test can tell a
// missing key from one written empty.
const wchar_t kAbsent[] = L"<absent>";

class JobquillTest : public ::testing::Test {
 protected:
  // Each test loads Jobquill.dll from the program's folder and finds its four exports by name. It
  // then finds the exchange folder, creating it if needed, and deletes the settings file so that
  // every test starts with no file. A failed ASSERT here stops the test before its body runs.
  void SetUp() override {
    module_ = LoadLibraryW((testsupport::ProgramDir() + L"Jobquill.dll").c_str());
    ASSERT_NE(module_, nullptr);
    write_ = reinterpret_cast<WriteIniFileFn>(GetProcAddress(module_, "WriteIniFile"));
    writePpt_ = reinterpret_cast<WritePPTIniFileFn>(GetProcAddress(module_, "WritePPTIniFile"));
    read_ = reinterpret_cast<ReadIniFileFn>(GetProcAddress(module_, "ReadIniFile"));
    writeSdk_ = reinterpret_cast<WriteSDKIniFileFn>(GetProcAddress(module_, "WriteSDKIniFile"));
    ASSERT_TRUE(write_ && writePpt_ && read_ && writeSdk_);
    ASSERT_TRUE(printer::GetExchangeFolder(printer::ExchangeFolderCreation::kBothFolders, &folder_));
    file_ = folder_ + L"LUMXPRINTER.ini";
    DeleteFileW(file_.c_str());
  }
  void TearDown() override {
    if (!file_.empty()) DeleteFileW(file_.c_str());
    if (module_) FreeLibrary(module_);
  }

  // Reads through the same profile functions the DLL uses; the 300-unit buffer is larger than the
  // 260 units a key can hold.
  std::wstring Key(const wchar_t* key) const {
    wchar_t value[300] = {};
    GetPrivateProfileStringW(L"PrintConfig", key, kAbsent, value, 300, file_.c_str());
    return value;
  }
  // Writes a prior value straight into the file, so that a test can see whether a call keeps that
  // value or replaces it.
  void Seed(const wchar_t* key, const wchar_t* value) const {
    ASSERT_TRUE(WritePrivateProfileStringW(L"PrintConfig", key, value, file_.c_str()));
  }
  // Writes a job with every text given and the given source and job id.
  void WriteJob(const wchar_t* source, int32_t jobId) {
    EXPECT_EQ(write_(source, L"D:\\out\\a.lumx", L"Default", L"cover.jpg", L"head.png", L"wm.png", L"sec.xml",
                     L"info.xml", jobId),
              0);
  }
  // Starts at 12345 so a read that never stores JobID would not pass as 0. Every buffer is null,
  // so only JobID is read.
  int32_t ReadJobId() {
    int32_t jobId = 12345;
    EXPECT_EQ(read_(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &jobId, nullptr), 0);
    return jobId;
  }

  HMODULE module_ = nullptr;
  WriteIniFileFn write_ = nullptr;
  WritePPTIniFileFn writePpt_ = nullptr;
  ReadIniFileFn read_ = nullptr;
  WriteSDKIniFileFn writeSdk_ = nullptr;
  std::wstring folder_;
  std::wstring file_;
};

}  // namespace

TEST_F(JobquillTest, WritesEveryKeyOfAJob) {
  WriteJob(L"C:\\docs\\report.doc", 7);
  EXPECT_EQ(Key(L"SrcFile"), L"report.doc");
  EXPECT_EQ(Key(L"DestFile"), L"D:\\out\\a.lumx");
  EXPECT_EQ(Key(L"TplName"), L"Default");
  EXPECT_EQ(Key(L"CoverFile"), L"cover.jpg");
  EXPECT_EQ(Key(L"HongtouFile"), L"head.png");
  EXPECT_EQ(Key(L"WatermarkFile"), L"wm.png");
  EXPECT_EQ(Key(L"SecurityFile"), L"sec.xml");
  EXPECT_EQ(Key(L"WordInfoFile"), L"info.xml");
  EXPECT_EQ(Key(L"JobID"), L"7");
  EXPECT_EQ(Key(L"PPT_Width"), kAbsent);
  EXPECT_EQ(Key(L"MessageWindow"), kAbsent);
}

// A source whose file-name part is empty, such as "C:\\docs\\", writes nothing, and neither does
// an empty or null source. Mixed separators cut at the last one of either kind:
// "C:\\docs/sub\\b.xls" keeps "b.xls".
TEST_F(JobquillTest, SourceKeepsOnlyItsFileNamePart) {
  struct Case {
    const wchar_t* source;
    const wchar_t* stored;  // the old value stays when nothing is written
  } cases[] = {
      {L"C:/docs/a.doc", L"a.doc"},
      {L"report.doc", L"report.doc"},
      {L"C:\\docs/sub\\b.xls", L"b.xls"},
      {L"C:\\docs\\", L"old.doc"},
      {L"", L"old.doc"},
      {nullptr, L"old.doc"},
  };
  // Reseeding before each case means a stored "old.doc" can only come from a call that left
  // SrcFile alone.
  for (const Case& c : cases) {
    Seed(L"SrcFile", L"old.doc");
    WriteJob(c.source, 1);
    EXPECT_EQ(Key(L"SrcFile"), c.stored) << testsupport::Narrow(c.source ? c.source : L"(null)");
  }
}

TEST_F(JobquillTest, EmptyAndNullTextsFollowTheKeyRules) {
  Seed(L"CoverFile", L"old-cover.jpg");
  Seed(L"WatermarkFile", L"old-wm.png");
  Seed(L"DestFile", L"old-dest.lumx");
  Seed(L"WordInfoFile", L"old-info.xml");
  Seed(L"JobID", L"99");
  // Null destination and info, empty texts everywhere else, and a negative job id in a single
  // call.
  EXPECT_EQ(write_(L"a.doc", nullptr, L"", L"", L"", L"", L"", nullptr, -1), 0);
  EXPECT_EQ(Key(L"CoverFile"), L"old-cover.jpg");  // empty cover: left alone
  EXPECT_EQ(Key(L"WatermarkFile"), L"");           // empty watermark: written empty
  EXPECT_EQ(Key(L"TplName"), L"");
  EXPECT_EQ(Key(L"DestFile"), L"old-dest.lumx");   // null: left alone
  EXPECT_EQ(Key(L"WordInfoFile"), L"old-info.xml");
  EXPECT_EQ(Key(L"JobID"), L"-1");                 // always written
}

// The bounds check the sign and width of the decimal text: INT32_MIN must come back from
// "-2147483648".
TEST_F(JobquillTest, JobIdRoundTripsAsSignedDecimal) {
  struct Case {
    int32_t id;
    const wchar_t* text;
  } cases[] = {
      {-5, L"-5"}, {-123456789, L"-123456789"}, {0, L"0"}, {INT32_MAX, L"2147483647"}, {INT32_MIN, L"-2147483648"},
  };
  for (const Case& c : cases) {
    WriteJob(L"a.doc", c.id);
    EXPECT_EQ(Key(L"JobID"), c.text);
    EXPECT_EQ(ReadJobId(), c.id) << c.id;
  }
}

TEST_F(JobquillTest, JobIdReadsZeroWhenMissingOrNotANumber) {
  EXPECT_EQ(ReadJobId(), 0);  // no file at all
  // "2147483648" is one past INT32_MAX and "12abc" has trailing text; both read as 0, like an
  // empty or non-numeric value.
  for (const wchar_t* text : {L"", L"abc", L"12abc", L"2147483648", L"99999999999999999999999999999999999"}) {
    Seed(L"JobID", text);
    EXPECT_EQ(ReadJobId(), 0) << testsupport::Narrow(text);
  }
  // SrcFile keeps the file in existence, and a null value deletes JobID, so this checks a missing
  // key in a file that does exist.
  Seed(L"SrcFile", L"x.doc");
  WritePrivateProfileStringW(L"PrintConfig", L"JobID", nullptr, file_.c_str());
  EXPECT_EQ(ReadJobId(), 0);
}

TEST_F(JobquillTest, ReadFillsEachGivenBuffer) {
  WriteJob(L"C:/in/deck.ppt", 42);
  EXPECT_EQ(writeSdk_(L"hwnd:0x1234"), 0);
  // An empty HongtouFile must read back as an empty buffer, just as a missing key would.
  Seed(L"HongtouFile", L"");

  wchar_t b[10][260];
  // Prefilled so the check can tell a buffer the read wrote from one it skipped.
  for (auto& buffer : b) wcscpy(buffer, L"untouched");
  int32_t jobId = 0;
  EXPECT_EQ(read_(b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], &jobId, b[8]), 0);
  EXPECT_STREQ(b[0], L"deck.ppt");
  EXPECT_STREQ(b[1], L"D:\\out\\a.lumx");
  EXPECT_STREQ(b[2], L"Default");
  EXPECT_STREQ(b[3], L"cover.jpg");
  EXPECT_STREQ(b[4], L"");
  EXPECT_STREQ(b[5], L"wm.png");
  EXPECT_STREQ(b[6], L"sec.xml");
  EXPECT_STREQ(b[7], L"info.xml");
  EXPECT_STREQ(b[8], L"hwnd:0x1234");
  EXPECT_EQ(jobId, 42);

  // Missing keys read as empty; null buffers are skipped.
  DeleteFileW(file_.c_str());
  // With the file deleted, every given buffer reads as empty and jobId as 0.
  EXPECT_EQ(read_(b[0], nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &jobId, b[8]), 0);
  EXPECT_STREQ(b[0], L"");
  EXPECT_STREQ(b[8], L"");
  EXPECT_EQ(jobId, 0);
}

// Width is given and height is null, so PPT_Width is written and PPT_Height keeps its seeded
// value.
TEST_F(JobquillTest, PptVariantAddsSlideSize) {
  Seed(L"PPT_Height", L"old");
  EXPECT_EQ(writePpt_(L"C:/s/deck.pptx", L"d.lumx", L"T", L"c", L"h", L"w", L"s", L"i", -123456789, L"25.4",
                      nullptr),
            0);
  EXPECT_EQ(Key(L"SrcFile"), L"deck.pptx");
  EXPECT_EQ(Key(L"TplName"), L"T");
  EXPECT_EQ(Key(L"JobID"), L"-123456789");
  EXPECT_EQ(Key(L"PPT_Width"), L"25.4");
  EXPECT_EQ(Key(L"PPT_Height"), L"old");
}

// The SDK write must not touch JobID, and a null text must keep the earlier MessageWindow.
TEST_F(JobquillTest, SdkWriteTouchesOnlyMessageWindow) {
  Seed(L"JobID", L"3");
  EXPECT_EQ(writeSdk_(L"window"), 0);
  EXPECT_EQ(Key(L"MessageWindow"), L"window");
  EXPECT_EQ(writeSdk_(nullptr), 0);
  EXPECT_EQ(Key(L"MessageWindow"), L"window");
  EXPECT_EQ(Key(L"JobID"), L"3");
}

TEST_F(JobquillTest, RecreatesAMissingExchangeFolder) {
  // RemoveDirectoryW fails on a folder that is not empty, so the test runs only when the folder is
  // really gone and the write has to recreate it.
  if (!RemoveDirectoryW(folder_.c_str())) GTEST_SKIP() << "exchange folder holds other files";
  WriteJob(L"a.doc", 5);
  EXPECT_EQ(Key(L"JobID"), L"5");
}
