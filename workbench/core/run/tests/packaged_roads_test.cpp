// Packaged e-book output: the job runner program (Jobmule stand-in), merges
// and splits through the LUMXCore stand-in, the PostScript step through the
// Ferrywell stand-in and the Word step through the Docsifter stand-in. The
// main window is a double of class "Zelvo Tavik" on the test thread, pumped
// while the job runs on another thread.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <cwchar>
#include <string>
#include <thread>
#include <vector>

#include "EngineCallbacks.h"
#include "IniFile.h"
#include "JobProcess.h"
#include "JobmuleProcess.h"
#include "ParameterXml.h"
#include "ResourceHandle.h"
#include "TestInstallTree.h"
#include "test_support.h"

using namespace testsupport;

namespace {

// Keeps only EndStep, SetStepWeights and Restart, as text lines in calls, so a run's step layout
// can be compared as strings; every other estimator hook does nothing. Each weight is cut to an
// int, so n=2 with weights {30.0, 90.5} is logged as "Weights 2 30 90".
class CWeightEstimator : public CKivEstimateEngine {
 public:
  void EndStep(int32_t n) override { calls.push_back("EndStep " + std::to_string(n)); }
  // Reads exactly n floats from weights, so the caller must pass at least n of them.
  void SetStepWeights(int32_t n, const float* weights) override {
    std::string line = "Weights " + std::to_string(n);
    for (int i = 0; i < n; ++i) line += " " + std::to_string(static_cast<int>(weights[i]));
    calls.push_back(line);
  }
  void Restart() override { calls.push_back("Restart"); }
  void SplitStep(int32_t, const float*) override {}
  void BeginStep(int32_t) override {}
  void SetStepFraction(float) override {}
  void Recalibrate(int32_t, int32_t) override {}
  void UnmarkStep() override {}
  void Report() override {}
  void SetTickLimit(int32_t) override {}
  void Tick(int32_t) override {}
  void SetReportCallback(EstimateReportCallback) override {}
  void SetMonotonic(int32_t) override {}
  void Stop() override {}
  void InsertSteps(int32_t, const float*) override {}
  // Entries keep the order of the calls; tests clear this before a run when they want only that
  // run's layout.
  std::vector<std::string> calls;
};

// The main window double: the job runner's WM_COPYDATA records and the job
// monitor's WM_USER+1 lines, on the test thread.
class CMainWindowDouble {
 public:
  // Registers the class and creates a hidden popup owned by the constructing thread, which is the
  // test thread that later pumps it in Run. The return value of RegisterClassW is ignored, so a
  // later fixture in the same process still creates its window from the registration that already
  // exists.
  CMainWindowDouble() {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = &Proc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"Zelvo Tavik";
    RegisterClassW(&windowClass);
    window = CreateWindowExW(0, L"Zelvo Tavik", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
    // The back pointer is stored only after creation, so messages delivered during CreateWindowExW
    // see a null self and go to DefWindowProcW.
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~CMainWindowDouble() { DestroyWindow(window); }

  // Messages sent to this window from another thread or process are handled only while its owning
  // thread retrieves messages, which is why Run keeps pumping until the job ends.
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<CMainWindowDouble*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self && message == WM_COPYDATA) {
      auto* data = reinterpret_cast<COPYDATASTRUCT*>(lParam);
      // The payload is read as at least 16 bytes: an int value at offset 4 and an int type at
      // offset 12.
      const auto* bytes = static_cast<const unsigned char*>(data->lpData);
      int value = 0, type = 0;
      memcpy(&value, bytes + 4, 4);
      memcpy(&type, bytes + 12, 4);
      // Each record is kept as decimal "dwData type", so dwData 0x20001 with type 11 becomes
      // "131073 11", the form the runner-answer cases expect.
      self->records.push_back(std::to_string(data->dwData) + " " + std::to_string(type));
      // Only the first 0x20001 record of type 11 sets result. Later ones are still recorded but
      // change nothing until ResetRunnerResult clears done.
      if (data->dwData == 0x20001 && type == 11 && !self->done) {
        self->result = value;
        self->done = true;
      }
      return 1;
    }
    if (self && message == WM_USER + 1) {
      // The text is converted at once, so lines never keeps the sender's pointer.
      self->lines.push_back(Narrow(reinterpret_cast<const wchar_t*>(lParam)));
      return 1;
    }
    return DefWindowProcW(window, message, wParam, lParam);
  }

