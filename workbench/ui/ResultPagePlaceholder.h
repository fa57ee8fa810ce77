// CResultPagePlaceholder: the job monitor slot of the main window (page 4)
// until the job monitor page exists. A child window with one list: a line per
// queued entry, the running job's state and the message lines it receives
// (WM_USER+1, answered 1; WM_USER+2 progress is answered 1 and counted).
//
// Threads: the queue and the execution thread call the row and job
// operations from any thread; each is carried to the window's thread by
// SendMessage. After the window is gone they do nothing.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "JobQueue.h"
#include "JobRun.h"
#include "PlaceholderPage.h"
#include "Wnd.h"

class CResultPagePlaceholder : public CWnd, public IJobMonitor, public IJobRunMonitor {
 public:
  bool CreatePage(HWND parent);
  void ShowPage(int show);
  HWND GetHwnd() const { return m_hWnd; }

  // The close command's and the start question's operations on the queue:
  // the running entry is stopped, every waiting entry that is not running is
  // paused, and the paused ones are counted.
  void StopRunningJob();
  void PauseWaitingJobs();
  int CountPausedJobs();

  // IJobMonitor
  void AddQueueRow(CQueuedJob* job) override;
  void RemoveQueueRow(const wchar_t* sourcePath) override;
  // IJobRunMonitor
  void SetCurrentJob(CQueuedJob* job) override;
  void OnJobStart() override;
  void FinishJobProgress(int result) override;
  void OnJobEnd(int ok) override;
  void ResetProgress() override {}
  void ClearStatusText() override {}
  bool IsCurrentJobPaused() override { return false; }

  // The lines the list shows, for the window's thread.
  std::vector<std::wstring> GetLines() const;
  int GetProgressCount() const { return progressCount_; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void AddLine(const std::wstring& line);

  HWND list_ = nullptr;
  CQueuedJob* current_ = nullptr;
  int progressCount_ = 0;
};
