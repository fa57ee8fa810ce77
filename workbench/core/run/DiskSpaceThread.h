// CCheckDiskSpaceThread: samples the free space of the program's drive and of
// the running job's output drive every few seconds while a job runs; idle
// between jobs. The samples are kept for whoever wants to show them.
#pragma once

#include <windows.h>

#include <functional>

#include "WorkerThread.h"

class CCheckDiskSpaceThread : public CQuorl_WorkerThread {
 public:
  // Free space in KB of the drive whose root is given ("C:\").
  using Sampler = std::function<ULONGLONG(const wchar_t* root)>;

  CCheckDiskSpaceThread();
  ~CCheckDiskSpaceThread() override;

  DWORD Run() override;

  // Job start: the output path and the job event; job end: both cleared.
  void BeginJob(const wchar_t* outputPath);
  void EndJob();
  // Program end: the stop flag and the wake event.
  void RequestStop();

  void SetSampler(Sampler sampler) { sampler_ = std::move(sampler); }
  void SetSampleInterval(DWORD ms) { sampleMs_ = ms; }
  void SetProgramPath(const wchar_t* path) { programPath_ = path; }
  ULONGLONG GetProgramDriveFreeKb() const { return programFreeKb_; }
  ULONGLONG GetOutputDriveFreeKb() const { return outputFreeKb_; }

  HANDLE GetJobEvent() const { return jobEvent_; }

 private:
  CString OutputPath();

  HANDLE wakeEvent_;
  HANDLE jobEvent_;
  CRITICAL_SECTION pathLock_;
  CString outputPath_;
  volatile LONG stop_ = 0;
  Sampler sampler_;
  DWORD sampleMs_ = 3000;
  CString programPath_;
  volatile ULONGLONG programFreeKb_ = 0;
  volatile ULONGLONG outputFreeKb_ = 0;
};

// Free KB of a drive root; 0 when it cannot be read.
ULONGLONG SampleFreeKb(const wchar_t* root);