  HWND window = nullptr;
  std::vector<std::string> records, lines;
  bool done = false;
  int result = 0;
};

// The host RunQueuedJob is given. It returns fixed answers (9 pages for any document, job id
// 20007), hands out the fixture's converter, message manager and estimator, reads the runner's
// answer from the main window double, and records page-counter and job-end calls in calls in the
// order they happen.
class CPackagedHost : public IJobRunHost, public IJobRunMonitor, public IInfoMessageHost {
 public:
  IJobRunMonitor* GetJobRunMonitor() override { return this; }
  CConverterLibrary* GetConverter() override { return converter; }
  CKivEstimateEngine* GetEstimateEngine() override { return &estimator; }
  CDayLog* GetDayLogWriter() override { return nullptr; }
  CInfoWindowManage* GetInfoWindowManage() override { return messages; }
  CJobParameters* GetJobParameters() override { return &current; }
  // Because of this constant, a run shows "SetTotalPages 9" in calls.
  int GetPageCount(const wchar_t*) override { return 9; }
  CPtrArray* GetPendingJobs() override { return nullptr; }
  CJobListLock& GetJobListLock() override { return lock; }
  // This id reappears as <JobID>20007</JobID> in the runner's job XML and as jobId=20007 in the
  // LUMXCore call.
  int GetCurrentJobId() override { return 20007; }
  // An empty ownFolder falls back to the base folder. Tests point it at an empty temporary folder
  // so that nothing can be started from it.
  CString GetOwnFolder() override { return ownFolder.empty() ? IJobRunHost::GetOwnFolder() : CString(ownFolder); }
  bool HasMainWindow() override { return true; }
  // The runner result lives in the window double, so these three calls see only what WM_COPYDATA
  // delivered.
  void ResetRunnerResult() override {
    main->done = false;
    main->result = 0;
  }
  bool HasRunnerResult() override { return main->done; }
  int GetRunnerResult() override { return main->result; }
  void ResetPageCounter() override { calls.push_back("ResetPageCounter"); }

  void SetCurrentJob(CQueuedJob*) override {}
  void OnJobStart() override {}
  void FinishJobProgress(int) override {}
  void OnJobEnd(int ok) override { calls.push_back("OnJobEnd " + std::to_string(ok)); }
  void ResetProgress() override {}
  void ClearStatusText() override {}
  bool IsCurrentJobPaused() override { return false; }
  void SetTotalPages(int pages) override { calls.push_back("SetTotalPages " + std::to_string(pages)); }

  HWND GetSplashWindow() override { return nullptr; }
  void SetShowMessages(int) override {}

  // Non-owning pointers, set in SetUp; they stay null until then.
  CConverterLibrary* converter = nullptr;
  CInfoWindowManage* messages = nullptr;
  CMainWindowDouble* main = nullptr;
  CWeightEstimator estimator;
  CJobParameters current;
  std::wstring ownFolder;
  std::vector<std::string> calls;
  CJobListLock lock;
};

class PackagedRoadsTest : public ::testing::Test {
 protected:
  // The work folder and its JobXML subfolder must exist before any job is made. The resource DLL
  // is installed before the converter loads, and the engine's message manager and job monitor
  // window are set so posted lines reach main_.
  void SetUp() override {
    work_ = sandbox_.temp.Path() + L"Tavik\\";
    CreateDirectoryW(work_.c_str(), nullptr);
    CreateDirectoryW((work_ + L"JobXML").c_str(), nullptr);
    // The handle is not asserted; Text reads every expected message from it.
    resources_ = LoadLibraryW(L"LexpackEN.dll");
    TavikSetResourceHandle(resources_);
    ASSERT_TRUE(converter_.Load());
    host_.converter = &converter_;
    host_.messages = &messages_;
    host_.main = &main_;
    SetEngineMessageManager(&messages_);
    SetEngineJobMonitor(main_.window);
    // Starts each test with no Office install root; only the case that sets one sees it.
    tree_.RemoveOffice32();
  }
  void TearDown() override {
    // Cleared again so that a test which set the root and then failed leaves nothing behind.
    tree_.RemoveOffice32();
    SetEngineJobMonitor(nullptr);
    SetEngineMessageManager(nullptr);
    converter_.Unload();
    TavikSetResourceHandle(nullptr);
    if (resources_) FreeLibrary(resources_);
  }

