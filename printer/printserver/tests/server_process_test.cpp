// ZelPrintServer as a client sees it: registered in the test prefix, started
// by COM, forwarding to the Inkforge stand-in.
#include <windows.h>
#include <objbase.h>
#include <oleauto.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "ComPtr.h"
#include "KivPrintCom.h"
#include "PrintServerInstall.h"
#include "drawing_records.h"
#include "job_records.h"
#include "payload_files.h"
#include "test_support.h"

using namespace pstest;

namespace {

// Owns one BSTR. Null text gives a null BSTR, and the string form takes its length from size().
class CBstr {
 public:
  explicit CBstr(const wchar_t* text) : b_(text ? SysAllocString(text) : nullptr) {}
  explicit CBstr(const std::wstring& text) : b_(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}
  ~CBstr() { SysFreeString(b_); }
  operator BSTR() const { return b_; }

 private:
  BSTR b_;
};

// Comparing bit patterns is needed because NaN never equals itself and -0.0 equals 0.0.
double Bits(uint64_t bits) {
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}
uint64_t BitsOf(double d) {
  uint64_t u;
  std::memcpy(&u, &d, sizeof u);
  return u;
}

// A quiet NaN with a payload, and negative zero: both must cross unchanged.
const double kNaN = Bits(0x7ff8000000012345ull);
const double kNegZero = Bits(0x8000000000000000ull);

// Decodes the "hex" field of a log line. The 0xCD prefill stays when the size is wrong, and the
// expectation then fails.
template <class R>
R Decode(const std::string& line) {
  std::string bytes = HexBytes(Field(line, "hex"));
  R record;
  std::memset(&record, 0xCD, sizeof record);
  EXPECT_EQ(bytes.size(), sizeof record) << line;
  if (bytes.size() == sizeof record) std::memcpy(&record, bytes.data(), sizeof record);
  return record;
}

// The suite shares one install, because construction copies and registers the server. Each test
// resets the engine choice, its control file and its log, so nothing from an earlier test leaks
// in.
class PrintServer : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { install_ = new CPrintServerInstall(); }
  static void TearDownTestSuite() {
    delete install_;
    install_ = nullptr;
  }

  void SetUp() override {
    // A real COM class registration is written, which is why the test refuses to run outside that
    // prefix.
    ASSERT_TRUE(testsupport::RunningUnderWine()) << "registers COM classes: only in the Wine test prefix";
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    install_->UseEngine(EngineFile::kStandin);
    install_->ClearEngineControl();
    install_->ClearEngineLog();
  }
  void TearDown() override { CoUninitialize(); }

  template <class I>
  static HRESULT Create(REFCLSID clsid, REFIID iid, CPtr<I>* out) {
    // CLSCTX_LOCAL_SERVER makes COM start or reuse the registered executable.
    return CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, iid, out->OutVoid());
  }

  // An engine with one document begun and one page begun.
  void StartPage() {
    // The order matters: NothingBoundReachesNothing shows that document and page calls without a
    // begun document reach nothing.
    ASSERT_EQ(Create(CLSID_InkforgeExt, IID_IInkforgeExt, &ext_), S_OK);
    ASSERT_EQ(ext_->LoadInkforge(), S_OK);
    ASSERT_EQ(ext_->AddDoc(CBstr(L"src.doc"), CBstr(L"dst.lumx"), CBstr(L"tpl"), CBstr(L"cover.jpg"), 77), S_OK);
    ASSERT_EQ(Create(CLSID_PrnDocProxy, IID_IPrnDocProxy, &doc_), S_OK);
    ASSERT_EQ(doc_->BeginDoc(), S_OK);
    // The arguments are left=10, right=200, top=20 and bottom=300, which the log shows reordered.
    ASSERT_EQ(doc_->AddNewPage(10, 200, 20, 300), S_OK);
    ASSERT_EQ(Create(CLSID_PrnPageProxy, IID_IPrnPageProxy, &page_), S_OK);
    ASSERT_EQ(page_->BeginPage(), S_OK);
  }

  static CPrintServerInstall* install_;
  CPtr<IInkforgeExt> ext_;
  CPtr<IPrnDocProxy> doc_;
  CPtr<IPrnPageProxy> page_;
};

CPrintServerInstall* PrintServer::install_ = nullptr;

