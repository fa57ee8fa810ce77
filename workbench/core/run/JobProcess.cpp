/*
 * Runs one queued job from start to end. RunQueuedJob copies the job file into the user data
 * folder through Prepare, then runs RunFramed, which frames the run with "Start Job"/"End Job"
 * messages, job monitor calls and day-log entries; Dispatch picks a road by the first output's
 * extension; Finish then cleans the work folder and handles the source. Normal, unprepared and
 * refused runs all go through RunFramed, and only a null refusal lets Dispatch run. Every later
 * step reads job_, so Prepare or RunRefused must set it first.
 */
#include "JobProcess.h"

#include <cwchar>
#include <memory>

#include "DataFolders.h"
#include "ElapsedTime.h"
#include "EngineCallbacks.h"
#include "FolderOps.h"
#include "HandleOwners.h"
#include "PathTests.h"
#include "ResourceLibrary.h"
#include "TextConvert.h"

namespace {

const unsigned kIdsOutputLocked = 284;
const unsigned kIdsSourceMissing = 336;
const unsigned kIdsKindConvert = 161;
const unsigned kIdsKindMerge = 162;
const unsigned kIdsKindSplit = 163;
const unsigned kIdsDaySource = 164;
const unsigned kIdsDayOutput = 165;
const unsigned kIdsDayTemplate = 166;
const unsigned kIdsDaySucceeded = 167;
const unsigned kIdsDayFailed = 168;
const unsigned kIdsDayStarted = 377;
const unsigned kIdsDaySize = 378;
const unsigned kIdsDayPages = 379;

// The resource text is the format and value is its single argument.
CString Formatted(unsigned id, const wchar_t* value) {
  CString text;
  text.Format(LoadResourceText(id), value);
  return text;
}

// Size in KB of a file that opens for reading; false when it does not.
bool FileSizeKb(const wchar_t* path, LONGLONG* kb) {
  // The share flags let the file be opened even while another process has it open for writing.
  CKernelHandle file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.Get() == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size = {};
  bool ok = GetFileSizeEx(file.Get(), &size) != 0;
  *kb = size.QuadPart / 1024;
  return ok;
}

// Returns an empty string when the file cannot be opened, so the day-log entry has no size line
// for that file.
CString SizeLine(const wchar_t* path) {
  LONGLONG kb = 0;
  if (!FileSizeKb(path, &kb)) return CString();
  CString text;
  text.Format(LoadResourceText(kIdsDaySize), kb);
  return text;
}

// Returns the text after the last dot, but only if that dot comes after the last backslash:
// "C:\a.b\file" gives empty and "out.LUM" gives "LUM". Case is kept, so callers use CompareNoCase.
CString Extension(const wchar_t* path) {
  CString text(path);
  int dot = text.ReverseFind(L'.');
  int slash = text.ReverseFind(L'\\');
  if (dot < 0 || dot < slash) return CString();
  return text.Mid(dot + 1);
}

}  // namespace

void PostJobText(const wchar_t* text, int type) {
  // A failed conversion gives null, and then nothing is posted.
  std::unique_ptr<char[]> ansi(WideToAnsi(text));
  if (ansi) EngineMessageCallback(ansi.get(), type);
}

void PostJobString(unsigned id, int type) { PostJobText(LoadResourceText(id), type); }

CJobProcess::CJobProcess(IJobRunHost* host) : host_(host) {}

// The three paths are set before the null and empty checks, so CleanWorkFiles can use them even
// when preparation fails. If GetWorkTempFolder fails, workFolder_ stays empty and the work-folder
// sweep is skipped. LastJob.job is copied first; if that copy fails, JobConv.xml is left untouched
// and 0 is returned.
int CJobProcess::Prepare(CQueuedJob* job) {
  job_ = job;
  CString work;
  if (GetWorkTempFolder(work)) workFolder_ = work;
  wchar_t userData[kPathChars] = {};
  GetUserDataFolder(userData);
  jobConvFile_ = CString(userData) + L"ParamTPL\\JobConv.xml";
  lastJobFile_ = CString(userData) + L"ParamTPL\\LastJob.job";
  if (!job || !job->jobFile[0]) return 0;
  if (!CopyFileReplacing(job->jobFile, lastJobFile_)) return 0;
  return CopyFileReplacing(job->jobFile, jobConvFile_) ? 1 : 0;
}