  // Sets key to value for the named component in the sandbox, shaping how that component answers
  // on its later runs.
  void Control(const wchar_t* component, const std::string& key, const std::string& value) {
    SetStandinControl(sandbox_.standins.Path(), component, key, value);
  }
  std::vector<std::string> Log(const wchar_t* component) { return StandinLog(sandbox_.standins.Path(), component); }
  // compare(0, n, prefix) == 0 is a prefix test that also holds for lines shorter than the prefix,
  // since those compare unequal.
  std::vector<std::string> Starting(const wchar_t* component, const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& line : Log(component))
      if (line.compare(0, prefix.size(), prefix) == 0) out.push_back(line);
    return out;
  }
  // LoadStringW fills at most 512 wide characters, so longer resource strings come back cut to fit
  // the buffer.
  std::string Text(UINT id) {
    wchar_t buffer[512] = {};
    LoadStringW(resources_, id, buffer, 512);
    return Narrow(buffer);
  }
  // With on false the [Others] section is written empty, so PrintLUMX is absent rather than FALSE.
  void PrintLumx(bool on) {
    tree_.WriteSharedFile(L"SysData\\SysParam.ini", on ? "[Others]\r\nPrintLUMX=TRUE\r\n" : "[Others]\r\n");
  }
  // Creates the file with "doc" unless other bytes are given; checks that look for missing sources
  // depend on such files existing.
  std::wstring File(const std::wstring& name, const std::string& bytes = "doc") {
    std::wstring path = data_.Path() + name;
    WriteFileBytes(path, bytes);
    return path;
  }

  // A job with the given sources (each "Standard") and outputs.
  CQueuedJob* MakeJob(int kind, const std::vector<std::wstring>& sources, const std::vector<std::wstring>& outputs) {
    auto* job = new CQueuedJob;
    job->kind = kind;
    CJobSourceItem** s = &job->sourceItems;
    for (const std::wstring& path : sources) {
      *s = new CJobSourceItem;
      // wcscpy copies into fixed arrays, so each path must fit the field.
      wcscpy((*s)->sourcePath, path.c_str());
      wcscpy((*s)->templateText, L"Standard");
      s = &(*s)->next;
    }
    CJobTargetItem** t = &job->targetItems;
    for (const std::wstring& path : outputs) {
      *t = new CJobTargetItem;
      wcscpy((*t)->outputPath, path.c_str());
      t = &(*t)->next;
    }
    // Every job shares JobXML\1.xml, rewritten here with placeholder text; tests that need a real
    // parameter file overwrite it after MakeJob.
    std::wstring jobFile = work_ + L"JobXML\\1.xml";
    WriteFileBytes(jobFile, "<Job>one</Job>");
    wcscpy(job->jobFile, jobFile.c_str());
    jobs_.emplace_back(job);
    return job;
  }

  // Runs the job on another thread while this one handles the double's
  // messages.
  int Run(CQueuedJob* job) {
    // result is read only after join, and join orders the worker's write before that read;
    // finished only ends the pump loop.
    std::atomic<bool> finished(false);
    int result = 0;
    std::thread worker([&] {
      result = RunQueuedJob(&host_, nullptr, job, 0);
      finished = true;
    });
    MSG message;
    while (!finished) {
      // Wakes on any input or after 10 ms to recheck finished, so a job that sends nothing still
      // ends the loop.
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    }
    // Joining before returning keeps the worker from outliving the locals it captured by
    // reference.
    worker.join();
    return result;
  }
  std::string JobLog(const std::wstring& output) {
    return ReadFileBytes(std::wstring(JobLogPathFor(output.c_str()).GetString()));
  }
  // Matches a substring of any posted line, so prefixes and suffixes around the text are allowed.
  bool Posted(const std::string& line) {
    for (const std::string& l : main_.lines)
      if (l.find(line) != std::string::npos) return true;
    return false;
  }

  // Members are built in declaration order and destroyed in reverse. main_ and host_ precede
  // messages_, which takes &host_; jobs_ is last, so the jobs are freed first, while converter,
  // window and host still exist.
  wbtest::CTestInstallTree tree_;
  TempDir data_;
  StandinSandbox sandbox_;
  std::wstring work_;
  HMODULE resources_ = nullptr;
  CConverterLibrary converter_;
  CMainWindowDouble main_;
  CPackagedHost host_;
  CInfoWindowManage messages_{&host_};
  std::vector<std::unique_ptr<CQueuedJob>> jobs_;
};

