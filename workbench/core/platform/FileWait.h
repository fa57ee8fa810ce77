// Waiting for a file that another program may still be writing.
#pragma once

#include <windows.h>

#include <functional>

// Passes of one second each before WaitForCompleteFile gives up.
constexpr int kFileWaitBudget = 180;

// Polls once a second until the file exists, is not read-only, opens with
// exclusive sharing and holds data. A missing, read-only or locked file costs
// one pass of the budget, an empty one eighteen. True when the file became
// complete within the budget.
bool WaitForCompleteFile(const wchar_t* path);

// The same with the one-second sleep supplied by the caller.
bool WaitForCompleteFile(const wchar_t* path, const std::function<void(DWORD)>& sleep);
