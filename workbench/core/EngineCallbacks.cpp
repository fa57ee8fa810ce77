#include "EngineCallbacks.h"

#include <memory>
#include <string>

#include "TextConvert.h"

namespace {

// Written by the user-interface thread at start and stop, read by whichever
// thread is inside a converter call.
volatile HWND g_jobMonitor = nullptr;
volatile HWND g_splash = nullptr;

bool IsLiveWindow(HWND window) { return window && IsWindow(window); }

}  // namespace

void SetEngineCallbackWindows(HWND jobMonitor, HWND splash) {
  g_jobMonitor = jobMonitor;
  g_splash = splash;
}

void SendTextLines(HWND window, UINT message, WPARAM type, const wchar_t* text) {
  const wchar_t* start = text ? text : L"";
  for (;;) {
    const wchar_t* end = start;
    while (*end && *end != L'\n') ++end;
    std::wstring line(start, end);
    SendMessageW(window, message, type, reinterpret_cast<LPARAM>(line.c_str()));
    if (!*end) break;
    start = end + 1;
  }
}

void OUTSIDE_CALL EngineMessageCallback(const char* text, int32_t type) {
  // Called from inside the converter: nothing may escape back into it.
  try {
    std::unique_ptr<wchar_t[]> wide(AnsiToWide(text ? text : ""));
    if (!wide) return;
    if (type == kMsgTypeStartup) {
      HWND splash = g_splash;
      if (IsLiveWindow(splash)) SendTextLines(splash, kMsgSplashLine, kMsgTypeStartup, wide.get());
    } else if (type != kMsgTypeLogOnly) {
      HWND monitor = g_jobMonitor;
      if (IsLiveWindow(monitor)) SendTextLines(monitor, kMsgInfoLine, static_cast<WPARAM>(type), wide.get());
    }
  } catch (...) {  // out of memory: the message is dropped
  }
}

int32_t OUTSIDE_CALL EngineCancelCallback() { return 0; }

void OUTSIDE_CALL EngineProgressCallback(JobProgressRecord* record) {
  HWND monitor = g_jobMonitor;
  if (monitor) SendMessageW(monitor, kMsgProgress, 0, reinterpret_cast<LPARAM>(record));
}

int32_t OUTSIDE_CALL EngineDataCallback(void* /*buffer*/, int32_t /*room*/, int32_t* count) {
  if (count) *count = 0;
  return 0;
}