// Each case must stop with kResultCheckFailed before any work starts. The job log next to the
// first output must hold the case's resource text and footer, and neither the Jobmule command nor
// ConvertJobToLUMX may have run.
TEST_F(PackagedRoadsTest, ChecksBeforeEachRoad) {
  struct Case {
    const char* name;
    int kind;
    std::vector<std::wstring> sources, outputs;
    bool office, hold;
    unsigned text;
    const char* footer;
  };
  std::wstring doc = File(L"a.docx"), pdf = File(L"b.pdf"), missing = data_.Path() + L"gone.pdf";
  std::wstring out = data_.Path() + L"out.lumx", held = data_.Path() + L"held.lumx";
  Case cases[] = {
      {"old Office for a Word source", 1, {doc}, {out}, true, false, 57649, "  WARING"},
      {"convert output held open", 1, {pdf}, {held}, false, true, 284, "  ERROR"},
      {"convert source missing", 1, {missing}, {out}, false, false, 336, "  ERROR"},
      {"merge output held open", 2, {pdf}, {held}, false, true, 284, "  ERROR"},
      {"merge source missing", 2, {pdf, missing}, {out}, false, false, 336, "  ERROR"},
      {"split second output held open", 3, {pdf}, {out, held}, false, true, 284, "  ERROR"},
      {"split source missing", 3, {missing}, {out}, false, false, 336, "  ERROR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the Word-source case sees an Office install root, and it is removed right after that
    // case's run.
    if (c.office) tree_.SetOffice32InstallRoot(L"12.0", L"C:\\Office12\\");
    HANDLE lock = INVALID_HANDLE_VALUE;
    if (c.hold) {
      WriteFileBytes(held, "old");
      // Share mode 0 makes every other open of held fail until CloseHandle, which is what the
      // held-open cases need.
      lock = CreateFileW(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    }
    main_.lines.clear();
    EXPECT_EQ(kResultCheckFailed, Run(MakeJob(c.kind, c.sources, c.outputs)));
    if (lock != INVALID_HANDLE_VALUE) CloseHandle(lock);
    tree_.RemoveOffice32();
    // The log is located from the first output, which for the split case is out, not held.
    std::string log = JobLog(c.outputs.front());
    EXPECT_NE(log.find(Text(c.text)), std::string::npos) << log;
    EXPECT_NE(log.find(c.footer), std::string::npos) << log;
    EXPECT_TRUE(Starting(L"Jobmule", "command").empty());
    EXPECT_TRUE(Starting(L"LUMXCore", "ConvertJobToLUMX").empty());
    // Several cases share out, so the log is deleted so that the next case reads only its own
    // lines.
    DeleteFileW(JobLogPathFor(c.outputs.front().c_str()));
  }
}

// Compares only the first estimator calls of each run with the expected layout. For example, the
// same Word and PDF merge gives "Weights 3 10 10 30" with PrintLUMX absent and "Weights 3 30 30
// 30" with PrintLUMX=TRUE.
TEST_F(PackagedRoadsTest, StepWeightsByKindAndSources) {
  struct Case {
    const char* name;
    bool printLumx;
    int kind;
    std::vector<std::wstring> sources;
    std::wstring merge;
    std::vector<std::string> weights;
  };
  std::wstring rtf = File(L"a.rtf"), rtf2 = File(L"m.rtf"), pdf = File(L"b.pdf");
  std::wstring docx = File(L"a.docx"), doc = File(L"c.doc");
  Case cases[] = {
      {"convert: merge path and source printed", true, 1, {rtf}, rtf2, {"Restart", "Weights 3 30 90 30"}},
      {"convert: only the source printed", true, 1, {rtf}, L"", {"Restart", "Weights 2 90 30"}},
      {"convert: nothing printed", true, 1, {pdf}, L"", {"Restart"}},
      {"merge of Word and PDF", false, 2, {docx, pdf, doc}, L"", {"Restart", "Weights 3 10 10 30"}},
      {"merge with Word printed", true, 2, {docx, pdf, doc}, L"", {"Restart", "Weights 3 30 30 30"}},
      {"split of a printed source", true, 3, {rtf}, L"", {"Restart", "Weights 2 90 30"}},
  };
  // Set once, so this Jobmule answer holds for every case.
  Control(L"Jobmule", "write", "0");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PrintLumx(c.printLumx);
    CQueuedJob* job = MakeJob(c.kind, c.sources, {data_.Path() + L"out.lumx"});
    wcscpy(job->mergePath, c.merge.c_str());
    host_.estimator.calls.clear();
    Run(job);
    // Taking min of the two sizes never reads past the end; a shorter run simply compares unequal.
    std::vector<std::string> head(host_.estimator.calls.begin(),
                                  host_.estimator.calls.begin() +
                                      std::min(host_.estimator.calls.size(), c.weights.size()));
    EXPECT_EQ(c.weights, head);
    // For a "Restart"-only case, the call after Restart, if any, must not start with "Weights".
    if (c.weights.size() == 1 && host_.estimator.calls.size() > 1) {
      EXPECT_EQ(host_.estimator.calls[1].rfind("Weights", 0), std::string::npos);
    }
  }
}

TEST_F(PackagedRoadsTest, RunnerRoadWritesTheJobFileStartsJobmuleHiddenAndTakesItsAnswer) {
  std::wstring source = File(L"book.pdf");
  std::wstring output = data_.Path() + L"book.lumx";
  // Convert road (kind 1): the output holds what Jobmule wrote and the job returns 0.
  EXPECT_EQ(0, Run(MakeJob(1, {source}, {output})));
  EXPECT_EQ(ReadFileBytes(output), "Jobmule stand-in output\r\n");
  std::vector<std::string> commands = Starting(L"Jobmule", "command ");
  ASSERT_EQ(commands.size(), 1u);
  std::string command = commands[0];
  size_t quote = command.find(" \"");
  ASSERT_NE(quote, std::string::npos) << command;
  // The command ends in a quote and a space; this takes the text between ` "` and that ending.
  // With the quote found at index q, it takes size-q-4 characters from q+2, stopping two
  // characters before the end.
  std::string jobFile = command.substr(quote + 2, command.size() - quote - 4);
  EXPECT_EQ(command.substr(command.size() - 2), "\" ") << command;
  EXPECT_EQ(jobFile.rfind(Narrow(work_) + "Job", 0), 0u) << jobFile;
  EXPECT_EQ(jobFile.substr(jobFile.size() - 8), ".tmp.job") << jobFile;
  std::vector<std::string> job = Starting(L"Jobmule", "job ");
  ASSERT_EQ(job.size(), 1u);
  // The job XML starts with its declaration. Src, Dst, Tpl, TmpDir and AppDir follow in that
  // order; Merge and WordInfo are absent because the job has no merge path and a PDF source.
  EXPECT_EQ(job[0].rfind("job <?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u) << job[0];
  for (const std::string& part :
       {"<Job><Src>" + Narrow(source) + "</Src><Dst>" + Narrow(output) + "</Dst><Tpl>Standard</Tpl><TmpDir>" +
            Narrow(work_) + "</TmpDir><AppDir>.\\</AppDir>",
        std::string("<JobID>20007</JobID>")})
    EXPECT_NE(job[0].find(part), std::string::npos) << job[0];
  EXPECT_EQ(job[0].find("<Merge>"), std::string::npos);
  EXPECT_EQ(job[0].find("<WordInfo>"), std::string::npos);
  // Exactly one "show" line is logged, with value 0.
  EXPECT_EQ(Starting(L"Jobmule", "show "), std::vector<std::string>{"show 0"});
  // The exact order of host calls, ending with OnJobEnd 1.
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"SetTotalPages 9", "ResetPageCounter", "SetTotalPages 0",
                                                   "OnJobEnd 1"}));
}