TEST_F(PrintServer, DocumentAndPageReachTheEngine) {
  ASSERT_NO_FATAL_FAILURE(StartPage());
  // Negative zero for the height checks that the sign bit crosses. The last four texts are
  // "Title", empty, null and "keys".
  ASSERT_EQ(doc_->SetConvertParams(CBstr(L"s"), CBstr(L"d"), CBstr(L"t"), CBstr(L"c"), CBstr(L"h"), CBstr(L"w"),
                                   CBstr(L"x"), CBstr(L"i"), 42, 595.5, kNegZero, CBstr(L"Title"), CBstr(L""),
                                   nullptr, CBstr(L"keys")),
            S_OK);
  ASSERT_EQ(page_->EndPage(), S_OK);
  ASSERT_EQ(doc_->EndDoc(), S_OK);
  auto log = install_->EngineLog();

  // The AddDoc record arrives as raw bytes in the hex field.
  auto job = Decode<printer::JobDescriptor>(FindCall(log, "AddDoc"));
  EXPECT_STREQ(job.szSrcFile, L"src.doc");
  EXPECT_STREQ(job.szDestFile, L"dst.lumx");
  EXPECT_STREQ(job.szTPLName, L"tpl");
  EXPECT_STREQ(job.szCoverFile, L"cover.jpg");
  EXPECT_EQ(job.dwJobID, 77u);

  // The interface takes left, right, top, bottom; the engine gets left, top, right, bottom.
  EXPECT_EQ(FindCall(log, "AddNewPage"), "AddNewPage left=10 top=20 right=200 bottom=300");
  EXPECT_FALSE(FindCall(log, "BeginDoc").empty());
  EXPECT_FALSE(FindCall(log, "BeginPage").empty());
  EXPECT_FALSE(FindCall(log, "EndPage").empty());
  EXPECT_FALSE(FindCall(log, "EndDoc").empty());

  std::string line = FindCall(log, "SetConvertParams");
  auto params = Decode<printer::DocParams>(line);
  const wchar_t* texts[] = {params.szSrcFile,     params.szDstFile,       params.szTPLName,
                            params.szCoverFile,   params.szHongtouFile,   params.szWatermarkFile,
                            params.szSecurityFile, params.szWordInfoFile};
  const wchar_t* want[] = {L"s", L"d", L"t", L"c", L"h", L"w", L"x", L"i"};
  for (int i = 0; i < 8; ++i) EXPECT_STREQ(texts[i], want[i]);
  EXPECT_STREQ(params.szUnused, L"");
  EXPECT_EQ(params.nExternJobID, 42);
  EXPECT_EQ(BitsOf(params.dPPTWidth), BitsOf(595.5));
  EXPECT_EQ(BitsOf(params.dPPTHeight), BitsOf(kNegZero));
  // Pointed-to texts cannot be read from the record's pointers, so they are checked through their
  // own log fields.
  EXPECT_EQ(Field(line, "title"), "Title");
  EXPECT_EQ(params.pszAuthor, nullptr);  // empty text: no pointer
  EXPECT_EQ(params.pszSubject, nullptr);
  EXPECT_EQ(Field(line, "keywords"), "keys");
}

