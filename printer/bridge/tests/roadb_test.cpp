// Road B end to end: the driver stand-in drives KivInkforgeBridge, which
// reaches the Inkforge stand-in through the registered ZelPrintServer.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "PrintServerInstall.h"
#include "RoadBFixtures.h"
#include "test_support.h"

using namespace pstest;

namespace {

// Turns the "hex" field of a log line into a record of type R. The record is filled with 0xCD
// first, so a wrong byte count is reported and yields a record of filler bytes instead of
// indeterminate ones.
template <class R>
R Decode(const std::string& line) {
  std::string bytes = HexBytes(Field(line, "hex"));
  R record;
  std::memset(&record, 0xCD, sizeof record);
  EXPECT_EQ(bytes.size(), sizeof record) << line;
  if (bytes.size() == sizeof record) std::memcpy(&record, bytes.data(), sizeof record);
  return record;
}

// Compares raw bytes, padding included, so pointer fields that legitimately differ must be copied
// from got into want beforehand, as the tests do.
template <class R>
void ExpectSameBytes(const R& got, const R& want, const std::string& what) {
  EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << what;
}

// Two lowercase digits per byte, high nibble first: the byte 0x5A gives "5a".
std::string Hex(const void* data, size_t size) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  const uint8_t* p = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < size; ++i) {
    out += digits[p[i] >> 4];
    out += digits[p[i] & 15];
  }
  return out;
}

// Lists the .tmp names in the bridge's temporary folder, or nothing when the folder is absent. A
// test compares the list from before a run with the list from after it to show that no payload
// file was left.
std::vector<std::wstring> BridgeTempFiles() {
  std::vector<std::wstring> names;
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW((std::wstring(temp) + L"Tavik\\*.tmp").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return names;
  do names.push_back(fd.cFileName);
  while (FindNextFileW(h, &fd));
  FindClose(h);
  return names;
}

// One server install is shared by the suite. Each test resets the engine log, the engine control
// and the driver log, and sets TAVIK_STANDIN_DIR to the install folder.
class RoadB : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { install_ = new CPrintServerInstall(); }
  static void TearDownTestSuite() {
    delete install_;
    install_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(testsupport::RunningUnderWine()) << "registers COM classes: only in the Wine test prefix";
    install_->UseEngine(EngineFile::kStandin);
    install_->ClearEngineLog();
    install_->ClearEngineControl();
    DeleteFileW((install_->Dir() + L"PrinterDriver.log").c_str());
    SetEnvironmentVariableW(L"TAVIK_STANDIN_DIR", install_->Dir().c_str());
  }

  // The program path is quoted so that spaces in the folder do not split it. The call gives up
  // after 120 seconds.
  static int Driver(const std::wstring& arguments) {
    return testsupport::RunProcess(L"\"" + testsupport::ProgramDir() + L"PrinterDriver.exe\" roadb " + arguments,
                                   120000);
  }
  static std::vector<std::string> DriverLog() { return testsupport::StandinLog(install_->Dir(), L"PrinterDriver"); }

  static CPrintServerInstall* install_;
};

CPrintServerInstall* RoadB::install_ = nullptr;

