/*
 * Constructors and release for queue entries and their item chains. The entry's destructor frees
 * both chains; each chain is walked by saving next before the current item is deleted.
 */
#include "QueuedJob.h"

// The {} initialisers zero the path buffers, so each starts as an empty string.
CJobSourceItem::CJobSourceItem() : sourcePath{}, templateText{}, thirdPath{}, firstPage(1), lastPage(-1), next(nullptr) {}

CJobTargetItem::CJobTargetItem() : outputPath{}, firstPage(1), lastPage(-1), next(nullptr) {}

void FreeJobSourceItemChain(CJobSourceItem* head) {
  while (head) {
    CJobSourceItem* next = head->next;
    delete head;
    head = next;
  }
}

void FreeJobTargetItemChain(CJobTargetItem* head) {
  while (head) {
    CJobTargetItem* next = head->next;
    delete head;
    head = next;
  }
}

CQueuedJob::CQueuedJob() = default;

CQueuedJob::~CQueuedJob() {
  FreeJobSourceItemChain(sourceItems);
  FreeJobTargetItemChain(targetItems);
}

CJobHistoryEntry JobHistoryEntryOf(CQueuedJob& job) {
  return CJobHistoryEntry{job.jobFile, job.dateText, job.running, job.paused};
}
