// One lock per settings file that spans processes: the workbench, Drivepane
// and whatever else of the suite writes the same file (dirtpl.map) hold it
// around each read-change-write, so that none of them writes back what it
// read while another was changing the file. It is a named mutex whose name is
// formed from the file's full path (case ignored); it is recursive for the
// thread that holds it.
#pragma once

#include <windows.h>

class CSettingsFileLock {
 public:
  // Waits for the lock of the file at path, at most timeoutMs; a holder that
  // ended without letting go leaves it to the next.
  explicit CSettingsFileLock(const wchar_t* path, DWORD timeoutMs = 10000);
  ~CSettingsFileLock();
  CSettingsFileLock(const CSettingsFileLock&) = delete;
  CSettingsFileLock& operator=(const CSettingsFileLock&) = delete;

  // False when the lock could not be had in time (or not created): the
  // holder must not write the file then.
  bool Held() const { return held_; }

 private:
  HANDLE mutex_ = nullptr;
  bool held_ = false;
};
