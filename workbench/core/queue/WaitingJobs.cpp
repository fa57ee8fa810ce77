#include "WaitingJobs.h"

#include <cstring>
#include <cwchar>
#include <memory>
#include <set>

#include "EngineCallbacks.h"
#include "JobChains.h"
#include "JobFileNames.h"
#include "JobQueueManage.h"
#include "ParameterXml.h"
#include "PathTests.h"
#include "ResourceLibrary.h"
#include "SectionGuard.h"
#include "StringIds.h"
#include "TextConvert.h"

namespace {

const UINT kStandardTemplateString = 241;
const UINT kOtherTemplateString = 57;

void CopyAnsiPath(wchar_t* target, const char* text) {
  std::unique_ptr<wchar_t[]> wide(AnsiToWide(text));
  CopyPath(target, wide.get());
}

bool IsEmpty(const wchar_t* text) { return !text || !text[0]; }

CString Wide(const char* text) {
  std::unique_ptr<wchar_t[]> wide(AnsiToWide(text));
  return wide ? CString(wide.get()) : CString();
}

bool TooLong(const char* text) { return text && Wide(text).GetLength() >= kPathChars; }

// The records a parse returned, given back to the converter exactly once.
class CParsedJob {
 public:
  explicit CParsedJob(CConverterLibrary* converter) : converter_(converter) {}
  ~CParsedJob() { Free(); }
  int Parse(const wchar_t* path) {
    std::unique_ptr<char[]> ansi(WideToAnsi(path));
    if (!ansi || !converter_) return 0;
    parsed_ = true;
    return converter_->ParseJobFile(ansi.get(), &jobs, &psJobs, &merges, &reserved1, &reserved2, &attachments);
  }
  void Free() {
    if (!parsed_) return;
    parsed_ = false;
    converter_->FreeParsedJob(jobs, psJobs, merges, reserved1, reserved2, attachments);
  }
  // A job the queue can run: an e-book with its output and a document with
  // its source and template.
  bool IsComplete() const {
    return jobs && jobs->outputPath.ansi && psJobs && psJobs->sourcePath.ansi && psJobs->templateName.ansi;
  }
  // The first output or document path that a 260-character entry would cut
  // into another path; empty when all fit.
  CString PathTooLong() const {
    for (const CLumJob* lum = jobs; lum; lum = lum->next) {
      if (TooLong(lum->outputPath.ansi)) return Wide(lum->outputPath.ansi);
      for (const CPsFileItem* item = lum->items; item; item = item->next)
        if (TooLong(item->path.ansi)) return Wide(item->path.ansi);
    }
    return CString();
  }

  CLumJob* jobs = nullptr;
  CPsJob* psJobs = nullptr;
  CPageMerge* merges = nullptr;
  int32_t reserved1 = 0;
  int32_t reserved2 = 0;
  CAttachmentFile* attachments = nullptr;