// A type 11 record decides the result on its own: "1:0:half way|11:7:" delivers a type 1 then a
// type 11 record and yields 7. With no records, Success=1 gives 0, while Success=0 and "none" both
// give -1.
TEST_F(PackagedRoadsTest, RunnerAnswerComesFromItsReportElseFromMessageIni) {
  struct Case {
    const char* name;
    const char* records;
    const char* success;
    int expected;
    std::vector<std::string> received;
  } cases[] = {
      {"report of 7 beats Success=1", "1:0:half way|11:7:", "1", 7, {"131073 1", "131073 11"}},
      {"report of 0 beats Success=0", "11:0:", "0", 0, {"131073 11"}},
      {"no report, Success=0", "", "0", -1, {}},
      {"no report, Success as the workbench left it", "", "none", -1, {}},
      {"no report, Success=1", "", "1", 0, {}},
  };
  std::wstring source = File(L"book.pdf");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Control(L"Jobmule", "records", c.records);
    Control(L"Jobmule", "success", c.success);
    // Cleared per case, so received lists exactly the records of one run, in order.
    main_.records.clear();
    EXPECT_EQ(c.expected, Run(MakeJob(1, {source}, {data_.Path() + L"book.lumx"})));
    EXPECT_EQ(c.received, main_.records);
  }
}

TEST_F(PackagedRoadsTest, RunnerEndedFromOutsideFailsTheJob) {
  // Makes Jobmule log "waiting" and stay running until it is killed.
  Control(L"Jobmule", "wait", "1");
  std::atomic<bool> ended(false);
  std::thread pauser([&] {
    // Polls for up to 300 × 20 ms = 6 s, then kills whether or not "waiting" appeared. The check
    // after join shows the kill came after the wait began.
    for (int i = 0; i < 300 && Starting(L"Jobmule", "waiting").empty(); ++i) Sleep(20);
    KillJobmuleProcesses();
    ended = true;
  });
  EXPECT_EQ(-1, Run(MakeJob(1, {File(L"book.pdf")}, {data_.Path() + L"book.lumx"})));
  pauser.join();
  EXPECT_TRUE(ended);
  EXPECT_FALSE(Starting(L"Jobmule", "waiting").empty());
}

