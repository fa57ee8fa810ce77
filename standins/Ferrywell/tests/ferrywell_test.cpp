// Loads Ferrywell.dll the way the workbench does (by name, exports looked up
// by name, slots called through ILumConverter) and checks its answers and
// call log.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "FwRecords.h"
#include "LumConverter.h"
#include "test_support.h"

using namespace testsupport;

namespace {

// Callback recordings. SetUp clears them so each test sees only its own calls.
std::vector<std::pair<std::string, int>> g_messages;
std::vector<JobProgressRecord> g_progress;
std::vector<DWORD> g_callbackThreads;

// Null text is recorded as "(null)" so the comparisons still work. Each callback's thread id is
// kept to check that callbacks run on the caller's thread.
void OUTSIDE_CALL OnMessage(const char* text, int32_t type) {
  g_messages.emplace_back(text ? text : "(null)", type);
  g_callbackThreads.push_back(GetCurrentThreadId());
}
// Always answers 0, so a run never sees a cancel request. The RunJob test expects "RunJob
// cancel=0" from it.
int32_t OUTSIDE_CALL OnCancel() { return 0; }
void OUTSIDE_CALL OnProgress(JobProgressRecord* record) {
  g_progress.push_back(*record);
  g_callbackThreads.push_back(GetCurrentThreadId());
}
// Reports no data by setting the count to 0. The RunJob test expects "RunJob data=0 count=0".
int32_t OUTSIDE_CALL OnData(void*, int32_t, int32_t* count) {
  *count = 0;
  return 0;
}

// Exact whole-line match against the call log.
bool Contains(const std::vector<std::string>& lines, const std::string& line) {
  for (const auto& l : lines)
    if (l == line) return true;
  return false;
}

class FerrywellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_messages.clear();
    g_progress.clear();
    g_callbackThreads.clear();
    // The variable is set before the DLL loads and points at this test's temporary folder, the
    // same folder that Control writes and Log reads.
    SetEnvironmentVariableW(L"TAVIK_STANDIN_DIR", dir_.Path().c_str());
    module_ = LoadLibraryW(L"Ferrywell.dll");
    ASSERT_NE(module_, nullptr);
    // Exports are looked up by name, as the workbench does.
    create_ = reinterpret_cast<PFN_Ferrywell_CreateConvertLUM_Ex>(GetProcAddress(module_, "Ferrywell_CreateConvertLUM_Ex"));
    release_ = reinterpret_cast<PFN_Release_ConvertLUM>(GetProcAddress(module_, "Release_ConvertLUM"));
    ASSERT_NE(create_, nullptr);
    ASSERT_NE(release_, nullptr);
  }
  void TearDown() override {
    // Release goes through the DLL's own export. FreeLibrary then unloads the module this test
    // loaded, and the variable is cleared so it does not reach the next test.
    if (converter_) release_(converter_);
    if (module_) FreeLibrary(module_);
    SetEnvironmentVariableW(L"TAVIK_STANDIN_DIR", nullptr);
  }
  void Create() {
    // All four callbacks are passed, so the creation line shows "set" for each.
    converter_ = create_(OnMessage, OnCancel, OnProgress, OnData);
    ASSERT_NE(converter_, nullptr);
  }
  void Control(const std::string& key, const std::string& value) {
    SetStandinControl(dir_.Path(), L"Ferrywell", key, value);
  }
  std::vector<std::string> Log() { return StandinLog(dir_.Path(), L"Ferrywell"); }
  // ANSI path of a file in the temporary folder, the form that the converter slots take.
  std::string Ansi(const std::wstring& name) { return Narrow(dir_ / name); }

  TempDir dir_;
  HMODULE module_ = nullptr;
  PFN_Ferrywell_CreateConvertLUM_Ex create_ = nullptr;
  PFN_Release_ConvertLUM release_ = nullptr;
  ILumConverter* converter_ = nullptr;
};

