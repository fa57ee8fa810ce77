// Room app: the top floor. The application object, the tray program, the
// load filter, message boxes and the crash filter hook. May use every other
// room of the core.
//
// CZelvoTavikApp: the workbench's application object. It decides whether the
// process may run (resource library, window class "Zelvo Tavik", single
// instance through the mutex "ZelvoTavik", tray program, estimator library),
// runs the main window, owns everything that lives for the whole run and
// takes it all down again at stop.
//
// Use: one instance; Run() is the program's body (InitInstance, then
// ExitInstance whatever InitInstance returned). The main window calls
// InitEnvironment from its initialisation and then SetMainDlg.
#pragma once

#include <windows.h>

#include "AppWindows.h"
#include "BatchSettings.h"
#include "ConverterLibrary.h"
#include "DayLog.h"
#include "DiskSpaceThread.h"
#include "ExecuteThread.h"
#include "InfoMessageHost.h"
#include "InfoWindowManage.h"
#include "InputFormats.h"
#include "JobQueue.h"
#include "JobQueueManage.h"
#include "JobRun.h"
#include "JobParameters.h"
#include "KivEstimateEngine.h"
#include "TavikContainers.h"
#include "TavikString.h"
#include "TemplateDialogs.h"
#include "WaitingJobs.h"
#include "ZelvoTavikOptions.h"

constexpr wchar_t kMainWindowClass[] = L"Zelvo Tavik";
constexpr wchar_t kSingleInstanceMutex[] = L"ZelvoTavik";
constexpr wchar_t kEstimatorLibrary[] = L"KivEstimateTimeAndProgress.dll";
// Set when a runnable job is queued; the execution thread waits on it.
constexpr wchar_t kUserJobEvent[] = L"UserJobProcess";

class CZelvoTavikApp : public IInfoMessageHost, public IJobQueueHost, public IJobRunHost, public IExecuteHost {
 public:
  CZelvoTavikApp();
  ~CZelvoTavikApp();
  CZelvoTavikApp(const CZelvoTavikApp&) = delete;
  CZelvoTavikApp& operator=(const CZelvoTavikApp&) = delete;

  // The one instance, or null.
  static CZelvoTavikApp* Get();

  // The program's body with the given main window; returns the exit code:
  // 0 after a run, 1 when the start was refused.
  int Run(MainWindowRunner runMainWindow);
  bool InitInstance();
  void ExitInstance();
  // True when the message was consumed.
  bool PreTranslateMessage(MSG* message);

  // Start-up phase 2, from the main window's initialisation; never fails.
  bool InitEnvironment();
  // Empties the work folder and its "JobXML\", but for the job files left
  // by LeaveJobFile.
  void RemoveTempFolders();

  CZelvoTavikOptions* GetOptions() { return &options_; }
  CString GetAppTitle() const { return title_; }
  CString GetAppFolder() const { return programFolder_; }
  CConverterLibrary* GetConverter() override { return converter_.HasConverter() ? &converter_ : nullptr; }
  CBatchSettings* GetBatchSettings() override { return batchSettings_; }
  CKivEstimateEngine* GetEstimateEngine() override { return estimator_; }
  int GetCurrentJobId() override { return currentJobId_; }
  bool IsNative64() const { return native64_; }
  // Layout values the main window computes once and the pages read: logical
  // pixels per inch and the two control-scaling factors.
  int GetDpi() const { return dpi_; }
  float GetLayoutFactorX() const { return layoutFactorX_; }
  float GetLayoutFactorY() const { return layoutFactorY_; }
  void SetLayoutValues(int dpi, float factorX, float factorY) {
    dpi_ = dpi;
    layoutFactorX_ = factorX;
    layoutFactorY_ = factorY;
  }
  // The process command line as the main window reads it; a test may set
  // its own text in its place.
  CString GetCommandLineText() const { return commandLineSet_ ? commandLine_ : CString(GetCommandLineW()); }
  void SetCommandLineText(const wchar_t* text) {
    commandLineSet_ = true;
    commandLine_ = text ? text : L"";
  }
  bool IsEnglishUi() const { return englishUi_; }
  COutput* GetDayLog() { return dayLog_ ? dayLog_->Get() : nullptr; }
  // "<path> <text of textId>" as a line of the day log, when it is open.
  void WriteDayLogLine(const wchar_t* path, unsigned textId);
  // A job file the close could not keep for the next start: the day log says
  // it is left where it is, so the stop's clean-up leaves it.
  void LeaveJobFile(const wchar_t* path);
  CDayLog* GetDayLogWriter() override { return dayLog_; }
  CInfoWindowManage* GetInfoWindowManage() override { return messages_; }
  // Walks of either list hold the job-list lock (CJobListGuard).
  CPtrArray* GetPendingJobs() override { return pendingJobs_; }
  CPtrArray* GetFinishedJobs() override { return finishedJobs_; }
  CJobListLock& GetJobListLock() override { return jobListLock_; }
  bool HasPendingJobs();
  CJobParameters* GetJobParameters() override { return jobParameters_; }
  IMainWindow* GetMainDlg() { return mainDlg_; }
  void SetMainDlg(IMainWindow* mainDlg);
  ISplashWindow* GetSplashWnd() { return splash_; }
  void SetSplashWnd(ISplashWindow* splash) { splash_ = splash; }
  HWND GetResultDlg() { return mainDlg_ ? mainDlg_->GetResultDlg() : nullptr; }
  void ShowJobMonitor() override;

