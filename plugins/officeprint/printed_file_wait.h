// Waiting for the virtual printer to fill a file, and the waits of the
// application start, with the sleep and the file probe replaceable.
#pragma once

#include <windows.h>

namespace officeprint {

enum class FileState {
  kMissing,  // not there, or read-only
  kLocked,   // there, but the printer still holds it
  kEmpty,    // free and empty
  kReady,    // free and holding data
};

struct WaitHooks {
  void (*sleep)(DWORD ms);
  FileState (*probe)(const char* path);
};

// The hooks in force; by default the system's Sleep (in test builds
// shortened by TAVIK_OFFICEPRINT_SLEEP_DIVISOR) and ProbeFile.
const WaitHooks& Hooks();
// Replaces the hooks (null restores the defaults).
void SetWaitHooks(const WaitHooks* hooks);

FileState ProbeFile(const char* path);

// Polls once a second: 1 when the file is free and holds data; 0 after about
// three minutes without the file, ten seconds of an empty file, or thirty
// minutes of a file the printer keeps locked.
int WaitForPrintedFile(const char* path);

}  // namespace officeprint
