// The source of a watch-folder job after the job: deleted, moved beside the
// output or into a chosen folder, or put into an "error" folder, as
// SysData\AutoConvert.ini says; and one document dropped into a watched
// folder, found by the watch library, queued and converted.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EngineCallbacks.h"
#include "JobProcess.h"
#include "JobQueueManage.h"
#include "ResourceHandle.h"
#include "TestInstallTree.h"
#include "TestQueueHost.h"
#include "WaitingJobs.h"
#include "test_support.h"

using namespace testsupport;

namespace {

// Serves as run host, run monitor, queue host and job monitor for CJobProcess and CJobQueueManage.
// Most calls do nothing or return null. Added and removed jobs go through jobs, which is built
// with this host, and pending jobs sit in waiting.
class CSourceHost : public IJobRunHost, public IJobRunMonitor, public CTestQueueHost, public IJobMonitor {
 public:
  ~CSourceHost() {
    // Jobs still pending when the host goes are deleted here. A job taken out by TakeFirst belongs
    // to its caller instead.
    for (int i = 0; i < waiting.GetSize(); ++i) delete static_cast<CQueuedJob*>(waiting.GetAt(i));
  }
  // IJobRunHost
  IJobRunMonitor* GetJobRunMonitor() override { return this; }
  CConverterLibrary* GetConverter() override { return converter; }
  CKivEstimateEngine* GetEstimateEngine() override { return nullptr; }
  CDayLog* GetDayLogWriter() override { return nullptr; }
  CInfoWindowManage* GetInfoWindowManage() override { return nullptr; }
  CJobParameters* GetJobParameters() override { return &current; }
  // Every path counts as one page.
  int GetPageCount(const wchar_t*) override { return 1; }
  // IJobRunMonitor
  void SetCurrentJob(CQueuedJob*) override {}
  void OnJobStart() override {}
  void FinishJobProgress(int) override {}
  void OnJobEnd(int) override {}
  void ResetProgress() override {}
  void ClearStatusText() override {}
  bool IsCurrentJobPaused() override { return false; }
  // IJobQueueHost
  CPtrArray* GetPendingJobs() override { return &waiting; }
  CBatchSettings* GetBatchSettings() override { return &batch; }
  CJobListLock& GetJobListLock() override { return lock; }
  IJobMonitor* GetJobMonitor() override { return this; }
  CJobQueueManage* GetJobQueueManage() override { return manager; }
  bool IsMovingJob() override { return false; }
  void SetUserJobEvent() override {}
  void ShowJobMonitor() override {}
  int AddJob(const wchar_t* source, const wchar_t* output, const wchar_t* templateName, const wchar_t* destination,
             const wchar_t* subfolder, int userFlag, int packaged) override {
    return jobs.AddJob(source, output, templateName, destination, subfolder, userFlag, packaged);
  }
  int RemoveJob(const wchar_t* path, int userFlag) override { return jobs.RemoveJob(path, userFlag); }
  void ClearOutputNames() override { jobs.ClearOutputNames(); }
  // IJobMonitor
  void AddQueueRow(CQueuedJob*) override {}
  void RemoveQueueRow(const wchar_t*) override {}

  // Takes the first pending job off waiting and passes ownership to the caller, or returns null
  // when none is pending. The removal runs under the same lock that GetJobListLock hands to the
  // queue code.
  CQueuedJob* TakeFirst() {
    CJobListGuard guard(lock);
    if (waiting.IsEmpty()) return nullptr;
    CQueuedJob* job = static_cast<CQueuedJob*>(waiting.GetAt(0));
    waiting.RemoveAt(0);
    return job;
  }

