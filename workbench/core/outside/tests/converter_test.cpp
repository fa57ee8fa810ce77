// The converter object through the Ferrywell stand-in: creation and release,
// the four callbacks reaching a job monitor double, the checked calls without
// a converter, and the job-file and parameter-file hand-offs.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ConverterLibrary.h"
#include "EngineCallbacks.h"
#include "InfoWindowManage.h"
#include "JobChains.h"
#include "ParameterXml.h"
#include "test_support.h"

using namespace testsupport;

namespace {

// Tests CConverterLibrary and the engine callbacks against a converter library that is told the
// test folder through TAVIK_STANDIN_DIR. That library writes each call it receives as a text line,
// which Log() reads back, and takes its behaviour from keys set with Control(). RecordingProc
// stores every info, splash and progress message sent to the recording windows in g_seen, so the
// order and content of what arrived can be checked after a call. SetUp points the engine callbacks
// at a message manager whose host has only a splash window, and at the monitor window. TearDown
// clears both again, together with the environment variable.
const wchar_t kComponent[] = L"Ferrywell";

// One received window message: the text for info and splash lines, or a copy of the record for
// progress.
struct CSeen {
  HWND window;
  UINT message;
  WPARAM wParam;
  std::wstring text;
  // The record is copied because the test reads it after the send has returned.
  JobProgressRecord record;
};
// g_seen is global because the window procedure has no other place to reach, and SetUp clears it.
std::vector<CSeen> g_seen;

LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kMsgInfoLine || message == kMsgSplashLine) {
    // lParam points to the line's wide text, which is copied into a wstring while the send lasts.
    g_seen.push_back({window, message, wParam, reinterpret_cast<const wchar_t*>(lParam), {}});
    return 1;
  }
  if (message == kMsgProgress) {
    g_seen.push_back({window, message, wParam, L"", *reinterpret_cast<const JobProgressRecord*>(lParam)});
    return 1;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// Stand-ins for the job monitor page and the splash window.
class CRecordingWindow {
 public:
  CRecordingWindow() {
    // The static initializer registers the class once per process, and every recording window
    // shares it.
    static ATOM atom = [] {
      WNDCLASSW wc = {};
      wc.lpfnWndProc = RecordingProc;
      wc.hInstance = GetModuleHandleW(nullptr);
      wc.lpszClassName = L"ConverterTestRecorder";
      return RegisterClassW(&wc);
    }();
    // HWND_MESSAGE makes a message-only window, which receives sent messages but is never shown.
    hwnd_ = CreateWindowW(reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(atom)), L"", 0, 0, 0, 0, 0,
                          HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
  }
  ~CRecordingWindow() { DestroyWindow(hwnd_); }
  HWND Handle() const { return hwnd_; }

 private:
  HWND hwnd_;
};

// The application's side of the message manager: a splash window, no job.
class CSplashOnlyHost : public IInfoMessageHost {
 public:
  HWND GetSplashWindow() override { return splash; }
  // With no job record, the manager writes no job log in these tests.
  CJobParameters* GetJobParameters() override { return nullptr; }
  void SetShowMessages(int) override {}
  HWND splash = nullptr;
};

class ConverterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetEnvironmentVariableW(L"TAVIK_STANDIN_DIR", dir_.Path().c_str());
    g_seen.clear();
    host_.splash = splash_.Handle();
    // The callbacks deliver to this manager and this monitor until TearDown clears them.
    SetEngineMessageManager(&messages_);
    SetEngineJobMonitor(monitor_.Handle());
  }
  void TearDown() override {
    // The callback targets are cleared so that a later call cannot reach windows destroyed with
    // the fixture.
    SetEngineMessageManager(nullptr);
    SetEngineJobMonitor(nullptr);
    SetEnvironmentVariableW(L"TAVIK_STANDIN_DIR", nullptr);
  }
  std::vector<std::string> Log() const { return StandinLog(dir_.Path(), kComponent); }
  void Control(const std::string& key, const std::string& value) {
    SetStandinControl(dir_.Path(), kComponent, key, value);
  }
  std::string Ansi(const std::wstring& path) const { return Narrow(path); }  // test paths are ASCII

  TempDir dir_;
  CRecordingWindow monitor_;
  CRecordingWindow splash_;
  CSplashOnlyHost host_;
  CInfoWindowManage messages_{&host_};
};

