/*
 * Turns a page's job description into a waiting entry. It reserves a job-file name, has the
 * converter write the file, and builds a CQueuedJob from the description's item chains. The entry
 * goes in ahead of the first waiting entry that is neither user-flagged nor running, and then the
 * execution thread is woken. Links to the host's list, settings and converter are fetched on first
 * use.
 */
#include "JobQueueManage.h"

#include <cwchar>
#include <memory>

#include "JobDescriptionAnsi.h"
#include "JobFileNames.h"
#include "PathTests.h"
#include "TextConvert.h"

namespace {

// The first cover item of the first e-book, and the first item of the first
// merge, on the wide records a page built.
const wchar_t* WideCoverPath(const CLumJob* job) {
  if (!job) return nullptr;
  // Only the first e-book's items are searched; null when none has cover flag 1.
  for (const CPsFileItem* item = job->items; item; item = item->next) {
    if (item->coverFlag == 1) return item->path.wide;
  }
  return nullptr;
}

const wchar_t* WideMergePath(const CPageMerge* merge) {
  return merge && merge->items ? merge->items->path.wide : nullptr;
}

}  // namespace

void CJobQueueManage::FetchLinks() {
  // Each link still missing is asked for again on every call, so one the host gains later is
  // picked up.
  if (waiting_ && batchSettings_ && converter_) return;
  if (!waiting_) waiting_ = host_->GetPendingJobs();
  if (!batchSettings_) batchSettings_ = host_->GetBatchSettings();
  if (!converter_) converter_ = host_->GetConverter();
}

int CJobQueueManage::SubmitJob(CJobDescription description) {
  FetchLinks();
  if (!description.lumJobs || !description.sourceItems || !waiting_) return 0;

  // Copied before the records are converted to ANSI and freed below.
  CString coverPath(WideCoverPath(description.lumJobs));
  CString mergePath(WideMergePath(description.pageMerges));

  wchar_t fileName[kPathChars] = {};
  wchar_t folder[kPathChars] = {};
  SplitPath(description.sourceItems->sourcePath, fileName, folder);
  // A name the system code page cannot hold would reach the converter with
  // "?" in it; "_" keeps the written file and the entry's path one file.
  wchar_t jobFile[kPathChars] = {};
  MakeJobFilePath(AnsiSafeFileName(fileName), jobFile);
  // Empty when no name is free or the folder is unknown; the caller keeps the description.
  if (!jobFile[0]) return 0;

  JobDescriptionToAnsi(description.lumJobs, description.psJobs, description.pageMerges, description.attachments);
  std::unique_ptr<char[]> ansiPath(WideToAnsi(jobFile));
  if (!ansiPath) {
    // Releasing frees the reserved number for the next call.
    ReleaseJobFileName(jobFile);
    return 0;
  }
  if (converter_) {
    converter_->CreateJobFile(ansiPath.get(), description.lumJobs, description.psJobs, description.pageMerges,
                              description.kind, description.attachments);
  }
  ReleaseJobFileName(jobFile);

  CQueuedJob* job = new CQueuedJob;
  std::unique_ptr<wchar_t[]> widePath(AnsiToWide(ansiPath.get()));
  if (widePath) {
    int n = 0;
    // The path goes through ANSI and back, so the entry names the file as written; any "?" is
    // dropped.
    for (const wchar_t* c = widePath.get(); *c && n < kPathChars - 1; ++c) {
      if (*c != L'?') job->jobFile[n++] = *c;
    }
    job->jobFile[n] = L'\0';
  }
  job->sourceItems = description.sourceItems;
  job->targetItems = description.targetItems;
  job->extra = description.extra;
  if (job->targetItems && HasExtension(job->targetItems->outputPath, L"lumx")) {
    CopyPath(job->coverPath, coverPath);
    CopyPath(job->mergePath, mergePath);
  }
  job->kind = description.kind;

  FreeJobDescription(description.lumJobs, description.psJobs, description.pageMerges, description.attachments);

  if (IJobMonitor* monitor = host_->GetJobMonitor()) monitor->AddQueueRow(job);

  while (host_->IsMovingJob()) Sleep(1);
  SetBusy(true);
  {
    CJobListGuard guard(host_->GetJobListLock());
    int index = 0;
    const int count = waiting_->GetSize();
    // For example, entries with flags (1), (0, running), (0, idle) give index 2.
    while (index < count) {
      const CQueuedJob* other = static_cast<const CQueuedJob*>(waiting_->GetAt(index));
      if (other->userFlag == 0 && other->running == 0) break;
      ++index;
    }
    waiting_->InsertAt(index, job);
  }
  SetBusy(false);

  host_->SetUserJobEvent();
  return 1;
}