// Covers creation with two null callbacks, release, and a forced failure. The failed creation
// still logs its call line but adds no release line, giving three lines in all.
TEST_F(FerrywellTest, CreationRecordsTheCallbacksAndReleaseIsLogged) {
  ILumConverter* partial = create_(OnMessage, nullptr, OnProgress, nullptr);
  ASSERT_NE(partial, nullptr);
  release_(partial);
  Control("Ferrywell_CreateConvertLUM_Ex.fail", "1");
  EXPECT_EQ(create_(OnMessage, OnCancel, OnProgress, OnData), nullptr);

  auto log = Log();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0], "Ferrywell_CreateConvertLUM_Ex message=set cancel=null progress=set data=null");
  EXPECT_EQ(log[1], "Release_ConvertLUM set");
  EXPECT_EQ(log[2], "Ferrywell_CreateConvertLUM_Ex message=set cancel=set progress=set data=set");
}

TEST_F(FerrywellTest, RunJobReportsThroughTheCallbacksOnTheCallingThread) {
  Create();
  Control("RunJob", "7");
  Control("RunJob.message", "Converting page");
  Control("RunJob.messageType", "3");
  Control("RunJob.progressSteps", "4");

  // The answer is the control value 7, after one message and four progress records.
  EXPECT_EQ(converter_->RunJob(5), 7);

  ASSERT_EQ(g_messages.size(), 1u);
  EXPECT_EQ(g_messages[0], std::make_pair(std::string("Converting page"), 3));
  ASSERT_EQ(g_progress.size(), 4u);
  // With four steps, record k+1 carries page k+1 and fraction (k+1)/4: 0.25, 0.5, 0.75 and 1.0.
  for (size_t k = 0; k < g_progress.size(); ++k) {
    EXPECT_EQ(g_progress[k].size, (int32_t)sizeof(JobProgressRecord));
    EXPECT_EQ(g_progress[k].pageReport, 1);
    EXPECT_EQ(g_progress[k].page, k + 1);
    EXPECT_FLOAT_EQ(g_progress[k].fraction, (k + 1) / 4.0f);
    EXPECT_EQ(g_progress[k].jobId, -1);
  }
  // Every callback, message and progress alike, must have run on this thread.
  for (DWORD id : g_callbackThreads) EXPECT_EQ(id, GetCurrentThreadId());
  auto log = Log();
  EXPECT_TRUE(Contains(log, "RunJob 5"));
  EXPECT_TRUE(Contains(log, "RunJob cancel=0"));
  EXPECT_TRUE(Contains(log, "RunJob data=0 count=0"));
}