TEST_F(RoadB, OneDocumentOfTwoPagesArrivesUnchanged) {
  const auto before = BridgeTempFiles();
  ASSERT_EQ(Driver(L"print 1"), 0);
  // After Release the server ends by itself.
  EXPECT_TRUE(install_->WaitForServerEnd(60000));
  EXPECT_EQ(BridgeTempFiles(), before);  // no payload file is left

  auto driver = DriverLog();
  EXPECT_EQ(FindCall(driver, "AddDoc"), "AddDoc object");
  EXPECT_EQ(FindCall(driver, "MD5Ex"), "MD5Ex result=1 digest=5d41402abc4b2a76b9719d911017c592");
  EXPECT_EQ(FindCall(driver, "AddPathNode"), "AddPathNode result=1");
  EXPECT_EQ(FindCall(driver, "AddImageNode"), "AddImageNode result=1");

  auto log = install_->EngineLog();
  std::vector<std::string> calls;
  // The call name is the text before the first space; a line without a space is taken whole,
  // because substr with npos runs to the end.
  for (const std::string& line : log) calls.push_back(line.substr(0, line.find(' ')));
  // The server must see the calling order the bridge documents, with MD5Ex between
  // SetConvertParams and the first AddNewPage.
  const std::vector<std::string> order = {
      "PrintToLUMX", "AddDoc",      "BeginDoc",    "SetConvertParams", "MD5Ex",        "AddNewPage",
      "BeginPage",   "AddTextFont", "AddTextNode", "AddTextNode",      "AddPathNode",  "AddImageNode",
      "EndPage",     "AddNewPage",  "BeginPage",   "AddTextFont",      "AddTextNode",  "AddTextNode",
      "AddPathNode", "AddImageNode", "EndPage",    "EndDoc",           "Release"};
  EXPECT_EQ(calls, order);

  printer::JobDescriptor job;
  roadb::FillJob(job);
  ExpectSameBytes(Decode<printer::JobDescriptor>(FindCall(log, "AddDoc")), job, "job");

  std::string paramsLine = FindCall(log, "SetConvertParams");
  auto params = Decode<printer::DocParams>(paramsLine);
  printer::DocParams wantParams;
  roadb::FillParams(wantParams);
  EXPECT_EQ(Field(paramsLine, "title"), "Quarterly report");
  EXPECT_EQ(Field(paramsLine, "keywords"), "money");
  EXPECT_EQ(params.pszAuthor, nullptr);
  EXPECT_EQ(params.pszSubject, nullptr);
  // Title and keywords cross as strings, so the decoded pointers are the server's own; they are
  // copied into the expected record before the byte compare, while author and subject must stay
  // null.
  wantParams.pszTitle = params.pszTitle;
  wantParams.pszKeyWords = params.pszKeyWords;
  ExpectSameBytes(params, wantParams, "params");

  for (int p = 1; p <= 2; ++p) {
    SCOPED_TRACE(p);
    // The driver's left, top, right, bottom reach the engine in the same order.
    EXPECT_EQ(FindCall(log, "AddNewPage", p - 1),
              "AddNewPage left=10 top=20 right=200 bottom=" + std::to_string(300 + p));
    printer::TextFontRecord font;
    roadb::FillFont(font, p, 0);
    ExpectSameBytes(Decode<printer::TextFontRecord>(FindCall(log, "AddTextFont", p - 1)), font, "font");

    for (int withNext = 1; withNext >= 0; --withNext) {
      // withNext runs 1 then 0, so the index is (p - 1) * 2 + (1 - withNext): 0 and 1 on page 1, 2
      // and 3 on page 2.
      std::string line = FindCall(log, "AddTextNode", (p - 1) * 2 + (1 - withNext));
      auto got = Decode<printer::TextNodeRecord>(line);
      // The "next" field must show the int32 itself (4243 on page 1), not a pointer; a null
      // pointer logs "null".
      int32_t next = 4242 + p;
      printer::TextNodeRecord want;
      roadb::FillText(want, p, 0, withNext ? &next : nullptr);
      EXPECT_EQ(Field(line, "next"), withNext ? std::to_string(next) : "null");
      EXPECT_EQ(got.pNext == nullptr, !withNext);
      want.pNext = got.pNext;
      ExpectSameBytes(got, want, "text");
    }

    std::string pathLine = FindCall(log, "AddPathNode", p - 1);
    auto path = Decode<printer::PathNodeRecord>(pathLine);
    printer::PathNodeRecord wantPath;
    printer::SegmentNode segments[3];
    roadb::FillPath(wantPath, segments, p);
    // Segments 0 and 1 form the path list and segment 2 the clip list; each entry is 48 data
    // bytes, a colon, the 4-byte value and a semicolon.
    EXPECT_EQ(Field(pathLine, "segments"), "2");
    EXPECT_EQ(Field(pathLine, "path"), Hex(segments[0].abData, 48) + ":" + Hex(&segments[0].nValue, 4) + ";" +
                                           Hex(segments[1].abData, 48) + ":" + Hex(&segments[1].nValue, 4) + ";");
    EXPECT_EQ(Field(pathLine, "clip"), Hex(segments[2].abData, 48) + ":" + Hex(&segments[2].nValue, 4) + ";");
    wantPath.pPath = path.pPath;
    wantPath.pClip = path.pClip;
    ExpectSameBytes(path, wantPath, "path");

    std::string imageLine = FindCall(log, "AddImageNode", p - 1);
    auto image = Decode<printer::ImageNodeRecord>(imageLine);
    printer::ImageNodeRecord wantImage;
    printer::ClipNode clips[2];
    uint8_t info[40], data[64];
    roadb::FillImage(wantImage, clips, info, data, p);
    EXPECT_EQ(Field(imageLine, "info"), Hex(info, 40));
    EXPECT_EQ(Field(imageLine, "data"), Hex(data, 64));
    // Each clip node contributes its 32 bytes of adValue followed by a semicolon.
    EXPECT_EQ(Field(imageLine, "clip"), Hex(clips[0].adValue, 32) + ";" + Hex(clips[1].adValue, 32) + ";");
    wantImage.pBitmapInfo = image.pBitmapInfo;
    wantImage.pBitmapData = image.pBitmapData;
    wantImage.pClip = image.pClip;
    std::memset(wantImage.szTmpImgPath, 0, sizeof wantImage.szTmpImgPath);  // the server leaves it empty
    ExpectSameBytes(image, wantImage, "image");
  }
}

