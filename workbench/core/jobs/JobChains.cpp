/*
 * Releases whole job record chains and reads the first cover or merge path from converter-side
 * chains. Owners free their item chains first, then themselves, because deleting a record never
 * touches the chains hanging from it.
 */
#include "JobChains.h"

#include "TextConvert.h"

namespace {

template <typename Record>
void FreeChain(Record* head) {
  while (head) {
    // next is read first because DeleteJobRecord frees the record's memory.
    Record* next = head->next;
    DeleteJobRecord(head);
    head = next;
  }
}

// Absent or unconvertible texts leave the string as it was.
void AssignAnsi(const char* text, CString& path) {
  wchar_t* wide = AnsiToWide(text);
  if (!wide) return;
  path = wide;
  delete[] wide;
}

}  // namespace

void FreePsJobChain(CPsJob*& head) {
  FreeChain(head);
  head = nullptr;
}

void FreePsFileItemChain(CPsFileItem* head) { FreeChain(head); }

void FreeLumJobChain(CLumJob*& head) {
  // Items go before their owners, and each owner's items pointer is cleared.
  for (CLumJob* job = head; job; job = job->next) {
    FreePsFileItemChain(job->items);
    job->items = nullptr;
  }
  FreeChain(head);
  head = nullptr;
}

void FreePageMergePsItemChain(CPageMergePsItem* head) { FreeChain(head); }

void FreePageMergeChain(CPageMerge*& head) {
  for (CPageMerge* merge = head; merge; merge = merge->next) {
    FreePageMergePsItemChain(merge->items);
    merge->items = nullptr;
  }
  FreeChain(head);
  head = nullptr;
}

void FreeAttachmentFileChain(CAttachmentFile*& head) {
  FreeChain(head);
  head = nullptr;
}

int FindCoverPath(const CLumJob* job, CString& path) {
  if (!job) return 0;
  for (const CPsFileItem* item = job->items; item; item = item->next) {
    // Only the first item with coverFlag 1 is used; with none, the path is left unchanged and 1 is
    // still returned.
    if (item->coverFlag == 1) {
      AssignAnsi(item->path.ansi, path);
      break;
    }
  }
  return 1;
}

int FindMergePath(const CPageMerge* merge, CString& path) {
  if (merge && merge->items) AssignAnsi(merge->items->path.ansi, path);
  return 1;
}
