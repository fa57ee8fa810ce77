// The job queue through the Ferrywell stand-in: submission and where an entry
// lands, documents and saved job files of watched folders, the kept job
// history, removal, job-file names, output names, and the lists edited from
// several threads at once.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "JobChains.h"
#include "JobDescriptionAnsi.h"
#include "JobFileNames.h"
#include "JobQueueManage.h"
#include "MonitorLines.h"
#include "ParameterXml.h"
#include "ResourceHandle.h"
#include "TestQueueHost.h"
#include "WaitingJobs.h"
#include "test_support.h"

using namespace testsupport;

namespace {

// The component name that Log and Control pass along with the sandbox path, so that log lines are
// read and controls set for the converter library loaded in SetUp.
const wchar_t kComponent[] = L"Ferrywell";

// The application object's side: lists, lock, converter, event, and a job
// monitor that records each call with the list as it was at that moment.
class CTestHost : public CTestQueueHost, public IJobMonitor {
 public:
  CPtrArray* GetPendingJobs() override { return &waiting; }
  CBatchSettings* GetBatchSettings() override { return &batch; }
  CConverterLibrary* GetConverter() override { return converter; }
  CJobListLock& GetJobListLock() override { return lock; }
  // With withMonitor false the host reports no monitor, which the last part of the removal test
  // relies on.
  IJobMonitor* GetJobMonitor() override { return withMonitor ? this : nullptr; }
  CJobQueueManage* GetJobQueueManage() override { return manager; }
  bool IsMovingJob() override { return moving != 0; }
  // Counts every set as well as signalling the manual-reset event, so a test can check both
  // whether and how often the event was set.
  void SetUserJobEvent() override {
    eventSets++;
    SetEvent(event);
  }
  void ShowJobMonitor() override { shown++; }

  // Records, under the list's own lock, whether the entry was already in the list and how many
  // events had been set when its row came. The submission test checks the order row, insertion,
  // event through these.
  void AddQueueRow(CQueuedJob* job) override {
    CJobListGuard guard(lock);
    bool listed = false;
    for (int i = 0; i < waiting.GetSize(); ++i) listed |= waiting.GetAt(i) == job;
    rows.push_back(job);
    rowWasListed.push_back(listed);
    rowEventSets.push_back(eventSets);
  }
  // Keeps only the source path. The removal and four-thread tests compare or count these.
  void RemoveQueueRow(const wchar_t* sourcePath) override { removedRows.push_back(sourcePath); }

  // Deletes whatever a test left in the list. Entries a test moved elsewhere, as into `finished`,
  // are that test's to free.
  ~CTestHost() {
    for (int i = 0; i < waiting.GetSize(); ++i) delete static_cast<CQueuedJob*>(waiting.GetAt(i));
    CloseHandle(event);
  }

  CPtrArray waiting;
  CBatchSettings batch;
  CConverterLibrary* converter = nullptr;
  CJobListLock lock;
  CJobQueueManage* manager = nullptr;
  bool withMonitor = true;
  // Atomic because the submitter reads it through IsMovingJob while the executor writes it.
  std::atomic<int> moving{0};
  int eventSets = 0;
  int shown = 0;
  // Manual reset: it stays signalled until a test resets it, so WaitForSingleObject with a zero
  // timeout shows whether any set happened.
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::vector<CQueuedJob*> rows;
  std::vector<bool> rowWasListed;
  std::vector<int> rowEventSets;
  std::vector<std::wstring> removedRows;
};

// A queue entry with one source and one target item. running defaults to 0, so the entry waits;
// all entries share one output and differ only by source.
CQueuedJob* Entry(const wchar_t* source, int user, int running = 0) {
  CQueuedJob* job = new CQueuedJob;
  job->sourceItems = new CJobSourceItem;
  wcscpy(job->sourceItems->sourcePath, source);
  job->targetItems = new CJobTargetItem;
  wcscpy(job->targetItems->outputPath, L"D:\\out\\x.lum");
  job->userFlag = user;
  job->running = running;
  return job;
}

std::wstring SourceOf(void* entry) { return static_cast<CQueuedJob*>(entry)->sourceItems->sourcePath; }

// Source paths in list order, compared whole so both order and membership are checked.
std::vector<std::wstring> Sources(const CPtrArray& list) {
  std::vector<std::wstring> out;
  for (int i = 0; i < list.GetSize(); ++i) out.push_back(SourceOf(list.GetAt(i)));
  return out;
}

// Counts the deletions of description records made by a page; each record
// type keeps its own real deleter.
int g_deleted = 0;
// One instantiation per record type, so each keeps its own real deleter in `real`. Delete counts
// the call, then forwards to that deleter.
template <typename Record>
struct CCountingTable {
  static void* JOB_RECORD_CALL Delete(void* record, unsigned flags) {
    ++g_deleted;
    return real(record, flags);
  }
  static JobRecordDeleter real;
  static const CJobRecordTable table;
};
template <typename Record>
JobRecordDeleter CCountingTable<Record>::real = nullptr;
template <typename Record>
const CJobRecordTable CCountingTable<Record>::table = {&CCountingTable<Record>::Delete};

template <typename Record>
Record* Counted(Record* record) {
  // The real deleter is saved before the table is swapped. Read after the swap it would be Delete
  // itself, and the forwarding would recurse.
  CCountingTable<Record>::real = record->table->deletingDestructor;
  record->table = &CCountingTable<Record>::table;
  return record;
}

// A description as the convert page builds it: one e-book of `source` (with
// an optional cover item first), one document record, a merge record.
CJobDescription Description(const wchar_t* source, const wchar_t* output, bool withCover = false) {
  CJobDescription d = {};
  CLumJob* lum = Counted(new CLumJob);
  SetRecordText(lum->outputPath, output);
  // `tail` always points at the next free link, so the cover, when present, comes before the
  // document item.
  CPsFileItem** tail = &lum->items;
  if (withCover) {
    CPsFileItem* cover = Counted(new CPsFileItem);
    SetRecordText(cover->path, L"C:\\in\\cover.jpg");
    cover->coverFlag = 1;
    *tail = cover;
    tail = &cover->next;
  }
  CPsFileItem* item = Counted(new CPsFileItem);
  SetRecordText(item->path, source);
  *tail = item;
  d.lumJobs = lum;
  CPsJob* ps = Counted(new CPsJob);
  SetRecordText(ps->sourcePath, source);
  SetRecordText(ps->templateName, L"Default");
  d.psJobs = ps;
  CPageMerge* merge = Counted(new CPageMerge);
  SetRecordText(merge->outputPath, output);
  CPageMergePsItem* mergeItem = Counted(new CPageMergePsItem);
  SetRecordText(mergeItem->path, L"C:\\in\\merge.ps");
  merge->items = mergeItem;
  d.pageMerges = merge;
  d.sourceItems = new CJobSourceItem;
  wcscpy(d.sourceItems->sourcePath, source);
  d.targetItems = new CJobTargetItem;
  wcscpy(d.targetItems->outputPath, output);
  // kind and extra are plain values, so the submission test can see them carried over to the entry
  // unchanged.
  d.kind = kJobKindConvert;
  d.extra = 7;
  return d;
}

class JobQueueTest : public ::testing::Test {
 protected:
  // The string resources are loaded before anything can report a message. A converter that fails
  // to load ends the test here.
  void SetUp() override {
    resources_ = LoadLibraryW(L"LexpackEN.dll");
    TavikSetResourceHandle(resources_);
    ASSERT_TRUE(converter_.Load());
    host_.converter = &converter_;
    host_.manager = &manager_;
    // Reset per test, since the counter is global.
    g_deleted = 0;
  }
  // The converter is unloaded before the resource module it may take strings from is freed.
  void TearDown() override {
    converter_.Unload();
    TavikSetResourceHandle(nullptr);
    if (resources_) FreeLibrary(resources_);
  }
  // The converter's call log in the sandbox. LogCount counts the lines that begin with `prefix`.
  std::vector<std::string> Log() const { return StandinLog(sandbox_.standins.Path(), kComponent); }
  int LogCount(const std::string& prefix) const {
    int n = 0;
    // compare(0, n, prefix) == 0 is true only for lines that begin with the prefix.
    for (const std::string& line : Log()) n += line.compare(0, prefix.size(), prefix) == 0;
    return n;
  }
  void Control(const std::string& key, const std::string& value) {
    SetStandinControl(sandbox_.standins.Path(), kComponent, key, value);
  }
  // The folder MakeJobFilePath writes into: below the sandbox temp folder, with a backslash added
  // when the path lacks one.
  std::wstring JobFolder() const { std::wstring base = sandbox_.temp.Path();
    if (base.back() != L'\\') base += L'\\';
    return base + L"Tavik\\JobXML\\"; }