// Round trip through the converter's CreateJobFile and ParseJobFile, with chains built from the fw
// record types.
TEST_F(FerrywellTest, JobFileRoundTripKeepsEveryFieldAndAbsentTexts) {
  Create();
  fw::CJobChains in;
  in.jobs = in.New<fw::LumJob>();
  in.jobs->outputPath = in.Text("C:\\out\\book.lum");
  in.jobs->packagedOutput = 0;
  in.jobs->items = in.New<fw::PsFileItem>();
  in.jobs->items->path = in.Text("C:\\in\\cover.jpg");
  in.jobs->items->coverFlag = 1;
  in.jobs->items->next = in.New<fw::PsFileItem>();
  // The path holds a percent sign and a line break, so both escapes are exercised.
  in.jobs->items->next->path = in.Text("C:\\in\\100%\nodd.doc");
  in.jobs->items->next->firstPage = 3;
  in.jobs->items->next->lastPage = 9;
  in.jobs->next = in.New<fw::LumJob>();
  // An empty output text must come back as empty, not null, unlike coverBitmapPath, which is never
  // set and must stay null.
  in.jobs->next->outputPath = in.Text("");
  in.psJobs = in.New<fw::PsJob>();
  in.psJobs->sourcePath = in.Text("C:\\in\\100%\nodd.doc");
  in.psJobs->templateName = in.Text("Default");
  in.psJobs->coverOption = 1;
  in.merges = in.New<fw::PageMerge>();
  in.merges->outputPath = in.Text("C:\\out\\book.lum");
  in.merges->mergeValue = 1;
  in.merges->items = in.New<fw::PageMergePsItem>();
  in.merges->items->path = in.Text("C:\\in\\merge.pdf");
  in.merges->items->itemValue = 1;
  // An attachment whose path stays null: no Path line is written, and the record read back keeps
  // null.
  in.attachments = in.New<fw::AttachmentFile>();

  std::string path = Ansi(L"job.job");
  // The fw records are passed as the interface types, relying on the matching layouts that
  // FwRecords.h asserts.
  converter_->CreateJobFile(path.c_str(), reinterpret_cast<CLumJob*>(in.jobs), reinterpret_cast<CPsJob*>(in.psJobs),
                            reinterpret_cast<CPageMerge*>(in.merges), 2, 0, 0,
                            reinterpret_cast<CAttachmentFile*>(in.attachments));

  CLumJob* jobs = nullptr;
  CPsJob* psJobs = nullptr;
  CPageMerge* merges = nullptr;
  CAttachmentFile* attachments = nullptr;
  // Both reserved values are preset to -5 so the test sees ParseJobFile overwrite them with the
  // written 0s. The answer 2 is the kind read back.
  int32_t r1 = -5, r2 = -5;
  ASSERT_EQ(converter_->ParseJobFile(path.c_str(), &jobs, &psJobs, &merges, &r1, &r2, &attachments), 2);
  EXPECT_EQ(r1, 0);
  EXPECT_EQ(r2, 0);

  auto* job = reinterpret_cast<fw::LumJob*>(jobs);
  ASSERT_NE(job, nullptr);
  EXPECT_STREQ(job->outputPath, "C:\\out\\book.lum");
  EXPECT_EQ(job->coverBitmapPath, nullptr);
  EXPECT_EQ(job->packagedOutput, 0);
  ASSERT_NE(job->items, nullptr);
  EXPECT_STREQ(job->items->path, "C:\\in\\cover.jpg");
  EXPECT_EQ(job->items->coverFlag, 1);
  ASSERT_NE(job->items->next, nullptr);
  EXPECT_STREQ(job->items->next->path, "C:\\in\\100%\nodd.doc");
  EXPECT_EQ(job->items->next->firstPage, 3);
  EXPECT_EQ(job->items->next->lastPage, 9);
  EXPECT_EQ(job->items->next->next, nullptr);
  ASSERT_NE(job->next, nullptr);
  EXPECT_STREQ(job->next->outputPath, "");
  EXPECT_EQ(job->next->items, nullptr);
  EXPECT_EQ(job->next->next, nullptr);

  auto* ps = reinterpret_cast<fw::PsJob*>(psJobs);
  ASSERT_NE(ps, nullptr);
  EXPECT_STREQ(ps->templateName, "Default");
  EXPECT_EQ(ps->thirdText, nullptr);
  EXPECT_EQ(ps->coverPath, nullptr);
  EXPECT_EQ(ps->coverOption, 1);
  EXPECT_EQ(ps->next, nullptr);

  auto* merge = reinterpret_cast<fw::PageMerge*>(merges);
  ASSERT_NE(merge, nullptr);
  EXPECT_EQ(merge->mergeValue, 1);
  ASSERT_NE(merge->items, nullptr);
  EXPECT_STREQ(merge->items->path, "C:\\in\\merge.pdf");
  EXPECT_EQ(merge->items->itemValue, 1);

  auto* attachment = reinterpret_cast<fw::AttachmentFile*>(attachments);
  ASSERT_NE(attachment, nullptr);
  EXPECT_EQ(attachment->path, nullptr);
  EXPECT_EQ(attachment->next, nullptr);

  // The same chains are freed twice. The first call frees them; the second no longer recognises
  // them and logs unknown.
  converter_->FreeParsedJob(jobs, psJobs, merges, r1, r2, attachments);
  converter_->FreeParsedJob(jobs, psJobs, merges, r1, r2, attachments);
  auto log = Log();
  EXPECT_TRUE(Contains(log, "CreateJobFile " + path + " kind=2 reserved=0,0 jobs=set psJobs=set merges=set attachments=set"));
  EXPECT_TRUE(Contains(log, "ParseJobFile " + path + " read=1 kind=2"));
  EXPECT_EQ(log[log.size() - 2], "FreeParsedJob freed");
  EXPECT_EQ(log.back(), "FreeParsedJob unknown");
}