TEST_F(PackagedRoadsTest, MissingRunnerProgramFailsTheJob) {
  TempDir empty;
  // With nothing to start from this folder, the job fails with -1 and Jobmule logs nothing.
  host_.ownFolder = empty.Path();
  EXPECT_EQ(-1, Run(MakeJob(1, {File(L"book.pdf")}, {data_.Path() + L"book.lumx"})));
  EXPECT_TRUE(Log(L"Jobmule").empty());
}

// The Keep options and the template's WORDSac flag pick the pair of posted texts: 211/212, 214/215
// or 216/217. A successful Word step must never post 57648.
TEST_F(PackagedRoadsTest, WordStepTextsByOptionAndTemplateFlag) {
  struct Case {
    const char* name;
    bool option, templateFlag;
    unsigned start, end;
  } cases[] = {
      {"options only", true, false, 211, 212},
      {"template flag only", false, true, 214, 215},
      {"both", true, true, 216, 217},
  };
  std::wstring doc = File(L"letter.doc");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string value = c.option ? "TRUE" : "FALSE";
    tree_.WriteUserFile(L"SysData\\OfficeAddinParam.ini",
                        "[WordInfoOption]\r\nKeepOutline=" + value + "\r\nKeepHyperlink=" + value +
                            "\r\nKeepCrossRef=" + value + "\r\n");
    tree_.WriteUserFile(L"ParamTpl\\dirtpl.map", "[TPLFileMap]\r\nStandard=" + Narrow(data_.Path()) + "std.tpl\r\n");
    WriteFileBytes(data_.Path() + L"std.tpl",
                   std::string("[NormalInformation]\r\nWORDSac=") + (c.templateFlag ? "TRUE" : "FALSE") + "\r\n");
    main_.lines.clear();
    host_.estimator.calls.clear();
    Run(MakeJob(1, {doc}, {data_.Path() + L"letter.lumx"}));
    // ASSERT stops the loop here if the start text is missing, so later cases don't run on a
    // broken state.
    ASSERT_TRUE(Posted(Text(c.start))) << c.start;
    EXPECT_TRUE(Posted(Text(c.end))) << c.end;
    EXPECT_FALSE(Posted(Text(57648)));
  }
  // One extraction per case; the third case ("both") has templateWord=1. The estimator checks see
  // only that last run, since calls is cleared per case.
  std::vector<std::string> extracted = Starting(L"Docsifter", "ExtractWordInfoForKiv");
  ASSERT_EQ(extracted.size(), 3u);
  EXPECT_NE(extracted[2].find("templateWord=1"), std::string::npos) << extracted[2];
  EXPECT_NE(host_.estimator.calls.end(),
            std::find(host_.estimator.calls.begin(), host_.estimator.calls.end(), "Weights 2 30 100"));
  EXPECT_NE(host_.estimator.calls.end(),
            std::find(host_.estimator.calls.begin(), host_.estimator.calls.end(), "EndStep 1"));
  std::vector<std::string> job = Starting(L"Jobmule", "job ");
  ASSERT_FALSE(job.empty());
  EXPECT_NE(job.back().find("<WordInfo>" + Narrow(work_) + "JobXML\\letter.doc"), std::string::npos) << job.back();

  // Docsifter failing, then missing: the job goes on without the file.
  Control(L"Docsifter", "ExtractWordInfoForKiv", "0");
  main_.lines.clear();
  Run(MakeJob(1, {doc}, {data_.Path() + L"letter.lumx"}));
  EXPECT_TRUE(Posted(Text(57648)));
  TempDir empty;
  host_.ownFolder = empty.Path();
  main_.lines.clear();
  Run(MakeJob(1, {doc}, {data_.Path() + L"letter.lumx"}));
  EXPECT_TRUE(Posted(Text(57648)));
}

// With every Keep option FALSE and no template written here, Docsifter is never called and text
// 211 is not posted.
TEST_F(PackagedRoadsTest, NoWordStepWithoutOptionOrTemplateFlag) {
  tree_.WriteUserFile(L"SysData\\OfficeAddinParam.ini",
                      "[WordInfoOption]\r\nKeepOutline=FALSE\r\nKeepHyperlink=FALSE\r\nKeepCrossRef=FALSE\r\n");
  Run(MakeJob(1, {File(L"letter.doc")}, {data_.Path() + L"letter.lumx"}));
  EXPECT_TRUE(Log(L"Docsifter").empty());
  EXPECT_FALSE(Posted(Text(211)));
}