  // A saved job file in the converter's own format, from a description.
  std::wstring SaveJob(const std::wstring& name, CJobDescription d, int kind, bool packaged) {
    std::wstring path = saved_ / name;
    d.lumJobs->packagedOutput = packaged ? 1 : 0;
    // Marking output as packaged has to happen before the conversion and the write, since both
    // read the e-book record.
    JobDescriptionToAnsi(d.lumJobs, d.psJobs, d.pageMerges, d.attachments);
    converter_.CreateJobFile(Narrow(path).c_str(), d.lumJobs, d.psJobs, d.pageMerges, kind, d.attachments);
    // Freed after the write whatever CreateJobFile did, so a test that saves a job keeps no
    // records.
    FreeJobDescription(d.lumJobs, d.psJobs, d.pageMerges, d.attachments);
    FreeJobSourceItemChain(d.sourceItems);
    FreeJobTargetItemChain(d.targetItems);
    return path;
  }

  // Declaration order is construction order: host_ precedes manager_ and jobs_, which keep its
  // address, and it is destroyed after them, deleting any entries they left waiting.
  TempDir saved_;
  StandinSandbox sandbox_;
  HMODULE resources_ = nullptr;
  CConverterLibrary converter_;
  CTestHost host_;
  CJobQueueManage manager_{&host_};
  CWaitingJobs jobs_{&host_};
};

// A submitted job goes before the first entry that waits and is not a user job. Running entries
// keep their place, and with no such entry the job is appended.
TEST_F(JobQueueTest, SubmittedJobsGoAheadOfWaitingWatchFolderJobs) {
  struct Case {
    const char* name;
    std::vector<CQueuedJob*> before;
    std::vector<std::wstring> after;
  } cases[] = {
      {"ahead of the first waiting watch job", {Entry(L"U1", 1), Entry(L"W1", 0)}, {L"U1", L"C:\\in\\u.doc", L"W1"}},
      {"a running watch job keeps its place", {Entry(L"W1", 0, 1), Entry(L"W2", 0)}, {L"W1", L"C:\\in\\u.doc", L"W2"}},
      {"only user jobs: at the end", {Entry(L"U1", 1), Entry(L"U2", 1)}, {L"U1", L"U2", L"C:\\in\\u.doc"}},
      {"only a running watch job: at the end", {Entry(L"W1", 0, 1)}, {L"W1", L"C:\\in\\u.doc"}},
      {"empty list", {}, {L"C:\\in\\u.doc"}},
  };
  // Each case fills the list, resets the host's records and the event, submits once and empties
  // the list, so no case sees another's entries.
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (CQueuedJob* job : c.before) host_.waiting.Add(job);
    host_.rows.clear();
    host_.rowWasListed.clear();
    host_.rowEventSets.clear();
    host_.eventSets = 0;
    ResetEvent(host_.event);

    // The test asserts a return of 1 for a complete description.
    ASSERT_EQ(manager_.SubmitJob(Description(L"C:\\in\\u.doc", L"D:\\out\\u.lum")), 1);
    EXPECT_EQ(Sources(host_.waiting), c.after);
    ASSERT_EQ(host_.rows.size(), 1u);
    EXPECT_FALSE(host_.rowWasListed[0]) << "the row comes before the entry enters the list";
    EXPECT_EQ(host_.rowEventSets[0], 0) << "the event is set after the row and the insertion";
    EXPECT_EQ(WaitForSingleObject(host_.event, 0), WAIT_OBJECT_0);
    // The busy flag that the submission raised is down again once SubmitJob returns.
    EXPECT_FALSE(manager_.IsBusy());

    // The entries are freed by hand so that the next case starts from an empty list.
    for (int i = 0; i < host_.waiting.GetSize(); ++i) delete static_cast<CQueuedJob*>(host_.waiting.GetAt(i));
    host_.waiting.RemoveAll();
  }
}

