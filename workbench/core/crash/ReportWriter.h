// The crash report's buffered writer: one static buffer of 8192 wide
// characters, written out (UTF-16LE, no byte-order mark) whenever more than
// 7168 characters wait before the next piece, so that a piece of up to 1024
// characters always fits. One writer at a time: the crash filter's once flag
// makes sure of that.
#pragma once

#include <windows.h>

// Formats one piece (wsprintf rules, at most 1024 characters) into the buffer.
void ReportPrintf(HANDLE log, const wchar_t* format, ...);
// Writes whatever waits and empties the buffer.
void FlushReportBuffer(HANDLE log);
