// CPlainJobList: the main window's plain job list, standing in for the job
// monitor page until that page exists. One row per queued entry with its
// state and result, the running entry's percentage, and below the rows the
// message lines of the running job.
//
// Threads: the queue and the execution thread call the operations below
// from any thread; each is sent to the list's window and carried out on the
// user-interface thread, so a caller returns once the window has handled it.
// After the window is gone the operations do nothing. WM_USER+1 (a message
// line, wParam its type) and WM_USER+2 (a JobProgressRecord) are sent to
// GetHwnd() by the converter's callbacks.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "JobQueue.h"
#include "JobRun.h"
#include "Wnd.h"

class CPlainJobList : public CWnd, public IJobMonitor, public IJobRunMonitor {
 public:
  CPlainJobList() = default;
  ~CPlainJobList() override;

  // A child window of parent covering rect.
  bool Create(HWND parent, const RECT& rect, UINT id);
  HWND GetHwnd() const { return m_hWnd; }

  // IJobMonitor
  void AddQueueRow(CQueuedJob* job) override;
  void RemoveQueueRow(const wchar_t* sourcePath) override;
  // IJobRunMonitor
  void SetCurrentJob(CQueuedJob* job) override;
  void OnJobStart() override;
  void FinishJobProgress(int result) override;
  void OnJobEnd(int ok) override;
  void ResetProgress() override;
  void ClearStatusText() override;
  bool IsCurrentJobPaused() override;

  // What the window shows, for the user-interface thread.
  int GetRowCount() const { return static_cast<int>(rows_.size()); }
  std::wstring GetRowText(int row) const;
  const std::vector<std::wstring>& GetLines() const { return lines_; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  enum State { kWaiting, kRunning, kSucceeded, kFailed, kPaused };
  struct Row {
    CQueuedJob* job;
    std::wstring source;
    std::wstring output;
    State state;
    bool hasResult;
    int result;
    int percent;
  };

  // Runs operation with argument on the window's thread.
  void Send(int operation, LPARAM argument);
  void Carry(int operation, LPARAM argument);
  Row* CurrentRow();
  void ShowRow(int index);
  void AddLine(int type, const wchar_t* line);

  HWND rowList_ = nullptr;
  HWND lineList_ = nullptr;
  std::vector<Row> rows_;
  std::vector<std::wstring> lines_;
  CQueuedJob* current_ = nullptr;
};
