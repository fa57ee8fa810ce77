// What the job monitor page (CKivResultDlg) asks of its surroundings: the
// main window's side (IMonitorPageHost) and the application object's side
// (IMonitorAppSide, by default CAppMonitorSide over the application object).
// Both are called on the page's own thread only.
#pragma once

#include <windows.h>

#include "JobParameters.h"
#include "JobQueue.h"
#include "KivEstimateEngine.h"
#include "TavikContainers.h"
#include "TavikString.h"
#include "UiSeams.h"

class IMonitorPageHost {
 public:
  // The main window's closing flag: set once its close command has started.
  virtual bool IsClosing() = 0;
  // The main window's background bitmap (not owned), drawn at the origin of
  // the page's parent's client area; null when there is none.
  virtual HBITMAP GetBackgroundBitmap() = 0;
  // The layout values that the main window computes once.
  virtual int GetDpi() { return UiSeams()->GetDpi(); }
  virtual float GetLayoutFactorX() { return 0.0f; }
  virtual float GetLayoutFactorY() { return 0.0f; }

 protected:
  ~IMonitorPageHost() = default;
};

class IMonitorAppSide {
 public:
  // The current-job record (source and output of the running entry); null
  // when there is none.
  virtual CJobParameters* GetJobParameters() = 0;
  virtual CKivEstimateEngine* GetEstimateEngine() = 0;  // null without one
  // The waiting list; walks and edits hold the list lock.
  virtual CPtrArray* GetPendingJobs() = 0;
  virtual CJobListLock& GetJobListLock() = 0;
  // The program folder with a trailing backslash (the help file lies below it).
  virtual CString GetAppFolder() = 0;

 protected:
  ~IMonitorAppSide() = default;
};

// IMonitorAppSide over the application object (CZelvoTavikApp::Get()).
class CAppMonitorSide : public IMonitorAppSide {
 public:
  CJobParameters* GetJobParameters() override;
  CKivEstimateEngine* GetEstimateEngine() override;
  CPtrArray* GetPendingJobs() override;
  CJobListLock& GetJobListLock() override;
  CString GetAppFolder() override;

 private:
  CJobListLock spare_;  // only without an application object
};
