// CJobProcess: runs one queued job on the execution thread. Prepare copies
// the job's job file to where the converter reads it, Run brackets the road
// with "Start Job"/"End Job" and the day-log entries, Dispatch picks the road
// by the output type, Finish cleans the work folder.
//
// Result codes: 0 success; -1 no job monitor, or an output type no road
// knows; 3502 an input or output check failed (or the job could not be
// prepared); 0x3000 the road gave 0 but an error was posted; other values
// come from the converter.
#pragma once

#include <windows.h>

#include "DiskSpaceThread.h"
#include "JobRun.h"
#include "TavikString.h"

const int kResultCheckFailed = 3502;
const int kResultErrorPosted = 0x3000;

class CJobProcess {
 public:
  explicit CJobProcess(IJobRunHost* host);
  virtual ~CJobProcess() = default;
  CJobProcess(const CJobProcess&) = delete;
  CJobProcess& operator=(const CJobProcess&) = delete;

  // 1 when the job file was copied to "ParamTPL\LastJob.job" and then to
  // "ParamTPL\JobConv.xml".
  int Prepare(CQueuedJob* job);
  int Run(int runNumber);
  // Run's frame around a failed preparation: the job fails with 3502.
  int RunUnprepared(int runNumber);
  int Dispatch(int runNumber);
  void Finish(int result, int paused);

  const CString& GetWorkFolder() const { return workFolder_; }
  const CString& GetJobConvPath() const { return jobConvFile_; }
  const CString& GetLastJobPath() const { return lastJobFile_; }

 private:
  int RunFramed(int runNumber, bool prepared);
  void CleanWorkFiles();
  // The source of a job from a watched folder, after the job: deleted or
  // moved as [SrcFileMoveInformation] of SysData\AutoConvert.ini says
  // (SourceFile.cpp). `destination` is a folder without or with a trailing
  // backslash, or empty.
  void HandleSourceFile(int result);
  void MoveSourceFile(const CString& destination);
  void MoveSourceToErrorFolder(const CString& destination);
  void WriteStartEntry(COutput* log, const SYSTEMTIME& start);
  void WriteEndEntry(COutput* log, bool ok, DWORD elapsedMs);
  CString KindText() const;

  IJobRunHost* host_;
  CQueuedJob* job_ = nullptr;
  CString workFolder_;
  CString jobConvFile_;
  CString lastJobFile_;
};

// One job from the execution thread: preparation, run, finish, and the
// per-job log deleted after success. -1 for a null job.
int RunQueuedJob(IJobRunHost* host, CCheckDiskSpaceThread* disk, CQueuedJob* job, int runNumber);

// Posts a text of the workbench as a job message of the given type.
void PostJobText(const wchar_t* text, int type);
void PostJobString(unsigned id, int type);
