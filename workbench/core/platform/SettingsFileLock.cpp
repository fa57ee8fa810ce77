#include "SettingsFileLock.h"

#include <cwchar>

namespace {

// "Local\TavikSettings-<hash of the upper-cased path>": a mutex name may not
// hold the path's backslashes, and the same file must give the same name
// whatever the case its callers spell it in.
void LockName(const wchar_t* path, wchar_t* name, size_t chars) {
  unsigned long long hash = 14695981039346656037ull;
  for (const wchar_t* c = path ? path : L""; *c; ++c) {
    wchar_t upper = *c;
    CharUpperBuffW(&upper, 1);
    hash = (hash ^ static_cast<unsigned short>(upper)) * 1099511628211ull;
  }
  swprintf(name, chars, L"Local\\TavikSettings-%016llx", hash);
}

}  // namespace

CSettingsFileLock::CSettingsFileLock(const wchar_t* path, DWORD timeoutMs) {
  wchar_t name[64];
  LockName(path, name, 64);
  mutex_ = CreateMutexW(nullptr, FALSE, name);
  if (!mutex_) return;
  const DWORD waited = WaitForSingleObject(mutex_, timeoutMs);
  held_ = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
}

CSettingsFileLock::~CSettingsFileLock() {
  if (held_) ReleaseMutex(mutex_);
  if (mutex_) CloseHandle(mutex_);
}