  CConverterLibrary* converter = nullptr;
  CJobParameters current;
  CPtrArray waiting;
  CBatchSettings batch;
  CJobListLock lock;
  CJobQueueManage* manager = nullptr;
  // Declared after waiting, batch and lock, so those members are built before jobs is built with
  // this.
  CWaitingJobs jobs{this};
};

class SourceFileTest : public ::testing::Test {
 protected:
  // Both test runs expect the job file of a plain document under work_ + "JobXML". The resource
  // library is registered for the code under test, and TearDown clears that handle before it frees
  // the module.
  void SetUp() override {
    work_ = sandbox_.temp.Path() + L"Tavik\\";
    CreateDirectoryW(work_.c_str(), nullptr);
    CreateDirectoryW((work_ + L"JobXML").c_str(), nullptr);
    resources_ = LoadLibraryW(L"LexpackEN.dll");
    TavikSetResourceHandle(resources_);
  }
  void TearDown() override {
    TavikSetResourceHandle(nullptr);
    if (resources_) FreeLibrary(resources_);
  }
  // The keys are written under the [SrcFileMoveInformation] header. The cases pass an empty string
  // to test the defaults.
  void Settings(const std::string& keys) {
    tree_.WriteUserFile(L"Sysdata\\AutoConvert.ini", "[SrcFileMoveInformation]\r\n" + keys);
  }
  // A job of the pair in -> out found at in\sub\a.doc: a document with its
  // job file in the work folder, or a saved job file in\sub\j.job.
  std::unique_ptr<CQueuedJob> WatchJob(bool savedJob) {
    std::unique_ptr<CQueuedJob> job(new CQueuedJob);
    job->userFlag = 0;
    job->sourceItems = new CJobSourceItem;
    wcscpy(job->sourceItems->sourcePath, (in_ / L"sub\\a.doc").c_str());
    job->targetItems = new CJobTargetItem;
    wcscpy(job->targetItems->outputPath, (out_ / L"sub\\a.lum").c_str());
    // The destination has no trailing backslash and the subfolder starts with one, so together
    // they give out_\sub. The output a.lum is written there.
    wcscpy(job->destinationFolder, NoBackslash(out_.Path()).c_str());
    wcscpy(job->subfolder, L"\\sub");
    // The sub folders must exist before the document and job file are written into them.
    CreateDirectoryW((in_ / L"sub").c_str(), nullptr);
    CreateDirectoryW((out_ / L"sub").c_str(), nullptr);
    WriteFileBytes(in_ / L"sub\\a.doc", "document");
    // A saved job keeps its job file beside the document in in_\sub, so j.job is the source that
    // gets moved. A plain job keeps it in the work folder.
    std::wstring jobFile = savedJob ? in_ / L"sub\\j.job" : work_ + L"JobXML\\a.doc.xml";
    WriteFileBytes(jobFile, "<Job/>");
    wcscpy(job->jobFile, jobFile.c_str());
    return job;
  }
  // Finish runs only after Prepare returns 1. On any other return, ASSERT_EQ leaves this helper
  // alone, and the calling test goes on.
  void RunFinish(CQueuedJob* job, int result, int paused = 0) {
    CJobProcess process(&host_);
    ASSERT_EQ(process.Prepare(job), 1);
    process.Finish(result, paused);
  }
  // Drops the last character, which is always a backslash for TempDir paths. For example,
  // "...\in\" becomes "...\in".
  static std::wstring NoBackslash(const std::wstring& folder) { return folder.substr(0, folder.size() - 1); }