 private:
  CConverterLibrary* converter_;
  bool parsed_ = false;
};

// Source and target items of a parsed job: every document that is not the
// cover, paired in order with the documents of the CPsJob chain; one target
// per e-book.
void BuildItems(const CParsedJob& parsed, CQueuedJob* job) {
  CJobSourceItem** sourceTail = &job->sourceItems;
  const CPsJob* psJob = parsed.psJobs;
  for (const CPsFileItem* item = parsed.jobs->items; item; item = item->next) {
    if (item->coverFlag != 0) continue;
    CJobSourceItem* source = new CJobSourceItem;
    CopyAnsiPath(source->sourcePath, item->path.ansi);
    if (psJob && item->path.ansi && psJob->sourcePath.ansi &&
        std::strncmp(item->path.ansi, psJob->sourcePath.ansi, kPathChars) == 0) {
      CopyAnsiPath(source->templateText, psJob->templateName.ansi);
    } else {
      CopyPath(source->templateText, LoadResourceText(kOtherTemplateString));
    }
    source->firstPage = item->firstPage;
    source->lastPage = item->lastPage;
    *sourceTail = source;
    sourceTail = &source->next;
    if (psJob) psJob = psJob->next;
  }
  CJobTargetItem** targetTail = &job->targetItems;
  for (const CLumJob* lum = parsed.jobs; lum; lum = lum->next) {
    CJobTargetItem* target = new CJobTargetItem;
    CopyAnsiPath(target->outputPath, lum->outputPath.ansi);
    const CPsFileItem* pages = lum->items;
    if (pages && pages->coverFlag != 0) pages = pages->next;
    if (pages) {
      target->firstPage = pages->firstPage;
      target->lastPage = pages->lastPage;
    }
    *targetTail = target;
    targetTail = &target->next;
  }
}

void SetPackagedPaths(const CParsedJob& parsed, CQueuedJob* job) {
  CString cover, merge;
  FindCoverPath(parsed.jobs, cover);
  FindMergePath(parsed.merges, merge);
  CopyPath(job->coverPath, cover);
  CopyPath(job->mergePath, merge);
}

// Splits a file name off a path: stem before its last dot, extension from it.
void SplitFileName(const std::wstring& path, std::wstring* stem, std::wstring* extension) {
  size_t slash = path.find_last_of(L"\\/");
  std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
  size_t dot = name.rfind(L'.');
  *stem = dot == std::wstring::npos ? name : name.substr(0, dot);
  *extension = dot == std::wstring::npos ? L"" : name.substr(dot);
}

// The path less the extension of its file name.
std::wstring WithoutExtension(const wchar_t* path) {
  std::wstring text(path, wcsnlen(path, kPathChars - 1)), stem, extension;
  SplitFileName(text, &stem, &extension);
  return text.substr(0, text.size() - extension.size());
}

// A path as the file system compares it: case ignored.
std::wstring UpperPath(const wchar_t* path) {
  CString upper(path);
  return upper.MakeUpper().GetString();
}

bool StartsWithNoCase(const wchar_t* text, const std::wstring& prefix) {
  const size_t length = prefix.size();
  return wcsnlen(text, kPathChars) >= length &&
         CompareStringOrdinal(text, static_cast<int>(length), prefix.c_str(), static_cast<int>(length), TRUE) ==
             CSTR_EQUAL;
}

// `path` is "<base>.<extension>" or "<base>(<n>).<extension>" by its look
// (case ignored). This runs for every waiting entry at every queued document:
// the character after the base is tested first, then the base from its end,
// where outputs of one folder differ. Reading up to the base's length stays
// inside the entry's fixed path buffer, and a terminator in the way fails.
bool IsFormOf(const wchar_t (&path)[kPathChars], const std::wstring& base) {
  const size_t length = base.size();
  if (length + 1 >= kPathChars || (path[length] != L'.' && path[length] != L'(')) return false;
  for (size_t i = length; i-- > 0;) {
    if (path[i] != base[i] && CompareStringOrdinal(&path[i], 1, &base[i], 1, TRUE) != CSTR_EQUAL) return false;
  }
  return true;
}

}  // namespace

void ReportPathTooLong(const wchar_t* path) {
  std::unique_ptr<char[]> ansi(WideToAnsi(CString(path) + L" " + LoadResourceText(kIdsPathTooLong)));
  if (ansi) EngineMessageCallback(ansi.get(), 3);
}

CWaitingJobs::CWaitingJobs(IJobQueueHost* host) : host_(host) {
  InitializeCriticalSection(&addSection_);
  InitializeCriticalSection(&namesSection_);
}

CWaitingJobs::~CWaitingJobs() {
  DeleteCriticalSection(&namesSection_);
  DeleteCriticalSection(&addSection_);
}

int CWaitingJobs::AddJob(const wchar_t* source, const wchar_t* output, const wchar_t* templateName,
                         const wchar_t* destination, const wchar_t* subfolder, int userFlag, int packaged) {
  if (IsEmpty(source) || IsEmpty(output) || !host_->GetPendingJobs()) return 0;
  CSectionGuard serialise(addSection_);
  if (HasExtension(source, L"xml") || HasExtension(source, L"job"))
    return AddSavedJob(source, destination, subfolder, userFlag, packaged);
  return AddDocument(source, output, templateName, destination, subfolder, userFlag, packaged);
}

