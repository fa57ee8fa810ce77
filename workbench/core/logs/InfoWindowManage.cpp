/*
 * Routes each message while holding the lock. Types 3 and 2 set pending and seen flags. Type 5
 * goes only to the splash window; the other types go to the monitor page, and while the host
 * reports a job they also drive the per-job log. Pending flags prefix only the next logged line;
 * seen flags last until the next "Start Job" and set the footer's status. Window sends and the
 * host's show flag use values gathered under the lock but run after it is released.
 */
#include "InfoWindowManage.h"

#include <memory>

#include "InfoMessages.h"
#include "ResourceLibrary.h"
#include "SectionGuard.h"
#include "StringIds.h"
#include "TextConvert.h"

namespace {

const wchar_t kStartJob[] = L"Start Job";
const wchar_t kEndJob[] = L"End Job";
const wchar_t kShow[] = L"Show";
const wchar_t kNotShow[] = L"Not Show";

// Control words never written to the per-job log.
bool IsUnloggedWord(const std::wstring& text) {
  return text == kStartJob || text == kEndJob || text == L"Reset Font" || text == L"Delete Font" ||
         text == L"Add Font";
}

bool StartsWith(const std::wstring& text, const CString& prefix) {
  // An empty prefix never matches, so an empty resource string cannot mark every warning line.
  return !prefix.IsEmpty() && text.compare(0, prefix.GetLength(), prefix.GetString()) == 0;
}

}  // namespace

CString JobLogPathFor(const wchar_t* outputPath) {
  CString path(outputPath);
  if (path.IsEmpty()) return path;
  // Only a dot in the file name starts an extension: "D:\v1.2\book" has none.
  int nameStart = 0;
  // The last backslash or slash marks where the file name starts.
  for (int i = 0; i < path.GetLength(); ++i)
    if (path.GetAt(i) == L'\\' || path.GetAt(i) == L'/') nameStart = i + 1;
  int dot = path.ReverseFind(L'.');
  // "D:\out\book.pdf": dot 11 ≥ name start 7, giving "D:\out\book.log". "D:\v1.2\book": dot 4 < 8,
  // so ".log" is appended.
  if (dot >= nameStart) path = path.Left(dot);
  return path + L".log";
}

CInfoWindowManage::CInfoWindowManage(IInfoMessageHost* host, ILogClock* clock) : host_(host), clock_(clock) {
  InitializeCriticalSection(&lock_);
}

CInfoWindowManage::~CInfoWindowManage() {
  CloseJobLog();
  DeleteCriticalSection(&lock_);
}

void CInfoWindowManage::PostInfoMessage(const char* text, int type, HWND page) {
  // A text that cannot be converted from the ANSI code page drops the whole message.
  std::unique_ptr<wchar_t[]> wide(AnsiToWide(text ? text : ""));
  if (!wide) return;
  const std::wstring message(wide.get());

  HWND splash = nullptr;
  bool toMonitor = false;
  int show = -1;
  {
    CSectionGuard hold(lock_);
    // Set before routing, so the error's own text is the line that gets the prefix when it is
    // logged.
    if (type == kMsgTypeError) errorPending_ = errorSeen_ = 1;
    if (type == kMsgTypeWarning) warningPending_ = warningSeen_ = 1;
    if (type == kMsgTypeStartup) {
      // Startup messages reach neither the per-job log nor the monitor page.
      splash = host_ ? host_->GetSplashWindow() : nullptr;
    } else {
      // Type 4 is still logged below, only not shown.
      toMonitor = type != kMsgTypeLogOnly;
      CJobParameters* job = host_ ? host_->GetJobParameters() : nullptr;
      if (job) {
        if (message == kStartJob) {
          // Every flag is reset before the new log opens; "Start Job" itself is an unlogged word
          // and adds no line.
          errorPending_ = errorSeen_ = warningPending_ = warningSeen_ = fontWarning_ = jobEnded_ = 0;
          OpenJobLog(job);
          WriteJobLogHeader(job);
        } else if (!message.empty() && !IsUnloggedWord(message)) {
          WriteJobLogLine(message);
        }
        // Tested apart from the branch above. "End Job" is unlogged, so the footer follows the
        // last real line.
        if (message == kEndJob) {
          jobEnded_ = 1;
          EndJobLog(job);
        }
        // "Show" and "Not Show" are not in the unlogged list, so they are written to the per-job
        // log but kept off the monitor.
        if (message == kNotShow || message == kShow) {
          show = message == kShow ? 1 : 0;
          toMonitor = false;
        }
      }
    }
  }
  // Called after the lock is released, like the window sends below.
  if (show >= 0 && host_) host_->SetShowMessages(show);
  if (splash && IsWindow(splash)) SendTextLines(splash, kMsgSplashLine, kMsgTypeStartup, message.c_str());
  if (toMonitor && page && IsWindow(page))
    SendTextLines(page, kMsgInfoLine, static_cast<WPARAM>(type), message.c_str());
}

