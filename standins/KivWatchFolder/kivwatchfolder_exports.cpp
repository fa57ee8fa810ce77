// Stand-in for the outside folder-watch library KivWatchFolder.dll.
//
// A real watcher: each BeginWatch folder is watched with
// ReadDirectoryChangesW (files and folders, the whole tree below it) on the
// library's watcher thread; created, deleted and renamed paths become calls
// of the directory callback (actions 1, 2 and 4 with the old and the new
// path) on a delivery thread of their own, one at a time and in order. A
// callback that blocks holds back only the later calls: the watcher goes on
// collecting.
//
// Call log "KivWatchFolder.log": "WatchFolderInit", "WatchFolderDestroy",
// "SetDirectoryWatchCallBack set|null", "BeginWatch <folder>",
// "EndWatch <folder>", "DeliverWatchEvent <action> <path> <second path>", and
// for each callback made "callback <action> <path> <second path> = <result>"
// (an absent second path shows as "-").
// Control key of "KivWatchFolder.ctl": "BeginWatch.fail=1" makes BeginWatch
// answer 0 and watch nothing.
// Test export DeliverWatchEvent(path, second path, action) hands one chosen
// event to the delivery thread and returns the callback's result once the
// callback has returned (0 when the library is not initialised or has no
// callback).
//
// WatchFolderInit and WatchFolderDestroy nest: the threads start with the
// first Init and end with the matching Destroy, which returns only after the
// callback in progress has returned. A repeated BeginWatch of a watched folder
// (case ignored) changes nothing.
//
// Builds lacking one export: KivWatchFolder_noBeginWatch,
// KivWatchFolder_noCallback (no SetDirectoryWatchCallBack) and
// KivWatchFolder_noDestroy.
#include <windows.h>

#include <cstdint>
#include <deque>
#include <list>
#include <string>
#include <vector>

#include "OutsideCall.h"
#include "standin.h"

#define KIVWATCH_EXPORT extern "C" __declspec(dllexport)

typedef int32_t(OUTSIDE_CALL* WatchCallback)(const wchar_t* path, const wchar_t* secondPath, int32_t action);

