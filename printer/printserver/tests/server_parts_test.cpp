// The server's parts without a process: delayed shutdown on an injected
// timer, command words, record filling in both layouts, the type library.
#include <windows.h>
#include <oleauto.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "ComCommandLine.h"
#include "ComModule.h"
#include "KivPrintCom.h"
#include "RecordFill.h"
#include "Registration.h"
#include "test_support.h"

using comserver::CComModule;
using comserver::CommandWord;

namespace {

// Each call is recorded as text, such as "start 5000", so tests compare the exact order and
// durations without real waiting.
class CFakeTimer : public comserver::IShutdownTimer {
 public:
  void Start(DWORD ms) override { events.push_back("start " + std::to_string(ms)); }
  void Stop() override { events.push_back("stop"); }
  std::vector<std::string> events;
};

// CComModule is a process-wide instance, so its state is reset before and after each test.
// TearDown unhooks the timer and the lambda that captures this, because both die with the fixture.
class Shutdown : public ::testing::Test {
 protected:
  void SetUp() override {
    CComModule::Instance().ResetForTest();
    CComModule::Instance().SetShutdownTimer(&timer_);
    CComModule::Instance().SetQuitAction([this] { ++quits_; });
  }
  void TearDown() override {
    CComModule::Instance().ResetForTest();
    CComModule::Instance().SetShutdownTimer(nullptr);
    CComModule::Instance().SetQuitAction(nullptr);
  }
  CFakeTimer timer_;
  int quits_ = 0;
};

// There are two stages: the last Unlock starts a 5000 ms wait, the first tick starts a 1000 ms
// pause, and the second tick runs the quit action.
TEST_F(Shutdown, LastReleaseWaitsThenPausesThenQuits) {
  CComModule& m = CComModule::Instance();
  m.Lock();
  m.Lock();
  // The lock count drops from 2 to 1, so no timer is started yet.
  m.Unlock();
  EXPECT_TRUE(timer_.events.empty());  // an object is still held
  m.Unlock();
  EXPECT_EQ(timer_.events, std::vector<std::string>{"start 5000"});
  m.OnShutdownTimer();
  EXPECT_EQ(timer_.events, (std::vector<std::string>{"start 5000", "start 1000"}));
  EXPECT_EQ(quits_, 0);
  m.OnShutdownTimer();
  EXPECT_EQ(quits_, 1);
}

TEST_F(Shutdown, ANewObjectCancelsTheWait) {
  CComModule& m = CComModule::Instance();
  m.Lock();
  m.Unlock();
  m.Lock();  // a client comes back within the 5000 ms
  EXPECT_EQ(timer_.events, (std::vector<std::string>{"start 5000", "stop"}));
  EXPECT_FALSE(m.ShuttingDown());
  m.Unlock();  // one new wait, from the start
  EXPECT_EQ(timer_.events.back(), "start 5000");
  // This tick ends the 5000 ms wait and starts the pause that the next Lock has to stop.
  m.OnShutdownTimer();
  m.Lock();  // during the pause as well
  EXPECT_EQ(timer_.events.back(), "stop");
  m.OnShutdownTimer();  // a late tick of a stopped wait ends nothing
  EXPECT_EQ(quits_, 0);
}

// A word counts only after '-' or '/', in any case, and only as a whole word. A bare word or one
// with extra letters means kRun, while a later word such as /RegServer after -Embedding is still
// found.
TEST(CommandWords, AfterDashOrSlashInAnyCase) {
  const struct {
    const wchar_t* line;
    CommandWord word;
  } cases[] = {
      {L"/RegServer", CommandWord::kRegServer},
      {L"-regserver", CommandWord::kRegServer},
      {L"/UnregServer", CommandWord::kUnregServer},
      {L"-RegServerPerUser", CommandWord::kRegServerPerUser},
      {L"/UNREGSERVERPERUSER", CommandWord::kUnregServerPerUser},
      {L"-Embedding", CommandWord::kRun},
      {L"RegServer", CommandWord::kRun},
      {L"/RegServerX", CommandWord::kRun},
      {L"", CommandWord::kRun},
      {L"-Embedding /RegServer", CommandWord::kRegServer},
  };
  for (const auto& c : cases) EXPECT_EQ(comserver::ParseCommandWord(c.line), c.word) << testsupport::Narrow(c.line);
  // A null command line is also treated as running.
  EXPECT_EQ(comserver::ParseCommandWord(nullptr), CommandWord::kRun);
}

// Quoting matters because the path contains a blank.
TEST(Registration, LocalServerPathIsQuoted) {
  EXPECT_EQ(printserver::LocalServerCommand(L"C:\\Program Files\\Tavik\\ZelPrintServer.exe"),
            L"\"C:\\Program Files\\Tavik\\ZelPrintServer.exe\"");
}

// memcpy reads a T at any byte offset, whatever its alignment.
template <class T>
T At(const void* record, size_t offset) {
  T value;
  std::memcpy(&value, static_cast<const char*>(record) + offset, sizeof value);
  return value;
}

// The 32-bit layout, filled by the 64-bit build: every field at the offset
// the 32-bit engine reads.
TEST(RecordFill32, TextFontAndTextNode) {
  printer::TextFontRecordT<printer::Layout32> font;
  // Filling with 0xEE first means a byte the fill routine skips shows up as 0xEE, so the zero
  // checks prove explicit clearing.
  std::memset(&font, 0xEE, sizeof font);
  printserver::FillTextFont(font, L"Song", 10.5, 1, 2, 3, 4, 134, 5, 6, 7);
  EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(&font)), L"Song");
  // The face name takes bytes 0 to 255, which is 128 two-byte characters, so the size double
  // starts at 256.
  EXPECT_EQ(At<double>(&font, 256), 10.5);
  const int32_t ints[] = {1, 2, 3, 4};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(At<int32_t>(&font, 264 + 4 * i), ints[i]);
  // These are four 4-byte pointer slots in the 32-bit layout, which must be zero.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(At<uint32_t>(&font, 280 + 4 * i), 0u);
  // The charset is a single byte at 296, and the int at 300 follows after three bytes of padding.
  EXPECT_EQ(At<uint8_t>(&font, 296), 134);
  EXPECT_EQ(At<int32_t>(&font, 300), 5);
  EXPECT_EQ(At<int32_t>(&font, 304), 6);
  EXPECT_EQ(At<int32_t>(&font, 308), 7);

  printserver::TextNodeArgs a = {};
  double ctm[6] = {1, 2, 3, 4, 5, 6};
  LONG next = 9;
  a.text = L"abc";
  a.fontId = 11;
  a.fill = 12;
  a.stroke = 13;
  a.fontSize = 14.5;
  a.readDirection = 15;
  a.charDirection = 16;
  a.solidColor = 17;
  a.box = {18, 19, 20, 21};
  a.ctm = ctm;
  a.useCtm = 22;
  a.glyphs = 23;
  a.x = 24.5;
  a.y = 25.5;
  a.underline = 26;
  a.strikeThrough = 27;
  a.charDistance = 28.5;
  a.charSpace = 29.5;
  a.wordSpace = 30.5;
  a.unicode = 31;
  a.next = &next;
  printer::TextNodeRecordT<printer::Layout32> n;
  std::memset(&n, 0xEE, sizeof n);
  printserver::FillTextNode(n, a);
  EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(&n)), L"abc");
  // Offset 518 is the last character of the 520-byte text field, which holds 260 characters.
  EXPECT_EQ(At<wchar_t>(&n, 518), L'\0');
  // The zeros at 532 and 572 are the alignment gaps before the doubles at 536 and 576. They must
  // be cleared, not left at 0xEE.
  const std::pair<size_t, int32_t> i32[] = {{520, 11}, {524, 12}, {528, 13}, {532, 0},  {544, 15}, {548, 16},
                                            {552, 17}, {556, 18}, {560, 19}, {564, 20}, {568, 21}, {572, 0},
                                            {624, 22}, {628, 23}, {648, 26}, {652, 27}, {680, 31}};
  for (auto f : i32) EXPECT_EQ(At<int32_t>(&n, f.first), f.second) << f.first;
  const std::pair<size_t, double> f64[] = {{536, 14.5}, {632, 24.5}, {640, 25.5},
                                           {656, 28.5}, {664, 29.5}, {672, 30.5}};
  for (auto f : f64) EXPECT_EQ(At<double>(&n, f.first), f.second) << f.first;
  for (int i = 0; i < 6; ++i) EXPECT_EQ(At<double>(&n, 576 + 8 * i), i + 1.0);
  // The 32-bit slot holds the low 32 bits of the pointer's address.
  EXPECT_EQ(At<uint32_t>(&n, 684), static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&next)));
}

