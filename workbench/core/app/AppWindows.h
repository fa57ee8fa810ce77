// What the application object needs of the windows of the user interface:
// the main window and the splash window implement these.
#pragma once

#include <windows.h>

#include "JobQueue.h"
#include "JobRun.h"

class ISplashWindow {
 public:
  virtual HWND GetHwnd() = 0;
  // True when the splash window consumed the message.
  virtual bool FilterAppMessage(MSG* message) = 0;

 protected:
  ~ISplashWindow() = default;
};

class IMainWindow {
 public:
  virtual HWND GetHwnd() = 0;
  virtual ISplashWindow* GetSplashWnd() = 0;  // null once the splash is gone
  virtual HWND GetResultDlg() = 0;            // the job monitor page, or null
  virtual void ShowResultPage() = 0;
  virtual void SetShowMessages(int show) = 0;
  virtual bool PreTranslateMessage(MSG* message) = 0;
  // The job monitor page's queue operations; null while there is none.
  virtual IJobMonitor* GetJobMonitor() { return nullptr; }
  // The job monitor page's side of the running job; null while there is none.
  virtual IJobRunMonitor* GetJobRunMonitor() { return nullptr; }
  // What the job runner program reported through WM_COPYDATA for the job in
  // progress. Without a report, "Message.ini" decides the job's result.
  virtual void ResetRunnerResult() {}
  virtual bool HasRunnerResult() { return false; }
  virtual int GetRunnerResult() { return 0; }
  // Pages reported done by another process for the job in progress.
  virtual void ResetPageCounter() {}

 protected:
  ~IMainWindow() = default;
};

// Creates the main window behind the given splash window (may be null) and
// runs it modally; returns when it is closed and its window is gone. The
// user-interface library provides it to the application object.
typedef void (*MainWindowRunner)(ISplashWindow* splash);