TEST_F(PackagedRoadsTest, PostScriptStepOfTheRunnerRoadReadsTheJobAndCopiesTheAbsFile) {
  PrintLumx(true);
  std::wstring source = File(L"report.rtf");
  std::wstring output = data_.Path() + L"report.lumx";
  WriteFileBytes(data_.Path() + L"report.abs", "1");
  WriteFileBytes(data_.Path() + L"report1.abs", "2");
  // report.abs and report1.abs exist first; with this control the job must yield report12.abs
  // containing "abs\n".
  Control(L"Ferrywell", "ConvertToPostScript.abs", "1");
  CQueuedJob* job = MakeJob(1, {source}, {output});
  // A watched document's job file: the converter reads it as it is.
  ASSERT_EQ(0, WriteParameterXmlLumx(source.c_str(), output.c_str(), L"Standard", job->jobFile));
  EXPECT_EQ(0, Run(job));
  std::vector<std::string> printed = Starting(L"Ferrywell", "ConvertToPostScript ");
  ASSERT_EQ(printed.size(), 1u);
  std::string userData = Narrow(tree_.UserDataFolder());
  EXPECT_EQ(printed[0].rfind("ConvertToPostScript " + userData + "ParamTPL\\JobConv.xml " + Narrow(work_) + "u19", 0),
            0u)
      << printed[0];
  EXPECT_EQ(ReadFileBytes(data_.Path() + L"report12.abs"), "abs\n");
  // The runner gets the PostScript file.
  std::vector<std::string> runnerJob = Starting(L"Jobmule", "job ");
  ASSERT_EQ(runnerJob.size(), 1u);
  EXPECT_NE(runnerJob[0].find("<Src>" + Narrow(work_) + "u19"), std::string::npos) << runnerJob[0];
}

// Run a second time by ctest under the Chinese code page.
TEST_F(PackagedRoadsTest, FirstStageTextIsPostedAsItIsUnderTheChineseCodePage) {
  // Skips unless the active code page is 936.
  if (GetACP() != 936) GTEST_SKIP() << "needs code page 936";
  PrintLumx(true);
  CQueuedJob* job = MakeJob(1, {File(L"report.rtf")}, {data_.Path() + L"report.lumx"});
  ASSERT_EQ(0, WriteParameterXmlLumx(job->sourceItems->sourcePath, job->targetItems->outputPath, L"Standard",
                                     job->jobFile));
  Control(L"Jobmule", "write", "0");
  Run(job);
  // The escaped bytes are compared as they are against each narrowed posted line.
  EXPECT_TRUE(Posted("\xe7\xac\xac\xe4\xb8\x80\xe9\x98\xb6\xe6\xae\xb5\xe8\xbd\xac\xe6\x8d\xa2\xe7\xbb\x93\xe6\x9d\x9f"));
}

TEST_F(PackagedRoadsTest, NothingPrintedAndNoUsableSource) {
  PrintLumx(true);
  std::wstring output = data_.Path() + L"out.lumx";
  std::wstring rtf = File(L"a.rtf");
  // The PostScript step answers 3501, and both the split and the merge job return that same code.
  Control(L"Ferrywell", "ConvertToPostScript", "3501");
  EXPECT_EQ(3501, Run(MakeJob(3, {rtf}, {output})));
  EXPECT_TRUE(Posted(Text(159) + Narrow(output)));
  // The split prints through a fresh parameter file with the whole range.
  std::vector<std::string> params = Starting(L"Ferrywell", "param ");
  ASSERT_FALSE(params.empty());
  // The split's parameter line names the source with pages 1 to -1.
  EXPECT_NE(params.back().find("PSFile=" + Narrow(rtf) + " PageNumberStart=1 PageNumberEnd=-1"), std::string::npos)
      << params.back();
  EXPECT_EQ(3501, Run(MakeJob(2, {rtf, File(L"b.rtf")}, {output})));

  // The step answers 0 but leaves no file: -1, with string 32825 for a
  // watched folder's job only.
  Control(L"Ferrywell", "ConvertToPostScript", "0");
  Control(L"Ferrywell", "ConvertToPostScript.write", "0");
  // userFlag 1 then 0: both return -1, but only userFlag 0 posts text 32825.
  for (int userFlag : {1, 0}) {
    SCOPED_TRACE(userFlag);
    main_.lines.clear();
    CQueuedJob* job = MakeJob(3, {rtf}, {output});
    job->userFlag = userFlag;
    EXPECT_EQ(-1, Run(job));
    EXPECT_EQ(Posted(Text(32825)), userFlag == 0);
  }
  // No failing PostScript run may reach LUMXCore.
  EXPECT_TRUE(Starting(L"LUMXCore", "ConvertJobToLUMX").empty());
}