TEST_F(ConverterTest, CreatedOnceWithFourCallbacksAndReleasedBeforeTheLibraryGoes) {
  {
    CConverterLibrary converter;
    ASSERT_TRUE(converter.Load());
    EXPECT_TRUE(converter.HasConverter());
    EXPECT_NE(GetModuleHandleW(L"Ferrywell.dll"), nullptr);
    ASSERT_EQ(Log().size(), 1u);
    // A single creation line records that all four callbacks were passed as non-null.
    EXPECT_EQ(Log()[0], "Ferrywell_CreateConvertLUM_Ex message=set cancel=set progress=set data=set");
  }
  // Leaving the scope ran the destructor, which released the converter and freed the library, so
  // the module is gone.
  EXPECT_EQ(GetModuleHandleW(L"Ferrywell.dll"), nullptr);
  std::vector<std::string> log = Log();
  ASSERT_EQ(log.size(), 2u);
  // The release is logged after the creation.
  EXPECT_EQ(log[1], "Release_ConvertLUM set");
}

TEST_F(ConverterTest, RunPassesEachCallbackItsPart) {
  // These controls make RunJob send one type 2 message and three progress steps.
  Control("RunJob.message", "Converting a.doc");
  Control("RunJob.messageType", "2");
  Control("RunJob.progressSteps", "3");
  CConverterLibrary converter;
  ASSERT_TRUE(converter.Load());
  EXPECT_EQ(converter.RunJob(7), 0);

  std::vector<std::string> log = Log();
  // The converter asked the cancel callback, which answered 0 because no flag is set. It also
  // asked the data callback, which gave 0 bytes.
  EXPECT_NE(std::find(log.begin(), log.end(), "RunJob cancel=0"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "RunJob data=0 count=0"), log.end());

  // The four messages are one info line followed by three progress records.
  ASSERT_EQ(g_seen.size(), 4u);
  EXPECT_EQ(g_seen[0].window, monitor_.Handle());
  EXPECT_EQ(g_seen[0].message, kMsgInfoLine);
  EXPECT_EQ(g_seen[0].wParam, 2u);
  EXPECT_EQ(g_seen[0].text, L"Converting a.doc");
  for (int k = 1; k <= 3; ++k) {
    const CSeen& seen = g_seen[k];
    EXPECT_EQ(seen.window, monitor_.Handle());
    EXPECT_EQ(seen.message, kMsgProgress);
    EXPECT_EQ(seen.wParam, 0u);
    EXPECT_EQ(seen.record.page, static_cast<uint32_t>(k));
    EXPECT_EQ(seen.record.pageReport, 1);
    // Step k of 3 reports page k and fraction k/3; step 2, for example, gives about 0.667.
    EXPECT_FLOAT_EQ(seen.record.fraction, k / 3.0f);
  }
}