TEST_F(PrintServer, TextFontAndTextNodeRecords) {
  ASSERT_NO_FATAL_FAILURE(StartPage());
  std::wstring longFace(200, L'F'), longText(300, L'T');
  LONG id1 = 0, id2 = 0;
  // A 200-character face name and a NaN size.
  ASSERT_EQ(page_->AddTextFont(CBstr(longFace), kNaN, 1, 0, 9, 1, 134, -3, 1, 0, &id1), S_OK);
  ASSERT_EQ(page_->AddTextFont(CBstr(L""), 12.0, 0, 1, 10, 0, 0, 0, 0, 1, &id2), S_OK);
  EXPECT_GT(id1, 0);
  // The ids come back through the out-parameter as positive and increasing.
  EXPECT_GT(id2, id1);  // the engine's ids come back

  double ctm[6] = {1.5, kNegZero, kNaN, -2.25, 1e300, 4.0};
  RECT box = {1, 2, 3, 4};
  LONG value = 0x1234567;
  // The address of a pointer is passed, and the log shows the pointed-to value 0x1234567 in
  // decimal.
  LONG* next = &value;
  ASSERT_EQ(page_->AddTextNode(CBstr(longText), 5, 1, 0, kNaN, 2, 3, 0xFF00FF, box, ctm, 1, 7, 10.5, kNegZero, 1, 0,
                               0.25, 0.5, 0.75, 1, &next),
            S_OK);
  LONG* none = nullptr;
  ASSERT_EQ(page_->AddTextNode(CBstr(L""), 6, 0, 1, 8.0, 0, 0, 0, box, ctm, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, &none),
            S_OK);

  auto log = install_->EngineLog();
  auto font = Decode<printer::TextFontRecord>(FindCall(log, "AddTextFont"));
  // The face field holds 128 characters including the terminator, so 200 are cut to 127.
  EXPECT_EQ(std::wstring(font.szFaceName), std::wstring(127, L'F'));
  EXPECT_EQ(BitsOf(font.dFontSize), BitsOf(kNaN));
  EXPECT_EQ(font.bItalic, 1);
  EXPECT_EQ(font.bBold, 0);
  EXPECT_EQ(font.nFontID, 9);
  EXPECT_EQ(font.nUsedInPage, 1);
  for (auto p : font.apNotCarried) EXPECT_EQ(p, nullptr);
  EXPECT_EQ(font.nWinCharSet, 134);
  EXPECT_EQ(font.nCount, -3);
  EXPECT_EQ(font.bVertical, 1);
  EXPECT_EQ(font.bDownLoad, 0);
  auto empty = Decode<printer::TextFontRecord>(FindCall(log, "AddTextFont", 1));
  for (wchar_t c : empty.szFaceName) EXPECT_EQ(c, L'\0');  // an empty text leaves the field zero

  std::string line = FindCall(log, "AddTextNode");
  auto node = Decode<printer::TextNodeRecord>(line);
  // The 260-character field keeps 259 characters plus the terminator.
  EXPECT_EQ(std::wstring(node.szText), std::wstring(259, L'T'));
  EXPECT_EQ(node.nFontID, 5);
  EXPECT_EQ(node.bFill, 1);
  EXPECT_EQ(node.bStroke, 0);
  EXPECT_EQ(BitsOf(node.dFontSize), BitsOf(kNaN));
  EXPECT_EQ(node.nReadDirection, 2);
  EXPECT_EQ(node.nCharDirection, 3);
  EXPECT_EQ(node.iSolidColor, 0xFF00FFu);
  EXPECT_EQ(node.rectBBox.left, 1);
  EXPECT_EQ(node.rectBBox.top, 2);
  EXPECT_EQ(node.rectBBox.right, 3);
  EXPECT_EQ(node.rectBBox.bottom, 4);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(BitsOf(node.dCTM[i]), BitsOf(ctm[i])) << i;
  EXPECT_EQ(node.bUserCTM, 1);
  EXPECT_EQ(node.nGlyphs, 7);
  EXPECT_EQ(BitsOf(node.dX), BitsOf(10.5));
  EXPECT_EQ(BitsOf(node.dY), BitsOf(kNegZero));
  EXPECT_EQ(node.bUnderLine, 1);
  EXPECT_EQ(node.bDeleteLine, 0);
  EXPECT_EQ(node.dCharDistance, 0.25);
  EXPECT_EQ(node.dCharSpace, 0.5);
  EXPECT_EQ(node.dWordSpace, 0.75);
  EXPECT_EQ(node.bUnicode, 1);
  EXPECT_EQ(Field(line, "next"), std::to_string(0x1234567));
  std::string second = FindCall(log, "AddTextNode", 1);
  EXPECT_EQ(Field(second, "next"), "null");  // a null pointer inside the record crosses as null
  EXPECT_EQ(Field(second, "text"), "");
}