// A text without the header and a path that does not exist must both answer 0.
TEST_F(FerrywellTest, ParseJobFileRefusesForeignAndMissingFiles) {
  Create();
  ASSERT_TRUE(WriteFileBytes(dir_ / L"other.job", "<Job><Src>a</Src></Job>"));
  for (const wchar_t* name : {L"other.job", L"missing.job"}) {
    SCOPED_TRACE(Narrow(name));
    std::string path = Ansi(name);
    // Out pointers start at a non-null dummy so the test sees them cleared to null.
    CLumJob* jobs = reinterpret_cast<CLumJob*>(1);
    CPsJob* psJobs = reinterpret_cast<CPsJob*>(1);
    CPageMerge* merges = reinterpret_cast<CPageMerge*>(1);
    CAttachmentFile* attachments = reinterpret_cast<CAttachmentFile*>(1);
    int32_t r1 = 9, r2 = 9;
    EXPECT_EQ(converter_->ParseJobFile(path.c_str(), &jobs, &psJobs, &merges, &r1, &r2, &attachments), 0);
    EXPECT_EQ(jobs, nullptr);
    EXPECT_EQ(psJobs, nullptr);
    EXPECT_EQ(merges, nullptr);
    EXPECT_EQ(attachments, nullptr);
    // Freeing the all-null result of a failed parse is accepted and logs freed.
    converter_->FreeParsedJob(jobs, psJobs, merges, r1, r2, attachments);
    EXPECT_EQ(Log().back(), "FreeParsedJob freed");
  }
}

// Encodes each wchar_t as two bytes, low byte first, optionally after the FF FE byte-order mark.
// Leaving the mark out gives the no-byte-order-mark case.
std::string Utf16Le(const std::wstring& text, bool bom) {
  std::string out = bom ? std::string("\xFF\xFE", 2) : std::string();
  for (wchar_t c : text) {
    out += (char)(c & 0xFF);
    out += (char)((c >> 8) & 0xFF);
  }
  return out;
}

// Values are not XML-escaped, so "%26" must come through literally. The parentheses in the
// document name exercise the PostScript escaping.
const wchar_t kWorkbenchParam[] =
    L"<?xml version = \"1.0\" ?>\n<!DOCTYPE PS2LUMPARAMETER [ ]>\n<Convert>\n<LUMItem>\n"
    L"<LUMFile>C:\\out\\a%26b.lumx</LUMFile>\n<PSFile>C:\\in\\report (v2).doc</PSFile>\n"
    L"<PageNumberStart>2</PageNumberStart>\n<PageNumberEnd>-1</PageNumberEnd>\n</LUMItem>\n"
    L"<PSItem>\n<PSFile>C:\\in\\report (v2).doc</PSFile>\n<JobParameter>Default</JobParameter>\n</PSItem>\n"
    L"</Convert>\n";
// The printer path's form: a cover document comes first inside the LUMItem.
const wchar_t kPrinterParam[] =
    L"<?xml version = \"1.0\" ?>\n<!DOCTYPE PS2LUMPARAMETER [ ]>\n<Convert>\n<LUMItem>\n"
    L"<LUMFile>C:\\out\\p.lum</LUMFile>\n<PSFile>C:\\x\\cover.ps</PSFile>\n"
    L"<PageNumberStart>1</PageNumberStart>\n<PageNumberEnd>1</PageNumberEnd>\n<IsCover>1</IsCover>\n"
    L"<PSFile>C:\\x\\7.ps</PSFile>\n<PageNumberStart>1</PageNumberStart>\n<PageNumberEnd>-1</PageNumberEnd>\n"
    L"</LUMItem>\n<PSItem>\n<PSFile>C:\\x\\7.ps</PSFile>\n<JobParameter>A&B</JobParameter>\n</PSItem>\n"
    L"</Convert>\n";