CString CJobProcess::KindText() const {
  // Kind 2 is merge and kind 3 is split. Any other value, and a null job, falls back to the
  // convert text.
  int kind = job_ ? job_->kind : 1;
  return LoadResourceText(kind == 2 ? kIdsKindMerge : kind == 3 ? kIdsKindSplit : kIdsKindConvert);
}

void CJobProcess::WriteStartEntry(COutput* log, const SYSTEMTIME& start) {
  CString time;
  // Only the time of day is shown, zero-padded, e.g. 09:05:03.
  time.Format(L"%02u:%02u:%02u", start.wHour, start.wMinute, start.wSecond);
  CString entry;
  entry.Format(LoadResourceText(kIdsDayStarted), time.GetString(), KindText().GetString());
  // Each source item adds a source, size and template block, in list order. A source that cannot
  // be opened gets no size line.
  for (CJobSourceItem* item = job_->sourceItems; item; item = item->next) {
    entry += Formatted(kIdsDaySource, item->sourcePath);
    entry += SizeLine(item->sourcePath);
    entry += Formatted(kIdsDayTemplate, item->templateText);
  }
  log->WriteLogText(entry);
}

void CJobProcess::WriteEndEntry(COutput* log, bool ok, DWORD elapsedMs) {
  CString entry;
  // Each target adds its output path. Sizes and page counts are added only when the run succeeded.
  for (CJobTargetItem* item = job_->targetItems; item; item = item->next) {
    entry += Formatted(kIdsDayOutput, item->outputPath);
    if (ok) {
      entry += SizeLine(item->outputPath);
      CString pages;
      pages.Format(LoadResourceText(kIdsDayPages), host_->GetPageCount(item->outputPath));
      entry += pages;
    }
  }
  SYSTEMTIME end = {};
  // The end time comes from the same host clock that timed the job.
  host_->GetLogClock()->GetLocalTime(&end);
  CString line;
  line.Format(L"%02u:%02u:%02u %s", end.wHour, end.wMinute, end.wSecond, KindText().GetString());
  // The trailing blank line separates this entry from the next one in the day log.
  entry += line + LoadResourceText(ok ? kIdsDaySucceeded : kIdsDayFailed) + FormatElapsedTime(elapsedMs) + L"\r\n\r\n";
  log->WriteLogText(entry);
}

int CJobProcess::Run(int runNumber) { return RunFramed(runNumber, nullptr); }

// The refusal text is the job file path followed by the source-missing text. The job therefore
// fails through the normal frame with 3502, with its start and end entries written.
int CJobProcess::RunUnprepared(int runNumber) {
  if (!job_) return -1;
  return RunFramed(runNumber, CString(job_->jobFile) + L" " + LoadResourceText(kIdsSourceMissing));
}

// job_ is set here because Prepare is never called on this path.
int CJobProcess::RunRefused(CQueuedJob* job, int runNumber, const wchar_t* reason) {
  job_ = job;
  return RunFramed(runNumber, reason);
}

