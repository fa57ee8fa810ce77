/*
 * Gives the process one registry, created by a static object when the library loads and deleted
 * when it unloads. Open and Release change the per-path entries under the registry's lock, and the
 * count queries read them under it. A path's entry appears on its first Open. It disappears, with
 * its pooled handles closed, when its last active handle is released or its only open attempt
 * fails.
 */
#include "file_registry.h"

#include <share.h>

#include "qor_stream.h"

namespace {
CQorFileRegistry* g_registry = nullptr;

// Creates the registry when the library is loaded and tears it down at unload.
struct RegistryLifetime {
  RegistryLifetime() { g_registry = new CQorFileRegistry(); }
  ~RegistryLifetime() {
    delete g_registry;
    g_registry = nullptr;
  }
} g_registryLifetime;
}  // namespace

FILE* OpenRegistryFile(const wchar_t* path, int mode, bool sharedRead) {
  // Indexed by mode - 1.
  static const wchar_t* const kModes[] = {L"rb", L"wb", L"ab", L"r+b", L"w+b"};
  if (!path || !*path || mode < 1 || mode > 5) return nullptr;
  const wchar_t* cmode = kModes[mode - 1];
  // _SH_DENYNO lets other openers read and write the file.
  if (sharedRead) return _wfsopen(path, cmode, _SH_DENYNO);
  FILE* f = nullptr;
  if (_wfopen_s(&f, path, cmode) != 0) return nullptr;
  return f;
}

CQorFileRegistry* CQorFileRegistry::Instance() { return g_registry; }

CQorFileRegistry::CQorFileRegistry() { CreateRWLock(&lock_); }

CQorFileRegistry::~CQorFileRegistry() {
  for (auto& [path, entry] : paths_) {
    for (auto& [handle, record] : entry.active) fclose(handle);
    for (HandleRecord& record : entry.pool) fclose(record.handle);
  }
  paths_.clear();
  DestroyRWLock(lock_);
}

FILE* CQorFileRegistry::Open(const CWideString& path, int mode, bool sharedRead, int* failure) {
  if (failure) *failure = QOR_E_OPENFILE;
  if (path.IsEmpty()) return nullptr;
  CRWLockHolder hold(lock_);
  AcquireRWLock(1, &hold);
  // The bookkeeping allocates; running out of memory must neither escape to
  // the stream's caller nor leave a handle that nobody will close.
  FILE* handle = nullptr;
  try {
    // operator[] creates the entry for a new path, and that allocation can throw.
    PathEntry& entry = paths_[path];
    // The reused handle keeps the sharing it was first opened with, whatever this caller asked
    // for.
    if (mode == 1 && !entry.pool.empty()) {
      HandleRecord record = entry.pool.back();
      entry.active.emplace(record.handle, record);
      entry.pool.pop_back();
      return record.handle;
    }
    handle = OpenRegistryFile(path.GetText(), mode, sharedRead);
    if (!handle) {
      // Drops the entry this call just created, so a failed open leaves no empty path behind.
      if (entry.active.empty() && entry.pool.empty()) paths_.erase(path);
      return nullptr;
    }
    entry.active.emplace(handle, HandleRecord{handle, sharedRead, mode});
    return handle;
  } catch (...) {
    // A handle is set here only if it was opened and its bookkeeping then threw.
    if (handle) fclose(handle);
    if (failure) *failure = QOR_E_NOMEMORY;
    return nullptr;
  }
}

void CQorFileRegistry::Release(const CWideString& path, FILE* handle) {
  if (!handle || path.IsEmpty()) return;
  CRWLockHolder hold(lock_);
  AcquireRWLock(1, &hold);
  auto found = paths_.find(path);
  if (found == paths_.end()) return;
  PathEntry& entry = found->second;
  auto record = entry.active.find(handle);
  if (record == entry.active.end()) return;
  HandleRecord released = record->second;
  entry.active.erase(record);
  bool pooled = false;
  // Only mode 1 handles are pooled, up to poolLimit_; a failed push_back closes the handle
  // instead.
  if (released.mode == 1 && entry.pool.size() < poolLimit_) {
    try {
      entry.pool.push_back(released);
      pooled = true;
    } catch (...) {
    }
  }
  if (!pooled) fclose(released.handle);
  // For example, two readers on one path: the first release pools its handle, and the second
  // empties active, so both handles are closed and the path erased.
  if (entry.active.empty()) {
    for (HandleRecord& kept : entry.pool) fclose(kept.handle);
    paths_.erase(found);
  }
}

int CQorFileRegistry::ActiveCount(const CWideString& path) {
  CRWLockHolder hold(lock_);
  AcquireRWLock(0, &hold);
  auto found = paths_.find(path);
  return found == paths_.end() ? 0 : static_cast<int>(found->second.active.size());
}

int CQorFileRegistry::PooledCount(const CWideString& path) {
  CRWLockHolder hold(lock_);
  AcquireRWLock(0, &hold);
  auto found = paths_.find(path);
  return found == paths_.end() ? 0 : static_cast<int>(found->second.pool.size());
}