TEST_F(PrintServer, PathNodeWithSegmentFiles) {
  ASSERT_NO_FATAL_FAILURE(StartPage());
  testsupport::TempDir temp;
  // Two and a half segment records: the half is dropped.
  std::string segments;
  // Each segment record is 52 bytes: 130 = 2 * 52 + 26.
  for (int i = 0; i < 130; ++i) segments += static_cast<char>(i);
  testsupport::WriteFileBytes(temp / L"path.bin", segments);
  // The clip file holds exactly one 52-byte record.
  testsupport::WriteFileBytes(temp / L"clip.bin", segments.substr(0, 52));
  double dash[3] = {kNaN, kNegZero, 3.0};
  RECTL box = {-1, -2, 3, 4}, pathBox = {5, 6, 7, 8};
  ASSERT_EQ(page_->AddPathNode(1.25, 1, 0x112233, 0x445566, 0.5, kNegZero, 2, 1, 3, dash, box,
                               CBstr(temp / L"path.bin"), CBstr(temp / L"clip.bin"), 1, pathBox, 1),
            S_OK);
  // A missing path file and a null clip path.
  ASSERT_EQ(page_->AddPathNode(2.0, 0, 0, 0, 1, 1, 0, 0, 0, dash, box, CBstr(temp / L"missing.bin"), nullptr, 0,
                               pathBox, 0),
            S_OK);

  auto log = install_->EngineLog();
  std::string line = FindCall(log, "AddPathNode");
  EXPECT_EQ(Field(line, "segments"), "2");
  EXPECT_EQ(Field(line, "clips"), "1");
  // Skipping the one separator character at index 96 leaves 96 + 8 = 104 hex digits, which give
  // back the first 52-byte record.
  std::string path = HexBytes(Field(line, "path").substr(0, 96) + Field(line, "path").substr(97, 8));
  EXPECT_EQ(path, segments.substr(0, 52));
  auto r = Decode<printer::PathNodeRecord>(line);
  EXPECT_EQ(r.dWidth, 1.25);
  EXPECT_EQ(r.bNoneZero, 1);
  EXPECT_EQ(r.dFillColor, 0x112233u);
  EXPECT_EQ(r.dStrokeColor, 0x445566u);
  EXPECT_EQ(r.dFillOpacity, 0.5);
  EXPECT_EQ(BitsOf(r.dStrokeOpacity), BitsOf(kNegZero));
  EXPECT_EQ(r.nLineJoin, 2);
  EXPECT_EQ(r.nLineCap, 1);
  EXPECT_EQ(r.endType, 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(BitsOf(r.szDash[i]), BitsOf(dash[i]));
  EXPECT_EQ(r.rcBBox.left, -1);
  EXPECT_EQ(r.rcBBox.bottom, 4);
  // Addresses mean nothing in the log, so only their nullness is checked.
  EXPECT_NE(r.pPath, nullptr);
  EXPECT_NE(r.pClip, nullptr);
  EXPECT_EQ(r.bHasClip, 1);
  EXPECT_EQ(r.rcPathBBox.left, 5);
  EXPECT_EQ(r.rcPathBBox.top, 6);
  EXPECT_EQ(r.rcPathBBox.right, 7);
  EXPECT_EQ(r.rcPathBBox.bottom, 8);
  EXPECT_EQ(r.tail.bBothInROP, 1);

  // Missing files: empty lists, and the call still reaches the engine.
  std::string second = FindCall(log, "AddPathNode", 1);
  ASSERT_FALSE(second.empty());
  EXPECT_EQ(Field(second, "segments"), "0");
  EXPECT_EQ(Field(second, "clips"), "0");
  auto r2 = Decode<printer::PathNodeRecord>(second);
  EXPECT_EQ(r2.pPath, nullptr);
  EXPECT_EQ(r2.pClip, nullptr);
}

TEST_F(PrintServer, ImageNodeTakesOnlyWhatItsFilesHold) {
  ASSERT_NO_FATAL_FAILURE(StartPage());
  testsupport::TempDir temp;
  // The files hold 4 info bytes, 10 data bytes and 16 digest bytes.
  testsupport::WriteFileBytes(temp / L"info.bin", "INFO");
  testsupport::WriteFileBytes(temp / L"data.bin", "0123456789");
  testsupport::WriteFileBytes(temp / L"md5.bin", "0123456789abcdef");
  // A two-node clip list, first then second, written in the clip file's format.
  printer::ClipNode second = {{5, 6, 7, 8}, nullptr}, first = {{1, 2, 3, 4}, &second};
  printer::WriteImageClipFile((temp / L"clip.bin").c_str(), &first);
  double ctm[6] = {kNaN, kNegZero, 1, 2, 3, 4};
  // Sizes beyond the files are cut to them; a negative size counts as 0.
  ASSERT_EQ(page_->AddImageNode(3, 1.0, 2.0, kNegZero, 4.0, CBstr(temp / L"info.bin"), 1000,
                                CBstr(temp / L"data.bin"), 4, ctm, 0.5, CBstr(temp / L"clip.bin"), CBstr(L"tmp.png"),
                                1, CBstr(temp / L"md5.bin"), 1, 0),
            S_OK);
  // Size -5 becomes 0. Null data, a missing clip file, a null temp path and a null digest path
  // follow.
  ASSERT_EQ(page_->AddImageNode(0, 0, 0, 0, 0, CBstr(temp / L"info.bin"), -5, nullptr, 10, ctm, 1,
                                CBstr(temp / L"none.bin"), nullptr, 0, nullptr, 0, 1),
            S_OK);

  auto log = install_->EngineLog();
  std::string line = FindCall(log, "AddImageNode");
  EXPECT_EQ(HexBytes(Field(line, "info")), "INFO");
  EXPECT_EQ(HexBytes(Field(line, "data")), "0123");
  EXPECT_EQ(Field(line, "clips"), "2");
  auto r = Decode<printer::ImageNodeRecord>(line);
  EXPECT_EQ(r.nImageType, 3);
  EXPECT_EQ(r.rcImageBBoxLeft, 1.0);
  EXPECT_EQ(r.rcImageBBoxRight, 2.0);
  // The fourth argument, top, was negative zero, and it must keep its sign.
  EXPECT_EQ(BitsOf(r.rcImageBBoxTop), BitsOf(kNegZero));
  EXPECT_EQ(r.rcImageBBoxBottom, 4.0);
  EXPECT_EQ(r.nBmpInfoSize, 4);
  EXPECT_EQ(r.nBmpDataSize, 4);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(BitsOf(r.dCTM[i]), BitsOf(ctm[i]));
  EXPECT_EQ(r.dOpacity, 0.5);
  for (wchar_t c : r.szTmpImgPath) EXPECT_EQ(c, L'\0');  // not carried
  EXPECT_EQ(r.m_bRopImg, 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.abMD5), 16), "0123456789abcdef");
  EXPECT_EQ(r.bBothInROP, 1);
  EXPECT_EQ(r.bTopDown, 0);
  // Each clip node arrives as it was written.
  std::string clips = Field(line, "clip");
  double values[8];
  // Each clip node carries 4 doubles, which is 32 bytes or 64 hex digits. The separator at 64 is
  // skipped, giving the values 1 to 8.
  std::string bytes = HexBytes(clips.substr(0, 64) + clips.substr(65, 64));
  ASSERT_EQ(bytes.size(), sizeof values);
  std::memcpy(values, bytes.data(), sizeof values);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(values[i], i + 1.0);

  std::string empty = FindCall(log, "AddImageNode", 1);
  EXPECT_EQ(Field(empty, "info"), "null");
  EXPECT_EQ(Field(empty, "data"), "null");
  EXPECT_EQ(Field(empty, "clips"), "0");
  auto r2 = Decode<printer::ImageNodeRecord>(empty);
  EXPECT_EQ(r2.nBmpInfoSize, 0);
  EXPECT_EQ(r2.nBmpDataSize, 0);
  EXPECT_EQ(r2.pClip, nullptr);
  for (uint8_t b : r2.abMD5) EXPECT_EQ(b, 0);
}