TEST_F(RoadB, EveryCallOfEveryThreadArrives) {
  for (int threads : {2, 3}) {
    SCOPED_TRACE(threads);
    install_->ClearEngineLog();
    DeleteFileW((install_->Dir() + L"PrinterDriver.log").c_str());
    ASSERT_EQ(Driver(L"print " + std::to_wstring(threads)), 0);
    EXPECT_TRUE(install_->WaitForServerEnd(60000));
    auto log = install_->EngineLog();
    // extra is the number of threads beyond the first. With 3 threads: 2 * 3 = 6 fonts, 2 * 4 = 8
    // text nodes and 1 + 4 = 5 digests.
    const size_t extra = static_cast<size_t>(threads - 1);
    EXPECT_EQ(CountCalls(log, "AddTextFont"), 2 * (1 + extra));
    EXPECT_EQ(CountCalls(log, "AddTextNode"), 2 * (2 + extra));
    EXPECT_EQ(CountCalls(log, "MD5Ex"), 1 + 2 * extra);
    for (int p = 1; p <= 2; ++p) {
      for (int t = 1; t <= threads - 1; ++t) {
        bool found = false;
        for (const std::string& line : log) {
          // Extra thread t on page p logs font 100 + p * 10 + t and next 1000 + t: page 2, thread
          // 1 gives font 121 and next 1001.
          if (line.rfind("AddTextNode", 0) == 0 && Field(line, "font") == std::to_string(100 + p * 10 + t) &&
              Field(line, "next") == std::to_string(1000 + t))
            found = true;
        }
        EXPECT_TRUE(found) << "page " << p << " thread " << t;
      }
    }
    auto driver = DriverLog();
    EXPECT_EQ(CountCalls(driver, "Thread"), 2 * extra);
    for (const std::string& line : driver) {
      if (line.rfind("Thread", 0) == 0) {
        EXPECT_NE(Field(line, "font"), "0") << line;
        // The field starts with the return value 1 and must not be an all-zero digest, which shows
        // that the extra thread reached the server through its own proxy.
        EXPECT_EQ(Field(line, "md5").substr(0, 2), "1:") << line;
        EXPECT_NE(Field(line, "md5"), "1:00000000000000000000000000000000") << line;
      }
    }
  }
}

// Tries a missing engine first, then an unregistered server. Both must give a null document, and
// the server is registered again at the end for later tests.
TEST_F(RoadB, NoServerOrNoEngineGivesNoDocument) {
  install_->UseEngine(EngineFile::kMissing);
  ASSERT_EQ(Driver(L"adddoc"), 0);
  EXPECT_EQ(FindCall(DriverLog(), "AddDoc"), "AddDoc null");
  EXPECT_TRUE(install_->WaitForServerEnd(60000));  // nothing keeps the server

  install_->UseEngine(EngineFile::kStandin);
  ASSERT_EQ(install_->RunServer(L"/UnregServer"), 0);
  DeleteFileW((install_->Dir() + L"PrinterDriver.log").c_str());
  ASSERT_EQ(Driver(L"adddoc"), 0);
  EXPECT_EQ(FindCall(DriverLog(), "AddDoc"), "AddDoc null");
  ASSERT_EQ(install_->RunServer(L"/RegServer"), 0);
}

}  // namespace
