/*
 * Forwards each IMonitorAppSide query to the object from CZelvoTavikApp::Get(). With no
 * application object it answers null, an empty folder, or spare_.
 */
#include "MonitorPageHost.h"

#include "ZelvoTavikApp.h"

CJobParameters* CAppMonitorSide::GetJobParameters() {
  CZelvoTavikApp* app = CZelvoTavikApp::Get();
  return app ? app->GetJobParameters() : nullptr;
}

CKivEstimateEngine* CAppMonitorSide::GetEstimateEngine() {
  CZelvoTavikApp* app = CZelvoTavikApp::Get();
  return app ? app->GetEstimateEngine() : nullptr;
}

CPtrArray* CAppMonitorSide::GetPendingJobs() {
  CZelvoTavikApp* app = CZelvoTavikApp::Get();
  return app ? app->GetPendingJobs() : nullptr;
}

CJobListLock& CAppMonitorSide::GetJobListLock() {
  CZelvoTavikApp* app = CZelvoTavikApp::Get();
  // A reference must refer to something, so the member spare_ stands in for the lock.
  return app ? app->GetJobListLock() : spare_;
}

CString CAppMonitorSide::GetAppFolder() {
  CZelvoTavikApp* app = CZelvoTavikApp::Get();
  return app ? app->GetAppFolder() : CString();
}
