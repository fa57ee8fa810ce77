// Room queue: the waiting and finished job lists and what enters and leaves
// them. The queue manager (submission from the pages), the application's
// list operations (documents and saved jobs of watched folders, the kept job
// history, removal), job-file names in the work folder and the output-name
// registry; the watch folders and folder scans. Uses outside and every
// room below it; reaches the application object and the job monitor only
// through the interfaces below.
#pragma once

#include <windows.h>

#include "BatchSettings.h"
#include "ConverterLibrary.h"
#include "QueuedJob.h"
#include "TavikContainers.h"

class CJobQueueManage;

// What the queue asks of the job monitor page. The calls run on whichever
// thread edits the queue, never while the job-list lock is held.
class IJobMonitor {
 public:
  // A new entry, before it enters the waiting list.
  virtual void AddQueueRow(CQueuedJob* job) = 0;
  // The row of the removed entry whose first source path equals `sourcePath`
  // (compared without case); a missing row is ignored.
  virtual void RemoveQueueRow(const wchar_t* sourcePath) = 0;

 protected:
  ~IJobMonitor() = default;
};

// The one lock of both job lists. Every edit and every walk of the waiting
// and the finished list holds it; it is never held while the monitor or the
// converter is called. Recursive for the owning thread.
class CJobListLock {
 public:
  CJobListLock() { InitializeCriticalSection(&section_); }
  ~CJobListLock() { DeleteCriticalSection(&section_); }
  CJobListLock(const CJobListLock&) = delete;
  CJobListLock& operator=(const CJobListLock&) = delete;
  void Lock() { EnterCriticalSection(&section_); }
  void Unlock() { LeaveCriticalSection(&section_); }

 private:
  CRITICAL_SECTION section_;
};

// Holds the job-list lock for a scope: take one around any walk of the lists
// returned by GetPendingJobs.
class CJobListGuard {
 public:
  explicit CJobListGuard(CJobListLock& lock) : lock_(lock) { lock_.Lock(); }
  ~CJobListGuard() { lock_.Unlock(); }
  CJobListGuard(const CJobListGuard&) = delete;
  CJobListGuard& operator=(const CJobListGuard&) = delete;

 private:
  CJobListLock& lock_;
};

// The application object's side of the queue.
class IJobQueueHost {
 public:
  virtual CPtrArray* GetPendingJobs() = 0;
  virtual CBatchSettings* GetBatchSettings() = 0;
  virtual CConverterLibrary* GetConverter() = 0;  // null without a converter
  virtual CJobListLock& GetJobListLock() = 0;
  virtual IJobMonitor* GetJobMonitor() = 0;         // null: monitor calls are skipped
  virtual CJobQueueManage* GetJobQueueManage() = 0;  // null before the environment set-up
  // The execution thread's moving flag: set while it moves an entry.
  virtual bool IsMovingJob() = 0;
  // Sets the named event "UserJobProcess" that wakes the execution thread.
  virtual void SetUserJobEvent() = 0;
  // The main window shows its job monitor page.
  virtual void ShowJobMonitor() = 0;

  // What the folder scans and the watch callback use; the application
  // object's members of the same names answer them. Every host answers them
  // itself: a default that did nothing hid a host that could not queue.
  virtual int AddJob(const wchar_t* source, const wchar_t* output, const wchar_t* templateName,
                     const wchar_t* destination, const wchar_t* subfolder, int userFlag, int packaged) = 0;
  virtual int RemoveJob(const wchar_t* path, int userFlag) = 0;
  virtual void ClearOutputNames() = 0;
  // The input formats' mask list ("*.lum", "*.tif", ...).
  virtual void GetInputMaskList(CStringList& list) = 0;
  // The install folder with a trailing backslash; empty when unknown.
  virtual CString GetAppFolder() const = 0;

 protected:
  ~IJobQueueHost() = default;
};