int CJobProcess::RunFramed(int runNumber, const wchar_t* refusal) {
  if (!job_) return -1;
  CJobParameters* current = host_->GetJobParameters();
  if (current) {
    // Both paths are cleared first, so a job without sources or targets does not publish the
    // previous job's paths. Only the first source and the first target are copied.
    current->sourcePath[0] = current->outputPath[0] = 0;
    if (job_->sourceItems) wcsncpy(current->sourcePath, job_->sourceItems->sourcePath, kPathChars - 1);
    if (job_->targetItems) wcsncpy(current->outputPath, job_->targetItems->outputPath, kPathChars - 1);
    current->runCount = runNumber;
  }
  ILogClock* clock = host_->GetLogClock();
  // The start tick and start time are read before any message is posted, so the elapsed time
  // covers the whole frame.
  DWORD startTick = clock->GetTickCount();
  SYSTEMTIME start = {};
  clock->GetLocalTime(&start);

  PostJobText(L"Start Job", 0);
  IJobRunMonitor* monitor = host_->GetJobRunMonitor();
  // Without a monitor the job ends here with -1, after "Start Job" but before any day-log entry.
  if (!monitor) return -1;
  monitor->OnJobStart();
  CDayLog* dayLog = host_->GetDayLogWriter();
  if (COutput* log = dayLog ? dayLog->Get() : nullptr) WriteStartEntry(log, start);

  int result;
  if (!refusal) {
    result = Dispatch(runNumber);
  } else {
    PostJobText(refusal, 3);
    result = kResultCheckFailed;
  }

  PostJobText(L"End Job", 0);
  // The monitor is fetched again after the road. If it is gone, the function returns -1 without
  // any end entry or success or failure count.
  monitor = host_->GetJobRunMonitor();
  if (!monitor) return -1;
  monitor->FinishJobProgress(result);
  // Unsigned subtraction survives one tick-count wraparound: a start of 0xFFFFFF00 and an end of
  // 0x100 give 0x200.
  DWORD elapsed = clock->GetTickCount() - startTick;
  PostJobText(FormatElapsedTime(elapsed), 1);
  CInfoWindowManage* messages = host_->GetInfoWindowManage();
  // A result of 0 counts as success only when the info window manager, if there is one, saw no
  // error during the job.
  bool ok = result == 0 && (!messages || messages->IsJobWithoutError());
  monitor->OnJobEnd(ok ? 1 : 0);
  if (COutput* log = dayLog ? dayLog->Get() : nullptr) {
    WriteEndEntry(log, ok, elapsed);
    if (ok)
      dayLog->CountSuccess();
    else
      dayLog->CountFailure();
  }
  // For example, a road that returns 0 while an error was posted ends with 0x3000. Non-zero
  // results pass through unchanged.
  if (!ok && result == 0) result = kResultErrorPosted;
  return result;
}

int CJobProcess::Dispatch(int runNumber) {
  // Only the first target's extension chooses the road. A job without targets gets an empty type
  // and fails with -1.
  CString type = job_->targetItems ? Extension(job_->targetItems->outputPath) : CString();
  if (type.CompareNoCase(L"lumx") == 0) return DispatchPackaged(runNumber);
  if (type.CompareNoCase(L"lum") != 0 && type.CompareNoCase(L"pdf") != 0) {
    // No road makes this output: the job made nothing, so it has not
    // succeeded.
    return -1;
  }
  for (CJobTargetItem* item = job_->targetItems; item; item = item->next) {
    // All outputs are checked before any source, so a locked output is reported even when a source
    // is also missing.
    if (FileExists(item->outputPath) && !CanOpenForWrite(item->outputPath)) {
      PostJobString(kIdsOutputLocked, 3);
      return kResultCheckFailed;
    }
  }
  for (CJobSourceItem* item = job_->sourceItems; item; item = item->next) {
    if (!FileExists(item->sourcePath)) {
      PostJobString(kIdsSourceMissing, 3);
      return kResultCheckFailed;
    }
  }
  // The estimator and the progress display are reset only after every check has passed.
  if (CKivEstimateEngine* estimator = host_->GetEstimateEngine()) estimator->Restart();
  IJobRunMonitor* monitor = host_->GetJobRunMonitor();
  if (!monitor) return -1;
  monitor->ResetProgress();
  monitor->ClearStatusText();
  CConverterLibrary* converter = host_->GetConverter();
  // Returns kNoConverter when the host has no converter.
  return converter ? converter->RunJob(runNumber) : kNoConverter;
}

// The work folder is cleaned for every prepared job. A paused job skips HandleSourceFile, so its
// source is neither moved nor deleted.
void CJobProcess::Finish(int result, int paused) {
  CleanWorkFiles();
  if (!paused) HandleSourceFile(result);
}

