// The bridge loaded into the test program, which plays the driver: payload
// files, the engine's own slots, COM's start and end, failing calls.
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "BridgePayloads.h"
#include "KivInkforgeBridge.h"
#include "PrintServerInstall.h"
#include "RoadBFixtures.h"
#include "test_support.h"

using namespace pstest;

namespace {

std::vector<std::wstring> TavikTempFiles() {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW((bridge::TempFolder() + L"*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(fd.cFileName);
  } while (FindNextFileW(h, &fd));
  FindClose(h);
  return names;
}

std::string Doubles(std::initializer_list<double> values) {
  std::string bytes;
  for (double v : values) bytes.append(reinterpret_cast<const char*>(&v), sizeof v);
  return bytes;
}

TEST(BridgePayloads, FilesHoldTheRecordsBytesAndGoAfterTheCall) {
  const auto before = TavikTempFiles();
  {
    bridge::CPayloadFiles files;
    printer::ImageNodeRecord image;
    printer::ClipNode clips[2];
    uint8_t info[40], data[64];
    roadb::FillImage(image, clips, info, data, 1);
    bridge::ImagePayloads p = bridge::WriteImagePayloads(image, files);
    EXPECT_EQ(testsupport::ReadFileBytes(p.clip), Doubles({1, 3, 2, 4, 5, 7, 6, 8}));
    EXPECT_EQ(testsupport::ReadFileBytes(p.info), std::string(reinterpret_cast<char*>(info), 40));
    EXPECT_EQ(testsupport::ReadFileBytes(p.data), std::string(reinterpret_cast<char*>(data), 64));
    EXPECT_EQ(testsupport::ReadFileBytes(p.digest), std::string(reinterpret_cast<char*>(image.abMD5), 16));

    // No clip node, no bitmap pointer, a size of 0: empty files, which the server reads as nothing.
    image.pClip = nullptr;
    image.pBitmapInfo = nullptr;
    image.nBmpDataSize = 0;
    bridge::ImagePayloads empty = bridge::WriteImagePayloads(image, files);
    for (const std::wstring* f : {&empty.clip, &empty.info, &empty.data}) {
      EXPECT_TRUE(testsupport::FileExists(*f));
      EXPECT_EQ(testsupport::ReadFileBytes(*f), "");
    }

    printer::PathNodeRecord path;
    printer::SegmentNode segments[3];
    roadb::FillPath(path, segments, 1);
    bridge::PathPayloads pp = bridge::WritePathPayloads(path, files);
    std::string want;
    for (int s : {0, 1}) {
      want.append(reinterpret_cast<const char*>(segments[s].abData), 48);
      want.append(reinterpret_cast<const char*>(&segments[s].nValue), 4);
    }
    EXPECT_EQ(testsupport::ReadFileBytes(pp.path), want);
    EXPECT_EQ(testsupport::ReadFileBytes(pp.clip).size(), 52u);
    path.pPath = nullptr;
    EXPECT_EQ(testsupport::ReadFileBytes(bridge::WritePathPayloads(path, files).path), "");
  }
  EXPECT_EQ(TavikTempFiles(), before);
}

class BridgeEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = LoadLibraryW((testsupport::ProgramDir() + L"KivInkforgeBridge.dll").c_str());
    ASSERT_NE(module_, nullptr);
    factory_ = reinterpret_cast<PrintToLUMXBridgeFunction>(GetProcAddress(module_, "PrintToLUMXBridge"));
    ASSERT_NE(factory_, nullptr);
  }
  void TearDown() override {
    if (module_) FreeLibrary(module_);
  }
  HMODULE module_ = nullptr;
  PrintToLUMXBridgeFunction factory_ = nullptr;
};

TEST_F(BridgeEngine, Slot4AnswersOnlyTheNumber) {
  bridge::IKivPrintBridge* engine = factory_();
  ASSERT_NE(engine, nullptr);
  EXPECT_EQ(engine->Slot4(), 254);
  // Nothing started: COM is still free to be set up by this thread as it likes.
  HRESULT hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  EXPECT_EQ(hr, S_OK);
  if (SUCCEEDED(hr)) CoUninitialize();
  engine->Release();
}

