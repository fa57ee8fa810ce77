// CJobProcess: runs one queued job on the execution thread. Prepare copies
// the job's job file to where the converter reads it, Run brackets the road
// with "Start Job"/"End Job" and the day-log entries, Dispatch picks the road
// by the output type, Finish cleans the work folder.
//
// Result codes: 0 success; -1 no job monitor or main window, an output type
// or packaged job kind no road knows, no usable source after the PostScript
// step, nothing to merge, or the job runner program's failure; 3501 the
// PostScript step printed nothing; 3502 an input or output check failed (or
// the job could not be prepared); 0x3000 the road gave 0 but an error was
// posted; other values come from the converter, the job runner or LUMXCore.
#pragma once

#include <windows.h>

#include <set>
#include <string>

#include "DiskSpaceThread.h"
#include "JobRun.h"
#include "LumxConvertJob.h"
#include "OutsideCall.h"
#include "TavikString.h"

const int kResultNothingPrinted = 3501;
const int kResultCheckFailed = 3502;
const int kResultErrorPosted = 0x3000;

// Docsifter's export: writes the document information of a Word document;
// non-zero on success.
typedef int32_t(OUTSIDE_CALL* ExtractWordInfoFn)(CKivEstimateEngine* estimator, const wchar_t* document,
                                                  const wchar_t* infoFile, int32_t zero, int32_t templateWord);

class CJobProcess {
 public:
  explicit CJobProcess(IJobRunHost* host);
  virtual ~CJobProcess();
  CJobProcess(const CJobProcess&) = delete;
  CJobProcess& operator=(const CJobProcess&) = delete;

  // 1 when the job file was copied to "ParamTPL\LastJob.job" and then to
  // "ParamTPL\JobConv.xml".
  int Prepare(CQueuedJob* job);
  int Run(int runNumber);
  // Run's frame around a failed preparation: the job fails with 3502.
  int RunUnprepared(int runNumber);
  // Run's frame around a job that must not run: reason is posted as an
  // error and the job fails with 3502. Nothing is prepared or cleaned up.
  int RunRefused(CQueuedJob* job, int runNumber, const wchar_t* reason);
  int Dispatch(int runNumber);
  void Finish(int result, int paused);

  // The packaged e-book roads (kind 1 through the job runner program, 2 and
  // 3 through LUMXCore).
  int RunWithJobmule(CJobSourceItem* sources, const wchar_t* output, const wchar_t* templateText,
                     const wchar_t* cover, const wchar_t* merge, int weighted);
  int RunMerge(CJobSourceItem* sources, const wchar_t* output, const wchar_t* cover, const wchar_t* merge,
               int weighted);
  int RunSplit(const wchar_t* source, CJobTargetItem* targets, const wchar_t* templateText, const wchar_t* cover,
               int extra, int weighted);
  // Prints path (260 characters, in and out: it becomes the PostScript file)
  // through the converter when it needs that step; 0 when nothing was to be
  // done, else the converter's result. The pages become 1 to -1.
  int PrintToPostScript(wchar_t* path, const wchar_t* output, const wchar_t* templateText, int useJobFile,
                        int* firstPage, int* lastPage);
  // 1 when Docsifter wrote the information file, else 0.
  int ExtractWordInfo(const wchar_t* document, const wchar_t* infoFile, int zero, int templateWordFlag);

  const CString& GetWorkFolder() const { return workFolder_; }
  const CString& GetJobConvPath() const { return jobConvFile_; }
  const CString& GetLastJobPath() const { return lastJobFile_; }

 private:
  // refusal null: the job runs; else it fails with that message.
  int RunFramed(int runNumber, const wchar_t* refusal);
  void CleanWorkFiles();
  // The job files of the waiting list, upper-cased.
  std::set<std::wstring> WaitingJobFiles();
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
  int DispatchPackaged(int runNumber);
  void FillLumxJob(LumxConvertJob* record, int kind, const wchar_t* cover, const wchar_t* merge);

  IJobRunHost* host_;
  CQueuedJob* job_ = nullptr;
  CString workFolder_;
  CString jobConvFile_;
  CString lastJobFile_;
  HMODULE docsifter_ = nullptr;
  ExtractWordInfoFn extractWordInfo_ = nullptr;
};

// One job from the execution thread: preparation, run, finish, and the
// per-job log deleted after success. -1 for a null job.
int RunQueuedJob(IJobRunHost* host, CCheckDiskSpaceThread* disk, CQueuedJob* job, int runNumber);

// A job that must not run (no id could be stored for it): it fails with
// 3502 and reason as its message, in the job monitor and the day log; its
// files and source stay as they are. -1 for a null job.
int RefuseQueuedJob(IJobRunHost* host, CQueuedJob* job, int runNumber, const wchar_t* reason);

// Program end: releases LUMXCore when a job left it initialised.
void ReleaseLumxCoreAtStop();

// Posts a text of the workbench as a job message of the given type.
void PostJobText(const wchar_t* text, int type);
void PostJobString(unsigned id, int type);
