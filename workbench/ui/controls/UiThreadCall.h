// Running a piece of code on the thread that owns a window. Worker threads
// (execution, folder scan, folder watch) change the workbench's windows only
// this way: the call travels as a private message sent with SendMessage, so
// the caller waits until the window's thread has run it, and everything the
// call touches is touched by that one thread. Timers too belong to the thread
// that sets them.
//
// The window's procedure passes every message to HandleUiThreadCall first.
// Keep the caller free of locks that the window's thread may wait for.
#pragma once

#include <windows.h>

#include <functional>

// Runs call on window's thread and returns once it has run: at once when the
// caller is that thread. Nothing runs when the window is null or gone; the
// result is then false.
bool CallOnWindowThread(HWND window, const std::function<void()>& call);

// For the window procedure: true when message was such a call (it has run
// then and *result holds the answer).
bool HandleUiThreadCall(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