std::set<std::wstring> CJobProcess::WaitingJobFiles() {
  std::set<std::wstring> files;
  // The waiting list is read while the host's job list lock is held.
  CJobListGuard guard(host_->GetJobListLock());
  CPtrArray* waiting = host_->GetPendingJobs();
  for (int i = 0; waiting && i < waiting->GetSize(); ++i) {
    const CQueuedJob* job = static_cast<const CQueuedJob*>(waiting->GetAt(i));
    // Paths are upper-cased so the lookup in CleanWorkFiles ignores case. Entries with an empty
    // job file are skipped.
    if (job->jobFile[0]) files.insert(CString(job->jobFile).MakeUpper().GetString());
  }
  return files;
}

void CJobProcess::CleanWorkFiles() {
  if (workFolder_.IsEmpty()) return;
  // A saved job file kept at the last stop is queued from the work folder
  // at start-up: it must outlive the jobs that run before its own.
  const std::set<std::wstring> waiting = WaitingJobFiles();
  WIN32_FIND_DATAW found;
  // The search pattern and file paths are made by appending directly to workFolder_. Only
  // top-level entries are visited and directories are skipped.
  HANDLE find = FindFirstFileW(workFolder_ + L"*", &found);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
      // Every .xml file in the folder survives the sweep.
      if (Extension(found.cFileName).CompareNoCase(L"xml") == 0) continue;
      CString path = workFolder_ + found.cFileName;
      if (waiting.count(CString(path).MakeUpper().GetString())) continue;
      // The attributes are reset first so that read-only files can also be deleted.
      SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL);
      DeleteFileW(path);
    } while (FindNextFileW(find, &found));
    FindClose(find);
  }

  IJobRunMonitor* monitor = host_->GetJobRunMonitor();
  if (!monitor) return;
  // The job's own file is deleted only when it lies under the work folder (a case-sensitive prefix
  // compare) and the job is not paused. Clearing jobFile afterwards keeps later steps from using
  // the deleted path.
  if (job_ && !monitor->IsCurrentJobPaused() && job_->jobFile[0] &&
      wcsncmp(job_->jobFile, workFolder_, workFolder_.GetLength()) == 0) {
    DeleteFileW(job_->jobFile);
    job_->jobFile[0] = 0;
  }
  // JobConv.xml is always removed; PMJobConv.xml is removed only when it exists.
  DeleteFileW(jobConvFile_);
  wchar_t userData[kPathChars] = {};
  GetUserDataFolder(userData);
  CString pmJobConv = CString(userData) + L"ParamTPL\\PMJobConv.xml";
  if (FileExists(pmJobConv)) DeleteFileW(pmJobConv);
}

// The order matters: Prepare sets job_ before Run, and the monitor learns the current job before
// the frame calls OnJobStart.
int RunQueuedJob(IJobRunHost* host, CCheckDiskSpaceThread* disk, CQueuedJob* job, int runNumber) {
  if (!job) return -1;
  CJobProcess process(host);
  // The disk-space thread gets the first output path, or an empty string when there is none.
  if (disk) disk->BeginJob(job->targetItems ? job->targetItems->outputPath : L"");
  int prepared = process.Prepare(job);
  if (IJobRunMonitor* monitor = host->GetJobRunMonitor()) monitor->SetCurrentJob(job);
  int result = prepared ? process.Run(runNumber) : process.RunUnprepared(runNumber);
  // A job that could not be prepared made nothing to clean up, and its
  // source stays where it is: it is not moved to an error folder, nor its
  // job file deleted.
  if (prepared) process.Finish(result, job->paused);
  // An unprepared run returns 3502 or -1, never 0, so this deletion only follows a prepared and
  // successful run.
  if (result == 0 && job->targetItems) {
    CString log = JobLogPathFor(job->targetItems->outputPath);
    if (!log.IsEmpty()) DeleteFileW(log);
  }
  return result;
}

// Neither Prepare nor Finish is called, so no job file is copied and nothing is cleaned or moved.
int RefuseQueuedJob(IJobRunHost* host, CQueuedJob* job, int runNumber, const wchar_t* reason) {
  if (!job) return -1;
  CJobProcess process(host);
  if (IJobRunMonitor* monitor = host->GetJobRunMonitor()) monitor->SetCurrentJob(job);
  return process.RunRefused(job, runNumber, reason);
}
