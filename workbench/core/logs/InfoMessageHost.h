// What the message manager needs of the application: the splash window, the
// current-job record and the main window's show-messages flag. Every call may
// come from any thread.
#pragma once

#include <windows.h>

#include "JobParameters.h"

class IInfoMessageHost {
 public:
  virtual HWND GetSplashWindow() = 0;            // null when there is none
  virtual CJobParameters* GetJobParameters() = 0;  // null before start
  virtual void SetShowMessages(int show) = 0;

 protected:
  ~IInfoMessageHost() = default;
};
