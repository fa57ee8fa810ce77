// Room logs: where messages go. The message manager and its window messages,
// the output file, the day log, the per-job log, elapsed times and the log
// clock. Uses jobs, settings and platform.
//
// CInfoWindowManage: the message manager. Every message of the workbench and
// of its outside components arrives here (through EngineMessageCallback) and
// is routed by its type:
//   0 plain text and control words, 1 information, 2 warning, 3 error: to the
//     job monitor page (one WM_USER+1 per line, wParam the type) and to the
//     per-job log; 2 and 3 prefix the next logged line with string 297 / 298;
//   4: per-job log only;  5: splash window only (one WM_USER+3 per line).
// Control words (the whole text, case-sensitive): "Start Job" opens a new
// per-job log, "End Job" finishes and closes it, "Reset Font", "Delete Font"
// and "Add Font" are not logged, "Show" and "Not Show" set the main window's
// show-messages flag and are not shown on the job monitor.
//
// The per-job log lies beside the job's output file, named by the output
// path with its extension replaced by ".log" (or ".log" appended when the
// file name has none).
//
// Thread safety: PostInfoMessage may be called from any thread. The state and
// the per-job log are guarded by a lock; windows are sent to outside it, so a
// window that posts a message of its own while it handles one does not block.
#pragma once

#include <windows.h>

#include <string>

#include "InfoMessageHost.h"
#include "LogClock.h"
#include "Output.h"
#include "TavikString.h"

class CInfoWindowManage {
 public:
  // host and clock are not owned and must outlive the manager.
  explicit CInfoWindowManage(IInfoMessageHost* host, ILogClock* clock = SystemLogClock());
  ~CInfoWindowManage();
  CInfoWindowManage(const CInfoWindowManage&) = delete;
  CInfoWindowManage& operator=(const CInfoWindowManage&) = delete;

  // text is in the ANSI code page; page is the job monitor page or null.
  void PostInfoMessage(const char* text, int type, HWND page);
  // True while the job has not ended, or when no error came since "Start Job".
  bool IsJobWithoutError();
  // A prefixed warning line began with string 299 or 300 in this job.
  bool HasFontWarning();

 private:
  void OpenJobLog(const CJobParameters* job);
  void WriteJobLogHeader(const CJobParameters* job);
  void WriteJobLogLine(const std::wstring& text);
  void EndJobLog(const CJobParameters* job);
  void CloseJobLog();

  IInfoMessageHost* host_;
  ILogClock* clock_;
  CRITICAL_SECTION lock_;
  COutput* jobLog_ = nullptr;
  int errorPending_ = 0;
  int errorSeen_ = 0;
  int warningPending_ = 0;
  int warningSeen_ = 0;
  int fontWarning_ = 0;
  int jobEnded_ = 0;
};

// Per-job log path of an output path: the extension of the file name
// replaced by ".log"; empty for an empty output path.
CString JobLogPathFor(const wchar_t* outputPath);
