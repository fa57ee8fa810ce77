/*
 * Binds the folder-watch library at run time. Load looks up each entry point by name, and each
 * wrapper calls its entry point only when it was found, returning false otherwise. Unload destroys
 * the library, frees it and forgets every pointer. Load always unloads first, so a second Load on
 * the same object releases the earlier module. Init must run before Unload for initialised_ to
 * keep a library that has no destroy entry point loaded.
 */
#include "WatchLibrary.h"

namespace {

template <typename Fn>
Fn Lookup(HMODULE module, const char* name) {
  // The cast through void* turns the FARPROC into the typed function pointer. A name the module
  // does not export yields null, which the wrappers test.
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

bool CWatchLibrary::Load(const wchar_t* path) {
  // Any module already held is destroyed and released first, even when the new path is empty and
  // nothing is loaded.
  Unload();
  if (!path || !*path) return false;
  module_ = LoadLibraryW(path);
  if (!module_) return false;
  init_ = Lookup<WatchFolderInitFn>(module_, "WatchFolderInit");
  destroy_ = Lookup<WatchFolderDestroyFn>(module_, "WatchFolderDestroy");
  beginWatch_ = Lookup<WatchFolderPathFn>(module_, "BeginWatch");
  endWatch_ = Lookup<WatchFolderPathFn>(module_, "EndWatch");
  setCallback_ = Lookup<SetDirectoryWatchCallBackFn>(module_, "SetDirectoryWatchCallBack");
  return true;
}

void CWatchLibrary::Unload() {
  if (!module_) return;
  if (destroy_) destroy_();
  // Started without a way to stop it, the library's thread may still run
  // its code: it stays loaded.
  if (destroy_ || !initialised_) FreeLibrary(module_);
  module_ = nullptr;
  initialised_ = false;
  init_ = nullptr;
  destroy_ = nullptr;
  beginWatch_ = nullptr;
  endWatch_ = nullptr;
  setCallback_ = nullptr;
}

bool CWatchLibrary::Init() {
  if (!init_) return false;
  // Set before the call, so that Unload keeps a library without WatchFolderDestroy loaded even if
  // init_ never returns normally.
  initialised_ = true;
  init_();
  return true;
}

bool CWatchLibrary::SetCallback(DirectoryWatchCallbackFn callback) const {
  if (!setCallback_) return false;
  setCallback_(callback);
  return true;
}

bool CWatchLibrary::BeginWatch(const wchar_t* folder) const {
  if (!beginWatch_) return false;
  beginWatch_(folder);
  return true;
}

bool CWatchLibrary::EndWatch(const wchar_t* folder) const {
  if (!endWatch_) return false;
  endWatch_(folder);
  return true;
}