namespace {

const wchar_t kComponent[] = L"KivWatchFolder";
const DWORD kNotifyFilter = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME;

struct Event {
  std::wstring path;
  std::wstring second;
  int32_t action = 0;
  HANDLE done = nullptr;  // set for a test delivery
  int32_t result = 0;
};

struct Watch {
  std::wstring folder;
  HANDLE directory = INVALID_HANDLE_VALUE;
  OVERLAPPED overlapped = {};
  std::vector<BYTE> buffer = std::vector<BYTE>(64 * 1024);
  std::wstring renamedFrom;
  bool closing = false;
};

struct Command {
  std::wstring folder;
  HANDLE done = nullptr;
};

CRITICAL_SECTION g_lock;  // everything below but the watcher's own list
int g_initCount = 0;
WatchCallback g_callback = nullptr;
HANDLE g_watcher = nullptr;
HANDLE g_deliverer = nullptr;
HANDLE g_eventsReady = nullptr;  // auto-reset: the event queue grew or stop
bool g_stopDelivery = false;
std::deque<Event*> g_events;

// The watcher thread's state; touched only on that thread.
std::list<Watch*> g_watches;
bool g_stopWatcher = false;

struct LockScope {
  LockScope() { EnterCriticalSection(&g_lock); }
  ~LockScope() { LeaveCriticalSection(&g_lock); }
};

std::wstring Shown(const wchar_t* text) { return text && *text ? text : L"-"; }

bool SameFolder(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

void Queue(Event* event) {
  LockScope scope;
  g_events.push_back(event);
  SetEvent(g_eventsReady);
}

void QueueFound(const std::wstring& path, const std::wstring& second, int32_t action) {
  Event* event = new Event;
  event->path = path;
  event->second = second;
  event->action = action;
  Queue(event);
}

void CALLBACK ReadDone(DWORD error, DWORD bytes, OVERLAPPED* overlapped);

bool IssueRead(Watch* watch) {
  watch->overlapped = {};
  return ReadDirectoryChangesW(watch->directory, watch->buffer.data(), static_cast<DWORD>(watch->buffer.size()),
                               TRUE, kNotifyFilter, nullptr, &watch->overlapped, &ReadDone) != FALSE;
}

void Forget(Watch* watch) {
  g_watches.remove(watch);
  delete watch;
}

void CloseWatch(Watch* watch) {
  watch->closing = true;
  CancelIo(watch->directory);
  CloseHandle(watch->directory);
  watch->directory = INVALID_HANDLE_VALUE;
}

void CALLBACK ReadDone(DWORD error, DWORD bytes, OVERLAPPED* overlapped) {
  Watch* watch = nullptr;
  for (Watch* w : g_watches)
    if (&w->overlapped == overlapped) watch = w;
  if (!watch) return;
  if (watch->closing) {
    Forget(watch);
    return;
  }
  if (error == ERROR_SUCCESS && bytes > 0) {
    const std::wstring base = watch->folder.back() == L'\\' ? watch->folder : watch->folder + L"\\";
    const BYTE* record = watch->buffer.data();
    for (;;) {
      const FILE_NOTIFY_INFORMATION* info = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(record);
      std::wstring path = base + std::wstring(info->FileName, info->FileNameLength / sizeof(wchar_t));
      switch (info->Action) {
        case FILE_ACTION_ADDED:
          QueueFound(path, L"", 1);
          break;
        case FILE_ACTION_REMOVED:
          QueueFound(path, L"", 2);
          break;
        case FILE_ACTION_RENAMED_OLD_NAME:
          watch->renamedFrom = path;
          break;
        case FILE_ACTION_RENAMED_NEW_NAME:
          if (watch->renamedFrom.empty()) {
            QueueFound(path, L"", 1);
          } else {
            QueueFound(watch->renamedFrom, path, 4);
          }
          watch->renamedFrom.clear();
          break;
        default:
          break;
      }
      if (info->NextEntryOffset == 0) break;
      record += info->NextEntryOffset;
    }
  }
  // A folder that went away ends its watch; an overflow just reads on.
  if (error != ERROR_SUCCESS && error != ERROR_NOTIFY_ENUM_DIR) {
    CloseWatch(watch);
    Forget(watch);
    return;
  }
  if (!IssueRead(watch)) {
    CloseWatch(watch);
    Forget(watch);
  }
}

[[maybe_unused]] void CALLBACK BeginOnWatcher(ULONG_PTR parameter) {
  Command* command = reinterpret_cast<Command*>(parameter);
  bool known = false;
  for (Watch* w : g_watches) known |= !w->closing && SameFolder(w->folder, command->folder);
  if (!known) {
    Watch* watch = new Watch;
    watch->folder = command->folder;
    watch->directory = CreateFileW(command->folder.c_str(), FILE_LIST_DIRECTORY,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
    if (watch->directory == INVALID_HANDLE_VALUE) {
      delete watch;
    } else {
      g_watches.push_back(watch);
      if (!IssueRead(watch)) {
        CloseHandle(watch->directory);
        Forget(watch);
      }
    }
  }
  SetEvent(command->done);
}

void CALLBACK EndOnWatcher(ULONG_PTR parameter) {
  Command* command = reinterpret_cast<Command*>(parameter);
  for (Watch* w : g_watches)
    if (!w->closing && SameFolder(w->folder, command->folder)) CloseWatch(w);
  SetEvent(command->done);
}

[[maybe_unused]] void CALLBACK StopWatcher(ULONG_PTR) {
  g_stopWatcher = true;
  for (Watch* w : g_watches)
    if (!w->closing) CloseWatch(w);
}

DWORD WINAPI WatcherThread(void*) {
  while (!g_stopWatcher) SleepEx(INFINITE, TRUE);
  // The cancelled reads still complete; their buffers live until then.
  for (int i = 0; i < 50 && !g_watches.empty(); ++i) SleepEx(20, TRUE);
  while (!g_watches.empty()) {
    delete g_watches.front();
    g_watches.pop_front();
  }
  return 0;
}

DWORD WINAPI DeliveryThread(void*) {
  for (;;) {
    Event* event = nullptr;
    WatchCallback callback = nullptr;
    {
      LockScope scope;
      if (g_stopDelivery) break;
      if (!g_events.empty()) {
        event = g_events.front();
        g_events.pop_front();
        callback = g_callback;
      }
    }
    if (!event) {
      WaitForSingleObject(g_eventsReady, INFINITE);
      continue;
    }
    int32_t result = 0;
    if (callback) {
      result = callback(event->path.c_str(), event->second.empty() ? nullptr : event->second.c_str(), event->action);
      standin::Logf(kComponent, L"callback %d %ls %ls = %d", event->action, Shown(event->path.c_str()).c_str(),
                    Shown(event->second.c_str()).c_str(), result);
    }
    if (event->done) {
      event->result = result;
      SetEvent(event->done);
    } else {
      delete event;
    }
  }
  // Test deliveries still waiting are answered; found events are dropped.
  LockScope scope;
  for (Event* event : g_events) {
    if (event->done) {
      event->result = 0;
      SetEvent(event->done);
    } else {
      delete event;
    }
  }
  g_events.clear();
  return 0;
}

// Runs a command on the watcher thread and waits for it.
bool OnWatcher(PAPCFUNC function, const wchar_t* folder) {
  HANDLE watcher;
  {
    LockScope scope;
    watcher = g_watcher;
  }
  if (!watcher) return false;
  Command command;
  command.folder = folder;
  command.done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  bool queued = QueueUserAPC(function, watcher, reinterpret_cast<ULONG_PTR>(&command)) != 0;
  if (queued) WaitForSingleObject(command.done, INFINITE);
  CloseHandle(command.done);
  return queued;
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) InitializeCriticalSection(&g_lock);
  if (reason == DLL_PROCESS_DETACH) DeleteCriticalSection(&g_lock);
  return TRUE;
}

KIVWATCH_EXPORT int32_t OUTSIDE_CALL WatchFolderInit() {
  standin::Log(kComponent, L"WatchFolderInit");
  LockScope scope;
  if (g_initCount++ > 0) return 1;
  g_stopWatcher = false;
  g_stopDelivery = false;
  g_eventsReady = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  g_watcher = CreateThread(nullptr, 0, &WatcherThread, nullptr, 0, nullptr);
  g_deliverer = CreateThread(nullptr, 0, &DeliveryThread, nullptr, 0, nullptr);
  return g_watcher && g_deliverer ? 1 : 0;
}

#ifndef KIVWATCH_LACKING_DESTROY
KIVWATCH_EXPORT int32_t OUTSIDE_CALL WatchFolderDestroy() {
  standin::Log(kComponent, L"WatchFolderDestroy");
  HANDLE watcher, deliverer;
  {
    LockScope scope;
    if (g_initCount == 0 || --g_initCount > 0) return 1;
    watcher = g_watcher;
    deliverer = g_deliverer;
    g_stopDelivery = true;
    SetEvent(g_eventsReady);
  }
  if (watcher) {
    QueueUserAPC(&StopWatcher, watcher, 0);
    WaitForSingleObject(watcher, INFINITE);
    CloseHandle(watcher);
  }
  if (deliverer) {
    WaitForSingleObject(deliverer, INFINITE);
    CloseHandle(deliverer);
  }
  LockScope scope;
  g_watcher = nullptr;
  g_deliverer = nullptr;
  CloseHandle(g_eventsReady);
  g_eventsReady = nullptr;
  return 1;
}
#endif

#ifndef KIVWATCH_LACKING_CALLBACK
KIVWATCH_EXPORT int32_t OUTSIDE_CALL SetDirectoryWatchCallBack(WatchCallback callback) {
  standin::Logf(kComponent, L"SetDirectoryWatchCallBack %ls", callback ? L"set" : L"null");
  LockScope scope;
  g_callback = callback;
  return 1;
}
#endif

#ifndef KIVWATCH_LACKING_BEGINWATCH
KIVWATCH_EXPORT int32_t OUTSIDE_CALL BeginWatch(const wchar_t* folder) {
  standin::Logf(kComponent, L"BeginWatch %ls", Shown(folder).c_str());
  if (standin::ControlInt(kComponent, L"BeginWatch.fail", 0) != 0 || !folder || !*folder) return 0;
  return OnWatcher(&BeginOnWatcher, folder) ? 1 : 0;
}
#endif

KIVWATCH_EXPORT int32_t OUTSIDE_CALL EndWatch(const wchar_t* folder) {
  standin::Logf(kComponent, L"EndWatch %ls", Shown(folder).c_str());
  if (!folder || !*folder) return 0;
  return OnWatcher(&EndOnWatcher, folder) ? 1 : 0;
}

KIVWATCH_EXPORT int32_t OUTSIDE_CALL DeliverWatchEvent(const wchar_t* path, const wchar_t* secondPath,
                                                       int32_t action) {
  standin::Logf(kComponent, L"DeliverWatchEvent %d %ls %ls", action, Shown(path).c_str(), Shown(secondPath).c_str());
  Event event;
  event.path = path ? path : L"";
  event.second = secondPath ? secondPath : L"";
  event.action = action;
  {
    LockScope scope;
    if (!g_deliverer || g_stopDelivery) return 0;
    event.done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    g_events.push_back(&event);
    SetEvent(g_eventsReady);
  }
  WaitForSingleObject(event.done, INFINITE);
  CloseHandle(event.done);
  return event.result;
}