TEST(RecordFill32, PathImageAndDocument) {
  printserver::PathNodeArgs p = {};
  double dash[3] = {7, 8, 9};
  p.width = 1.5;
  p.nonZero = 2;
  p.fillColor = 3;
  p.strokeColor = 4;
  p.fillOpacity = 5.5;
  p.strokeOpacity = 6.5;
  p.lineJoin = 7;
  p.lineCap = 8;
  p.endType = 9;
  p.dash = dash;
  p.box = {10, 11, 12, 13};
  p.hasClip = 14;
  p.pathBox = {15, 16, 17, 18};
  p.bothInRop = 19;
  printer::PathNodeRecordT<printer::Layout32> r;
  std::memset(&r, 0xEE, sizeof r);
  // 0x100 is a recognisable marker that should come out at offset 96, with the null clip pointer
  // at 100.
  printserver::FillPathNode(r, p, reinterpret_cast<printer::SegmentNode*>(0x100),
                            static_cast<printer::SegmentNode*>(nullptr));
  EXPECT_EQ(At<double>(&r, 0), 1.5);
  // Offsets 20 and 52 are the gaps before the doubles at 24 and 56, and 128 is the zeroed tail.
  const std::pair<size_t, int32_t> i32[] = {{8, 2},   {12, 3},   {16, 4},   {20, 0},   {40, 7},   {44, 8},
                                            {48, 9},  {52, 0},   {80, 10},  {84, 11},  {88, 12},  {92, 13},
                                            {96, 0x100}, {100, 0}, {104, 14}, {108, 15}, {112, 16}, {116, 17},
                                            {120, 18}, {124, 19}, {128, 0}};
  for (auto f : i32) EXPECT_EQ(At<int32_t>(&r, f.first), f.second) << f.first;
  EXPECT_EQ(At<double>(&r, 24), 5.5);
  EXPECT_EQ(At<double>(&r, 32), 6.5);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(At<double>(&r, 56 + 8 * i), dash[i]);

  printserver::ImageNodeArgs a = {};
  double ctm[6] = {1, 2, 3, 4, 5, 6};
  uint8_t digest[16];
  for (int i = 0; i < 16; ++i) digest[i] = static_cast<uint8_t>(i + 1);
  a.imageType = 1;
  // The fields are set in the interface order of left, right, top and bottom with the values 2, 3,
  // 4 and 5, so a swap in the record shows.
  a.left = 2;
  a.right = 3;
  a.top = 4;
  a.bottom = 5;
  a.info = reinterpret_cast<const uint8_t*>(0x200);
  a.infoSize = 6;
  a.dataSize = 7;
  a.ctm = ctm;
  a.opacity = 0.5;
  a.ropImage = 8;
  a.digest = digest;
  a.bothInRop = 9;
  a.topDown = 10;
  printer::ImageNodeRecordT<printer::Layout32> im;
  std::memset(&im, 0xEE, sizeof im);
  printserver::FillImageNode(im, a, reinterpret_cast<printer::ClipNode*>(0x300));
  EXPECT_EQ(At<int32_t>(&im, 0), 1);
  EXPECT_EQ(At<double>(&im, 8), 2.0);   // left
  EXPECT_EQ(At<double>(&im, 16), 4.0);  // top
  EXPECT_EQ(At<double>(&im, 24), 3.0);  // right
  EXPECT_EQ(At<double>(&im, 32), 5.0);  // bottom
  EXPECT_EQ(At<uint32_t>(&im, 56), 0x200u);
  EXPECT_EQ(At<int32_t>(&im, 60), 6);
  EXPECT_EQ(At<uint32_t>(&im, 64), 0u);
  EXPECT_EQ(At<int32_t>(&im, 68), 7);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(At<double>(&im, 72 + 8 * i), i + 1.0);
  EXPECT_EQ(At<double>(&im, 120), 0.5);
  // These are the 52 bytes between the opacity and the clip pointer at 180, all zero.
  for (size_t o = 128; o < 180; ++o) EXPECT_EQ(At<uint8_t>(&im, o), 0) << o;
  EXPECT_EQ(At<uint32_t>(&im, 180), 0x300u);
  // The text field from 184 up to 704 is 520 bytes, or 260 characters, and it stays empty.
  EXPECT_EQ(At<wchar_t>(&im, 184), L'\0');
  EXPECT_EQ(At<int32_t>(&im, 704), 8);
  EXPECT_EQ(std::memcmp(reinterpret_cast<const char*>(&im) + 708, digest, 16), 0);
  EXPECT_EQ(At<int32_t>(&im, 724), 9);
  EXPECT_EQ(At<int32_t>(&im, 728), 10);
  // The 12 tail bytes after bTopDown must be zero.
  for (size_t o = 732; o < 744; ++o) EXPECT_EQ(At<uint8_t>(&im, o), 0) << o;

  printer::DocParamsT<printer::Layout32> d;
  std::memset(&d, 0xEE, sizeof d);
  printserver::ConvertParamTexts t = {{L"1", L"2", L"3", L"4", L"5", L"6", L"7", L"8"},
                                      {L"title", L"", nullptr, L"k"}};
  printserver::FillDocParams(d, t, 99, 1.5, 2.5);
  // There are eight 520-byte text fields at 520 * i. Offset 4160 = 8 * 520 is a ninth field that
  // stays empty.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(At<wchar_t>(&d, 520 * i), L'1' + i) << i;
  EXPECT_EQ(At<wchar_t>(&d, 4160), L'\0');
  // The job id is at 4680 = 4160 + 520, and the doubles follow at 8-aligned 4688 and 4696.
  EXPECT_EQ(At<int32_t>(&d, 4680), 99);
  EXPECT_EQ(At<double>(&d, 4688), 1.5);
  EXPECT_EQ(At<double>(&d, 4696), 2.5);
  // Of the four descriptions, "title" gets a pointer. The empty text and nullptr both give 0, and
  // "k" gives a nonzero pointer.
  EXPECT_EQ(At<uint32_t>(&d, 4704), static_cast<uint32_t>(reinterpret_cast<uintptr_t>(t.descriptions[0])));
  EXPECT_EQ(At<uint32_t>(&d, 4708), 0u);
  EXPECT_EQ(At<uint32_t>(&d, 4712), 0u);
  EXPECT_NE(At<uint32_t>(&d, 4716), 0u);
}

