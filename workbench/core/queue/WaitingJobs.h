// CWaitingJobs: the application object's operations on the waiting list
// besides submission: documents and saved job files of watched folders
// (AddJob), the kept job history (AddJobFile), removal (RemoveJob), and the
// registry of output names that numbers outputs which would collide within
// one folder scan.
#pragma once

#include <windows.h>

#include <map>
#include <string>

#include "JobQueue.h"

class CWaitingJobs {
 public:
  explicit CWaitingJobs(IJobQueueHost* host);
  ~CWaitingJobs();
  CWaitingJobs(const CWaitingJobs&) = delete;
  CWaitingJobs& operator=(const CWaitingJobs&) = delete;

  // Queues a document (a job-parameter file is written for it) or a saved
  // job file (".xml" or ".job", parsed by the converter). 1 when queued or
  // already waiting; 0 when not queued (nothing is left queued or shown).
  int AddJob(const wchar_t* source, const wchar_t* output, const wchar_t* templateName, const wchar_t* destination,
             const wchar_t* subfolder, int userFlag, int packaged);
  // Queues a saved job file of the kept job history at the end of the
  // waiting list; `dateText` is kept for the monitor. Sets no event.
  int AddJobFile(const wchar_t* jobFile, const wchar_t* dateText);
  // Takes waiting, not running entries of `path` out: for a file the first
  // entry of exactly that source, for a folder every entry below it. 0 for
  // an absent path, else 1.
  int RemoveJob(const wchar_t* path, int userFlag);

  // D:\out\a.lum the second time within one scan becomes D:\out\a(1).lum,
  // the third time a(2).lum; `path` holds 260 characters. A document is
  // never given the output of a waiting entry: it is numbered on, or
  // refused when the number would not fit into 259 characters.
  void MakeUniqueOutputName(wchar_t* path);
  void ClearOutputNames();

 private:
  // The next numbered form of `path` by the registry's count, which it
  // raises; false when the path has no stem or extension (numbered stays
  // empty) or the numbered path does not fit.
  bool NextNumberedOutputName(const wchar_t* path, std::wstring* numbered);
  int AddDocument(const wchar_t* source, const wchar_t* output, const wchar_t* templateName,
                  const wchar_t* destination, const wchar_t* subfolder, int userFlag, int packaged);
  int AddSavedJob(const wchar_t* source, const wchar_t* destination, const wchar_t* subfolder, int userFlag,
                  int packaged);
  void Append(CQueuedJob* job);
  void DiscardRemoved(CQueuedJob* job, const wchar_t* rowPath);

  IJobQueueHost* host_;
  // Serialises AddJob, so that its duplicate test and its insertion are one
  // step for the scan thread and the watch callback alike.
  CRITICAL_SECTION addSection_;
  CRITICAL_SECTION namesSection_;
  std::map<std::wstring, int> outputNames_;
};

// A document or job refused for a path of 260 characters or more: the path
// and string 251 as an error line of the job messages.
void ReportPathTooLong(const wchar_t* path);
