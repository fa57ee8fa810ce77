#include "page_arena.h"

#include <cstdlib>

namespace {

// A page of plain text takes a few hundred kilobytes of records; a page of
// one rule a few hundred bytes. Blocks start small and double up to the cap.
const size_t kFirstBlock = 2048;
const size_t kLargestBlock = 128 * 1024;

size_t AlignUp(size_t value, size_t align) { return (value + align - 1) & ~(align - 1); }

}  // namespace

void CBLPageArena::Clear() {
  while (head_) {
    Block* next = head_->next;
    std::free(head_);
    head_ = next;
  }
  cursor_ = end_ = nullptr;
  nextSize_ = 0;
}

void* CBLPageArena::Allocate(size_t bytes, size_t align) {
  uintptr_t at = AlignUp(reinterpret_cast<uintptr_t>(cursor_), align);
  if (cursor_ && at + bytes <= reinterpret_cast<uintptr_t>(end_)) {
    cursor_ = reinterpret_cast<unsigned char*>(at + bytes);
    return reinterpret_cast<void*>(at);
  }
  const size_t header = AlignUp(sizeof(Block), alignof(std::max_align_t));
  size_t size = nextSize_ ? nextSize_ : kFirstBlock;
  if (size < bytes + align) size = bytes + align;
  if (size > SIZE_MAX - header) return nullptr;
  Block* block = static_cast<Block*>(std::malloc(header + size));
  if (!block) return nullptr;
  block->next = head_;
  block->size = size;
  head_ = block;
  if (nextSize_ < kLargestBlock) nextSize_ = nextSize_ ? nextSize_ * 2 : kFirstBlock * 2;
  unsigned char* start = reinterpret_cast<unsigned char*>(block) + header;
  end_ = start + size;
  at = AlignUp(reinterpret_cast<uintptr_t>(start), align);
  cursor_ = reinterpret_cast<unsigned char*>(at + bytes);
  return reinterpret_cast<void*>(at);
}