// Each case writes its own case<n>.xml and expects case<n>.ps, so files from earlier cases cannot
// satisfy later checks.
TEST_F(FerrywellTest, ConvertToPostScriptReadsTheParameterFile) {
  struct Case {
    const char* name;
    const wchar_t* param;  // null: no parameter file
    bool bom;
    const char* control;  // value of "ConvertToPostScript", or null
    int32_t result;
    bool writesPostScript;
    const char* logLine;  // expected after the call line
  } cases[] = {
      {"workbench", kWorkbenchParam, true, nullptr, 0, true,
       "param LUMFile=C:\\out\\a%26b.lumx PSFile=C:\\in\\report (v2).doc PageNumberStart=2 PageNumberEnd=-1 "
       "JobParameter=Default"},
      {"printer", kPrinterParam, true, nullptr, 0, true,
       "param LUMFile=C:\\out\\p.lum PSFile=C:\\x\\7.ps PageNumberStart=1 PageNumberEnd=-1 JobParameter=A&B"},
      {"nothing printed", kWorkbenchParam, true, "3501", 3501, false, nullptr},
      {"no byte-order mark", kWorkbenchParam, false, nullptr, 1, false, "ConvertToPostScript bad parameter file"},
      {"other document type", L"<?xml version = \"1.0\" ?>\n<Convert>\n</Convert>\n", true, nullptr, 1, false,
       "ConvertToPostScript bad parameter file"},
      {"missing", nullptr, true, nullptr, 1, false, "ConvertToPostScript bad parameter file"},
  };
  Create();
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::wstring stem = L"case" + std::to_wstring(n++);
    std::string param = Ansi(stem + L".xml"), ps = Ansi(stem + L".ps");
    if (c.param) {
      ASSERT_TRUE(WriteFileBytes(dir_ / (stem + L".xml"), Utf16Le(c.param, c.bom)));
    }
    // The key is set on every case, to "0" when the case names none, so the value from "nothing
    // printed" does not carry over to the cases after it.
    Control("ConvertToPostScript", c.control ? c.control : "0");

    EXPECT_EQ(converter_->ConvertToPostScript(param.c_str(), ps.c_str()), c.result);

    // An empty read counts as no PostScript file, so a non-empty result means one was written.
    std::string out = ReadFileBytes(dir_ / (stem + L".ps"));
    EXPECT_EQ(!out.empty(), c.writesPostScript);
    if (c.writesPostScript) {
      EXPECT_EQ(out.rfind("%!PS-Adobe-3.0\n", 0), 0u);
      EXPECT_NE(out.find("%%Pages: 1\n"), std::string::npos);
      EXPECT_NE(out.find("showpage\n%%EOF\n"), std::string::npos);
    }
    auto log = Log();
    // The expected line, when given, must directly follow this call line.
    auto call = std::find(log.begin(), log.end(), "ConvertToPostScript " + param + " " + ps);
    ASSERT_NE(call, log.end());
    if (c.logLine) {
      ASSERT_NE(call + 1, log.end());
      EXPECT_EQ(*(call + 1), c.logLine);
    }
  }
  // Delimiters of the document name are escaped in the PostScript strings.
  EXPECT_NE(ReadFileBytes(dir_ / L"case0.ps").find("(report \\(v2\\).doc) show"), std::string::npos);
}