TEST_F(PackagedRoadsTest, MergeAndSplitRecordsReachLumxCore) {
  PrintLumx(false);
  std::wstring a = File(L"a.pdf"), b = File(L"b.docx"), cover = File(L"cover.jpg");
  std::wstring output = data_.Path() + L"merged.lumx";
  // This text must be posted through the message path during the merge.
  Control(L"LUMXCore", "ConvertJobToLUMX.message", "engine says hello");
  std::wstring front = File(L"front.pdf");
  CQueuedJob* merge = MakeJob(2, {a, b}, {output});
  wcscpy(merge->coverPath, cover.c_str());
  wcscpy(merge->mergePath, front.c_str());
  EXPECT_EQ(0, Run(merge));
  std::vector<std::string> log = Log(L"LUMXCore");
  std::string work = Narrow(work_);
  // has captures log by reference, so after log is reread at 563 it searches the split's lines.
  auto has = [&](const std::string& line) { return std::find(log.begin(), log.end(), line) != log.end(); };
  // Merge (kind 2) is logged as kind=1, with the cover and merge paths and extraFlag=0. Only the
  // prefix of the Word item's third field is checked: the work folder followed by "xml".
  EXPECT_TRUE(has("ConvertJobToLUMX kind=1 cover=" + Narrow(cover) + " extraFlag=0 merge=" + Narrow(front) +
                  " workFolder=" + work +
                  " reservedText= jobId=20007 message=set progress=set estimator=set templateHandle=4097"));
  EXPECT_TRUE(has("source path=" + Narrow(a) + " template=Standard third= pages=1..-1"));
  bool wordItem = false;
  for (const std::string& line : log)
    if (line.rfind("source path=" + Narrow(b) + " template=Standard third=" + work + "xml", 0) == 0) wordItem = true;
  EXPECT_TRUE(wordItem);
  EXPECT_TRUE(has("target path=" + Narrow(output) + " pages=1..-1"));
  EXPECT_TRUE(Posted("engine says hello"));
  // The entry still names its documents.
  EXPECT_EQ(Narrow(merge->sourceItems->sourcePath), Narrow(a));
  EXPECT_EQ(Narrow(merge->sourceItems->next->sourcePath), Narrow(b));

  CQueuedJob* split = MakeJob(3, {File(L"c.doc")}, {data_.Path() + L"p1.lumx", data_.Path() + L"p2.lumx"});
  // The first target gets pages 1..4 and the second keeps the default 1..-1. extra=3 shows up as
  // extraFlag=1, and split (kind 3) is logged as kind=2.
  split->targetItems->firstPage = 1;
  split->targetItems->lastPage = 4;
  split->extra = 3;
  EXPECT_EQ(0, Run(split));
  log = Log(L"LUMXCore");
  EXPECT_TRUE(has("ConvertJobToLUMX kind=2 cover= extraFlag=1 merge= workFolder=" + work +
                  " reservedText= jobId=20007 message=set progress=set estimator=set templateHandle=4097"));
  EXPECT_TRUE(has("target path=" + Narrow(data_.Path()) + "p1.lumx pages=1..4"));
  EXPECT_TRUE(has("target path=" + Narrow(data_.Path()) + "p2.lumx pages=1..-1"));
  bool splitItem = false;
  for (const std::string& line : log)
    if (line.rfind("source path=" + Narrow(data_.Path()) + "c.doc template=Standard third=" + work + "xml", 0) == 0)
      splitItem = true;
  EXPECT_TRUE(splitItem);
  EXPECT_TRUE(Posted(Text(212)));
  // Estimator calls are not cleared here, so this match can come from either run.
  EXPECT_NE(std::find(host_.estimator.calls.begin(), host_.estimator.calls.end(), "Weights 2 30 100"),
            host_.estimator.calls.end());
}

// An unknown kind returns -1. LUMXCore is only initialized and destroyed, in that order, with
// nothing in between.
TEST_F(PackagedRoadsTest, UnknownPackagedKindFailsAndReleasesTheEngine) {
  EXPECT_EQ(-1, Run(MakeJob(4, {File(L"a.pdf")}, {data_.Path() + L"out.lumx"})));
  std::vector<std::string> log = Log(L"LUMXCore");
  EXPECT_EQ(log, (std::vector<std::string>{"InitLUMXCoreDLL", "DestroyLUMXCoreDLL"}));
}

}  // namespace
