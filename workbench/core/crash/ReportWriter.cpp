/*
 * Collects report text in one static buffer and writes it out in batches. Each report must end
 * with FlushReportBuffer, which also empties the buffer for the next report.
 */
#include "ReportWriter.h"

#include <cstdarg>

namespace {

constexpr int kBufferChars = 8192;
constexpr int kPieceChars = 1024;

wchar_t g_buffer[kBufferChars];
int g_pending = 0;

}  // namespace

void FlushReportBuffer(HANDLE log) {
  if (g_pending > 0) {
    DWORD written = 0;
    WriteFile(log, g_buffer, static_cast<DWORD>(g_pending * sizeof(wchar_t)), &written, nullptr);
  }
  g_pending = 0;
}

void ReportPrintf(HANDLE log, const wchar_t* format, ...) {
  if (g_pending > kBufferChars - kPieceChars) FlushReportBuffer(log);
  va_list arguments;
  va_start(arguments, format);
  int count = wvsprintfW(g_buffer + g_pending, format, arguments);
  va_end(arguments);
  // A count of zero or less leaves the buffer as it was.
  if (count > 0) g_pending += count;
}
