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

  // Frees every block; everything handed out becomes invalid.
  void Clear();

 private:
  struct Block {
    Block* next;
    size_t size;  // usable bytes after the header
  };
  void* Allocate(size_t bytes, size_t align);

  Block* head_ = nullptr;
  unsigned char* cursor_ = nullptr;
  unsigned char* end_ = nullptr;
  size_t nextSize_ = 0;
};
