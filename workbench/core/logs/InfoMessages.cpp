/*
 * Helpers for the message windows: one window message per line of a text, and a fresh progress
 * record.
 */
#include "InfoMessages.h"

#include <cstring>
#include <string>

void SendTextLines(HWND window, UINT message, WPARAM type, const wchar_t* text) {
  // A null text is sent as one empty line.
  const wchar_t* start = text ? text : L"";
  for (;;) {
    const wchar_t* end = start;
    while (*end && *end != L'\n') ++end;
    // Each line is copied so it is null-terminated while the synchronous send runs. For example,
    // "a\nb\n" sends "a", "b" and "".
    std::wstring line(start, end);
    SendMessageW(window, message, type, reinterpret_cast<LPARAM>(line.c_str()));
    if (!*end) break;
    start = end + 1;
  }
}

void InitJobProgressRecord(JobProgressRecord* record) {
  if (!record) return;
  memset(record, 0, sizeof(*record));
  // The size is set after the memset, which zeroes every other field first.
  record->size = sizeof(*record);
  record->page = 1;
  record->jobId = -1;
}