TEST_F(PrintServer, MD5ExHashesTheFileBytes) {
  ASSERT_NO_FATAL_FAILURE(StartPage());
  testsupport::TempDir temp;
  testsupport::WriteFileBytes(temp / L"msg.bin", "hello");
  ASSERT_EQ(doc_->MD5Ex(CBstr(temp / L"msg.bin"), 5, CBstr(temp / L"digest.bin")), S_OK);
  // A length beyond the file is cut to it: nothing unread is hashed.
  ASSERT_EQ(doc_->MD5Ex(CBstr(temp / L"msg.bin"), 50, CBstr(temp / L"digest2.bin")), S_OK);
  auto log = install_->EngineLog();
  // The file holds five bytes, so the hex text shows exactly those.
  EXPECT_EQ(FindCall(log, "MD5Ex"), "MD5Ex length=5 input=68656c6c6f");
  // The second call asked for 50 bytes but is logged with length 5.
  EXPECT_EQ(FindCall(log, "MD5Ex", 1), "MD5Ex length=5 input=68656c6c6f");
  // The server writes the 16 raw digest bytes into the output file.
  const std::string md5 = HexBytes("5d41402abc4b2a76b9719d911017c592");
  EXPECT_EQ(testsupport::ReadFileBytes(temp / L"digest.bin"), md5);
  EXPECT_EQ(testsupport::ReadFileBytes(temp / L"digest2.bin"), md5);
}

// The engine ends with its InkforgeExt object, and its module is unloaded:
// proxies that had bound its document and page reach nothing afterwards.
TEST_F(PrintServer, AnEndedEngineIsNeverCalled) {
  ASSERT_NO_FATAL_FAILURE(StartPage());
  // Dropping the last reference ends the engine. The later calls still return S_OK but never reach
  // it.
  ext_.Reset();
  EXPECT_EQ(page_->EndPage(), S_OK);
  EXPECT_EQ(doc_->EndDoc(), S_OK);
  EXPECT_EQ(doc_->BeginDoc(), S_OK);
  auto log = install_->EngineLog();
  EXPECT_EQ(CountCalls(log, "Release"), 1u);
  EXPECT_EQ(CountCalls(log, "EndPage"), 0u);
  EXPECT_EQ(CountCalls(log, "EndDoc"), 0u);
  // The one BeginDoc counted is the one from StartPage.
  EXPECT_EQ(CountCalls(log, "BeginDoc"), 1u);
}