// The queue entry takes over the source and target chains rather than copying them, while the six
// counted records go back through their deleters.
TEST_F(JobQueueTest, SubmissionHandsAnsiRecordsToTheConverterAndFreesThem) {
  CJobDescription d = Description(L"C:\\in\\report.doc", L"D:\\out\\report.lumx", true);
  CJobSourceItem* sources = d.sourceItems;
  CJobTargetItem* targets = d.targetItems;
  ASSERT_EQ(manager_.SubmitJob(d), 1);

  // 6 with the cover: e-book, cover, document item, document record, merge record and merge item.
  EXPECT_EQ(g_deleted, 6) << "every description record freed once";
  ASSERT_EQ(host_.waiting.GetSize(), 1);
  CQueuedJob* job = static_cast<CQueuedJob*>(host_.waiting.GetAt(0));
  EXPECT_EQ(job->sourceItems, sources);
  EXPECT_EQ(job->targetItems, targets);
  // The job file is named after the source file with ".xml" added, in JobFolder.
  EXPECT_EQ(std::wstring(job->jobFile), JobFolder() + L"report.doc.xml");
  EXPECT_STREQ(job->coverPath, L"C:\\in\\cover.jpg");
  EXPECT_STREQ(job->mergePath, L"C:\\in\\merge.ps");
  EXPECT_EQ(job->kind, kJobKindConvert);
  EXPECT_EQ(job->extra, 7);
  EXPECT_EQ(job->userFlag, 1);

  // The stand-in wrote what it received: ANSI texts in every record.
  std::string text = ReadFileBytes(job->jobFile);
  for (const char* field : {"Output=D:\\out\\report.lumx", "Path=C:\\in\\cover.jpg", "Path=C:\\in\\report.doc",
                            "Source=C:\\in\\report.doc", "Template=Default", "Path=C:\\in\\merge.ps"}) {
    EXPECT_NE(text.find(field), std::string::npos) << field;
  }

  // Cover and merge paths belong to packaged output only.
  ASSERT_EQ(manager_.SubmitJob(Description(L"C:\\in\\report.doc", L"D:\\out\\report.lum", true)), 1);
  // The first job's file still exists, so the second one from report.doc gets report.doc-1.xml.
  CQueuedJob* lum = static_cast<CQueuedJob*>(host_.waiting.GetAt(1));
  EXPECT_STREQ(lum->coverPath, L"");
  EXPECT_STREQ(lum->mergePath, L"");
  EXPECT_EQ(std::wstring(lum->jobFile), JobFolder() + L"report.doc-1.xml");
}

// An absent e-book record is refused before CreateJobFile, and ownership stays with the caller:
// nothing was freed, so the test frees the records itself.
TEST_F(JobQueueTest, DescriptionWithoutAnEbookIsRefusedUntouched) {
  CJobDescription d = Description(L"C:\\in\\a.doc", L"D:\\out\\a.lum");
  CLumJob* lum = d.lumJobs;
  d.lumJobs = nullptr;
  EXPECT_EQ(manager_.SubmitJob(d), 0);
  EXPECT_EQ(g_deleted, 0);
  EXPECT_EQ(host_.waiting.GetSize(), 0);
  EXPECT_TRUE(host_.rows.empty());
  EXPECT_EQ(LogCount("CreateJobFile"), 0);
  EXPECT_FALSE(FileExists(JobFolder() + L"a.doc.xml"));
  // lumJobs was nulled in d, so the e-book saved in `lum` is freed here.
  FreeJobDescription(lum, d.psJobs, d.pageMerges, d.attachments);
  FreeJobSourceItemChain(d.sourceItems);
  FreeJobTargetItemChain(d.targetItems);
}

// The Control key makes CreateJobFile write no file. The entry is queued all the same, with one
// log line.
TEST_F(JobQueueTest, AJobIsQueuedEvenWhenTheConverterWroteNoFile) {
  Control("CreateJobFile.write", "0");
  EXPECT_EQ(manager_.SubmitJob(Description(L"C:\\in\\a.doc", L"D:\\out\\a.lum")), 1);
  EXPECT_EQ(host_.waiting.GetSize(), 1);
  EXPECT_EQ(LogCount("CreateJobFile wrote no job file"), 1);
}

// Each of the two source characters without an ANSI form becomes one underscore in the job file
// name, and the file is still written.
TEST_F(JobQueueTest, SourceNamesOutsideTheCodePageGiveOneJobFile) {
  // The tests run under code page 1252: ideographs have no ANSI form.
  ASSERT_EQ(GetACP(), 1252u);
  ASSERT_EQ(manager_.SubmitJob(Description(L"C:\\in\\\u62A5\u544A.doc", L"D:\\out\\r.lum")), 1);
  CQueuedJob* job = static_cast<CQueuedJob*>(host_.waiting.GetAt(0));
  EXPECT_EQ(std::wstring(job->jobFile), JobFolder() + L"__.doc.xml");
  EXPECT_TRUE(FileExists(job->jobFile));
}