  wbtest::CTestInstallTree tree_;
  TempDir in_, out_, keep_;
  StandinSandbox sandbox_;
  std::wstring work_;
  HMODULE resources_ = nullptr;
  CSourceHost host_;
};

// Each case passes 0 or 3502 to Finish. The cases expect 3502, and only 3502, to send the source
// into an "error" folder.
TEST_F(SourceFileTest, SourceIsDeletedOrMovedAsTheSettingsSay) {
  const std::wstring keep = NoBackslash(keep_.Path());
  // FolderName takes the folder without a trailing backslash. The fourth case adds one, and it
  // still expects keep_\sub\error.
  const std::string keepA = Narrow(keep);
  struct Case {
    const char* name;
    std::string keys;
    int result;
    bool savedJob;
    std::wstring whereAfter;  // empty: deleted
  } cases[] = {
      {"delete after success", "DeletePsFile=TRUE\r\n", 0, false, L""},
      {"move beside the output", "MovePsFile=TRUE\r\n", 0, false, out_ / L"sub\\a.doc"},
      {"move into the folder", "MoveToPosition=TRUE\r\nFolderName=" + keepA + "\r\n", 0, false,
       keep_ / L"sub\\a.doc"},
      {"failure with the folder: its error folder", "MoveToPosition=TRUE\r\nFolderName=" + keepA + "\\\r\n", 3502,
       false, keep_ / L"sub\\error\\a.doc"},
      {"failure, keep position", "KeepFilePos=TRUE\r\n", 3502, false, in_ / L"sub\\error\\a.doc"},
      {"failure, no keep position: beside the output", "KeepFilePos=FALSE\r\n", 3502, false,
       out_ / L"sub\\error\\a.doc"},
      {"defaults: success leaves it", "", 0, false, in_ / L"sub\\a.doc"},
      {"defaults: failure keeps the position", "", 3502, false, in_ / L"sub\\error\\a.doc"},
      {"WatchFolder sets moving into the folder", "WatchFolder=TRUE\r\nFolderName=" + keepA + "\r\n", 0, false,
       keep_ / L"sub\\a.doc"},
      {"WatchFolder: failure into the folder's error folder", "WatchFolder=TRUE\r\nFolderName=" + keepA + "\r\n", 3502,
       false, keep_ / L"sub\\error\\a.doc"},
      {"saved job: deleted", "DeletePsFile=TRUE\r\n", 0, true, L""},
      {"saved job: moved to its destination", "MovePsFile=TRUE\r\n", 0, true, out_ / L"sub\\j.job"},
      {"saved job: failure, keep position", "KeepFilePos=TRUE\r\n", 3502, true, in_ / L"sub\\error\\j.job"},
      {"saved job: failure beside the destination", "KeepFilePos=FALSE\r\n", 3502, true,
       out_ / L"sub\\error\\j.job"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Settings(c.keys);
    std::unique_ptr<CQueuedJob> job = WatchJob(c.savedJob);
    const std::wstring source = c.savedJob ? in_ / L"sub\\j.job" : in_ / L"sub\\a.doc";
    // The source is made read-only, so every case also checks that moving or deleting works on
    // such a file.
    SetFileAttributesW(source.c_str(), FILE_ATTRIBUTE_READONLY);
    RunFinish(job.get(), c.result);
    if (c.whereAfter.empty()) {
      EXPECT_FALSE(FileExists(source));
    } else {
      EXPECT_TRUE(FileExists(c.whereAfter));
      // When the source is expected to stay where it is, there is nothing to check for its
      // absence.
      if (c.whereAfter != source) {
        EXPECT_FALSE(FileExists(source));
      }
    }
    if (c.savedJob) {
      EXPECT_TRUE(FileExists(in_ / L"sub\\a.doc")) << "the documents of a saved job stay";
    }
    // Each possible place a file may have ended up is made writable again, because RemoveTree
    // could otherwise be blocked by a read-only file. The next case's WatchJob then builds the sub
    // folders again from scratch.
    for (const TempDir* dir : {&in_, &out_, &keep_}) {
      SetFileAttributesW((dir->Path() + L"sub\\a.doc").c_str(), FILE_ATTRIBUTE_NORMAL);
      SetFileAttributesW((dir->Path() + L"sub\\error\\a.doc").c_str(), FILE_ATTRIBUTE_NORMAL);
      SetFileAttributesW((dir->Path() + L"sub\\j.job").c_str(), FILE_ATTRIBUTE_NORMAL);
      SetFileAttributesW((dir->Path() + L"sub\\error\\j.job").c_str(), FILE_ATTRIBUTE_NORMAL);
      RemoveTree(dir->Path() + L"sub");
    }
  }
}

TEST_F(SourceFileTest, UserAndPausedJobsAreLeftAlone) {
  Settings("DeletePsFile=TRUE\r\nKeepFilePos=TRUE\r\n");
  std::unique_ptr<CQueuedJob> user = WatchJob(false);
  // userFlag 1 marks a user job, and DeletePsFile does not remove its source.
  user->userFlag = 1;
  RunFinish(user.get(), 0);
  EXPECT_TRUE(FileExists(in_ / L"sub\\a.doc"));
  std::unique_ptr<CQueuedJob> paused = WatchJob(false);
  // The paused flag is 1 and the result is a failure, yet no error folder is made and the source
  // stays in place.
  RunFinish(paused.get(), 3502, 1);
  EXPECT_TRUE(FileExists(in_ / L"sub\\a.doc"));
  EXPECT_FALSE(FileExists(in_ / L"sub\\error\\a.doc"));
}

TEST_F(SourceFileTest, MoveNeverLosesTheSource) {
  // The output lies beside the source under another case: the same file.
  Settings("MovePsFile=TRUE\r\n");
  std::unique_ptr<CQueuedJob> job = WatchJob(false);
  // "SUB" differs from "sub" only in case, so MovePsFile's folder beside the output is the
  // source's own folder. The move must not delete the only copy.
  std::wstring upper = in_ / L"SUB\\a.lum";
  wcscpy(job->targetItems->outputPath, upper.c_str());
  RunFinish(job.get(), 0);
  EXPECT_TRUE(FileExists(in_ / L"sub\\a.doc"));

  // The chosen folder is a file: the copy fails and the source stays.
  WriteFileBytes(keep_ / L"blocker", "file");
  // FolderName names a plain file, so no folder can be made under it.
  Settings("MoveToPosition=TRUE\r\nFolderName=" + Narrow(keep_ / L"blocker") + "\r\n");
  job = WatchJob(false);
  RunFinish(job.get(), 0);
  EXPECT_TRUE(FileExists(in_ / L"sub\\a.doc"));
}

TEST_F(SourceFileTest, DocumentDroppedIntoAWatchedFolderIsQueuedAndConverted) {
  // GetInputMask.list is set to *.doc, and Ferrywell reads that control file for its input mask.
  SetStandinControl(sandbox_.standins.Path(), L"Ferrywell", "GetInputMask.list", "*.doc");
  Settings("DeletePsFile=TRUE\r\n");
  CConverterLibrary converter;
  ASSERT_TRUE(converter.Load());
  host_.converter = &converter;
  // AddMapping hands the item to batch, which deletes it. The pairs array only borrows the same
  // pointer for BeginWatch and EndWatch.
  CDirTemplateItem* pair = new CDirTemplateItem;
  wcscpy(pair->Directory, NoBackslash(in_.Path()).c_str());
  wcscpy(pair->Destination, NoBackslash(out_.Path()).c_str());
  wcscpy(pair->Template, L"Default");
  host_.batch.AddMapping(pair);
  {
    CJobQueueManage manager(&host_);
    host_.manager = &manager;
    CPtrArray pairs;
    pairs.Add(pair);
    ASSERT_EQ(manager.BeginWatch(pairs), 1);

    TempDir elsewhere;
    WriteFileBytes(elsewhere / L"report.doc", std::string(2000, 'd'));
    // FALSE lets CopyFileW overwrite an existing report.doc. The document appears in the watched
    // folder all at once rather than being written there in pieces.
    ASSERT_TRUE(CopyFileW((elsewhere / L"report.doc").c_str(), (in_ / L"report.doc").c_str(), FALSE));
    std::unique_ptr<CQueuedJob> job;
    // The loop polls 300 times at 50 ms, which waits up to 15 seconds for the watch to queue the
    // job.
    for (int i = 0; i < 300 && !job; ++i) {
      Sleep(50);
      job.reset(host_.TakeFirst());
    }
    ASSERT_TRUE(job) << "the dropped document was not queued";
    // The output name is the destination folder plus the source name with its extension replaced
    // by .lum.
    EXPECT_EQ(std::wstring(job->targetItems->outputPath), out_ / L"report.lum");

    EXPECT_EQ(RunQueuedJob(&host_, nullptr, job.get(), 1), 0);
    bool converted = false;
    // Ferrywell logs "RunJob 1" only when it was asked to convert, so finding that line proves the
    // conversion ran.
    for (const std::string& line : StandinLog(sandbox_.standins.Path(), L"Ferrywell")) converted |= line == "RunJob 1";
    EXPECT_TRUE(converted);
    EXPECT_FALSE(FileExists(in_ / L"report.doc")) << "deleted after success";
    // The watch ends and host_.manager is cleared before the manager leaves scope, so the host
    // never holds a pointer to a destroyed manager. The converter is unloaded only after that.
    manager.EndWatch(pairs);
    host_.manager = nullptr;
  }
  converter.Unload();
}

}  // namespace
