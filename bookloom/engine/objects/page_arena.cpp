#include "page_arena.h"

#include <windows.h>

#include <cstdlib>

namespace {

// A page of plain text takes a few hundred kilobytes of records; a page of
// one rule a few hundred bytes. Blocks start small and double up to the cap
// (sizes count the header, so that a block fills its allocation units).
const size_t kFirstBlock = 2048;
const size_t kLargestBlock = 128 * 1024;
// Blocks from this size on come from the system's virtual memory, not the
// heap: the process heap searches its list of large free blocks on every
// such request, and a book asks thousands of times (a large share of the
// page flow's time went there). Whole allocation units only.
const size_t kVirtualBlock = 64 * 1024;
// A virtual block is brought into memory this much at a time, in one call
// (the pages are then there when the records are written, instead of one
// page fault each, which is what writing a book's records mostly cost).
const size_t kReadyStep = 32 * 1024;
// What Trim gives back comes in whole pages of the system.
const size_t kSystemPage = 4096;
// The most a first block takes from an expectation.
const size_t kLargestExpected = 4 * 1024 * 1024;

// The store of freed virtual blocks, shared by every arena of the process:
// a list per size in virtual block units, the last one for all larger
// blocks, so that a page finds a block like its own without a long walk.
const size_t kKeptClasses = kLargestExpected / kVirtualBlock + 1;
SRWLOCK keptLock = SRWLOCK_INIT;
struct KeptStore {
  void* first[kKeptClasses] = {};  // CBLPageArena::Blocks, linked by next
  size_t bytes = 0;
} kept;

size_t KeptClass(size_t total) {
  const size_t units = total / kVirtualBlock;
  return units < kKeptClasses ? units : kKeptClasses - 1;
}

size_t AlignUp(size_t value, size_t align) { return (value + align - 1) & ~(align - 1); }

// Faults the range in with one lock; it stays in once unlocked. Where the
// lock is refused the pages come in as they are written, as before.
void BringIn(unsigned char* at, size_t bytes) {
  if (bytes && VirtualLock(at, bytes)) VirtualUnlock(at, bytes);
}

}  // namespace

size_t CBLPageArena::HeaderSize() { return AlignUp(sizeof(Block), alignof(std::max_align_t)); }

void CBLPageArena::Clear() {
  while (head_) {
    Block* next = head_->next;
    if (head_->isVirtual) Keep(head_);
    else std::free(head_);
    head_ = next;
  }
  cursor_ = end_ = nullptr;
  nextSize_ = 0;
  used_ = 0;
}

void CBLPageArena::Keep(Block* block) {
  // Only the part brought in is kept: the rest would count against the
  // process's committed memory for nothing.
  const uintptr_t start = reinterpret_cast<uintptr_t>(block) + HeaderSize();
  const uintptr_t keep = AlignUp(start + block->ready, kSystemPage);
  if (!block->trimmed && keep < start + block->size &&
      VirtualFree(reinterpret_cast<void*>(keep), start + block->size - keep, MEM_DECOMMIT)) {
    block->trimmed = true;
    block->ready = keep - start;
  }
  const size_t bytes = HeaderSize() + (block->trimmed ? block->ready : block->size);
  if (block->ready == 0) {
    VirtualFree(block, 0, MEM_RELEASE);
    return;
  }
  void*& list = kept.first[KeptClass(HeaderSize() + block->size)];
  AcquireSRWLockExclusive(&keptLock);
  block->next = static_cast<Block*>(list);
  list = block;
  kept.bytes += bytes;
  ReleaseSRWLockExclusive(&keptLock);
}

CBLPageArena::Block* CBLPageArena::TakeKept(size_t bytes, size_t least) {
  const size_t header = HeaderSize();
  AcquireSRWLockExclusive(&keptLock);
  // Below the last class a list's blocks are all of one size: its first
  // one answers for all. The smallest class that holds `bytes` and any
  // larger one first, then the largest one below that holds `least`.
  auto pick = [&](size_t c, size_t need) -> Block** {
    Block** at = reinterpret_cast<Block**>(&kept.first[c]);
    if (c + 1 < kKeptClasses) return *at && (*at)->size >= need ? at : nullptr;
    for (; *at; at = &(*at)->next)
      if ((*at)->size >= need) return at;
    return nullptr;
  };
  const size_t fits = KeptClass(AlignUp(header + bytes, kVirtualBlock));
  Block** found = nullptr;
  for (size_t c = fits; c < kKeptClasses && !found; ++c) found = pick(c, bytes);
  for (size_t c = fits; c-- > 0 && !found;) found = pick(c, least);
  Block* block = found ? *found : nullptr;
  if (block) {
    *found = block->next;
    kept.bytes -= header + (block->trimmed ? block->ready : block->size);
  }
  ReleaseSRWLockExclusive(&keptLock);
  return block;
}

