// The host's progress object: records every call as one line.
#pragma once

#include <cstdio>

#include "input_plugin.h"

namespace host {

// Progress object handed to the plug-in. It only borrows the log file, never opening or closing
// it, and the file may be null.
class CProgressLog : public plugin::IEstimate {
 public:
  explicit CProgressLog(FILE* log) : log_(log) {}
  void Begin() override;
  void SetPageCount(int pages) override;
  void SetPageWeights(int pages, const float* weights) override;
  void End() override;
  void Prepare() override;
  void SetPageProgress(int page, float fraction) override;
  void Reserved6() override;
  void Reserved7() override;
  void AddBytesRead(int bytes) override;

  long long BytesRead() const { return bytesRead_; }
  int PagesReported() const { return pages_; }

 private:
  void Line(const char* format, ...);
  FILE* log_;
  // Running sum of every AddBytesRead amount, kept 64-bit so the total can go past the int range.
  long long bytesRead_ = 0;
  // Last page passed to SetPageProgress, not the highest one seen; stays 0 until the first call.
  int pages_ = 0;
};

}  // namespace host
