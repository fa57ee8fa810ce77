// CJobQueueManage: the queue manager through which the pages submit jobs and
// the batch page scans and watches its folder pairs. Owned by the application
// object, created in its environment set-up after the converter and the
// batch settings, deleted at stop.
//
// Watch side: the constructor loads KivWatchFolder (WatchLibrary.h) and reads
// the scan settings. StartScan queues every convertible file below each pair
// on a scan thread of its own; BeginWatch has the library report created,
// deleted and renamed paths, which the directory callback handles on the
// library's thread (OnPathAdded, OnPathRemoved, OnPathRenamed). The
// destructor ends watching and every running scan before it returns, so the
// job lists they use outlive them.
#pragma once

#include <windows.h>

#include <functional>
#include <vector>

#include "JobQueue.h"
#include "WatchLibrary.h"

// Masks never scanned, from SysData\AutoConvert.ini of the per-user data
// folder; every scan works on its own copy.
struct CNoConvertMasks {
  std::vector<CString> lum;   // [ConvertFileTypeInformation]
  std::vector<CString> lumx;  // [LUMXConvertFileTypeInformation]
};

class CJobQueueManage {
 public:
  // Loads KivWatchFolder.dll from the program's own folder.
  explicit CJobQueueManage(IJobQueueHost* host);
  // The same with the watch library at a given full path (null: none).
  CJobQueueManage(IJobQueueHost* host, const wchar_t* watchLibraryPath);
  ~CJobQueueManage();
  CJobQueueManage(const CJobQueueManage&) = delete;
  CJobQueueManage& operator=(const CJobQueueManage&) = delete;

  // Has the converter write the job file into the work folder's "JobXML\",
  // turns the description into a waiting entry ahead of the watch-folder jobs
  // that are not running, and wakes the execution thread. 1 when queued. On
  // 0 the description stays the caller's; on 1 its records are freed and its
  // item chains belong to the entry.
  int SubmitJob(CJobDescription description);

  // Set while an entry is being inserted; the execution thread waits for it
  // before it moves an entry.
  bool IsBusy() const { return busy_ != 0; }
  void SetBusy(bool busy) { InterlockedExchange(&busy_, busy ? 1 : 0); }
  // The execution thread's scanning flag: the batch page sets it before a
  // full scan, the scan thread clears it at the end. While it is set the
  // execution thread keeps looking for new entries without a signal.
  bool IsScanning() const { return scanning_ != 0; }
  void SetScanning(bool scanning) { InterlockedExchange(&scanning_, scanning ? 1 : 0); }
  // Set from the first file a folder scan finds until the scan of its pair,
  // or the handling of an added path, ends.
  bool IsPairScanning() const { return pairScanning_ != 0; }
  void SetPairScanning(bool scanning) { InterlockedExchange(&pairScanning_, scanning ? 1 : 0); }

  // Fetches the links to the application's lists, batch settings and
  // converter while any of them is still empty.
  void FetchLinks();
  CPtrArray* GetWaitingList() const { return waiting_; }
  CBatchSettings* GetBatchSettings() const { return batchSettings_; }
  CConverterLibrary* GetConverter() const { return converter_; }
  IJobQueueHost* GetHost() const { return host_; }

  // Full scan of the pairs (CDirTemplateItem pointers) on a new thread. The
  // pairs are copied, so the caller may change or delete its own at once.
  // 1 when the thread runs; 0 when it cannot be started, the execution
  // thread's scanning flag then cleared again.
  int StartScan(const CPtrArray& pairs);
  // Has the library watch each pair's Directory. 0 while a link is missing,
  // else 1 (also without the library or its entry point).
  int BeginWatch(const CPtrArray& pairs);
  // Ends the watching of each pair's Directory. 0.
  int EndWatch(const CPtrArray& pairs);