TEST_F(PrintServer, NothingBoundReachesNothing) {
  ASSERT_EQ(Create(CLSID_InkforgeExt, IID_IInkforgeExt, &ext_), S_OK);
  LONG language = -77;
  // Before the load call there is no engine, yet this still returns S_OK.
  EXPECT_EQ(ext_->GetCurLanguage(&language), S_OK);
  EXPECT_EQ(language, -77);  // no engine: left as it was
  EXPECT_EQ(ext_->AddDoc(CBstr(L"a"), CBstr(L"b"), CBstr(L"c"), CBstr(L"d"), 1), S_FALSE);

  install_->SetEngineControl("language", "7");
  ASSERT_EQ(ext_->LoadInkforge(), S_OK);
  EXPECT_EQ(ext_->GetCurLanguage(&language), S_OK);
  EXPECT_EQ(language, 7);

  ASSERT_EQ(ext_->AddDoc(CBstr(L"a"), CBstr(L"b"), CBstr(L"c"), CBstr(L"d"), 1), S_OK);
  ASSERT_EQ(Create(CLSID_PrnDocProxy, IID_IPrnDocProxy, &doc_), S_OK);
  // AddDoc ran, but BeginDoc did not, so these calls succeed without reaching the engine.
  EXPECT_EQ(doc_->SetConvertParams(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 1, 1, 1,
                                   nullptr, nullptr, nullptr, nullptr),
            S_OK);
  EXPECT_EQ(doc_->AddNewPage(1, 2, 3, 4), S_OK);
  ASSERT_EQ(Create(CLSID_PrnPageProxy, IID_IPrnPageProxy, &page_), S_OK);
  LONG id = -1;
  EXPECT_EQ(page_->AddTextFont(CBstr(L"f"), 1, 0, 0, 0, 0, 0, 0, 0, 0, &id), S_OK);
  EXPECT_EQ(page_->EndPage(), S_OK);

  auto log = install_->EngineLog();
  EXPECT_EQ(CountCalls(log, "AddDoc"), 1u);  // only the one after LoadInkforge
  EXPECT_EQ(CountCalls(log, "SetConvertParams"), 0u);
  EXPECT_EQ(CountCalls(log, "AddNewPage"), 0u);
  EXPECT_EQ(CountCalls(log, "AddTextFont"), 0u);
  EXPECT_EQ(CountCalls(log, "EndPage"), 0u);

  CPtr<ILUMXBuilderProxy> builder;
  // This class has no methods, so only its creation is checked.
  EXPECT_EQ(Create(CLSID_LUMXBuilderProxy, IID_ILUMXBuilderProxy, &builder), S_OK);
}

TEST_F(PrintServer, LoadInkforgeReportsAMissingEngine) {
  struct Case {
    EngineFile file;
    const char* box;
  } cases[] = {
      {EngineFile::kMissing, "flags=0x0 caption=Orvent LUMX Converter text=Load LoadInkforge 失败, 错误ID: 126"},
      {EngineFile::kNoFactory, "flags=0x0 caption=Orvent LUMX Converter text=Drivepane 缺少必要函数！"},
  };
  for (const Case& c : cases) {
    install_->UseEngine(c.file);
    // Deleting the log first makes exactly one box expected per case.
    DeleteFileW((install_->Dir() + L"messageboxes.log").c_str());
    CPtr<IInkforgeExt> ext;
    ASSERT_EQ(Create(CLSID_InkforgeExt, IID_IInkforgeExt, &ext), S_OK);
    // S_FALSE is a success code, so the failure is seen only through the return value and the
    // message box.
    EXPECT_EQ(ext->LoadInkforge(), S_FALSE);
    EXPECT_EQ(ext->AddDoc(CBstr(L"a"), CBstr(L"b"), CBstr(L"c"), CBstr(L"d"), 1), S_FALSE);
    auto boxes = install_->MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], c.box);
  }
}