// The library as the server carries it, read back through ITypeLib.
TEST(TypeLibrary, ReadBackFromTheProgram) {
  ITypeLib* lib = nullptr;
  // REGKIND_NONE reads the library embedded in the executable without registering it.
  ASSERT_EQ(LoadTypeLibEx((testsupport::ProgramDir() + L"ZelPrintServer.exe").c_str(), REGKIND_NONE, &lib), S_OK);
  TLIBATTR* attr = nullptr;
  ASSERT_EQ(lib->GetLibAttr(&attr), S_OK);
  EXPECT_EQ(attr->wMajorVerNum, 1);
  EXPECT_EQ(attr->wMinorVerNum, 0);
  EXPECT_EQ(attr->lcid, 1033u);
  lib->ReleaseTLibAttr(attr);
  BSTR name = nullptr, doc = nullptr;
  ASSERT_EQ(lib->GetDocumentation(-1, &name, &doc, nullptr, nullptr), S_OK);
  EXPECT_STREQ(name, L"KivPrintComLib");
  EXPECT_STREQ(doc, L"KivPrintCom 1.0 Type Library");
  SysFreeString(name);
  SysFreeString(doc);

  struct Method {
    const wchar_t* name;
    std::vector<VARTYPE> params;  // VT_PTR entries name the pointed type in the next slot
  };
  struct Interface {
    const IID* iid;
    const wchar_t* name;
    const CLSID* clsid;
    const wchar_t* className;
    std::vector<Method> methods;
  };
  const VARTYPE B = VT_BSTR, I4 = VT_I4, R8 = VT_R8;
  // Methods are listed in vtable order, with the expected VARTYPE of each parameter.
  const std::vector<Interface> interfaces = {
      {&IID_IInkforgeExt, L"IInkforgeExt", &CLSID_InkforgeExt, L"InkforgeExt",
       {{L"LoadInkforge", {}}, {L"AddDoc", {B, B, B, B, VT_UI4}}, {L"GetCurLanguage", {VT_PTR}}}},
      {&IID_ILUMXBuilderProxy, L"ILUMXBuilderProxy", &CLSID_LUMXBuilderProxy, L"LUMXBuilderProxy", {}},
      {&IID_IPrnDocProxy, L"IPrnDocProxy", &CLSID_PrnDocProxy, L"PrnDocProxy",
       {{L"BeginDoc", {}},
        {L"EndDoc", {}},
        {L"AddNewPage", {I4, I4, I4, I4}},
        {L"MD5Ex", {B, I4, B}},
        {L"SetConvertParams", {B, B, B, B, B, B, B, B, I4, R8, R8, B, B, B, B}}}},
      {&IID_IPrnPageProxy, L"IPrnPageProxy", &CLSID_PrnPageProxy, L"PrnPageProxy",
       {{L"BeginPage", {}},
        {L"EndPage", {}},
        {L"AddTextFont", {B, R8, I4, I4, I4, I4, VT_UI1, VT_INT, I4, I4, VT_PTR}},
        {L"AddTextNode", {B, I4, I4, I4, R8, I4, I4, VT_UI4, VT_USERDEFINED, VT_CARRAY, I4, I4, R8, R8, I4, I4, R8,
                          R8, R8, I4, VT_PTR}},
        {L"AddPathNode", {R8, I4, VT_UI4, VT_UI4, R8, R8, VT_INT, VT_INT, VT_INT, VT_CARRAY, VT_USERDEFINED, B, B, I4,
                          VT_USERDEFINED, I4}},
        {L"AddImageNode", {I4, R8, R8, R8, R8, B, I4, B, I4, VT_CARRAY, R8, B, B, I4, B, I4, I4}}}},
  };
  for (const Interface& want : interfaces) {
    SCOPED_TRACE(testsupport::Narrow(want.name));
    ITypeInfo* info = nullptr;
    ASSERT_EQ(lib->GetTypeInfoOfGuid(*want.iid, &info), S_OK);
    // Dual: the interface half carries the vtable.
    HREFTYPE ref = 0;
    ITypeInfo* vtbl = nullptr;
    // Impl type -1 of a dual interface's dispatch half is its vtable half. When it is there, info
    // is swapped to it and the dispatch half is released.
    if (info->GetRefTypeOfImplType(-1, &ref) == S_OK && info->GetRefTypeInfo(ref, &vtbl) == S_OK) {
      info->Release();
      info = vtbl;
    }
    TYPEATTR* ta = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&ta), S_OK);
    EXPECT_EQ(ta->typekind, TKIND_INTERFACE);
    // Masking to these three flags means that any other flags do not matter.
    EXPECT_EQ(ta->wTypeFlags & (TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION | TYPEFLAG_FNONEXTENSIBLE),
              TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION | TYPEFLAG_FNONEXTENSIBLE);
    EXPECT_EQ(ta->cFuncs, want.methods.size());
    info->ReleaseTypeAttr(ta);
    BSTR iname = nullptr, idoc = nullptr;
    info->GetDocumentation(MEMBERID_NIL, &iname, &idoc, nullptr, nullptr);
    EXPECT_STREQ(iname, want.name);
    EXPECT_EQ(std::wstring(idoc ? idoc : L""), std::wstring(want.name) + L" Interface");
    SysFreeString(iname);
    SysFreeString(idoc);
    for (size_t i = 0; i < want.methods.size(); ++i) {
      FUNCDESC* fd = nullptr;
      ASSERT_EQ(info->GetFuncDesc(static_cast<UINT>(i), &fd), S_OK);
      BSTR fname = nullptr;
      info->GetDocumentation(fd->memid, &fname, nullptr, nullptr, nullptr);
      EXPECT_STREQ(fname, want.methods[i].name);
      SysFreeString(fname);
      // Member ids run from 1 in declaration order.
      EXPECT_EQ(fd->memid, static_cast<MEMBERID>(i + 1));
      // Slot 7 + i comes after IUnknown's 3 and IDispatch's 4 methods: the first method sits at 56
      // bytes in a 64-bit build and at 28 in a 32-bit one.
      EXPECT_EQ(fd->oVft, static_cast<SHORT>((7 + i) * sizeof(void*)));
      EXPECT_EQ(fd->elemdescFunc.tdesc.vt, VT_HRESULT);
      // Of all methods, only AddTextFont has its last parameter checked for the retval flag.
      const bool retval = want.methods[i].params.size() && std::wstring(want.methods[i].name) == L"AddTextFont";
      // This is an ASSERT so the loop below never reads past the expected list.
      ASSERT_EQ(fd->cParams, static_cast<SHORT>(want.methods[i].params.size()));
      for (SHORT p = 0; p < fd->cParams; ++p) EXPECT_EQ(fd->lprgelemdescParam[p].tdesc.vt, want.methods[i].params[p]) << p;
      if (retval) {
        EXPECT_TRUE(fd->lprgelemdescParam[fd->cParams - 1].paramdesc.wParamFlags & PARAMFLAG_FRETVAL);
      }
      info->ReleaseFuncDesc(fd);
    }
    info->Release();

    ITypeInfo* cls = nullptr;
    // The coclass is looked up by CLSID, and its doc string is expected to be "<name> Class".
    ASSERT_EQ(lib->GetTypeInfoOfGuid(*want.clsid, &cls), S_OK);
    BSTR cname = nullptr, cdoc = nullptr;
    cls->GetDocumentation(MEMBERID_NIL, &cname, &cdoc, nullptr, nullptr);
    EXPECT_STREQ(cname, want.className);
    EXPECT_EQ(std::wstring(cdoc ? cdoc : L""), std::wstring(want.className) + L" Class");
    SysFreeString(cname);
    SysFreeString(cdoc);
    cls->Release();
  }
  lib->Release();
}

}  // namespace
