// Test doubles of the log tests: a settable clock, a host for the message
// manager and a window that records the lines it is sent.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "InfoMessageHost.h"
#include "LogClock.h"

namespace logtest {

// Fixture base: the English resource library is the resource module for the
// whole suite, so string-table texts resolve as in the program.
class CEnglishTextsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override { ASSERT_NE(texts_, nullptr); }

 private:
  static HMODULE texts_;
};

class CFakeClock : public ILogClock {
 public:
  void Set(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second, DWORD tick) {
    time_ = {};
    time_.wYear = year;
    time_.wMonth = month;
    time_.wDay = day;
    time_.wHour = hour;
    time_.wMinute = minute;
    time_.wSecond = second;
    tick_ = tick;
  }
  void GetLocalTime(SYSTEMTIME* time) override { *time = time_; }
  DWORD GetTickCount() override { return tick_; }

 private:
  SYSTEMTIME time_ = {};
  DWORD tick_ = 0;
};

struct CSentLine {
  UINT message;
  WPARAM wParam;
  std::wstring text;
};

// A message-only window that keeps every WM_USER+1..+3 it is sent. onLine,
// when set, runs inside the handler.
class CRecordingWindow {
 public:
  CRecordingWindow();
  ~CRecordingWindow();
  HWND Handle() const { return hwnd_; }
  std::vector<CSentLine> lines;
  void (*onLine)(CRecordingWindow* self, const CSentLine& line) = nullptr;
  void* context = nullptr;

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  HWND hwnd_;
};

class CHost : public IInfoMessageHost {
 public:
  HWND GetSplashWindow() override { return splash; }
  CJobParameters* GetJobParameters() override { return job; }
  void SetShowMessages(int value) override { show = value; }

  HWND splash = nullptr;
  CJobParameters* job = nullptr;
  int show = -1;
};

}  // namespace logtest
