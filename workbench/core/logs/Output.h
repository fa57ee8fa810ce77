// COutput: a log file. It opens only when its folder exists; while it is
// closed, writing and closing do nothing, so a log that cannot be opened
// never stops the work that writes it.
#pragma once

#include <windows.h>

#include "TavikFile.h"

// Result of OpenLog when the folder is missing or the file cannot be opened.
constexpr DWORD kOpenLogFailed = 0xC0D0F003;

class COutput : public CFile {
 public:
  // createNew 1: the file is created anew; 0: an existing file is opened
  // (else created) and writing goes on at its end. Both deny other writers.
  // The folder is the path up to its last "\"; a path without one is tested
  // whole. Returns 0 or kOpenLogFailed.
  DWORD OpenLog(const wchar_t* path, int createNew);
  void WriteLog(const void* bytes, DWORD count);
  // The wide text in the ANSI code page, without its terminator.
  void WriteLogText(const wchar_t* text);
  void Flush();
  void CloseLog();
  bool IsLogOpen() const { return open_ != 0; }

 private:
  int open_ = 0;
};
