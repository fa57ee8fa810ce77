/*
 * Samples, while a job is active, the free KB on the program's drive and on the job's output
 * drive. BeginJob and EndJob set and reset a manual-reset job event that gates the loop. An
 * auto-reset wake event paces each sample. RequestStop sets both events so Run can see the stop
 * flag and return. A failed wait posts a loaded message and ends Run.
 */
#include "DiskSpaceThread.h"

#include <memory>

#include "EngineCallbacks.h"
#include "TextConvert.h"

namespace {

const unsigned kIdsDiskWaitFailed = 269;

void PostWaitFailure() {
  CString text;
  text.LoadString(kIdsDiskWaitFailed);
  std::unique_ptr<char[]> ansi(WideToAnsi(text));
  if (ansi) EngineMessageCallback(ansi.get(), 3);
}

// The drive of a path: up to and including the first ':', then '\'.
CString DriveRoot(const CString& path) {
  // A path with no ':' yields an empty root, and Run then skips sampling that drive.
  int colon = path.Find(L':');
  if (colon < 0) return CString();
  return path.Left(colon + 1) + L"\\";
}

}  // namespace

ULONGLONG SampleFreeKb(const wchar_t* root) {
  DWORD sectors = 0, bytes = 0, freeClusters = 0, clusters = 0;
  if (!GetDiskFreeSpaceW(root, &sectors, &bytes, &freeClusters, &clusters)) return 0;
  ULONGLONG perCluster = static_cast<ULONGLONG>(sectors) * bytes;
  // Above 1024 free clusters the count is divided before multiplying: 2048 clusters of 4096 bytes
  // give 2*4096 = 8192 KB; 512 such clusters give 512*4096/1024 = 2048 KB.
  if (freeClusters > 1024) return (freeClusters / 1024) * perCluster;
  return freeClusters * perCluster / 1024;
}

CCheckDiskSpaceThread::CCheckDiskSpaceThread()
    : wakeEvent_(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      jobEvent_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      sampler_(&SampleFreeKb) {
  InitializeCriticalSection(&pathLock_);
  wchar_t own[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, own, MAX_PATH);
  programPath_ = own;
}

CCheckDiskSpaceThread::~CCheckDiskSpaceThread() {
  if (wakeEvent_) CloseHandle(wakeEvent_);
  if (jobEvent_) CloseHandle(jobEvent_);
  DeleteCriticalSection(&pathLock_);
}

void CCheckDiskSpaceThread::BeginJob(const wchar_t* outputPath) {
  EnterCriticalSection(&pathLock_);
  outputPath_ = outputPath ? outputPath : L"";
  LeaveCriticalSection(&pathLock_);
  SetEvent(jobEvent_);
}

void CCheckDiskSpaceThread::EndJob() {
  ResetEvent(jobEvent_);
  EnterCriticalSection(&pathLock_);
  outputPath_.Empty();
  LeaveCriticalSection(&pathLock_);
}

void CCheckDiskSpaceThread::RequestStop() {
  InterlockedExchange(&stop_, 1);
  SetEvent(wakeEvent_);
  SetEvent(jobEvent_);
}

CString CCheckDiskSpaceThread::OutputPath() {
  EnterCriticalSection(&pathLock_);
  CString path = outputPath_;
  LeaveCriticalSection(&pathLock_);
  return path;
}

DWORD CCheckDiskSpaceThread::Run() {
  for (;;) {
    if (WaitForSingleObject(jobEvent_, INFINITE) == WAIT_FAILED) {
      PostWaitFailure();
      return 0;
    }
    // Nothing but RequestStop sets the wake event, so this wait normally times out after sampleMs_
    // and acts as the sampling interval.
    DWORD waited = WaitForSingleObject(wakeEvent_, sampleMs_);
    if (stop_) return 0;
    if (waited == WAIT_FAILED) {
      PostWaitFailure();
      return 0;
    }
    // The job may have ended during the wait: sample only while it runs.
    if (WaitForSingleObject(jobEvent_, 0) != WAIT_OBJECT_0) continue;
    CString root = DriveRoot(programPath_);
    if (!root.IsEmpty()) programFreeKb_ = sampler_(root);
    // The output path is read through the locked copy because BeginJob and EndJob change it from
    // other threads.
    CString outputRoot = DriveRoot(OutputPath());
    if (!outputRoot.IsEmpty()) outputFreeKb_ = sampler_(outputRoot);
  }
}
