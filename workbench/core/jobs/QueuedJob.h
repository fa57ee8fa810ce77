// Room jobs: what a job is. Job description records and their chains, the
// queue entries (CQueuedJob), the job runner's job file and the parameter
// files, with the XML wrapper they are written through. Uses settings and
// platform.
//
// Queue entries: one CQueuedJob per waiting or finished job, owning its source
// and target item chains. The item layouts are fixed for a 32-bit process
// because the job runner hands copies of them to LUMXCore.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "JobDescription.h"
#include "JobHistory.h"
#include "PathConstants.h"

// One input of a queued job. Created empty with pages 1 to -1.
class CJobSourceItem {
 public:
  CJobSourceItem();
  wchar_t sourcePath[kPathChars];
  wchar_t templateText[kPathChars];  // display name of the parameter template
  wchar_t thirdPath[kPathChars];     // empty in queued entries
  int32_t firstPage;                 // 1 = from the start
  int32_t lastPage;                  // -1 = to the end
  CJobSourceItem* next;
};

// One output of a queued job. Created empty with pages 1 to -1.
class CJobTargetItem {
 public:
  CJobTargetItem();
  wchar_t outputPath[kPathChars];
  int32_t firstPage;
  int32_t lastPage;
  CJobTargetItem* next;
};

#if !defined(_WIN64)
static_assert(sizeof(CJobSourceItem) == 1572 && offsetof(CJobSourceItem, templateText) == 520 &&
                  offsetof(CJobSourceItem, thirdPath) == 1040 && offsetof(CJobSourceItem, firstPage) == 1560 &&
                  offsetof(CJobSourceItem, lastPage) == 1564 && offsetof(CJobSourceItem, next) == 1568,
              "CJobSourceItem layout");
static_assert(sizeof(CJobTargetItem) == 532 && offsetof(CJobTargetItem, firstPage) == 520 &&
                  offsetof(CJobTargetItem, lastPage) == 524 && offsetof(CJobTargetItem, next) == 528,
              "CJobTargetItem layout");
#endif

// Deletes every item of a chain along the next links; null is ignored.
void FreeJobSourceItemChain(CJobSourceItem* head);
void FreeJobTargetItemChain(CJobTargetItem* head);

// One entry of the waiting or finished list. Deleting it frees both item
// chains; the job file on disk is left alone.
class CQueuedJob {
 public:
  CQueuedJob();
  ~CQueuedJob();
  CQueuedJob(const CQueuedJob&) = delete;
  CQueuedJob& operator=(const CQueuedJob&) = delete;

  CJobSourceItem* sourceItems = nullptr;
  CJobTargetItem* targetItems = nullptr;
  wchar_t jobFile[kPathChars] = {};
  wchar_t destinationFolder[kPathChars] = {};  // jobs of watched or scanned folders
  wchar_t subfolder[kPathChars] = {};
  wchar_t dateText[kPathChars] = {};  // "%d-%d-%d" of the queueing date once shown
  int32_t kind = 0;
  int32_t userFlag = 1;  // 0 when queued by a watched folder or a scan
  int32_t running = 0;
  wchar_t coverPath[kPathChars] = {};  // packaged-e-book output: the cover item's path
  wchar_t mergePath[kPathChars] = {};  // packaged-e-book output: the first merge item's path
  int32_t extra = 0;
  int32_t paused = 0;
};

// The job history's view of an entry; its job-file buffer is the entry's own,
// so a job file moved by SaveJobHistory is seen by the entry.
CJobHistoryEntry JobHistoryEntryOf(CQueuedJob& job);
