// KivWatchFolder, the outside folder-watch library, bound at run time. Every
// entry point may be missing; the calls that need a missing one are skipped.
//
// Contract of the library: after WatchFolderInit and
// SetDirectoryWatchCallBack, each BeginWatch(folder) makes it report changes
// below that folder through the callback, on a thread of its own, until
// EndWatch(folder) or WatchFolderDestroy. The callback gets a path, a second
// path (read only for action 4) and the action: 1 created, 2 deleted, 4
// renamed (first the old, then the new path). It may block for minutes.
// WatchFolderDestroy returns only when no callback runs any more.
#pragma once

#include <windows.h>

#include <cstdint>

#include "OutsideCall.h"

constexpr wchar_t kWatchLibraryName[] = L"KivWatchFolder.dll";

// Actions of the directory callback.
constexpr int32_t kWatchPathAdded = 1;
constexpr int32_t kWatchPathRemoved = 2;
constexpr int32_t kWatchPathRenamed = 4;

typedef int32_t(OUTSIDE_CALL* DirectoryWatchCallbackFn)(const wchar_t* path, const wchar_t* secondPath,
                                                         int32_t action);
typedef int32_t(OUTSIDE_CALL* WatchFolderInitFn)();
typedef int32_t(OUTSIDE_CALL* WatchFolderDestroyFn)();
typedef int32_t(OUTSIDE_CALL* WatchFolderPathFn)(const wchar_t* folder);
typedef int32_t(OUTSIDE_CALL* SetDirectoryWatchCallBackFn)(DirectoryWatchCallbackFn callback);

class CWatchLibrary {
 public:
  CWatchLibrary() = default;
  ~CWatchLibrary() { Unload(); }
  CWatchLibrary(const CWatchLibrary&) = delete;
  CWatchLibrary& operator=(const CWatchLibrary&) = delete;

  // Loads the library from its full path and looks up the five entry points.
  // False when the library cannot be loaded.
  bool Load(const wchar_t* path);
  // WatchFolderDestroy (when found), then FreeLibrary; a library that was
  // initialised but has no WatchFolderDestroy is left loaded.
  void Unload();

  bool IsLoaded() const { return module_ != nullptr; }
  // Init and the callback are used only together.
  bool CanReport() const { return init_ && setCallback_; }

  // Each returns false when its entry point is missing; results of the
  // library are not examined.
  bool Init();
  bool SetCallback(DirectoryWatchCallbackFn callback) const;
  bool BeginWatch(const wchar_t* folder) const;
  bool EndWatch(const wchar_t* folder) const;

 private:
  HMODULE module_ = nullptr;
  bool initialised_ = false;
  WatchFolderInitFn init_ = nullptr;
  WatchFolderDestroyFn destroy_ = nullptr;
  WatchFolderPathFn beginWatch_ = nullptr;
  WatchFolderPathFn endWatch_ = nullptr;
  SetDirectoryWatchCallBackFn setCallback_ = nullptr;
};
