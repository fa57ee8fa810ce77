// CKivResultDlg: the job monitor page of the main window (child dialog from
// template 242 of the resource library). One row per queued job with its
// state icon, the running job's percentage, clock, remaining time and page
// counter, a counters summary and a log pane; the user pauses, resumes,
// removes and opens jobs there.
//
// Threads: every public operation may be called from any thread. Calls from
// other threads run on the page's thread (CallOnWindowThread), so the
// controls, the counters, the current job and the timers are only touched
// there. WM_USER+1 (log line: wParam the type, lParam a wide line) and
// WM_USER+2 (lParam a JobProgressRecord, copied) arrive by SendMessage.
//
// Ownership: rows show CQueuedJob entries of the queue's lists and never own
// them; removing a waiting or paused row takes its entry out of the waiting
// list (under the list lock) and deletes it. The entry that the execution
// thread runs is held from SetCurrentJob(job) until SetCurrentJob(null):
// its row is never removed meanwhile, even when paused.
#pragma once

#include <windows.h>

#include <functional>
#include <vector>

#include "Controls.h"
#include "JobQueue.h"
#include "JobRun.h"
#include "KivDynamicButton.h"
#include "KivJobQueueListCtrl.h"
#include "KivPageDlg.h"
#include "MonitorPageHost.h"
#include "RichEditCtrl.h"
#include "TranStatic.h"
constexpr UINT kLogLineMessage = WM_USER + 1;
constexpr UINT kProgressMessage = WM_USER + 2;

// Row states, which are also the rows' icon indexes.
enum JobRowState { kRowWaiting = 0, kRowRunning = 1, kRowDone = 2, kRowFailed = 3, kRowPaused = 4 };

class CKivResultDlg : public CKivPageDlg, public IJobRunMonitor {
 public:
  // host: the main window's side (null: as without a main window); app: the
  // application's side (null: the application object).
  explicit CKivResultDlg(IMonitorPageHost* host, IMonitorAppSide* app = nullptr);
  ~CKivResultDlg();

  // Creates the page hidden inside parent (rich edit loaded first).
  bool Create(HWND parent);
  bool DestroyWindow();
  // Shows or hides the page; showing moves the dialog focus to the list.
  void ShowPage(BOOL show);

  // The queue's side (IJobMonitor) and the execution thread's side.
  IJobMonitor* GetJobMonitor() { return &queueSide_; }
  IJobRunMonitor* GetJobRunMonitor() { return this; }

  // IJobRunMonitor
  void SetCurrentJob(CQueuedJob* job) override;
  void OnJobStart() override;
  void FinishJobProgress(int result) override;
  void OnJobEnd(int ok) override;
  void ResetProgress() override;
  void ClearStatusText() override;
  bool IsCurrentJobPaused() override;
  // The page count of the running job's source while the job runner runs, else 0.
  void SetTotalPages(int pages);

  // Rows of the queue.
  void AddQueueRow(CQueuedJob* job);
  // The row of an entry the queue took out (waiting or paused): 0 for an
  // empty path, else 1 (also when no such row has the path).
  int RemoveQueueRow(const wchar_t* sourcePath);

  // For the main window's closing and start. StopRunningJob returns once the
  // execution thread has let go of the stopped entry (at most the let-go
  // wait): kept paused, or finished when its run succeeded all the same.
  int StopRunningJob();
  // Pauses the waiting rows (of the given jobs only, when given).
  int PauseWaitingJobs(const std::vector<CQueuedJob*>* only = nullptr);
  int CountPausedJobs();
  // The execution thread takes no job from HoldQueue until ReleaseQueue;
  // holds nest, the last release lets it go on. UI thread only.
  void HoldQueue();
  void ReleaseQueue();

  // The counters: succeeded, failed, waiting, paused.
  int GetSucceeded() const { return succeeded_; }
  int GetFailed() const { return failed_; }
  int GetWaiting() const { return waiting_; }
  int GetPaused() const { return paused_; }
  CKivJobQueueListCtrl& GetList() { return list_; }