// An install folder named without its closing backslash is still that folder;
// an empty or relative one is no folder at all, so nothing is loaded, not even
// an engine that lies in bin\ under the server's current folder (planted
// there, and in bin\bin\ for a server that first moved into that bin\). COM
// starts the server here in the client's current folder, so a fresh server
// starts in the planted one.
TEST_F(PrintServer, LoadInkforgeTakesOnlyAReadableInstallFolder) {
  std::wstring noSlash = install_->InstallFolder(EngineFile::kStandin);
  // Removes the closing backslash.
  noSlash.pop_back();
  install_->SetVersions({{L"5.0", noSlash}});
  ASSERT_EQ(Create(CLSID_InkforgeExt, IID_IInkforgeExt, &ext_), S_OK);
  EXPECT_EQ(ext_->LoadInkforge(), S_OK);
  EXPECT_EQ(CountCalls(install_->EngineLog(), "PrintToLUMX"), 1u);
  ext_.Reset();

  testsupport::TempDir current;
  for (const wchar_t* bin : {L"bin\\", L"bin\\bin\\"}) {
    CreateDirectoryW((current / bin).c_str(), nullptr);
    ASSERT_TRUE(testsupport::CopyInto(testsupport::ProgramDir() + L"Inkforge.dll", current / bin + L"Inkforge.dll"));
  }
  wchar_t saved[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, saved);
  // The running server must end, or it would serve the next Create from its old current folder.
  ASSERT_TRUE(install_->WaitForServerEnd(30000));
  // These are an empty folder and two relative ones.
  for (const wchar_t* folder : {L"", L".", L"bin\\.."}) {
    SCOPED_TRACE(testsupport::Narrow(folder));
    install_->SetVersions({{L"5.0", folder}});
    install_->ClearEngineLog();
    DeleteFileW((install_->Dir() + L"messageboxes.log").c_str());
    SetCurrentDirectoryW(current.Path().c_str());
    HRESULT created = Create(CLSID_InkforgeExt, IID_IInkforgeExt, &ext_);
    // The test's own current folder is restored right after Create.
    SetCurrentDirectoryW(saved);
    ASSERT_EQ(created, S_OK);
    EXPECT_EQ(ext_->LoadInkforge(), S_FALSE);
    EXPECT_EQ(CountCalls(install_->EngineLog(), "PrintToLUMX"), 0u);
    EXPECT_EQ(install_->MessageBoxes(),
              std::vector<std::string>{"flags=0x0 caption=Orvent LUMX Converter text=Load LoadInkforge 失败, 错误ID: 3"});
    ext_.Reset();
  }
  ASSERT_TRUE(install_->WaitForServerEnd(30000));  // lets go of the planted engine
}

TEST_F(PrintServer, NewestVersionByTextOrder) {
  // 4.0 wins over 10.0 by text; "abc" and "0.0005" are no versions at all.
  install_->SetVersions({{L"10.0", install_->InstallFolder(EngineFile::kMissing)},
                         {L"4.0", install_->InstallFolder(EngineFile::kStandin)},
                         {L"abc", install_->InstallFolder(EngineFile::kMissing)},
                         {L"0.0005", install_->InstallFolder(EngineFile::kMissing)}});
  ASSERT_EQ(Create(CLSID_InkforgeExt, IID_IInkforgeExt, &ext_), S_OK);
  EXPECT_EQ(ext_->LoadInkforge(), S_OK);
  EXPECT_EQ(CountCalls(install_->EngineLog(), "PrintToLUMX"), 1u);
}