// Numbering: report.doc.xml while free, then -1 and -2 while the earlier files exist.
TEST_F(JobQueueTest, JobFileNamesAreNumberedWhileTaken) {
  wchar_t path[kPathChars];
  for (const wchar_t* expected : {L"report.doc.xml", L"report.doc-1.xml", L"report.doc-2.xml"}) {
    MakeJobFilePath(L"C:\\in\\report.doc", path);
    EXPECT_EQ(std::wstring(path), JobFolder() + expected);
    ASSERT_TRUE(WriteFileBytes(path, "x"));
  }
  // A bare name without a folder works the same: its file name plus ".xml".
  MakeJobFilePath(L"bare.txt", path);
  EXPECT_EQ(std::wstring(path), JobFolder() + L"bare.txt.xml");

  // JobFileExists compares stems across folders and extensions and with case. report.txt elsewhere
  // matches report.doc.xml, while Report, report2 and rep do not.
  struct Case {
    const wchar_t* source;
    int exists;
  } cases[] = {
      {L"C:\\in\\report.doc", 1}, {L"D:\\other\\report.txt", 1}, {L"C:\\in\\Report.doc", 0},
      {L"C:\\in\\report2.doc", 0}, {L"C:\\in\\rep.doc", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(JobFileExists(c.source), c.exists) << Narrow(c.source);
}

// With the plain name and every number up to 9999 taken, MakeJobFilePath returns an empty path.
TEST_F(JobQueueTest, PastTheLastNumberNothingIsQueued) {
  // Written before the workbench first looks at the folder, as a previous
  // run's files would be.
  CreateDirectoryW((sandbox_.temp.Path() + L"Tavik").c_str(), nullptr);
  CreateDirectoryW(JobFolder().c_str(), nullptr);
  ASSERT_TRUE(WriteFileBytes(JobFolder() + L"full.doc.xml", ""));
  for (int n = 1; n <= 9999; ++n) ASSERT_TRUE(WriteFileBytes(JobFolder() + L"full.doc-" + std::to_wstring(n) + L".xml", ""));
  wchar_t path[kPathChars];
  MakeJobFilePath(L"full.doc", path);
  // An empty path here means no job file name is left for full.doc.
  EXPECT_STREQ(path, L"");

  // Numbers freed meanwhile are found again, below the last one handed out
  // too.
  for (int n : {9999, 5}) {
    // A number freed in the middle, 5, is found as well as the last one, 9999.
    const std::wstring freed = JobFolder() + L"full.doc-" + std::to_wstring(n) + L".xml";
    ASSERT_TRUE(DeleteFileW(freed.c_str()));
    MakeJobFilePath(L"full.doc", path);
    EXPECT_EQ(std::wstring(path), freed);
    ASSERT_TRUE(WriteFileBytes(path, ""));
    ReleaseJobFileName(path);
  }

  // Both numbers have been written again, so every name is taken. Submission and AddJob both
  // refuse, and g_deleted stays 0, so the caller frees the description.
  CJobDescription d = Description(L"C:\\in\\full.doc", L"D:\\out\\full.lum");
  EXPECT_EQ(manager_.SubmitJob(d), 0);
  EXPECT_EQ(jobs_.AddJob(L"C:\\in\\full.doc", L"D:\\out\\full.lum", nullptr, nullptr, nullptr, 0, 0), 0);
  EXPECT_EQ(host_.waiting.GetSize(), 0);
  EXPECT_EQ(g_deleted, 0);
  FreeJobDescription(d.lumJobs, d.psJobs, d.pageMerges, d.attachments);
  FreeJobSourceItemChain(d.sourceItems);
  FreeJobTargetItemChain(d.targetItems);
}

// The expected parameter file: UTF-16 little-endian with the FF FE mark, each unit written low
// byte first.
std::string Utf16File(const std::string& utf8) {
  std::wstring text = Widen(utf8);
  std::string bytes = "\xFF\xFE";
  for (wchar_t unit : text) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

// Expected files live in the source tree under the jobs tests' golden folder.
std::string Golden(const wchar_t* name) {
  return ReadFileBytes(SourceDir() + L"workbench\\core\\jobs\\tests\\golden\\" + name);
}

// A watched document gets a parameter file that matches the golden file byte for byte. Its page
// range is 1 to -1, it is shown once, and it sets no event.
TEST_F(JobQueueTest, WatchFolderDocumentsGetTheirParameterFile) {
  ASSERT_EQ(jobs_.AddJob(L"D:\\in\\a.ps", L"D:\\out\\book.lum", L"Default", L"D:\\dest", L"sub", 0, 0), 1);
  ASSERT_EQ(host_.waiting.GetSize(), 1);
  CQueuedJob* job = static_cast<CQueuedJob*>(host_.waiting.GetAt(0));
  // The golden text is stored as UTF-8 and widened to compare with the written file.
  EXPECT_EQ(ReadFileBytes(job->jobFile), Utf16File(Golden(L"param_lum.txt")));
  EXPECT_STREQ(job->sourceItems->templateText, L"Default");
  EXPECT_EQ(job->sourceItems->firstPage, 1);
  EXPECT_EQ(job->sourceItems->lastPage, -1);
  EXPECT_EQ(job->targetItems->firstPage, 1);
  EXPECT_EQ(job->targetItems->lastPage, -1);
  EXPECT_EQ(job->kind, kJobKindConvert);
  EXPECT_EQ(job->userFlag, 0);
  EXPECT_STREQ(job->destinationFolder, L"D:\\dest");
  EXPECT_STREQ(job->subfolder, L"sub");
  // The only non-user entry so far showed the monitor once.
  EXPECT_EQ(host_.shown, 1);
  EXPECT_EQ(host_.rows.size(), 1u);
  EXPECT_EQ(host_.eventSets, 0) << "the scans set the event when they end";

  // Packaged output: the packaged writer with the same texts.
  ASSERT_EQ(jobs_.AddJob(L"D:\\in\\R&D.ps", L"D:\\out\\A&B.v1.pdf", L"Tpl & <x>", nullptr, nullptr, 1, 1), 1);
  // Packaged output goes through WriteParameterXmlLumx. Texts containing & and < have to come out
  // as that writer writes them.
  CQueuedJob* packaged = static_cast<CQueuedJob*>(host_.waiting.GetAt(1));
  std::wstring expected = saved_ / L"expected.xml";
  ASSERT_EQ(WriteParameterXmlLumx(L"D:\\in\\R&D.ps", L"D:\\out\\A&B.v1.pdf", L"Tpl & <x>", expected.c_str()), 0);
  EXPECT_EQ(ReadFileBytes(packaged->jobFile), ReadFileBytes(expected));
  EXPECT_EQ(host_.shown, 1) << "a user entry shows nothing";

  // A null template gives the text shown in the expectation below.
  ASSERT_EQ(jobs_.AddJob(L"D:\\in\\b.ps", L"D:\\out\\b.lum", nullptr, nullptr, nullptr, 0, 0), 1);
  EXPECT_STREQ(static_cast<CQueuedJob*>(host_.waiting.GetAt(2))->sourceItems->templateText, L"Standard template");
}

// TMP and TEMP point at a folder that does not exist, so no parameter file can be written. Nothing
// is queued, no row is added and nothing is shown.
TEST_F(JobQueueTest, AFailedParameterFileQueuesNothing) {
  SetEnvironmentVariableW(L"TMP", L"Q:\\no\\such\\folder\\");
  SetEnvironmentVariableW(L"TEMP", L"Q:\\no\\such\\folder\\");
  EXPECT_EQ(jobs_.AddJob(L"D:\\in\\a.ps", L"D:\\out\\a.lum", nullptr, nullptr, nullptr, 0, 0), 0);
  EXPECT_EQ(host_.waiting.GetSize(), 0);
  EXPECT_TRUE(host_.rows.empty());
  EXPECT_EQ(host_.shown, 0);
}

// Three sources with the same output in one scan: the second and third are numbered.
TEST_F(JobQueueTest, OutputsThatCollideInOneScanAreNumbered) {
  for (const wchar_t* source : {L"D:\\in\\a.doc", L"D:\\in\\a.txt", L"D:\\in\\a.rtf"})
    ASSERT_EQ(jobs_.AddJob(source, L"D:\\out\\a.lum", nullptr, nullptr, nullptr, 0, 0), 1);
  std::vector<std::wstring> outputs;
  for (int i = 0; i < host_.waiting.GetSize(); ++i)
    outputs.push_back(static_cast<CQueuedJob*>(host_.waiting.GetAt(i))->targetItems->outputPath);
  // The first keeps a.lum; then (1) and (2) are inserted before the extension.
  EXPECT_EQ(outputs, (std::vector<std::wstring>{L"D:\\out\\a.lum", L"D:\\out\\a(1).lum", L"D:\\out\\a(2).lum"}));

  // After a clear the registry counts from zero: the first call keeps the name and the second
  // numbers it.
  jobs_.ClearOutputNames();
  wchar_t path[kPathChars] = L"D:\\out\\a.lum";
  jobs_.MakeUniqueOutputName(path);
  EXPECT_STREQ(path, L"D:\\out\\a.lum") << "numbering restarts after a clear";
  jobs_.MakeUniqueOutputName(path);
  EXPECT_STREQ(path, L"D:\\out\\a(1).lum");
  // Without an extension there is nothing to number before, and the path stays as it is.
  wchar_t noExtension[kPathChars] = L"D:\\out\\a";
  jobs_.MakeUniqueOutputName(noExtension);
  jobs_.MakeUniqueOutputName(noExtension);
  EXPECT_STREQ(noExtension, L"D:\\out\\a");
}

// Same source, output and user flag: the second call still returns 1 but adds no entry.
TEST_F(JobQueueTest, ADocumentFoundTwiceIsQueuedOnce) {
  // A full scan and the watch callback both report it; its entry already
  // has a job file.
  EXPECT_EQ(jobs_.AddJob(L"D:\\in\\a.doc", L"D:\\out\\a.lum", nullptr, nullptr, nullptr, 0, 0), 1);
  EXPECT_EQ(jobs_.AddJob(L"D:\\in\\a.doc", L"D:\\out\\a.lum", nullptr, nullptr, nullptr, 0, 0), 1);
  EXPECT_EQ(host_.waiting.GetSize(), 1);
  // User flag 1 makes this a different job, so it is queued.
  EXPECT_EQ(jobs_.AddJob(L"D:\\in\\a.doc", L"D:\\out\\a.lum", nullptr, nullptr, nullptr, 1, 0), 1);
  EXPECT_EQ(host_.waiting.GetSize(), 2) << "the other user flag is another job";
}

// A packaged pair's report.pdf and report.doc got report.lumx and
// report(1).lumx; a second full scan while they wait computes report.lumx for
// the doc again, and two jobs would write one e-book.
TEST_F(JobQueueTest, ASecondScanQueuesNoWaitingDocumentAgain) {
  // Two scans with a clear between them. In the second, both sources are already waiting, so
  // AddJob returns 1 without queuing them again.
  for (int scan = 0; scan < 2; ++scan) {
    for (const wchar_t* source : {L"D:\\in\\report.pdf", L"D:\\in\\report.doc"})
      ASSERT_EQ(jobs_.AddJob(source, L"D:\\out\\report.lumx", nullptr, nullptr, nullptr, 0, 1), 1);
    jobs_.ClearOutputNames();
  }
  // Two entries, not four, and their outputs stay as the first scan gave them.
  ASSERT_EQ(host_.waiting.GetSize(), 2);
  EXPECT_STREQ(static_cast<CQueuedJob*>(host_.waiting.GetAt(0))->targetItems->outputPath, L"D:\\out\\report.lumx");
  EXPECT_STREQ(static_cast<CQueuedJob*>(host_.waiting.GetAt(1))->targetItems->outputPath,
               L"D:\\out\\report(1).lumx");
}

// The registry of output names restarts with every scan and every added
// path; a document queued after that got the name a waiting entry holds, and
// two jobs wrote one e-book.
TEST_F(JobQueueTest, ANameAWaitingEntryHoldsIsNeverHandedOut) {
  // The first entry holds report.lumx. Each case clears the registry, so only the waiting entries
  // force the numbering.
  ASSERT_EQ(jobs_.AddJob(L"D:\\in\\report.pdf", L"D:\\out\\report.lumx", nullptr, nullptr, nullptr, 0, 1), 1);
  const struct {
    const wchar_t* source;
    const wchar_t* output;
    const wchar_t* expected;
  } cases[] = {
      {L"D:\\in\\report.txt", L"D:\\out\\report.lumx", L"D:\\out\\report(1).lumx"},
      // Numbered past every name that waits, not only the first.
      {L"D:\\in\\report.doc", L"D:\\out\\report.lumx", L"D:\\out\\report(2).lumx"},
      // No job file of this stem (stems compare with case), yet the same
      // file as a waiting output, and so are its first two numbers.
      {L"D:\\in\\REPORT.rtf", L"D:\\out\\REPORT.lumx", L"D:\\out\\REPORT(3).lumx"},
  };
  // Each case checks the last entry, the one it has just queued.
  for (const auto& c : cases) {
    jobs_.ClearOutputNames();
    ASSERT_EQ(jobs_.AddJob(c.source, c.output, nullptr, nullptr, nullptr, 0, 1), 1) << Narrow(c.source);
    CQueuedJob* job = static_cast<CQueuedJob*>(host_.waiting.GetAt(host_.waiting.GetSize() - 1));
    EXPECT_STREQ(job->targetItems->outputPath, c.expected) << Narrow(c.source);
  }

  // A 258-character output has no room for "(1)": the document is refused
  // with a line on the monitor rather than share the name.
  CMonitorLines monitor;
  // 3 + 248 + 7 = 258 characters; with "(1)" it would be 261, beyond the 259 allowed.
  const std::wstring longOutput = L"D:\\" + std::wstring(248, L'o') + L"\\a.lumx";
  ASSERT_EQ(longOutput.size(), 258u);
  ASSERT_EQ(jobs_.AddJob(L"D:\\in\\a.pdf", longOutput.c_str(), nullptr, nullptr, nullptr, 0, 1), 1);
  jobs_.ClearOutputNames();
  const int waiting = host_.waiting.GetSize();
  const size_t rows = host_.rows.size();
  // Refused with 0 rather than given the waiting entry's output. No entry and no row are added.
  EXPECT_EQ(jobs_.AddJob(L"D:\\in\\a.doc", longOutput.c_str(), nullptr, nullptr, nullptr, 0, 1), 0);
  EXPECT_EQ(host_.waiting.GetSize(), waiting);
  EXPECT_EQ(host_.rows.size(), rows);
  const auto lines = monitor.With(std::wstring(248, L'o') + L"\\a(1).lumx");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].wParam, 3u);
}

// A name counts as taken from the moment it is handed out, not once its file
// exists: the UI thread and a scan thread queuing report.doc at once must
// get two job files.
TEST_F(JobQueueTest, AJobFileNameIsHandedOutOnceUntilReleased) {
  // A name counts as taken once handed out: the second call gets -1 without any file on disk.
  wchar_t first[kPathChars], second[kPathChars];
  MakeJobFilePath(L"C:\\in\\report.doc", first);
  MakeJobFilePath(L"C:\\in\\report.doc", second);
  EXPECT_EQ(std::wstring(first), JobFolder() + L"report.doc.xml");
  EXPECT_EQ(std::wstring(second), JobFolder() + L"report.doc-1.xml");
  // A reservation of report.doc.xml counts for the stem "report" in any folder.
  EXPECT_EQ(JobFileExists(L"D:\\report.txt"), 1) << "a reserved name counts for its stem";

  // Given up without a file: the name is free again.
  ReleaseJobFileName(first);
  // Released without a file, the plain name is free again.
  MakeJobFilePath(L"C:\\in\\report.doc", first);
  EXPECT_EQ(std::wstring(first), JobFolder() + L"report.doc.xml");

  // Written and released: it counts while the file exists.
  ASSERT_TRUE(WriteFileBytes(first, "x"));
  // Once written, the file keeps report.doc.xml taken after its release, so the next name is -1.
  ReleaseJobFileName(first);
  ReleaseJobFileName(second);
  MakeJobFilePath(L"C:\\in\\report.doc", second);
  EXPECT_EQ(std::wstring(second), JobFolder() + L"report.doc-1.xml");
  ReleaseJobFileName(second);

  // Two threads at once.
  std::vector<std::wstring> names[2];
  std::thread threads[2];
  // Two threads of 50 each: every name is reserved, written, then released, so each call must
  // number past all the earlier files.
  for (int t = 0; t < 2; ++t) {
    threads[t] = std::thread([&names, t] {
      for (int i = 0; i < 50; ++i) {
        wchar_t path[kPathChars];
        MakeJobFilePath(L"C:\\in\\both.doc", path);
        WriteFileBytes(path, "x");
        ReleaseJobFileName(path);
        names[t].push_back(path);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  std::set<std::wstring> distinct(names[0].begin(), names[0].end());
  distinct.insert(names[1].begin(), names[1].end());
  // 100 distinct names: no name was handed to both threads.
  EXPECT_EQ(distinct.size(), 100u);
}

// A saved job whose output is longer than 259 characters would be queued
// with a path cut mid-folder, naming another target.
TEST_F(JobQueueTest, SavedJobWithAPathOver259CharactersIsRefused) {
  // 3 + 150 + 1 + 150 + 4 = 308 characters, beyond 259.
  const std::string longOutput = "D:\\" + std::string(150, 'o') + "\\" + std::string(150, 'p') + ".lum";
  // A job file as another program saved it, naming the long output.
  std::wstring saved = SaveJob(L"long.job", Description(L"C:\\in\\a.doc", L"D:\\out\\short.lum"), 1, false);
  std::string text = ReadFileBytes(saved);
  // The text from the '=' before short.lum through the 9 characters of "short.lum" is replaced by
  // the long output.
  size_t at = text.find("short.lum");
  ASSERT_NE(at, std::string::npos);
  size_t start = text.rfind("=", at) + 1;
  text.replace(start, at + 9 - start, longOutput);
  ASSERT_TRUE(WriteFileBytes(saved, text));
  std::wstring kept = saved_ / L"long.xml";
  ASSERT_TRUE(WriteFileBytes(kept, text));

  // Refused through AddJob as a .job file and through AddJobFile as an .xml copy.
  EXPECT_EQ(jobs_.AddJob(saved.c_str(), L"D:\\out\\x.lum", nullptr, nullptr, nullptr, 0, 0), 0);
  EXPECT_EQ(jobs_.AddJobFile(kept.c_str(), L"2026-12-1"), 0);
  EXPECT_EQ(host_.waiting.GetSize(), 0);
  EXPECT_TRUE(host_.rows.empty());
  // Each parse was matched by a free, on the refusing paths too.
  EXPECT_EQ(LogCount("ParseJobFile"), LogCount("FreeParsedJob"));
}

TEST_F(JobQueueTest, SavedJobFilesAreCheckedBeforeTheyAreQueued) {
  // A non-packaged (.lum) job, used by all three failing cases and then queued normally.
  std::wstring lumJob = SaveJob(L"lum.job", Description(L"C:\\in\\a.doc", L"D:\\out\\a.lum"), 1, false);
  CJobDescription incomplete = Description(L"C:\\in\\b.doc", L"D:\\out\\b.lum");
  // Without a document record the saved job is incomplete.
  FreePsJobChain(incomplete.psJobs);
  std::wstring incompleteJob = SaveJob(L"incomplete.xml", incomplete, 1, false);

  struct Case {
    const char* name;
    const wchar_t* path;
    int packaged;
    const char* parseAnswer;
    int result;
  } cases[] = {
      {"parse fails", lumJob.c_str(), 0, "0", 0},
      {"incomplete job", incompleteJob.c_str(), 0, nullptr, 0},
      {"other output kind", lumJob.c_str(), 1, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // "0" makes parsing fail; an empty value lets parsing run as usual.
    Control("ParseJobFile", c.parseAnswer ? c.parseAnswer : "");
    const int freedBefore = LogCount("FreeParsedJob");
    EXPECT_EQ(jobs_.AddJob(c.path, L"D:\\out\\ignored.lum", nullptr, nullptr, nullptr, 0, c.packaged), c.result);
    // Exactly one free per attempt, whichever check refused the file.
    EXPECT_EQ(LogCount("FreeParsedJob") - freedBefore, 1);
    EXPECT_EQ(host_.waiting.GetSize(), 0);
    EXPECT_TRUE(host_.rows.empty());
  }
  Control("ParseJobFile", "");

  // Queued once: the second call finds it waiting and returns 1 without adding it again.
  EXPECT_EQ(jobs_.AddJob(lumJob.c_str(), L"D:\\out\\x.lum", nullptr, L"D:\\dest", nullptr, 0, 0), 1);
  EXPECT_EQ(jobs_.AddJob(lumJob.c_str(), L"D:\\out\\x.lum", nullptr, L"D:\\dest", nullptr, 0, 0), 1);
  ASSERT_EQ(host_.waiting.GetSize(), 1);
  EXPECT_EQ(LogCount("ParseJobFile"), LogCount("FreeParsedJob"));
  CQueuedJob* job = static_cast<CQueuedJob*>(host_.waiting.GetAt(0));
  // The entry points at the saved file itself; no parameter file is written.
  EXPECT_EQ(std::wstring(job->jobFile), lumJob) << "a saved job keeps its own file";
  EXPECT_EQ(job->kind, 1);
  EXPECT_STREQ(job->destinationFolder, L"D:\\dest");
  EXPECT_EQ(host_.shown, 1);
}

TEST_F(JobQueueTest, ItemsOfASavedJobSkipTheCoverAndPairTemplates) {
  CJobDescription d = Description(L"C:\\in\\a.doc", L"D:\\out\\a.lumx", true);
  // The document item comes after the cover; its page range should reach the target.
  d.lumJobs->items->next->firstPage = 3;
  d.lumJobs->items->next->lastPage = 9;
  // A second document whose CPsJob names another source.
  CPsFileItem* second = new CPsFileItem;
  SetRecordText(second->path, L"C:\\in\\b.doc");
  // A second document with no CPsJob of its own: the one appended below names another source.
  d.lumJobs->items->next->next = second;
  CPsJob* otherPs = new CPsJob;
  SetRecordText(otherPs->sourcePath, L"C:\\in\\elsewhere.doc");
  SetRecordText(otherPs->templateName, L"Other");
  // otherPs is not counted, so its deletion leaves g_deleted unchanged.
  d.psJobs->next = otherPs;
  std::wstring saved = SaveJob(L"book.xml", d, 2, true);

  // From the kept history the saved job is appended as a user job, with no event and nothing
  // shown.
  ASSERT_EQ(jobs_.AddJobFile(saved.c_str(), L"2026-12-1"), 1);
  ASSERT_EQ(host_.waiting.GetSize(), 1);
  CQueuedJob* job = static_cast<CQueuedJob*>(host_.waiting.GetAt(0));
  ASSERT_TRUE(job->sourceItems && job->sourceItems->next);
  EXPECT_STREQ(job->sourceItems->sourcePath, L"C:\\in\\a.doc");
  EXPECT_STREQ(job->sourceItems->templateText, L"Default");
  // The cover is skipped, so the first source takes the pages of the document item.
  EXPECT_EQ(job->sourceItems->firstPage, 3);
  EXPECT_STREQ(job->sourceItems->next->sourcePath, L"C:\\in\\b.doc");
  EXPECT_STREQ(job->sourceItems->next->templateText, L"Template of another document");
  EXPECT_EQ(job->sourceItems->next->next, nullptr);
  // Target pages come from the first item that is not the cover.
  EXPECT_EQ(job->targetItems->firstPage, 3) << "pages of the first item that is not the cover";
  EXPECT_EQ(job->targetItems->lastPage, 9);
  EXPECT_STREQ(job->dateText, L"2026-12-1");
  EXPECT_STREQ(job->coverPath, L"C:\\in\\cover.jpg");
  EXPECT_STREQ(job->mergePath, L"C:\\in\\merge.ps");
  EXPECT_EQ(job->kind, 2);
  EXPECT_EQ(job->userFlag, 1);
  // AddJobFile sets no event and shows nothing, unlike AddJob.
  EXPECT_EQ(host_.eventSets, 0);
  EXPECT_EQ(host_.shown, 0);
  EXPECT_EQ(LogCount("FreeParsedJob freed"), 1);

  // A name that is neither .xml nor .job is refused, and so is a null one.
  EXPECT_EQ(jobs_.AddJobFile(L"C:\\in\\book.txt", L""), 0);
  EXPECT_EQ(jobs_.AddJobFile(nullptr, L""), 0);
}

// Eight entries per case: one running, one user job, three waiting a.ps entries with one of them
// upper-cased, then C:\IN2\x.ps, readme2.doc and sub\b.ps.
TEST_F(JobQueueTest, RemovalTakesOnlyWaitingEntriesOfThePath) {
  struct Case {
    const char* name;
    const wchar_t* path;
    int user;
    int result;
    std::vector<std::wstring> left;
  } cases[] = {
      {"a file: the first waiting entry of exactly that source", L"C:\\in\\a.ps", 0, 1,
       {L"C:\\in\\a.ps", L"C:\\in\\a.ps", L"C:\\IN\\A.PS", L"C:\\in\\a.ps", L"C:\\IN2\\x.ps", L"C:\\in\\readme2.doc",
        L"C:\\in\\sub\\b.ps"}},
      {"a folder: every entry below it, case ignored", L"C:\\in", 0, 1,
       {L"C:\\in\\a.ps", L"C:\\in\\a.ps", L"C:\\IN2\\x.ps"}},
      {"a name without extension is a folder", L"C:\\in\\readme", 0, 1,
       {L"C:\\in\\a.ps", L"C:\\in\\a.ps", L"C:\\in\\a.ps", L"C:\\IN\\A.PS", L"C:\\in\\a.ps", L"C:\\IN2\\x.ps",
        L"C:\\in\\readme2.doc", L"C:\\in\\sub\\b.ps"}},
      {"another user flag", L"C:\\in\\sub\\b.ps", 1, 1,
       {L"C:\\in\\a.ps", L"C:\\in\\a.ps", L"C:\\in\\a.ps", L"C:\\IN\\A.PS", L"C:\\in\\a.ps", L"C:\\IN2\\x.ps",
        L"C:\\in\\readme2.doc", L"C:\\in\\sub\\b.ps"}},
      {"an absent path", L"", 0, 0,
       {L"C:\\in\\a.ps", L"C:\\in\\a.ps", L"C:\\in\\a.ps", L"C:\\IN\\A.PS", L"C:\\in\\a.ps", L"C:\\IN2\\x.ps",
        L"C:\\in\\readme2.doc", L"C:\\in\\sub\\b.ps"}},
  };
  // Each case fills the list afresh, so no case sees the result of another.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The running entry and the user entry are never taken by a removal with flag 0.
    host_.waiting.Add(Entry(L"C:\\in\\a.ps", 0, 1));  // running
    host_.waiting.Add(Entry(L"C:\\in\\a.ps", 1));     // user job
    host_.waiting.Add(Entry(L"C:\\in\\a.ps", 0));
    host_.waiting.Add(Entry(L"C:\\IN\\A.PS", 0));
    host_.waiting.Add(Entry(L"C:\\in\\a.ps", 0));
    host_.waiting.Add(Entry(L"C:\\IN2\\x.ps", 0));
    host_.waiting.Add(Entry(L"C:\\in\\readme2.doc", 0));
    host_.waiting.Add(Entry(L"C:\\in\\sub\\b.ps", 0));
    // An empty path gives 0. A flag with no matching entry still gives 1 and leaves the list
    // unchanged.
    EXPECT_EQ(jobs_.RemoveJob(c.path, c.user), c.result);
    EXPECT_EQ(Sources(host_.waiting), c.left);
    for (int i = 0; i < host_.waiting.GetSize(); ++i) delete static_cast<CQueuedJob*>(host_.waiting.GetAt(i));
    host_.waiting.RemoveAll();
  }
  // A null path counts as absent.
  EXPECT_EQ(jobs_.RemoveJob(nullptr, 0), 0);
}

TEST_F(JobQueueTest, RemovalDeletesOnlyJobFilesOfTheWorkFolderAndRemovesRows) {
  // AddJob writes this entry's job file into JobFolder.
  ASSERT_EQ(jobs_.AddJob(L"C:\\in\\a.ps", L"D:\\out\\a.lum", nullptr, nullptr, nullptr, 0, 0), 1);
  std::wstring written = static_cast<CQueuedJob*>(host_.waiting.GetAt(0))->jobFile;
  std::wstring saved = SaveJob(L"mine.job", Description(L"C:\\in\\b.doc", L"D:\\out\\b.lum"), 1, false);
  ASSERT_EQ(jobs_.AddJob(saved.c_str(), L"D:\\out\\b.lum", nullptr, nullptr, nullptr, 0, 0), 1);
  ASSERT_TRUE(FileExists(written));

  // Removing the entry also deletes the job file AddJob wrote.
  EXPECT_EQ(jobs_.RemoveJob(L"C:\\in\\a.ps", 0), 1);
  EXPECT_FALSE(FileExists(written));
  // Removal by folder takes the saved job's entry too, but leaves its file alone.
  EXPECT_EQ(jobs_.RemoveJob(L"C:\\in", 0), 1);
  EXPECT_EQ(host_.waiting.GetSize(), 0);
  EXPECT_TRUE(FileExists(saved)) << "a saved job in a watched folder is the user's file";
  // Rows are removed in the order of removal, with the paths as RemoveJob passes them.
  EXPECT_EQ(host_.removedRows, (std::vector<std::wstring>{L"C:\\in\\a.ps", L"C:\\IN\\B.DOC"}));

  // Without a monitor, adding and removing still change the list.
  host_.withMonitor = false;  // no monitor: its calls are skipped
  ASSERT_EQ(jobs_.AddJob(L"C:\\in\\c.ps", L"D:\\out\\c.lum", nullptr, nullptr, nullptr, 0, 0), 1);
  EXPECT_EQ(jobs_.RemoveJob(L"C:\\in\\c.ps", 0), 1);
  EXPECT_EQ(host_.waiting.GetSize(), 0);
}

// Four threads on one list: the submitter inserts user jobs at the front, the appender appends
// watch entries, the remover takes watch entries and the executor takes user jobs. Each entry must
// end up in exactly one place.
TEST_F(JobQueueTest, FourThreadsAccountForEveryEntryOnce) {
  const int kRounds = 1500;
  CPtrArray finished;
  std::atomic<bool> producing{true};

  std::thread submitter([&] {
    for (int i = 0; i < kRounds; ++i) {
      CQueuedJob* job = Entry(L"C:\\user\\u.doc", 1);
      while (host_.IsMovingJob()) Sleep(0);
      // The busy flag is raised around the insertion and the executor waits while it is up.
      manager_.SetBusy(true);
      {
        CJobListGuard guard(host_.lock);
        // Inserted at the front, as a submission does.
        host_.waiting.InsertAt(0, job);
      }
      manager_.SetBusy(false);
    }
  });
  // Alternates between two folders, so both the file removal and the folder removal have work to
  // do.
  std::thread appender([&] {
    for (int i = 0; i < kRounds; ++i) {
      CQueuedJob* job = Entry(i % 2 ? L"C:\\watch\\w.ps" : L"C:\\watch\\sub\\w.ps", 0);
      CJobListGuard guard(host_.lock);
      host_.waiting.Add(job);
    }
  });
  // One more pass of both removals follows after production ends.
  std::thread remover([&] {
    // The only caller of RemoveQueueRow: each removed entry leaves one row.
    for (bool last = false; !last;) {
      // `producing` is read before removing, so the pass after the producers stop still runs.
      last = !producing;
      jobs_.RemoveJob(L"C:\\watch\\w.ps", 0);
      jobs_.RemoveJob(L"C:\\watch\\sub", 0);
      Sleep(0);
    }
  });
  // Takes the first waiting user job. Its loop ends only when a pass takes nothing after
  // production has ended.
  std::thread executor([&] {
    for (;;) {
      while (manager_.IsBusy()) Sleep(0);
      // Raised while the executor holds entries, so the submitter pauses.
      host_.moving = 1;
      bool took = false;
      {
        CJobListGuard guard(host_.lock);
        for (int i = 0; i < host_.waiting.GetSize(); ++i) {
          CQueuedJob* job = static_cast<CQueuedJob*>(host_.waiting.GetAt(i));
          // Only user jobs that are not running are moved to `finished`.
          if (job->userFlag == 1 && !job->running) {
            host_.waiting.RemoveAt(i);
            finished.Add(job);
            took = true;
            break;
          }
        }
      }
      host_.moving = 0;
      // producing becomes false only after the submitter has joined, so no user job comes after
      // this last empty pass.
      if (!took && !producing) break;
      if (!took) Sleep(0);
    }
  });
  submitter.join();
  appender.join();
  // Set after both producers have joined, so the remover's final pass and the executor's end see
  // every entry.
  producing = false;
  remover.join();
  executor.join();

  // Whatever the remover did not reach is still waiting; nothing twice.
  std::set<void*> seen;
  // Each pointer goes into `seen` once; a duplicate fails the insert.
  int userWaiting = 0;
  for (int i = 0; i < host_.waiting.GetSize(); ++i) {
    EXPECT_TRUE(seen.insert(host_.waiting.GetAt(i)).second);
    userWaiting += static_cast<CQueuedJob*>(host_.waiting.GetAt(i))->userFlag;
  }
  for (int i = 0; i < finished.GetSize(); ++i) {
    EXPECT_TRUE(seen.insert(finished.GetAt(i)).second);
    EXPECT_EQ(static_cast<CQueuedJob*>(finished.GetAt(i))->userFlag, 1);
  }
  // Every submitted user job either finished or still waits.
  EXPECT_EQ(finished.GetSize() + userWaiting, kRounds);
  const int watchWaiting = host_.waiting.GetSize() - userWaiting;
  // Every appended watch entry either still waits or left exactly one removed row.
  EXPECT_EQ(watchWaiting + static_cast<int>(host_.removedRows.size()), kRounds);
  // The finished entries are not in host_.waiting, so the host destructor would not free them.
  for (int i = 0; i < finished.GetSize(); ++i) delete static_cast<CQueuedJob*>(finished.GetAt(i));
}

}  // namespace