  // Test settings: the two timers' intervals, the let-go wait of
  // StopRunningJob and the execution thread's events.
  void SetTimerIntervals(UINT tickMs, UINT clockMs) {
    tickMs_ = tickMs;
    clockMs_ = clockMs;
  }
  void SetLetGoWait(DWORD ms) { letGoWaitMs_ = ms; }
  void SetJobEventNames(const wchar_t* userEvent, const wchar_t* autoEvent) {
    userEventName_ = userEvent;
    autoEventName_ = autoEvent;
  }

  using CKivPageDlg::PreTranslateMessage;

 protected:
  BOOL OnInitDialog() override;
  bool OnCommand(WPARAM wParam, LPARAM lParam) override;
  bool OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void OnTimer(UINT_PTR id) override;
  HBRUSH OnCtlColor(HDC dc, HWND child, UINT kind) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // F1: the page's help topic, else the general one, over the page.
  void OpenHelp() override;
  // White under the picture the host gives.
  BOOL OnEraseBackground(HDC dc) override;

 private:
  class CQueueSide : public IJobMonitor {
   public:
    explicit CQueueSide(CKivResultDlg* page) : page_(page) {}
    void AddQueueRow(CQueuedJob* job) override { page_->AddQueueRow(job); }
    void RemoveQueueRow(const wchar_t* sourcePath) override { page_->RemoveQueueRow(sourcePath); }

   private:
    CKivResultDlg* page_;
  };

  // Runs call on the page's thread; nothing without a window.
  void OnPageThread(const std::function<void()>& call);

  LRESULT OnLogLine(int type, const wchar_t* line);
  LRESULT OnProgress(const JobProgressRecord* record);
  void InitControls();

  int FindRow(CQueuedJob* job);
  CQueuedJob* RowJob(int row) { return reinterpret_cast<CQueuedJob*>(list_.GetItemData(row)); }
  void SetRowState(int row, int state, const wchar_t* stateText);
  bool IsHeld(CQueuedJob* job) const { return job && job == currentJob_; }
  // job is in the waiting list (under the list lock).
  bool IsQueued(CQueuedJob* job);
  // After rows went: the list is drawn whole again.
  void RepaintList();
  bool IsStoppable(int row);
  bool CanPause(int row);
  void RefreshSummary();
  void UpdateButtons();
  CString ResultPath(int row);
  // The entry of job in the waiting list gets paused (and stops counting as running unless held).
  void MarkPaused(CQueuedJob* job, int paused);
  // Takes the calls of other threads until the execution thread lets go of
  // job, at most letGoWaitMs_.
  void WaitForLetGo(CQueuedJob* job);
  // Deletes row; a waiting or paused row also takes its entry out of the queue.
  void DeleteRow(int row);
  CString StringOf(UINT id);

  void OpenResult();
  void PauseSelected();
  void ResumeSelected();
  void RemoveSelected();
  void ClearList();
  void ShowResultInExplorer();
  void ShowSourceInExplorer();
  void ShowContextMenu();

  IMonitorPageHost* host_;
  IMonitorAppSide* app_;
  CAppMonitorSide appSide_;
  CQueueSide queueSide_{this};

  CKivJobQueueListCtrl list_;
  CProgressCtrl progress_;
  CRichEditCtrl log_;
  CTranStatic pageText_, remainingText_, summaryText_, captionText_;
  CKivDynamicButton pauseButton_, resumeButton_, openButton_;
  CImageList icons_;

  CQueuedJob* currentJob_ = nullptr;
  int succeeded_ = 0, failed_ = 0, waiting_ = 0, paused_ = 0;
  // HoldQueue calls not yet released.
  int holds_ = 0;
  float lastPercent_ = 0.0f;
  UINT_PTR tickTimer_ = 0, clockTimer_ = 0;
  long long startTime_ = 0;
  int totalPages_ = 0;
  UINT tickMs_ = 5000, clockMs_ = 1000;
  DWORD letGoWaitMs_ = 10000;
  CString userEventName_ = L"UserJobProcess";
  CString autoEventName_ = L"AutoJobProcess";
  HANDLE userEvent_ = nullptr, autoEvent_ = nullptr;
};