int CWaitingJobs::AddDocument(const wchar_t* source, const wchar_t* output, const wchar_t* templateName,
                              const wchar_t* destination, const wchar_t* subfolder, int userFlag, int packaged) {
  // Outputs of the waiting entries that this output or a numbered form of
  // it could name (one file whatever the case), taken with the duplicate
  // test: the registry forgets its names at the end of every scan and added
  // path while these entries still wait to write theirs.
  const std::wstring base = WithoutExtension(output);
  std::set<std::wstring> held;
  {
    CJobListGuard guard(host_->GetJobListLock());
    CPtrArray* waiting = host_->GetPendingJobs();
    for (int i = 0; i < waiting->GetSize(); ++i) {
      const CQueuedJob* other = static_cast<const CQueuedJob*>(waiting->GetAt(i));
      // The output is no part of the test: a later scan may compute another
      // name than the numbered one the entry got, and two entries would
      // then write one e-book.
      if (other->userFlag == userFlag && other->sourceItems && wcscmp(other->sourceItems->sourcePath, source) == 0)
        return 1;
      for (const CJobTargetItem* target = other->targetItems; target; target = target->next) {
        if (IsFormOf(target->outputPath, base)) held.insert(UpperPath(target->outputPath));
      }
    }
  }

  wchar_t outputCopy[kPathChars] = {};
  CopyPath(outputCopy, output);
  wchar_t jobFile[kPathChars] = {};
  if (ProbeJobFiles(source, jobFile)) {
    MakeUniqueOutputName(outputCopy);
  } else {
    CSectionGuard names(namesSection_);
    outputNames_.emplace(outputCopy, 0);
  }
  if (!jobFile[0]) return 0;
  // Numbered on while a waiting entry holds the name; a number that does not
  // fit would leave the shared name, so the document is refused instead.
  while (held.count(UpperPath(outputCopy)) != 0) {
    std::wstring numbered;
    if (!NextNumberedOutputName(output, &numbered)) {
      ReportPathTooLong(numbered.empty() ? output : numbered.c_str());
      ReleaseJobFileName(jobFile);
      return 0;
    }
    CopyPath(outputCopy, numbered.c_str());
  }

  const CString templateText = IsEmpty(templateName) ? LoadResourceText(kStandardTemplateString) : CString(templateName);
  int written = packaged ? WriteParameterXmlLumx(source, outputCopy, templateText, jobFile)
                         : WriteParameterXmlLum(source, outputCopy, templateText, jobFile);
  ReleaseJobFileName(jobFile);
  if (written != 0) return 0;

  CQueuedJob* job = new CQueuedJob;
  job->sourceItems = new CJobSourceItem;
  CopyPath(job->sourceItems->sourcePath, source);
  CopyPath(job->sourceItems->templateText, templateText);
  job->targetItems = new CJobTargetItem;
  CopyPath(job->targetItems->outputPath, outputCopy);
  CopyPath(job->jobFile, jobFile);
  CopyPath(job->destinationFolder, destination);
  CopyPath(job->subfolder, subfolder);
  job->kind = kJobKindConvert;
  job->userFlag = userFlag;
  if (IJobMonitor* monitor = host_->GetJobMonitor()) monitor->AddQueueRow(job);
  Append(job);
  return 1;
}

int CWaitingJobs::AddSavedJob(const wchar_t* source, const wchar_t* destination, const wchar_t* subfolder,
                              int userFlag, int packaged) {
  CParsedJob parsed(host_->GetConverter());
  const int kind = parsed.Parse(source);
  if (kind <= 0 || !parsed.IsComplete()) return 0;
  const CString tooLong = parsed.PathTooLong();
  if (!tooLong.IsEmpty()) {
    ReportPathTooLong(tooLong);
    return 0;
  }
  {
    CJobListGuard guard(host_->GetJobListLock());
    CPtrArray* waiting = host_->GetPendingJobs();
    for (int i = 0; i < waiting->GetSize(); ++i) {
      const CQueuedJob* other = static_cast<const CQueuedJob*>(waiting->GetAt(i));
      if (other->userFlag == userFlag && wcscmp(other->jobFile, source) == 0) return 1;
    }
  }
  if ((parsed.jobs->packagedOutput != 0) != (packaged != 0)) return 0;

  CQueuedJob* job = new CQueuedJob;
  CopyPath(job->jobFile, source);
  if (packaged) SetPackagedPaths(parsed, job);
  CopyPath(job->destinationFolder, destination);
  CopyPath(job->subfolder, subfolder);
  job->kind = kind;
  job->userFlag = userFlag;
  BuildItems(parsed, job);
  if (IJobMonitor* monitor = host_->GetJobMonitor()) monitor->AddQueueRow(job);
  parsed.Free();
  Append(job);
  return 1;
}

void CWaitingJobs::Append(CQueuedJob* job) {
  CJobQueueManage* manager = host_->GetJobQueueManage();
  if (job->userFlag == 1 || !manager) {
    CJobListGuard guard(host_->GetJobListLock());
    host_->GetPendingJobs()->Add(job);
    return;
  }
  manager->SetBusy(true);
  {
    CJobListGuard guard(host_->GetJobListLock());
    host_->GetPendingJobs()->Add(job);
  }
  manager->SetBusy(false);
  host_->ShowJobMonitor();
}