bool CInfoWindowManage::IsJobWithoutError() {
  CSectionGuard hold(lock_);
  // Before "End Job" this is true whatever errors came.
  return !jobEnded_ || !errorSeen_;
}

bool CInfoWindowManage::HasFontWarning() {
  CSectionGuard hold(lock_);
  return fontWarning_ != 0;
}

void CInfoWindowManage::OpenJobLog(const CJobParameters* job) {
  // A log left open by an earlier job is closed without a footer.
  CloseJobLog();
  CString path = JobLogPathFor(job->outputPath);
  // An empty output path leaves jobLog_ null, so header, lines and footer write nothing.
  if (path.IsEmpty()) return;
  jobLog_ = new COutput;
  // createNew 1 replaces any existing per-job log of that output path.
  jobLog_->OpenLog(path, 1);
}

void CInfoWindowManage::WriteJobLogHeader(const CJobParameters* job) {
  if (!jobLog_) return;
  CString header = L"Zelvo Tavik Log File\r\n";
  header += CString(std::wstring(70, L'=')) + L"\r\n";
  header += LoadResourceText(kIdsJobLogSource) + job->sourcePath + L"\r\n";
  header += LoadResourceText(kIdsJobLogOutput) + job->outputPath + L"\r\n";
  header += LoadResourceText(kIdsJobLogMessages) + L"\r\n";
  jobLog_->WriteLogText(header);
}

void CInfoWindowManage::WriteJobLogLine(const std::wstring& text) {
  CString line(text);
  // The error prefix goes on first, so when both are pending the warning prefix ends up in front.
  if (errorPending_) {
    line = LoadResourceText(kIdsErrorPrefix) + line;
    errorPending_ = 0;
  }
  if (warningPending_) {
    line = LoadResourceText(kIdsWarningPrefix) + line;
    // The font-warning test runs on the line after the prefixes have been added.
    if (StartsWith(line.Str(), LoadResourceText(kIdsFontWarning1)) || StartsWith(line.Str(), LoadResourceText(kIdsFontWarning2)))
      fontWarning_ = 1;
    warningPending_ = 0;
  }
  line += L"\r\n";
  // The pending flags are cleared even when no log is open.
  if (jobLog_) jobLog_->WriteLogText(line);
}

void CInfoWindowManage::EndJobLog(const CJobParameters* job) {
  if (jobLog_) {
    jobLog_->WriteLogText(LoadResourceText(kIdsJobLogEnd));
    SYSTEMTIME now = {};
    clock_->GetLocalTime(&now);
    CString footer;
    footer.Format(L"%s  %04u-%02u-%02u, %02u:%02u:%02u  %s\r\n", job->outputPath, now.wYear, now.wMonth, now.wDay,
                  now.wHour, now.wMinute, now.wSecond,
                  errorSeen_ ? L"ERROR" : (warningSeen_ ? L"WARING" : L"OK"));
    footer += CString(std::wstring(59, L'=')) + L"\r\n";
    jobLog_->WriteLogText(footer);
  }
  CloseJobLog();
  // A warning line always sets warningSeen_, so a font warning survives "End Job" only when an
  // error was also seen.
  if (!errorSeen_ && warningSeen_) fontWarning_ = 0;
}

void CInfoWindowManage::CloseJobLog() {
  // Does nothing when no per-job log is open; the destructor relies on this.
  if (!jobLog_) return;
  jobLog_->CloseLog();
  delete jobLog_;
  jobLog_ = nullptr;
}
