/*
 * Turns each progress callback from the plug-in into one text line in the log file, and writes
 * nothing when the file is null. SetPageProgress and AddBytesRead also update the counters that
 * the host reads back afterwards.
 */
#include "host_progress.h"

#include <cstdarg>

namespace host {

void CProgressLog::Line(const char* format, ...) {
  if (!log_) return;
  va_list args;
  va_start(args, format);
  // Formats the line by printf rules, then adds the newline, so callers pass formats without one.
  vfprintf(log_, format, args);
  va_end(args);
  fputc('\n', log_);
}

void CProgressLog::Begin() { Line("Begin"); }
void CProgressLog::SetPageCount(int pages) { Line("SetPageCount %d", pages); }
void CProgressLog::SetPageWeights(int pages, const float* weights) {
  Line("SetPageWeights %d", pages);
  // A null weights array logs only the count line. Otherwise each weight gets its own indented
  // line.
  for (int i = 0; weights && i < pages; ++i) Line("  weight %f", weights[i]);
}
void CProgressLog::End() { Line("End"); }
void CProgressLog::Prepare() { Line("Prepare"); }
void CProgressLog::SetPageProgress(int page, float fraction) {
  pages_ = page;
  Line("SetPageProgress %d %f", page, fraction);
}
void CProgressLog::Reserved6() { Line("Slot6"); }
void CProgressLog::Reserved7() { Line("Slot7"); }
void CProgressLog::AddBytesRead(int bytes) {
  bytesRead_ += bytes;
  Line("AddBytesRead %d", bytes);
}

}  // namespace host
