// What other processes send the main window by WM_COPYDATA, turned into the
// workbench's own progress records, messages and estimator calls:
//   dwData 0x10001  print status record of the printer path (2096 bytes)
//   dwData 0x20001  job runner message record (same layout)
//   dwData 0x20002  estimator command record (40 bytes)
//   other kinds 1 and 2: ignored
//   anything else   a zero-terminated UTF-16 command line ("Convert ...",
//                   "Meld ...")
// Records shorter than their layout are ignored, texts are read within their
// 260 units, a command line must end inside the data it came with.
#pragma once

#include <windows.h>

#include <cstdint>
#include <deque>
#include <string>

#include "JobProgressRecord.h"
#include "KivEstimateEngine.h"
#include "SectionGuard.h"
#include "TavikString.h"

constexpr ULONG_PTR kCopyDataPrintStatus = 0x10001;
constexpr ULONG_PTR kCopyDataRunnerMessage = 0x20001;
constexpr ULONG_PTR kCopyDataEstimator = 0x20002;
constexpr DWORD kStatusRecordBytes = 2096;
constexpr DWORD kEstimatorRecordBytes = 40;
constexpr DWORD kStatusTextOffset = 1576;
constexpr int kStatusTextChars = 260;

// The print-progress state of the one outside job in progress. The handler
// writes it on the user-interface thread; the job runner resets and reads it
// on the execution thread. Every access takes the state's lock.
class CPrintProgress {
 public:
  CPrintProgress() { InitializeCriticalSection(&lock_); }
  ~CPrintProgress() { DeleteCriticalSection(&lock_); }
  CPrintProgress(const CPrintProgress&) = delete;
  CPrintProgress& operator=(const CPrintProgress&) = delete;

  void ResetRunnerResult();
  bool HasRunnerResult();
  int GetRunnerResult();
  void ResetPageCounter();
  void SetShowMessages(int show);

  int PageCounter();
  int PageTotal();
  bool IsFinished();

 private:
  friend class CCopyDataHandler;
  CRITICAL_SECTION lock_;
  int pageCounter_ = 0;
  int pageTotal_ = 0;
  int showMessages_ = 0;
  int runnerDone_ = 0;
  int runnerResult_ = 0;
  int finished_ = 0;
};

// Where the handler's results go.
class ICopyDataSinks {
 public:
  virtual void InfoMessage(const char* text, int type) = 0;  // EngineMessageCallback
  virtual void Progress(JobProgressRecord* record) = 0;      // EngineProgressCallback
  virtual CKivEstimateEngine* GetEstimator() = 0;            // null: its calls are skipped
  virtual int GetCurrentJobId() = 0;
  // Work folder with its trailing backslash (Message.ini lies there); false
  // when there is none.
  virtual bool GetWorkFolder(CString& folder) = 0;
  // Text of string 158 of the resource library (a "%d" format).
  virtual CString GetRunnerErrorFormat() = 0;
  // A "Convert" command line for the convert page.
  virtual void ApplyConvertCommandLine(const wchar_t* commandLine) = 0;
  // A "Meld" command line: the merge page is shown, then handed the text.
  virtual void ApplyMeldCommandLine(const wchar_t* commandLine) = 0;

 protected:
  ~ICopyDataSinks() = default;
};

// The WM_COPYDATA handler of the main window. Not thread-safe apart from the
// progress state: it runs on the user-interface thread only.
class CCopyDataHandler {
 public:
  CCopyDataHandler(CPrintProgress& progress, ICopyDataSinks& sinks) : progress_(progress), sinks_(sinks) {}

  // Returns what WM_COPYDATA answers: 0 for a command line that is empty,
  // unterminated or missing, else 1.
  LRESULT Handle(ULONG_PTR kind, const void* data, DWORD bytes);

 private:
  void PrintStatus(const uint8_t* record);
  void RunnerMessage(const uint8_t* record);
  void EstimatorCommand(const uint8_t* record);
  LRESULT CommandLine(const wchar_t* text, DWORD bytes);
  void RunCommandLine(const std::wstring& text);
  void PostText(const uint8_t* record, int type);
  void WritePrintMessage(int status);

  CPrintProgress& progress_;
  ICopyDataSinks& sinks_;
  // A command line that arrives while another one is handled (a page's
  // modal prompt runs a message loop) waits here and follows in order.
  bool handlingCommand_ = false;
  std::deque<std::wstring> waitingCommands_;
};