std::wstring ReadDefault(HKEY root, const std::wstring& path, const wchar_t* name = nullptr) {
  wchar_t value[1024] = {};
  DWORD size = sizeof value;
  if (RegGetValueW(root, path.c_str(), name, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS) return L"<none>";
  return value;
}

bool KeyExists(HKEY root, const std::wstring& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

std::wstring Guid(REFGUID g) {
  wchar_t text[40];
  // 40 characters hold the 38-character braced GUID and its terminator.
  StringFromGUID2(g, text, 40);
  return text;
}

// Every key of the registration, under root\prefix.
void ExpectRegistered(HKEY root, const std::wstring& prefix, const std::wstring& server) {
  const struct {
    const CLSID* clsid;
    const wchar_t* name;
  } classes[] = {{&CLSID_InkforgeExt, L"InkforgeExt"},
                 {&CLSID_LUMXBuilderProxy, L"LUMXBuilderProxy"},
                 {&CLSID_PrnDocProxy, L"PrnDocProxy"},
                 {&CLSID_PrnPageProxy, L"PrnPageProxy"}};
  const std::wstring appId = L"{C36CCDFF-9298-44D2-B40C-0B85D7997AD6}";
  EXPECT_EQ(ReadDefault(root, prefix + L"AppID\\" + appId), L"KivPrintCom");
  EXPECT_EQ(ReadDefault(root, prefix + L"AppID\\KivPrintCom.EXE", L"AppID"), appId);
  for (const auto& c : classes) {
    SCOPED_TRACE(testsupport::Narrow(c.name));
    const std::wstring clsid = Guid(*c.clsid), doc = std::wstring(c.name) + L" Class";
    const std::wstring progId = prefix + L"KivPrintCom." + c.name;
    EXPECT_EQ(ReadDefault(root, progId + L".1"), doc);
    EXPECT_EQ(ReadDefault(root, progId + L".1\\CLSID"), clsid);
    EXPECT_EQ(ReadDefault(root, progId), doc);
    EXPECT_EQ(ReadDefault(root, progId + L"\\CLSID"), clsid);
    EXPECT_EQ(ReadDefault(root, progId + L"\\CurVer"), std::wstring(L"KivPrintCom.") + c.name + L".1");
    const std::wstring key = prefix + L"CLSID\\" + clsid;
    EXPECT_EQ(ReadDefault(root, key), doc);
    EXPECT_EQ(ReadDefault(root, key + L"\\ProgID"), std::wstring(L"KivPrintCom.") + c.name + L".1");
    EXPECT_EQ(ReadDefault(root, key + L"\\VersionIndependentProgID"), std::wstring(L"KivPrintCom.") + c.name);
    EXPECT_TRUE(KeyExists(root, key + L"\\Programmable"));
    EXPECT_EQ(ReadDefault(root, key + L"\\LocalServer32"), L"\"" + server + L"\"");
    EXPECT_EQ(ReadDefault(root, key + L"\\TypeLib"), Guid(LIBID_KivPrintComLib));
  }
}

TEST_F(PrintServer, RegistrationWritesAndRemovesEveryKey) {
  const std::wstring server = install_->ServerPath();
  ExpectRegistered(HKEY_CLASSES_ROOT, L"", server);
  // The type library and the interfaces' marshalling entries.
  EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, L"TypeLib\\" + Guid(LIBID_KivPrintComLib) + L"\\1.0"));
  for (const IID* iid : {&IID_IInkforgeExt, &IID_IPrnDocProxy, &IID_IPrnPageProxy})
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, L"Interface\\" + Guid(*iid) + L"\\ProxyStubClsid32"));
  // Registering again over an existing registration still exits with 0.
  EXPECT_EQ(install_->RunServer(L"-RegServer"), 0);

  EXPECT_EQ(install_->RunServer(L"/RegServerPerUser"), 0);
  ExpectRegistered(HKEY_CURRENT_USER, L"Software\\Classes\\", server);
  EXPECT_EQ(install_->RunServer(L"/UnregServerPerUser"), 0);
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, L"Software\\Classes\\CLSID\\" + Guid(CLSID_InkforgeExt)));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, L"Software\\Classes\\KivPrintCom.InkforgeExt"));

  EXPECT_EQ(install_->RunServer(L"/UnregServer"), 0);
  for (const CLSID* clsid : {&CLSID_InkforgeExt, &CLSID_LUMXBuilderProxy, &CLSID_PrnDocProxy, &CLSID_PrnPageProxy})
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, L"CLSID\\" + Guid(*clsid)));
  for (const wchar_t* progId : {L"KivPrintCom.InkforgeExt", L"KivPrintCom.InkforgeExt.1", L"KivPrintCom.PrnPageProxy"})
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, progId));
  EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, L"AppID\\KivPrintCom.EXE"));
  EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, L"TypeLib\\" + Guid(LIBID_KivPrintComLib)));
  EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, L"Interface\\" + Guid(IID_IPrnPageProxy)));
  CPtr<IInkforgeExt> none;
  // With the class unregistered, COM can no longer create it.
  EXPECT_NE(Create(CLSID_InkforgeExt, IID_IInkforgeExt, &none), S_OK);

  // Back for the other tests, from the folder with blanks.
  ASSERT_EQ(install_->RunServer(L"/RegServer"), 0);
  ASSERT_EQ(Create(CLSID_InkforgeExt, IID_IInkforgeExt, &ext_), S_OK);
}

TEST_F(PrintServer, EndsByItselfAfterItsLastClientOnly) {
  // Any server left from earlier tests must end, so the count below sees only the process this
  // Create starts.
  ASSERT_TRUE(install_->WaitForServerEnd(60000));
  ASSERT_EQ(Create(CLSID_PrnDocProxy, IID_IPrnDocProxy, &doc_), S_OK);
  ASSERT_EQ(install_->ServerProcesses().size(), 1u);
  // 8000 ms is more than 5000 + 1000.
  Sleep(8000);  // longer than both shutdown waits: a held object keeps it
  EXPECT_EQ(install_->ServerProcesses().size(), 1u);
  EXPECT_EQ(doc_->BeginDoc(), S_OK);
  doc_.Reset();
  // Once the last object is released, the wait and the pause run and the process quits.
  EXPECT_TRUE(install_->WaitForServerEnd(60000));
  EXPECT_TRUE(install_->ServerProcesses().empty());
}

}  // namespace