// A job file in the converter's own format whose first item is a cover. The document printed must
// be the second item, letter.rtf.
TEST_F(FerrywellTest, ConvertToPostScriptTakesItsOwnJobFile) {
  Create();
  fw::CJobChains in;
  in.jobs = in.New<fw::LumJob>();
  in.jobs->outputPath = in.Text("C:\\out\\letter.lumx");
  in.jobs->items = in.New<fw::PsFileItem>();
  in.jobs->items->path = in.Text("C:\\in\\cover.jpg");
  in.jobs->items->coverFlag = 1;
  in.jobs->items->next = in.New<fw::PsFileItem>();
  in.jobs->items->next->path = in.Text("C:\\in\\letter.rtf");
  // Written with WriteJobText directly: kind 1 and no other chains.
  ASSERT_TRUE(WriteFileBytes(dir_ / L"j.job", fw::WriteJobText(in.jobs, nullptr, nullptr, 1, 0, 0, nullptr)));
  EXPECT_EQ(converter_->ConvertToPostScript(Ansi(L"j.job").c_str(), Ansi(L"j.ps").c_str()), 0);
  EXPECT_NE(ReadFileBytes(dir_ / L"j.ps").find("letter.rtf) show"), std::string::npos);
  // Job files carry no page numbers or job parameter, so those fields are logged empty.
  std::vector<std::string> log = Log();
  EXPECT_NE(std::find(log.begin(), log.end(),
                      "param LUMFile=C:\\out\\letter.lumx PSFile=C:\\in\\letter.rtf PageNumberStart= "
                      "PageNumberEnd= JobParameter="),
            log.end());
}

TEST_F(FerrywellTest, ConvertToPostScriptWritesTheAbsFileOnDemand) {
  Create();
  ASSERT_TRUE(WriteFileBytes(dir_ / L"p.xml", Utf16Le(kWorkbenchParam, true)));
  Control("ConvertToPostScript.abs", "1");
  // The .abs file takes the PostScript file's name with its extension replaced, so u19A.tmp gives
  // u19A.abs.
  EXPECT_EQ(converter_->ConvertToPostScript(Ansi(L"p.xml").c_str(), Ansi(L"u19A.tmp").c_str()), 0);
  EXPECT_TRUE(FileExists(dir_ / L"u19A.tmp"));
  EXPECT_TRUE(FileExists(dir_ / L"u19A.abs"));
}

TEST_F(FerrywellTest, InputMasksEndWithAClearedFlagForEveryLaterIndex) {
  Create();
  // Two masks separated by "|". Index 0 and 1 return them with more=1, while every index outside
  // the list, past the end or negative, returns an empty string (not null) with more=0.
  Control("GetInputMask.list", "*.doc;*.docx|*.txt");
  struct Step {
    int index;
    const char* mask;
    int more;
  } steps[] = {{0, "*.doc;*.docx", 1}, {1, "*.txt", 1}, {2, "", 0}, {7, "", 0}, {-1, "", 0}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.index);
    // Preset to 5 so the test sees the flag written for every index.
    int32_t more = 5;
    const char* mask = converter_->GetInputMask(s.index, &more);
    ASSERT_NE(mask, nullptr);
    EXPECT_STREQ(mask, s.mask);
    EXPECT_EQ(more, s.more);
  }
  EXPECT_TRUE(Contains(Log(), "GetInputMask 2 more=0"));
}

