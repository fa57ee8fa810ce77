// CJobQueueManage: the queue manager through which the pages submit jobs.
// Owned by the application object, created in its environment set-up after
// the converter and the batch settings, deleted at stop.
#pragma once

#include <windows.h>

#include "JobQueue.h"

class CJobQueueManage {
 public:
  explicit CJobQueueManage(IJobQueueHost* host) : host_(host) {}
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
  bool IsScanning() const { return scanning_ != 0; }
  // Set while a folder scan queues jobs: the execution thread then keeps
  // looking for new entries without a signal.
  void SetScanning(bool scanning) { InterlockedExchange(&scanning_, scanning ? 1 : 0); }

  // Fetches the links to the application's lists, batch settings and
  // converter while any of them is still empty.
  void FetchLinks();
  CPtrArray* GetWaitingList() const { return waiting_; }
  CBatchSettings* GetBatchSettings() const { return batchSettings_; }
  CConverterLibrary* GetConverter() const { return converter_; }

 private:
  IJobQueueHost* host_;
  CPtrArray* waiting_ = nullptr;
  CBatchSettings* batchSettings_ = nullptr;
  CConverterLibrary* converter_ = nullptr;
  volatile LONG busy_ = 0;
  volatile LONG scanning_ = 0;
};