  // The job queue (queue room): submission goes through the manager.
  CJobQueueManage* GetJobQueueManage() override { return jobQueue_; }
  IJobMonitor* GetJobMonitor() override { return mainDlg_ ? mainDlg_->GetJobMonitor() : nullptr; }
  int AddJob(const wchar_t* source, const wchar_t* output, const wchar_t* templateName, const wchar_t* destination,
             const wchar_t* subfolder, int userFlag, int packaged) {
    return waitingJobs_.AddJob(source, output, templateName, destination, subfolder, userFlag, packaged);
  }
  int AddJobFile(const wchar_t* jobFile, const wchar_t* dateText) { return waitingJobs_.AddJobFile(jobFile, dateText); }
  int RemoveJob(const wchar_t* path, int userFlag) { return waitingJobs_.RemoveJob(path, userFlag); }
  void MakeUniqueOutputName(wchar_t* path) { waitingJobs_.MakeUniqueOutputName(path); }
  void ClearOutputNames() { waitingJobs_.ClearOutputNames(); }
  // The execution thread's moving flag: set while it moves an entry between
  // the lists.
  bool IsMovingJob() override { return movingJob_ != 0; }
  void SetMovingJob(bool moving) override { InterlockedExchange(&movingJob_, moving ? 1 : 0); }
  void SetUserJobEvent() override;

  // The worker threads (started by InitEnvironment, stopped at stop) and the
  // execution thread's bridge to the job runner.
  IJobRunMonitor* GetJobRunMonitor() override { return mainDlg_ ? mainDlg_->GetJobRunMonitor() : nullptr; }
  int GetPageCount(const wchar_t* path) override;
  CString GetOwnFolder() override { return ownFolder_; }
  // The main window's job-runner report; no main window, no report.
  bool HasMainWindow() override { return mainDlg_ != nullptr; }
  void ResetRunnerResult() override {
    if (mainDlg_) mainDlg_->ResetRunnerResult();
  }
  bool HasRunnerResult() override { return mainDlg_ && mainDlg_->HasRunnerResult(); }
  int GetRunnerResult() override { return mainDlg_ ? mainDlg_->GetRunnerResult() : 0; }
  void ResetPageCounter() override {
    if (mainDlg_) mainDlg_->ResetPageCounter();
  }
  int RunJob(CQueuedJob* job, HWND window, int runNumber) override;
  CExecuteThread* GetExecuteThread() { return executeThread_; }
  // Ends both worker threads (a running job is asked to stop first); the
  // main window calls it before its job list goes. Stopped threads stay so.
  void StopWorkerThreads();
  // Test builds: queues the one-document jobs named by the environment
  // variable TAVIK_START_JOBS ("source|output|source|output..."), as the
  // convert page does; elsewhere nothing.
  void SubmitStartJobs();
  CCheckDiskSpaceThread* GetDiskSpaceThread() { return diskThread_; }

