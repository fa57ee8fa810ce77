// The window messages and message types that carry the workbench's messages
// and progress to its windows, shared by the message manager and the engine
// callbacks.
#pragma once

#include <windows.h>

#include <cstdint>

#include "JobProgressRecord.h"

const UINT kMsgInfoLine = WM_USER + 1;
const UINT kMsgProgress = WM_USER + 2;
const UINT kMsgSplashLine = WM_USER + 3;

// Message types.
enum : int32_t {
  kMsgTypePlain = 0,
  kMsgTypeInfo = 1,
  kMsgTypeWarning = 2,
  kMsgTypeError = 3,
  kMsgTypeLogOnly = 4,
  kMsgTypeStartup = 5
};

// Makes record a fresh progress report for kMsgProgress: size of the record
// (548 in the 32-bit build), page report 0, page 1, both texts empty,
// fraction 0.0, remaining 0, job id -1, context null. Whoever fills a record
// starts from this and sets only the fields it reports.
void InitJobProgressRecord(JobProgressRecord* record);

// Sends text to window as one message per line: cut at each "\n" (removed; a
// "\r" before it stays), the last piece always sent, also when empty.
void SendTextLines(HWND window, UINT message, WPARAM type, const wchar_t* text);
