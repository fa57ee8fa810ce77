// The four callbacks the workbench hands to the converter object. They run on
// the thread that is inside a converter call; the same message and progress
// entries serve the workbench's own messages.
//
// Messages go to the message manager (CInfoWindowManage), which routes them
// to the splash window, the job monitor and the per-job log; without a
// manager they are dropped. Progress goes to the job monitor as WM_USER+2
// with lParam the record. Windows that are null or gone get nothing.
#pragma once

#include <windows.h>

#include <cstdint>

#include "InfoMessages.h"
#include "LumConverter.h"

class CInfoWindowManage;

// What the callbacks deliver to; null while there is none. Set on the
// user-interface thread while no converter call runs.
void SetEngineMessageManager(CInfoWindowManage* manager);
void SetEngineJobMonitor(HWND jobMonitor);
// The cancel callback answers 1 while this flag (the execution thread's stop
// flag) is set, so a converter that asks ends before its thread is stopped.
void SetEngineCancelFlag(volatile LONG* flag);

void OUTSIDE_CALL EngineMessageCallback(const char* text, int32_t type);
int32_t OUTSIDE_CALL EngineCancelCallback();
void OUTSIDE_CALL EngineProgressCallback(JobProgressRecord* record);
int32_t OUTSIDE_CALL EngineDataCallback(void* buffer, int32_t room, int32_t* count);