TEST_F(BridgeEngine, LanguageFromThePerUserSettings) {
  wchar_t appData[MAX_PATH];
  ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, appData), S_OK);
  const std::wstring folder = std::wstring(appData) + L"\\Orvent\\Zelvo Tavik\\4.0\\SysData\\";
  SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
  const std::wstring ini = folder + L"SysParam.ini";
  const std::string kept = testsupport::ReadFileBytes(ini);
  const bool existed = testsupport::FileExists(ini);
  const struct {
    const char* value;  // null: no file
    int32_t language;
  } cases[] = {{"ENU", 2}, {"CHS", 1}, {"", 1}, {"enu", 1}, {"ENUS", 1}, {nullptr, 1}};
  bridge::IKivPrintBridge* engine = factory_();
  for (const auto& c : cases) {
    DeleteFileW(ini.c_str());
    if (c.value) testsupport::WriteFileBytes(ini, std::string("[LanguageVersion]\r\nLanguage=") + c.value + "\r\n");
    EXPECT_EQ(engine->GetCurLanguage(), c.language) << (c.value ? c.value : "no file");
  }
  engine->Release();
  DeleteFileW(ini.c_str());
  if (existed) testsupport::WriteFileBytes(ini, kept);
}

void TerminateServers(const CPrintServerInstall& install) {
  for (DWORD id : install.ServerProcesses()) {
    HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id);
    if (!process) continue;
    TerminateProcess(process, 9);
    WaitForSingleObject(process, 10000);
    CloseHandle(process);
  }
}

class BridgeWithServer : public BridgeEngine {
 protected:
  static void SetUpTestSuite() { install_ = new CPrintServerInstall(); }
  static void TearDownTestSuite() {
    delete install_;
    install_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(testsupport::RunningUnderWine()) << "registers COM classes: only in the Wine test prefix";
    BridgeEngine::SetUp();
    install_->UseEngine(EngineFile::kStandin);
    install_->ClearEngineLog();
  }
  // An engine with one begun document holding one begun 100 x 100 page.
  struct OpenPage {
    printer::JobDescriptor job;
    bridge::IKivPrintBridge* engine = nullptr;
    bridge::IPrnLUMXDocBridge* doc = nullptr;
    bridge::IPrnLUMXPageBridge* page = nullptr;
  };
  void BeginOnePage(OpenPage& open) {
    open.engine = factory_();
    roadb::FillJob(open.job);
    open.doc = open.engine->AddDoc(&open.job);
    ASSERT_NE(open.doc, nullptr);
    open.doc->BeginDoc();
    const int32_t rect[4] = {0, 0, 100, 100};
    open.page = open.doc->AddNewPage(rect);
    ASSERT_NE(open.page, nullptr);
    open.page->BeginPage();
  }
  static CPrintServerInstall* install_;
};

CPrintServerInstall* BridgeWithServer::install_ = nullptr;

// COM starts once per AddDoc on the calling thread and ends there, as often,
// at Release; a second AddDoc leaves the earlier document working until the
// driver deletes it or the engine ends.
TEST_F(BridgeWithServer, ComEndsOnlyWhereAndAsOftenAsItStarted) {
  ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);  // the driver's own start
  bridge::IKivPrintBridge* engine = factory_();
  printer::JobDescriptor job;
  roadb::FillJob(job);
  bridge::IPrnLUMXDocBridge* first = engine->AddDoc(&job);
  ASSERT_NE(first, nullptr);
  bridge::IPrnLUMXDocBridge* second = engine->AddDoc(&job);
  ASSERT_NE(second, nullptr);
  ASSERT_NE(second, first);
  first->BeginDoc();
  second->BeginDoc();
  bridge::IPrnLUMXDocBridge* third = engine->AddDoc(&job);
  ASSERT_NE(third, nullptr);
  third->Delete(1);  // the driver's own delete: the engine must not free it again
  engine->Release();
  EXPECT_EQ(CountCalls(install_->EngineLog(), "AddDoc"), 3u);
  EXPECT_EQ(CountCalls(install_->EngineLog(), "BeginDoc"), 2u);
  // Only the driver's own start is left.
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_FALSE);
  CoUninitialize();
  CoUninitialize();
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
  CoUninitialize();
  EXPECT_TRUE(install_->WaitForServerEnd(60000));

  // Released on another thread: the starting thread's COM is left alone.
  // (Without a registered server nothing is held that the other thread
  // would have to release outside its apartment.)
  ASSERT_EQ(install_->RunServer(L"/UnregServer"), 0);
  engine = factory_();
  EXPECT_EQ(engine->AddDoc(&job), nullptr);
  HANDLE other = CreateThread(
      nullptr, 0, [](void* e) -> DWORD {
        static_cast<bridge::IKivPrintBridge*>(e)->Release();
        return 0;
      },
      engine, 0, nullptr);
  WaitForSingleObject(other, INFINITE);
  CloseHandle(other);
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_FALSE);
  CoUninitialize();
  CoUninitialize();
  ASSERT_EQ(install_->RunServer(L"/RegServer"), 0);
}

