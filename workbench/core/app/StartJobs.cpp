// Jobs queued at start by test builds, so that the program can be driven
// from a script without its pages.
#include <cwchar>
#include <string>
#include <vector>

#include "JobDescription.h"
#include "JobDescriptionAnsi.h"
#include "ParamTemplates.h"
#include "QueuedJob.h"
#include "ZelvoTavikApp.h"

#ifdef TAVIK_TEST_HOOKS
namespace {

// Splits at every bar and keeps empty pieces: "a|b" gives "a" and "b"; "a|b|" gives "a", "b" and
// ""; an empty text gives one empty piece.
std::vector<std::wstring> SplitBars(const std::wstring& text) {
  std::vector<std::wstring> parts;
  size_t from = 0;
  while (from <= text.size()) {
    size_t bar = text.find(L'|', from);
    if (bar == std::wstring::npos) bar = text.size();
    parts.push_back(text.substr(from, bar - from));
    from = bar + 1;
  }
  return parts;
}

// A convert job of one document into one output, as the convert page builds it.
CJobDescription OneDocumentJob(const wchar_t* source, const wchar_t* output, const wchar_t* templateName) {
  // Every record is allocated here. The queue takes them all on a successful SubmitJob; otherwise
  // the caller frees them.
  CJobDescription d = {};
  d.kind = kJobKindConvert;
  CLumJob* lum = new CLumJob;
  SetRecordText(lum->outputPath, output);
  CPsFileItem* item = new CPsFileItem;
  SetRecordText(item->path, source);
  lum->items = item;
  d.lumJobs = lum;
  CPsJob* ps = new CPsJob;
  SetRecordText(ps->sourcePath, source);
  SetRecordText(ps->templateName, templateName);
  d.psJobs = ps;
  auto* sourceItem = new CJobSourceItem;
  lstrcpynW(sourceItem->sourcePath, source, kPathChars);
  lstrcpynW(sourceItem->templateText, templateName, kPathChars);
  d.sourceItems = sourceItem;
  auto* target = new CJobTargetItem;
  lstrcpynW(target->outputPath, output, kPathChars);
  d.targetItems = target;
  return d;
}

}  // namespace

void CZelvoTavikApp::SubmitStartJobs() {
  wchar_t value[4096];
  DWORD length = GetEnvironmentVariableW(L"TAVIK_START_JOBS", value, 4096);
  // A return of 4096 or more is the size the value would need, so a value that does not fit is
  // ignored; so is any value when there is no queue.
  if (length == 0 || length >= 4096 || !jobQueue_) return;
  CStringArray templates;
  ListParamTemplates(templates);
  // Every job uses the first listed parameter template, or an empty name when none is listed.
  CString templateName = templates.GetSize() > 0 ? templates.GetAt(0) : CString();
  std::vector<std::wstring> parts = SplitBars(std::wstring(value, length));
  // Pieces pair up as source, then output. An odd last piece is ignored, so "s1|o1|s2" queues one
  // job.
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    CJobDescription d = OneDocumentJob(parts[i].c_str(), parts[i + 1].c_str(), templateName);
    if (!jobQueue_->SubmitJob(d)) {
      FreeJobDescription(d.lumJobs, d.psJobs, d.pageMerges, d.attachments);
      FreeJobSourceItemChain(d.sourceItems);
      FreeJobTargetItemChain(d.targetItems);
    }
  }
}
#else
void CZelvoTavikApp::SubmitStartJobs() {}
#endif