TEST_F(ConverterTest, MessagesAreRoutedByTypeOneLinePerMessage) {
  struct Case {
    const char* text;
    int type;
    std::vector<std::wstring> monitorLines;
    std::vector<std::wstring> splashLines;
  };
  // Texts are split at \n only, so the \r stays on the first line and a trailing break adds an
  // empty line. Types 0 to 3 reach the monitor, type 4 reaches neither window, and type 5 reaches
  // the splash window.
  const Case cases[] = {
      {"first line\r\nsecond line", 1, {L"first line\r", L"second line"}, {}},
      {"ends with a break\n", 3, {L"ends with a break", L""}, {}},
      {"", 0, {L""}, {}},
      {"caf\xE9", 2, {L"caf\u00E9"}, {}},  // ANSI code page 1252 in the tests
      {"log only", 4, {}, {}},
      {"Loading\nfonts", 5, {}, {L"Loading", L"fonts"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    g_seen.clear();
    EngineMessageCallback(c.text, c.type);
    std::vector<std::wstring> monitor, splash;
    for (const CSeen& seen : g_seen) {
      if (seen.window == monitor_.Handle()) {
        EXPECT_EQ(seen.message, kMsgInfoLine);
        EXPECT_EQ(seen.wParam, static_cast<WPARAM>(c.type));
        monitor.push_back(seen.text);
      } else {
        EXPECT_EQ(seen.message, kMsgSplashLine);
        EXPECT_EQ(seen.wParam, 5u);
        splash.push_back(seen.text);
      }
    }
    EXPECT_EQ(monitor, c.monitorLines);
    EXPECT_EQ(splash, c.splashLines);
  }
}

TEST_F(ConverterTest, AMultiLineMessageOfTheConverterReachesTheMonitorLineByLine) {
  // The control value holds a backslash and an n, which arrive at the callback as a line break.
  Control("RunJob.message", "first line\\nsecond line");
  Control("RunJob.messageType", "3");
  Control("RunJob.progressSteps", "0");
  CConverterLibrary converter;
  ASSERT_TRUE(converter.Load());
  converter.RunJob(1);
  // The result is two monitor lines and no progress, because progressSteps is 0.
  ASSERT_EQ(g_seen.size(), 2u);
  for (const CSeen& seen : g_seen) {
    EXPECT_EQ(seen.window, monitor_.Handle());
    EXPECT_EQ(seen.message, kMsgInfoLine);
    EXPECT_EQ(seen.wParam, 3u);
  }
  EXPECT_EQ(g_seen[0].text, L"first line");
  EXPECT_EQ(g_seen[1].text, L"second line");
}

TEST_F(ConverterTest, CallbacksWithoutWindowsOrManagerDeliverNothing) {
  // With no monitor and no splash window, the info, splash and progress calls all go nowhere.
  SetEngineJobMonitor(nullptr);
  host_.splash = nullptr;
  JobProgressRecord record = {};
  EngineMessageCallback("text", 1);
  EngineMessageCallback("splash", 5);
  EngineProgressCallback(&record);
  // Once the manager is gone, even a splash window gets nothing.
  SetEngineMessageManager(nullptr);
  host_.splash = splash_.Handle();
  EngineMessageCallback("splash", 5);
  EXPECT_TRUE(g_seen.empty());

  // count starts at 99 to show that the data callback writes 0.
  int32_t count = 99;
  char buffer[8];
  EXPECT_EQ(EngineDataCallback(buffer, sizeof buffer, &count), 0);
  EXPECT_EQ(count, 0);
  // No cancel flag was set, so the answer is 0.
  EXPECT_EQ(EngineCancelCallback(), 0);
}

// Every call is checked: without a converter nothing is called and nothing breaks.
void ExpectInert(CConverterLibrary& converter) {
  EXPECT_FALSE(converter.HasConverter());
  EXPECT_EQ(converter.RunJob(1), kNoConverter);
  EXPECT_EQ(converter.ConvertToPostScript("a.xml", "a.ps"), kNoConverter);
  EXPECT_EQ(converter.SetFontFolder("C:\\Font\\"), kNoConverter);
  // more starts at 1 to show that GetInputMask clears it.
  int32_t more = 1;
  EXPECT_EQ(converter.GetInputMask(0, &more), nullptr);
  EXPECT_EQ(more, 0);
  EXPECT_EQ(converter.FontFolderChanged(1), kNoConverter);
  EXPECT_EQ(converter.NotifyTemplatesChanged(), kNoConverter);
  EXPECT_EQ(converter.CreateJobFile("a.xml", nullptr, nullptr, nullptr, 1, nullptr), kNoConverter);
  // The out-pointers start at 1 and r1 and r2 at 5, so the clearing done by ParseJobFile is
  // visible.
  CLumJob* jobs = reinterpret_cast<CLumJob*>(1);
  CPsJob* psJobs = reinterpret_cast<CPsJob*>(1);
  CPageMerge* merges = reinterpret_cast<CPageMerge*>(1);
  CAttachmentFile* attachments = reinterpret_cast<CAttachmentFile*>(1);
  int32_t r1 = 5, r2 = 5;
  EXPECT_EQ(converter.ParseJobFile("a.xml", &jobs, &psJobs, &merges, &r1, &r2, &attachments), 0);
  EXPECT_TRUE(!jobs && !psJobs && !merges && !attachments && r1 == 0 && r2 == 0);
  // The cleared values can be handed to FreeParsedJob, which does nothing without a converter.
  EXPECT_EQ(converter.FreeParsedJob(jobs, psJobs, merges, r1, r2, attachments), kNoConverter);
  EXPECT_EQ(converter.MakeCoverBitmap("a.jpg", "a.bmp"), kNoConverter);
  EXPECT_EQ(converter.GetTemplateHandle(), nullptr);
  EXPECT_EQ(converter.GetTemplateHandle2(), nullptr);
  EXPECT_EQ(converter.ReloadTemplates(), kNoConverter);
  EXPECT_EQ(converter.SetEstimate(nullptr), kNoConverter);
  EXPECT_EQ(converter.SetOutputFlag(1), kNoConverter);
}

TEST_F(ConverterTest, WithoutTheLibraryOrItsConverterEveryCallIsInert) {
  CConverterLibrary neverLoaded;
  ExpectInert(neverLoaded);

  CConverterLibrary missing;
  // Load fails when the DLL cannot be loaded at all.
  EXPECT_FALSE(missing.Load(L"NoSuchFerrywell.dll"));
  ExpectInert(missing);

  // This control makes creation return null, so Load must free the library again.
  Control("Ferrywell_CreateConvertLUM_Ex.fail", "1");
  CConverterLibrary refused;
  EXPECT_FALSE(refused.Load());
  ExpectInert(refused);
  EXPECT_EQ(GetModuleHandleW(L"Ferrywell.dll"), nullptr);
  std::vector<std::string> log = Log();
  ASSERT_EQ(log.size(), 1u);  // created (and refused) once, nothing released
  EXPECT_EQ(log[0].rfind("Ferrywell_CreateConvertLUM_Ex", 0), 0u);
}

TEST_F(ConverterTest, JobFileRoundTripThroughTheConverter) {
  CLumJob* lum = new CLumJob();
  SetRecordTextAnsi(lum->outputPath, "D:\\out\\a.lum");
  lum->packagedOutput = 0;
  lum->items = new CPsFileItem();
  SetRecordTextAnsi(lum->items->path, "D:\\in\\a.doc");
  lum->items->firstPage = 2;
  lum->items->lastPage = 9;
  lum->items->next = new CPsFileItem();
  SetRecordTextAnsi(lum->items->next->path, "D:\\in\\cover.jpg");
  lum->items->next->coverFlag = 1;
  CPsJob* ps = new CPsJob();
  SetRecordTextAnsi(ps->sourcePath, "D:\\in\\a.doc");
  SetRecordTextAnsi(ps->templateName, "Default");
  CPageMerge* merge = new CPageMerge();
  SetRecordTextAnsi(merge->outputPath, "D:\\out\\a.lum");
  merge->mergeValue = 1;
  merge->items = new CPageMergePsItem();
  SetRecordTextAnsi(merge->items->path, "D:\\in\\m.lum");
  merge->items->itemValue = 1;
  CAttachmentFile* attachments = new CAttachmentFile();  // one record without a path

  CConverterLibrary converter;
  ASSERT_TRUE(converter.Load());
  std::string jobFile = Ansi(dir_ / L"a.xml");
  // The job file is written as a merge job.
  converter.CreateJobFile(jobFile.c_str(), lum, ps, merge, kJobKindMerge, attachments);
  // The chains are freed before parsing, so the parsed records can only come from the file.
  FreeLumJobChain(lum);
  FreePsJobChain(ps);
  FreePageMergeChain(merge);
  FreeAttachmentFileChain(attachments);

  CLumJob* jobs = nullptr;
  CPsJob* psJobs = nullptr;
  CPageMerge* merges = nullptr;
  CAttachmentFile* files = nullptr;
  int32_t r1 = 0, r2 = 0;
  // ParseJobFile returns the kind that was written.
  EXPECT_EQ(converter.ParseJobFile(jobFile.c_str(), &jobs, &psJobs, &merges, &r1, &r2, &files), kJobKindMerge);
  ASSERT_NE(jobs, nullptr);
  EXPECT_STREQ(jobs->outputPath.ansi, "D:\\out\\a.lum");
  EXPECT_EQ(jobs->packagedOutput, 0);
  ASSERT_NE(jobs->items, nullptr);
  EXPECT_EQ(jobs->items->firstPage, 2);
  EXPECT_EQ(jobs->items->lastPage, 9);
  ASSERT_NE(psJobs, nullptr);
  EXPECT_STREQ(psJobs->templateName.ansi, "Default");
  CString cover, mergePath;
  EXPECT_EQ(FindCoverPath(jobs, cover), 1);
  EXPECT_EQ(cover, L"D:\\in\\cover.jpg");
  EXPECT_EQ(FindMergePath(merges, mergePath), 1);
  EXPECT_EQ(mergePath, L"D:\\in\\m.lum");
  ASSERT_NE(files, nullptr);
  // The record without a path comes back with a null text.
  EXPECT_EQ(files->path.ansi, nullptr);
  converter.FreeParsedJob(jobs, psJobs, merges, r1, r2, files);
  std::vector<std::string> log = Log();
  // FreeParsedJob is the last call logged.
  EXPECT_EQ(log.back(), "FreeParsedJob freed");
}

TEST_F(ConverterTest, PostScriptStepReadsTheParameterFile) {
  std::wstring param = dir_ / L"param.xml";
  // The parameter file covers pages 3 to 7, and the & in the source path has to survive the file
  // round trip.
  ASSERT_EQ(WriteParameterXmlRange(L"D:\\in\\R&D.ps", L"D:\\out\\book.pdf", L"Default", param.c_str(), 3, 7), 0);
  CConverterLibrary converter;
  ASSERT_TRUE(converter.Load());
  std::string ps = Ansi(dir_ / L"out.ps");
  EXPECT_EQ(converter.ConvertToPostScript(Ansi(param).c_str(), ps.c_str()), 0);
  EXPECT_EQ(ReadFileBytes(dir_ / L"out.ps").rfind("%!PS", 0), 0u);
  std::vector<std::string> log = Log();
  // The logged line shows the source path with & as %26 and the output path ending in .lumx rather
  // than .pdf.
  EXPECT_NE(std::find(log.begin(), log.end(),
                      "param LUMFile=D:\\out\\book.lumx PSFile=D:\\in\\R%26D.ps PageNumberStart=3 PageNumberEnd=7 "
                      "JobParameter=Default"),
            log.end());

  // The converter is told to answer 3501. The call passes that value through unchanged, the test
  // expects it to equal kLumResultNothingPrinted, and no PostScript file is written.
  Control("ConvertToPostScript", "3501");
  std::string second = Ansi(dir_ / L"second.ps");
  EXPECT_EQ(converter.ConvertToPostScript(Ansi(param).c_str(), second.c_str()), kLumResultNothingPrinted);
  EXPECT_FALSE(FileExists(dir_ / L"second.ps"));
}

TEST_F(ConverterTest, InputMasksAreAskedWhileMoreFollow) {
  // Masks separated by | are handed out one per index.
  Control("GetInputMask.list", "*.doc;*.docx|*.txt");
  CConverterLibrary converter;
  ASSERT_TRUE(converter.Load());
  std::vector<std::string> masks;
  int32_t more = 1;
  // more stays 1 through the last mask and turns 0 on the index past it, where the check below
  // skips the result.
  for (int32_t index = 0; more; ++index) {
    const char* mask = converter.GetInputMask(index, &more);
    if (more && mask) masks.push_back(mask);
  }
  EXPECT_EQ(masks, (std::vector<std::string>{"*.doc;*.docx", "*.txt"}));
}

}  // namespace