int CWaitingJobs::AddJobFile(const wchar_t* jobFile, const wchar_t* dateText) {
  if (IsEmpty(jobFile) || !dateText || !host_->GetPendingJobs()) return 0;
  if (!HasExtension(jobFile, L"xml") && !HasExtension(jobFile, L"job")) return 0;
  CParsedJob parsed(host_->GetConverter());
  const int kind = parsed.Parse(jobFile);
  if (kind <= 0 || !parsed.IsComplete()) return 0;
  const CString tooLong = parsed.PathTooLong();
  if (!tooLong.IsEmpty()) {
    ReportPathTooLong(tooLong);
    return 0;
  }

  CQueuedJob* job = new CQueuedJob;
  BuildItems(parsed, job);
  CopyPath(job->jobFile, jobFile);
  CopyPath(job->dateText, dateText);
  if (parsed.jobs->packagedOutput == 1) SetPackagedPaths(parsed, job);
  job->kind = kind;
  job->userFlag = 1;
  if (IJobMonitor* monitor = host_->GetJobMonitor()) monitor->AddQueueRow(job);
  parsed.Free();
  CJobListGuard guard(host_->GetJobListLock());
  host_->GetPendingJobs()->Add(job);
  return 1;
}

int CWaitingJobs::RemoveJob(const wchar_t* path, int userFlag) {
  if (IsEmpty(path) || !host_->GetPendingJobs()) return 0;
  const std::wstring text(path, wcsnlen(path, kPathChars));

  // The file system decides (a folder may be named "v1.2", a file "README");
  // a path already gone is a file when an entry has exactly that source.
  const DWORD attributes = GetFileAttributesW(text.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    CQueuedJob* removed = nullptr;
    {
      CJobListGuard guard(host_->GetJobListLock());
      CPtrArray* waiting = host_->GetPendingJobs();
      for (int i = 0; i < waiting->GetSize(); ++i) {
        CQueuedJob* job = static_cast<CQueuedJob*>(waiting->GetAt(i));
        if (job->userFlag == userFlag && job->running == 0 && job->sourceItems &&
            text == job->sourceItems->sourcePath) {
          waiting->RemoveAt(i);
          removed = job;
          break;
        }
      }
    }
    if (removed || attributes != INVALID_FILE_ATTRIBUTES) {
      if (removed) DiscardRemoved(removed, text.c_str());
      return 1;
    }
  }

  // Everything below the folder: the folder and a backslash, case ignored.
  std::wstring prefix = text;
  if (prefix.back() != L'\\') prefix += L'\\';
  for (;;) {
    CQueuedJob* removed = nullptr;
    {
      CJobListGuard guard(host_->GetJobListLock());
      CPtrArray* waiting = host_->GetPendingJobs();
      for (int i = 0; i < waiting->GetSize(); ++i) {
        CQueuedJob* job = static_cast<CQueuedJob*>(waiting->GetAt(i));
        if (job->userFlag == userFlag && job->running == 0 && job->sourceItems &&
            StartsWithNoCase(job->sourceItems->sourcePath, prefix)) {
          waiting->RemoveAt(i);
          removed = job;
          break;
        }
      }
    }
    if (!removed) break;
    CString row(removed->sourceItems->sourcePath);
    row.MakeUpper();
    DiscardRemoved(removed, row);
  }
  return 1;
}

void CWaitingJobs::DiscardRemoved(CQueuedJob* job, const wchar_t* rowPath) {
  // Only job files the workbench wrote itself; a saved job found in a
  // watched folder is the user's file.
  if (IsInWorkFolder(job->jobFile)) DeleteFileW(job->jobFile);
  if (IJobMonitor* monitor = host_->GetJobMonitor()) monitor->RemoveQueueRow(rowPath);
  delete job;
}

void CWaitingJobs::MakeUniqueOutputName(wchar_t* path) {
  if (!path) return;
  const std::wstring text(path, wcsnlen(path, kPathChars - 1));
  std::wstring stem, extension;
  SplitFileName(text, &stem, &extension);
  if (stem.empty() || extension.size() <= 1) return;
  // One step with the numbering (the section is re-entered there), so a
  // clear from another thread cannot come between.
  CSectionGuard names(namesSection_);
  if (outputNames_.find(text) == outputNames_.end()) {
    outputNames_.emplace(text, 0);
    return;
  }
  std::wstring numbered;
  if (NextNumberedOutputName(text.c_str(), &numbered)) wcscpy(path, numbered.c_str());
}

bool CWaitingJobs::NextNumberedOutputName(const wchar_t* path, std::wstring* numbered) {
  numbered->clear();
  const std::wstring text(path, wcsnlen(path, kPathChars - 1));
  std::wstring stem, extension;
  SplitFileName(text, &stem, &extension);
  if (stem.empty() || extension.size() <= 1) return false;
  CSectionGuard names(namesSection_);
  const int count = ++outputNames_[text];
  *numbered = text.substr(0, text.size() - extension.size()) + L"(" + std::to_wstring(count) + L")" + extension;
  return numbered->size() < kPathChars;
}

void CWaitingJobs::ClearOutputNames() {
  CSectionGuard names(namesSection_);
  outputNames_.clear();
}
