// CQorFileRegistry: the process-wide keeper of the C library file handles of
// every file stream. Per path (compared code unit by code unit, so spellings
// that differ in case are different paths) it holds the handles in use and a
// pool of at most three read handles for reuse, which lives only while some
// stream on that path holds a handle.
#pragma once

#include <cstdio>
#include <map>
#include <vector>

#include "rw_lock.h"
#include "wide_string.h"

// Opens `path` with the C library mode of `mode` (1..5: "rb", "wb", "ab",
// "r+b", "w+b"). With sharedRead others may read and write the file;
// without it reading is shared while the handle only reads, nothing while it
// writes. Null for a null or empty path, a mode outside 1..5 or a failure.
FILE* OpenRegistryFile(const wchar_t* path, int mode, bool sharedRead);

class CQorFileRegistry {
 public:
  // The registry of the process; null before the library's static
  // initialisation has run or after its teardown.
  static CQorFileRegistry* Instance();

  // A handle for `path`: a pooled one for mode 1 when the pool holds any
  // (whatever sharing it was opened with), else a new one. Null on failure,
  // with *failure (when given) 8 when memory ran out, else 6006. Never
  // throws.
  FILE* Open(const CWideString& path, int mode, bool sharedRead, int* failure = nullptr);
  // Gives a handle back: a read handle joins the pool while it holds fewer
  // than three, others are closed; when no handle of the path stays in use,
  // every pooled one is closed and the path forgotten. Never throws.
  void Release(const CWideString& path, FILE* handle);

  // What the registry holds for a path (for checks of the pooling rules).
  int ActiveCount(const CWideString& path);
  int PooledCount(const CWideString& path);

  CQorFileRegistry();
  ~CQorFileRegistry();
  CQorFileRegistry(const CQorFileRegistry&) = delete;
  CQorFileRegistry& operator=(const CQorFileRegistry&) = delete;

 private:
  struct HandleRecord {
    FILE* handle;
    bool sharedRead;
    int mode;
  };
  struct PathEntry {
    std::map<FILE*, HandleRecord> active;
    std::vector<HandleRecord> pool;  // last in, first out
  };

  std::map<CWideString, PathEntry, CWideStringLess> paths_;
  size_t poolLimit_ = 3;
  CRWLock* lock_ = nullptr;
};
