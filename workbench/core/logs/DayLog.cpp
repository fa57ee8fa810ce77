/*
 * Writes the day log through a COutput it owns. Open resets the counts, creates the folder, notes
 * the start tick and today's day number, then writes the header. Get moves to a new date's file
 * when the clock's day number differs from the stored one. WriteFooter writes the totals and the
 * run time, then closes and deletes the output, so Get returns null and a later Open starts a
 * fresh header.
 */
#include "DayLog.h"

#include "ElapsedTime.h"
#include "ResourceLibrary.h"
#include "StringIds.h"

namespace {

// Time of day as zero-padded "HH:MM:SS"; hour 9, minute 5, second 3 give "09:05:03".
CString TimeText(const SYSTEMTIME& time) {
  CString text;
  text.Format(L"%02u:%02u:%02u", time.wHour, time.wMinute, time.wSecond);
  return text;
}

}  // namespace

CDayLog::CDayLog(const wchar_t* logFolder, ILogClock* clock) : folder_(logFolder), clock_(clock) {}

CDayLog::~CDayLog() { delete log_; }

// Fills now from the clock and returns the folder plus year, month and day padded to 4, 2 and 2
// digits, then ".log".
CString CDayLog::PathOfToday(SYSTEMTIME* now) {
  clock_->GetLocalTime(now);
  CString name;
  name.Format(L"%04u%02u%02u.log", now->wYear, now->wMonth, now->wDay);
  return folder_ + name;
}

void CDayLog::Open() {
  // The counts are reset before the early return, so a second Open keeps the file open but
  // restarts the totals.
  successCount_ = failureCount_ = 0;
  if (log_) return;
  CreateDirectoryW(folder_, nullptr);
  startTick_ = clock_->GetTickCount();
  SYSTEMTIME now = {};
  CString path = PathOfToday(&now);
  day_ = now.wDay;
  // Checked before OpenLog, which creates the file. A file left by an earlier run gets a blank
  // line before the new header.
  bool existed = GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
  log_ = new COutput;
  log_->OpenLog(path, 0);
  CString header = existed ? L"\r\n" : L"";
  header += TimeText(now) + L" " + LoadResourceText(kIdsDayLogStart) + L" Zelvo Tavik 5.0\r\n\r\n";
  log_->WriteLogText(header);
}

COutput* CDayLog::Get() {
  if (!log_) return nullptr;
  SYSTEMTIME now = {};
  CString path = PathOfToday(&now);
  // A changed day deletes the old output and opens the new date's file with no header; the start
  // tick and the counts carry on.
  if (now.wDay != day_) {
    day_ = now.wDay;
    delete log_;
    log_ = new COutput;
    log_->OpenLog(path, 0);
  }
  return log_;
}

void CDayLog::WriteFooter() {
  if (!log_) return;
  SYSTEMTIME now = {};
  clock_->GetLocalTime(&now);
  CString totals;
  totals.Format(LoadResourceText(kIdsDayLogTotals), successCount_, failureCount_,
                FormatElapsedTime(clock_->GetTickCount() - startTick_).GetString());
  log_->WriteLogText(TimeText(now) + L" " + LoadResourceText(kIdsDayLogStop) + L" Zelvo Tavik 5.0\r\n" + totals + L"\r\n");
  log_->Flush();
  log_->CloseLog();
  delete log_;
  // Cleared so Get returns null and a repeated WriteFooter does nothing.
  log_ = nullptr;
}
