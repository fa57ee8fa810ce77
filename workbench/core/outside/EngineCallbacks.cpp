#include "EngineCallbacks.h"


#include "InfoWindowManage.h"

namespace {

// Written by the user-interface thread at start and stop, read by whichever
// thread is inside a converter call.
CInfoWindowManage* volatile g_manager = nullptr;
volatile HWND g_jobMonitor = nullptr;
volatile LONG* volatile g_cancelFlag = nullptr;

}  // namespace

void SetEngineMessageManager(CInfoWindowManage* manager) { g_manager = manager; }

void SetEngineJobMonitor(HWND jobMonitor) { g_jobMonitor = jobMonitor; }

void SetEngineCancelFlag(volatile LONG* flag) { g_cancelFlag = flag; }

void OUTSIDE_CALL EngineMessageCallback(const char* text, int32_t type) {
  // Called from inside the converter: nothing may escape back into it.
  try {
    CInfoWindowManage* manager = g_manager;
    if (manager) manager->PostInfoMessage(text, type, g_jobMonitor);
  } catch (...) {  // out of memory: the message is dropped
  }
}

int32_t OUTSIDE_CALL EngineCancelCallback() {
  volatile LONG* flag = g_cancelFlag;
  return flag && *flag ? 1 : 0;
}

void OUTSIDE_CALL EngineProgressCallback(JobProgressRecord* record) {
  HWND monitor = g_jobMonitor;
  if (monitor && IsWindow(monitor)) SendMessageW(monitor, kMsgProgress, 0, reinterpret_cast<LPARAM>(record));
}

int32_t OUTSIDE_CALL EngineDataCallback(void* /*buffer*/, int32_t /*room*/, int32_t* count) {
  if (count) *count = 0;
  return 0;
}
