// CBLPageArena: the memory a page's items and their records come from. A
// page holds thousands of one-character text items; one block each cost
// three heap calls per character and most of the heap's overhead. The
// arena hands out pieces of a few large blocks and frees them all at once,
// with its page. Nothing it hands out is freed on its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

class CBLPageArena {
 public:
  CBLPageArena() = default;
  ~CBLPageArena() { Clear(); }
  CBLPageArena(const CBLPageArena&) = delete;
  CBLPageArena& operator=(const CBLPageArena&) = delete;

  // Zeroed, value-initialised storage for `count` records of T; null when
  // memory runs out.
  template <typename T>
  T* Make(size_t count = 1) {
    if (count == 0 || count > (SIZE_MAX - alignof(T)) / sizeof(T)) return nullptr;
    void* bytes = Allocate(sizeof(T) * count, alignof(T));
    if (!bytes) return nullptr;
    T* first = static_cast<T*>(bytes);
    for (size_t i = 0; i < count; ++i) new (first + i) T();
    return first;
  }

  // How many bytes the next first block should hold: a page like the one
  // before takes one block instead of a chain of doubling ones. Only the
  // part written to is brought into memory.
  void ExpectBytes(size_t bytes) { expected_ = bytes; }
  // Bytes handed out so far, alignment included.
  size_t UsedBytes() const { return used_; }

  // Gives the memory after the last record back to the system: blocks are
  // brought in ahead of the records, and a finished page would keep up to
  // one step of that unused. Later records still come, more slowly.
  void Trim();

  // Frees every block; everything handed out becomes invalid. Virtual
  // blocks are kept, with the part that was brought in, in a store shared
  // by all arenas, for the next pages to take: a book laid out again would
  // otherwise write all its records into fresh memory (a page fault every
  // 4 KB, costly under the virtual machine) where the heap reused warm
  // memory. The store only holds what pages held before, so it never holds
  // more than they did at their largest.
  void Clear();

  // Gives the store's blocks back to the system; a book calls it when it
  // closes.
  static void ReleaseKeptBlocks();
  // Bytes the store holds now.
  static size_t KeptBytes();

 private:
  struct Block {
    Block* next;
    size_t size;       // usable bytes after the header
    size_t ready;      // of those, brought into memory so far
    bool isVirtual;    // from VirtualAlloc, else from malloc
    bool trimmed;      // its part after `ready` was decommitted
  };
  void* Allocate(size_t bytes, size_t align) {
    uintptr_t at = (reinterpret_cast<uintptr_t>(cursor_) + align - 1) & ~(align - 1);
    if (cursor_ && at + bytes <= reinterpret_cast<uintptr_t>(end_)) {
      used_ += at + bytes - reinterpret_cast<uintptr_t>(cursor_);
      cursor_ = reinterpret_cast<unsigned char*>(at + bytes);
      return reinterpret_cast<void*>(at);
    }
    return AllocateSlow(bytes, align);
  }
  static size_t HeaderSize();
  // A kept block of at least `bytes` usable bytes, else the largest one of
  // at least `least`; null when there is none.
  static Block* TakeKept(size_t bytes, size_t least);
  static void Keep(Block* block);
  void* AllocateSlow(size_t bytes, size_t align);
  // Makes the next stretch of the head block ready; false when the block
  // cannot hold the request.
  bool Extend(size_t bytes, size_t align);

  Block* head_ = nullptr;
  unsigned char* cursor_ = nullptr;
  unsigned char* end_ = nullptr;  // end of the head block's ready part
  size_t nextSize_ = 0;
  size_t expected_ = 0;
  size_t used_ = 0;
};