void CBLPageArena::ReleaseKeptBlocks() {
  for (size_t c = 0; c < kKeptClasses; ++c) {
    AcquireSRWLockExclusive(&keptLock);
    Block* list = static_cast<Block*>(kept.first[c]);
    kept.first[c] = nullptr;
    ReleaseSRWLockExclusive(&keptLock);
    while (list) {
      Block* next = list->next;
      AcquireSRWLockExclusive(&keptLock);
      kept.bytes -= HeaderSize() + (list->trimmed ? list->ready : list->size);
      ReleaseSRWLockExclusive(&keptLock);
      VirtualFree(list, 0, MEM_RELEASE);
      list = next;
    }
  }
}

size_t CBLPageArena::KeptBytes() {
  AcquireSRWLockShared(&keptLock);
  const size_t bytes = kept.bytes;
  ReleaseSRWLockShared(&keptLock);
  return bytes;
}

void CBLPageArena::Trim() {
  if (!head_ || !head_->isVirtual) return;
  unsigned char* start = reinterpret_cast<unsigned char*>(head_) + HeaderSize();
  const uintptr_t keep = AlignUp(reinterpret_cast<uintptr_t>(cursor_), kSystemPage);
  const uintptr_t blockEnd = reinterpret_cast<uintptr_t>(start) + head_->size;
  if (keep >= blockEnd) return;
  if (!VirtualFree(reinterpret_cast<void*>(keep), blockEnd - keep, MEM_DECOMMIT)) return;
  head_->ready = keep - reinterpret_cast<uintptr_t>(start);
  head_->trimmed = true;
  end_ = reinterpret_cast<unsigned char*>(keep);
}

bool CBLPageArena::Extend(size_t bytes, size_t align) {
  if (!head_ || !head_->isVirtual || head_->ready >= head_->size) return false;
  unsigned char* start = reinterpret_cast<unsigned char*>(head_) + HeaderSize();
  const uintptr_t at = AlignUp(reinterpret_cast<uintptr_t>(cursor_), align);
  const size_t need = at + bytes - reinterpret_cast<uintptr_t>(start);
  if (need > head_->size) return false;
  size_t ready = AlignUp(need, kReadyStep);
  if (ready < head_->ready + kReadyStep) ready = head_->ready + kReadyStep;
  if (ready > head_->size) ready = head_->size;
  // A trimmed block has its tail to commit again.
  if (head_->trimmed &&
      !VirtualAlloc(start + head_->ready, ready - head_->ready, MEM_COMMIT, PAGE_READWRITE))
    return false;
  BringIn(start + head_->ready, ready - head_->ready);
  head_->ready = ready;
  end_ = start + ready;
  return true;
}

void* CBLPageArena::AllocateSlow(size_t bytes, size_t align) {
  if (Extend(bytes, align)) return Allocate(bytes, align);
  const size_t header = HeaderSize();
  if (bytes > SIZE_MAX - header - align - kVirtualBlock) return nullptr;
  size_t total = nextSize_ ? nextSize_ : kFirstBlock;
  if (!head_ && expected_ > total) total = expected_ < kLargestExpected ? expected_ + header : kLargestExpected;
  if (total < header + bytes + align) total = header + bytes + align;
  Block* block = nullptr;
  bool isVirtual = false;
  if (total >= kVirtualBlock) {
    total = AlignUp(total, kVirtualBlock);
    if (Block* warm = TakeKept(total - header, bytes + align)) {
      // Brought in already up to its `ready`; Extend commits the rest. A
      // block smaller than asked for leaves the rest to the next one.
      warm->next = head_;
      head_ = warm;
      if (warm->size + header < total) nextSize_ = total - warm->size - header;
      else if (nextSize_ < kLargestBlock) nextSize_ = nextSize_ ? nextSize_ * 2 : kFirstBlock * 2;
      cursor_ = reinterpret_cast<unsigned char*>(warm) + header;
      end_ = cursor_ + warm->ready;
      return Allocate(bytes, align);
    }
    block = static_cast<Block*>(VirtualAlloc(nullptr, total, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    isVirtual = block != nullptr;
  }
  if (!block) block = static_cast<Block*>(std::malloc(total));
  if (!block) return nullptr;
  block->next = head_;
  block->size = total - header;
  block->ready = isVirtual ? 0 : block->size;
  block->isVirtual = isVirtual;
  block->trimmed = false;
  head_ = block;
  if (nextSize_ < kLargestBlock) nextSize_ = nextSize_ ? nextSize_ * 2 : kFirstBlock * 2;
  unsigned char* start = reinterpret_cast<unsigned char*>(block) + header;
  cursor_ = start;
  end_ = start + block->ready;
  if (isVirtual && !Extend(bytes, align)) return nullptr;
  return Allocate(bytes, align);
}