  // Input-format lists (built at the end of InitEnvironment, else by the
  // first accessor) and the input-type test.
  void BuildInputFormatLists() { inputFormats_.Build(programFolder_); }
  CString GetPrintedTypeMasks() { return inputFormats_.GetPrintedTypeMasks(); }
  CString GetInputTypeMasks() { return inputFormats_.GetInputTypeMasks(); }
  void GetPrintedExtensions(CStringList& list) { inputFormats_.GetPrintedExtensions(list); }
  void GetInputMaskList(CStringList& list) { inputFormats_.GetInputMaskList(list); }
  void GetOpenFilters(CStringList& list) { inputFormats_.GetOpenFilters(list); }
  void GetGroupOpenFilters(CStringList& list) { inputFormats_.GetGroupOpenFilters(list); }
  static bool IsInputType(const wchar_t* path) { return ::IsInputType(path); }

  // TavikUI's template managers; name is the caller's 128-character buffer
  // (in and out), type the packaged type 2, 3 or 4.
  void EditTemplates(wchar_t* name, int packaged) {
    templateDialogs_.EditTemplates(OwnLibraryPath(TAVIKUI_LIBRARY), GetConverter(), &options_, name, packaged);
  }
  void EditLumxTemplates(wchar_t* name, int packaged, int type) {
    templateDialogs_.EditLumxTemplates(OwnLibraryPath(TAVIKUI_LIBRARY), GetConverter(), &options_, name, packaged,
                                       type);
  }

  // IInfoMessageHost
  HWND GetSplashWindow() override;
  void SetShowMessages(int show) override;

 private:
  bool RegisterMainWindowClass();
  bool EnsureSingleInstance();
  bool LoadEstimator();
  void StartWorkerThreads();
  // Full path of a library in the program's own folder: optional libraries
  // are never looked up in the current directory.
  CString OwnLibraryPath(const wchar_t* name) const;
  void DeleteJobList(CPtrArray*& list);
  // The map's failure report: a line in the day log.
  static void ReportMapNotWritten(const wchar_t* mapPath);

  MainWindowRunner runMainWindow_ = nullptr;
  HMODULE tavikUi_ = nullptr;
  CTemplateDialogs templateDialogs_{&tavikUi_};
  CInputFormats inputFormats_;
  HMODULE estimatorModule_ = nullptr;
  HMODULE resources_ = nullptr;
  CConverterLibrary converter_;
  CZelvoTavikOptions options_;
  CString title_;
  CString programFolder_;
  CString ownFolder_;
  HRESULT comResult_ = E_FAIL;
  CJobParameters* jobParameters_ = nullptr;
  CBatchSettings* batchSettings_ = nullptr;
  CPtrArray* pendingJobs_ = nullptr;
  CPtrArray* finishedJobs_ = nullptr;
  CJobListLock jobListLock_;
  CJobQueueManage* jobQueue_ = nullptr;
  CWaitingJobs waitingJobs_{this};
  volatile LONG movingJob_ = 0;
  HANDLE userJobEvent_ = nullptr;
  CExecuteThread* executeThread_ = nullptr;
  CCheckDiskSpaceThread* diskThread_ = nullptr;
  CInfoWindowManage* messages_ = nullptr;
  CDayLog* dayLog_ = nullptr;
  ISplashWindow* splash_ = nullptr;
  IMainWindow* mainDlg_ = nullptr;
  HANDLE mutex_ = nullptr;
  CKivEstimateEngine* estimator_ = nullptr;
  PFN_CreateEstimateEngine createEstimator_ = nullptr;
  PFN_ReleaseEstimateEngine releaseEstimator_ = nullptr;
  bool englishUi_ = false;
  bool native64_ = false;
  int currentJobId_ = 19999;
  int dpi_ = 96;
  float layoutFactorX_ = 0.0f;
  float layoutFactorY_ = 0.0f;
  bool commandLineSet_ = false;
  CString commandLine_;
  ULONG_PTR gdiplusToken_ = 0;
  bool mutexOwner_ = false;
  CStringArray leftJobFiles_;
  // [FileHistory] is written back only when it was read at this start, so a
  // start that failed early leaves the stored values alone.
  bool fileHistoryRead_ = false;
};