TEST_F(BridgeWithServer, DigestIsZeroWhenTheServerGivesNone) {
  bridge::IKivPrintBridge* engine = factory_();
  printer::JobDescriptor job;
  roadb::FillJob(job);
  bridge::IPrnLUMXDocBridge* doc = engine->AddDoc(&job);
  ASSERT_NE(doc, nullptr);
  // Before BeginDoc the server binds no document and writes no digest.
  uint8_t digest[16];
  std::memset(digest, 0xAB, sizeof digest);
  const uint8_t hello[] = {'h', 'e', 'l', 'l', 'o'};
  EXPECT_EQ(doc->MD5Ex(hello, 5, digest), 1);
  for (uint8_t b : digest) EXPECT_EQ(b, 0);
  engine->Release();
  EXPECT_TRUE(install_->WaitForServerEnd(60000));
}

// A segment or clip list that runs back into itself fails the call at once:
// nothing reaches the server and no payload file stays behind.
TEST_F(BridgeWithServer, CyclicListsFailTheirCall) {
  const auto before = TavikTempFiles();
  OpenPage open;
  ASSERT_NO_FATAL_FAILURE(BeginOnePage(open));
  bridge::IKivPrintBridge* engine = open.engine;
  bridge::IPrnLUMXDocBridge* doc = open.doc;
  bridge::IPrnLUMXPageBridge* page = open.page;
  printer::PathNodeRecord path;
  printer::SegmentNode segments[3];
  roadb::FillPath(path, segments, 1);
  segments[1].pNext = &segments[0];
  EXPECT_EQ(page->AddPathNode(&path), 0);
  path.pPath = nullptr;
  path.pClip = &segments[0];
  EXPECT_EQ(page->AddPathNode(&path), 0);
  printer::ImageNodeRecord image;
  printer::ClipNode clips[2];
  uint8_t info[40], data[64];
  roadb::FillImage(image, clips, info, data, 1);
  clips[1].pNext = &clips[1];
  EXPECT_EQ(page->AddImageNode(&image), 0);
  page->EndPage();
  doc->EndDoc();
  engine->Release();
  EXPECT_EQ(CountCalls(install_->EngineLog(), "AddPathNode"), 0u);
  EXPECT_EQ(CountCalls(install_->EngineLog(), "AddImageNode"), 0u);
  EXPECT_EQ(TavikTempFiles(), before);
  EXPECT_TRUE(install_->WaitForServerEnd(60000));
}

// A server that goes away mid-job: every call gives its usual failure value,
// no exception reaches the driver and no payload file stays behind.
TEST_F(BridgeWithServer, FailingCallsGiveTheirUsualValues) {
  const auto before = TavikTempFiles();
  OpenPage open;
  ASSERT_NO_FATAL_FAILURE(BeginOnePage(open));
  bridge::IKivPrintBridge* engine = open.engine;
  bridge::IPrnLUMXDocBridge* doc = open.doc;
  bridge::IPrnLUMXPageBridge* page = open.page;
  TerminateServers(*install_);
  printer::TextFontRecord font;
  roadb::FillFont(font, 1, 0);
  EXPECT_EQ(page->AddTextFont(&font), 0);
  printer::TextNodeRecord text;
  roadb::FillText(text, 1, 0, nullptr);
  EXPECT_EQ(page->AddTextNode(&text), 0);
  printer::PathNodeRecord path;
  printer::SegmentNode segments[3];
  roadb::FillPath(path, segments, 1);
  EXPECT_EQ(page->AddPathNode(&path), 1);
  printer::ImageNodeRecord image;
  printer::ClipNode clips[2];
  uint8_t info[40], data[64];
  roadb::FillImage(image, clips, info, data, 1);
  EXPECT_EQ(page->AddImageNode(&image), 1);
  uint8_t digest[16];
  std::memset(digest, 0xAB, sizeof digest);
  EXPECT_EQ(doc->MD5Ex(info, 40, digest), 1);
  for (uint8_t b : digest) EXPECT_EQ(b, 0);
  EXPECT_EQ(page->EndPage(), 0);
  EXPECT_EQ(doc->EndDoc(), 0);
  engine->Release();
  EXPECT_EQ(TavikTempFiles(), before);
}

}  // namespace