// For each slot, the default answer and its log line are checked first, then the same call after
// setting the slot's control key to -4.
TEST_F(FerrywellTest, SlotsWithoutBehaviourLogAndAnswerFromTheControlFile) {
  Create();
  struct Case {
    // Results are widened to intptr_t so slots with different return types share one table.
    std::function<intptr_t()> call;
    const char* logLine;
    const char* key;
    intptr_t byDefault;
  } cases[] = {
      {[&] { return (intptr_t)converter_->SetFontFolder("C:\\P\\Font\\"); }, "SetFontFolder C:\\P\\Font\\",
       "SetFontFolder", 0},
      {[&] { return (intptr_t)converter_->FontFolderChanged(1); }, "FontFolderChanged 1", "FontFolderChanged", 0},
      {[&] { return (intptr_t)converter_->NotifyTemplatesChanged(); }, "NotifyTemplatesChanged",
       "NotifyTemplatesChanged", 0},
      {[&] { return (intptr_t)converter_->MakeCoverBitmap("C:\\c.jpg", "C:\\t\\c-cover.bmp"); },
       "MakeCoverBitmap C:\\c.jpg C:\\t\\c-cover.bmp", "MakeCoverBitmap", 0},
      {[&] { return (intptr_t)converter_->GetTemplateHandle(); }, "GetTemplateHandle", "GetTemplateHandle", 0x1001},
      {[&] { return (intptr_t)converter_->GetTemplateHandle2(); }, "GetTemplateHandle2", "GetTemplateHandle2",
       0x1002},
      {[&] { return (intptr_t)converter_->ReloadTemplates(); }, "ReloadTemplates", "ReloadTemplates", 0},
      {[&] { return (intptr_t)converter_->SetEstimate(nullptr); }, "SetEstimate null", "SetEstimate", 0},
      {[&] { return (intptr_t)converter_->SetOutputFlag(1); }, "SetOutputFlag 1", "SetOutputFlag", 0},
      {[&] { return (intptr_t)converter_->Reserved00(); }, "slot 0", "slot0", 0},
      {[&] { return (intptr_t)converter_->Reserved62(); }, "slot 62", "slot62", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logLine);
    EXPECT_EQ(c.call(), c.byDefault);
    EXPECT_EQ(Log().back(), c.logLine);
    // Each case sets a different key, so the -4 left behind does not affect the cases after it.
    Control(c.key, "-4");
    EXPECT_EQ(c.call(), -4);
  }
}

// Calls through the raw table: the workbench calls by slot number, so each
// number must reach the operation it names.
TEST_F(FerrywellTest, SlotNumbersReachTheirOperations) {
  Create();
  // The object's first pointer-sized word is the slot table, read here as an array of function
  // pointers.
  void** table = *reinterpret_cast<void***>(converter_);
  typedef intptr_t (*NoArg)(ILumConverter*);
  typedef int32_t (*IntArg)(ILumConverter*, int32_t);
  typedef int32_t (*PtrArg)(ILumConverter*, const void*);
  // Slot 6 is RunJob. Its log lines start with "RunJob " and are filtered out below, then checked
  // on their own.
  reinterpret_cast<IntArg>(table[6])(converter_, 11);
  reinterpret_cast<PtrArg>(table[13])(converter_, "F\\");
  reinterpret_cast<IntArg>(table[40])(converter_, 1);
  reinterpret_cast<NoArg>(table[42])(converter_);
  EXPECT_EQ(reinterpret_cast<NoArg>(table[56])(converter_), 0x1001);
  EXPECT_EQ(reinterpret_cast<NoArg>(table[57])(converter_), 0x1002);
  reinterpret_cast<NoArg>(table[58])(converter_);
  reinterpret_cast<PtrArg>(table[61])(converter_, nullptr);
  reinterpret_cast<IntArg>(table[63])(converter_, 0);
  // Slot 59 is called last and logs as a reserved slot, "slot 59", so it ends the expected list.
  reinterpret_cast<NoArg>(table[59])(converter_);

  // The creation line and RunJob's lines are removed, leaving the slot calls in call order. Slot
  // 63 was called with 0, hence "SetOutputFlag 0".
  std::vector<std::string> calls;
  for (const auto& line : Log())
    if (line.rfind("Ferrywell_", 0) != 0 && line.rfind("RunJob ", 0) != 0) calls.push_back(line);
  EXPECT_EQ(calls, (std::vector<std::string>{"SetFontFolder F\\", "FontFolderChanged 1", "NotifyTemplatesChanged",
                                             "GetTemplateHandle", "GetTemplateHandle2", "ReloadTemplates",
                                             "SetEstimate null", "SetOutputFlag 0", "slot 59"}));
  EXPECT_TRUE(Contains(Log(), "RunJob 11"));
}

}  // namespace