  // Re-reads the no-convert masks. 1.
  int ReadAutoConvertSettings();
  // The modify-output-name switch from the install folder's SysParam.ini.
  void ReadSysParamSettings();
  // The masks every scan adds: "*.pdf", "*.xml", "*.job". Their count.
  int InitPackagedMasks();
  const std::vector<CString>& GetPackagedMasks() const { return packagedMasks_; }
  bool IsModifyOutputName() const { return modifyOutputName_; }
  CNoConvertMasks CopyNoConvertMasks();
  // The converter's mask text at `index` (slot 29), copied while no other
  // thread asks: the converter answers in a buffer of its own. *more is 0
  // past its list or without a converter.
  CString GetConverterMask(int index, int* more);

  // One pair of a full scan, on the scan thread.
  void ScanFolderPair(const CDirTemplateItem* pair);

  // The directory callback's three actions (library thread).
  int OnPathAdded(const wchar_t* path);
  int OnPathRemoved(const wchar_t* path);
  int OnPathRenamed(const wchar_t* oldPath, const wchar_t* newPath);

  // The lock of the batch settings' pairs: the watch callback copies the
  // pair it needs under it, and edits of the pairs take it.
  void LockPairs() { EnterCriticalSection(&pairsSection_); }
  void UnlockPairs() { LeaveCriticalSection(&pairsSection_); }

  // Set by the destructor: scans end between two files and the callback
  // queues nothing more.
  bool IsStopping() const { return stopping_ != 0; }
  // Waits for complete files with the given one-second sleep (tests); the
  // wait ends early at stop either way.
  void SetFileWaitSleep(std::function<void(DWORD)> sleep) { fileWaitSleep_ = std::move(sleep); }
  bool WaitForComplete(const wchar_t* path);
  // Starts the scan thread (tests replace it); null when it cannot.
  typedef HANDLE (*ThreadStarter)(LPTHREAD_START_ROUTINE proc, void* parameter);
  void SetThreadStarter(ThreadStarter starter) { threadStarter_ = starter; }
  // Waits until every scan thread started so far has ended.
  void WaitForScans();

  // True when the waiting list holds an entry.
  bool HasWaitingJobs();

 private:
  static DWORD WINAPI ScanThreadProc(void* parameter);
  bool FindPairFor(const wchar_t* path, CDirTemplateItem* pair);
  void EndScanThreads();

  IJobQueueHost* host_;
  CPtrArray* waiting_ = nullptr;
  CBatchSettings* batchSettings_ = nullptr;
  CConverterLibrary* converter_ = nullptr;
  CWatchLibrary watchLibrary_;
  CNoConvertMasks noConvert_;
  CRITICAL_SECTION masksSection_;
  CRITICAL_SECTION pairsSection_;
  CRITICAL_SECTION threadsSection_;
  CRITICAL_SECTION converterSection_;
  std::vector<HANDLE> scanThreads_;
  volatile LONG busy_ = 0;
  volatile LONG scanning_ = 0;
  volatile LONG pairScanning_ = 0;
  volatile LONG stopping_ = 0;
  volatile LONG callbacks_ = 0;  // directory callbacks running on this manager
  bool modifyOutputName_ = false;
  std::vector<CString> packagedMasks_;
  HANDLE stopEvent_ = nullptr;
  std::function<void(DWORD)> fileWaitSleep_;
  ThreadStarter threadStarter_ = nullptr;

  friend int32_t OUTSIDE_CALL DirectoryWatchCallback(const wchar_t* path, const wchar_t* secondPath, int32_t action);
};

// Holds the pairs lock for a scope.
class CPairsGuard {
 public:
  explicit CPairsGuard(CJobQueueManage& manager) : manager_(manager) { manager_.LockPairs(); }
  ~CPairsGuard() { manager_.UnlockPairs(); }
  CPairsGuard(const CPairsGuard&) = delete;
  CPairsGuard& operator=(const CPairsGuard&) = delete;

 private:
  CJobQueueManage& manager_;
};

// The callback handed to KivWatchFolder: action 1 OnPathAdded(path), 2
// OnPathRemoved(path), 4 OnPathRenamed(path, secondPath), each answered with
// that call's result; any other action 0. The manager is the one whose
// constructor registered the callback.
int32_t OUTSIDE_CALL DirectoryWatchCallback(const wchar_t* path, const wchar_t* secondPath, int32_t action);
