/*
 * Converts the wide texts of the four job description chains to ANSI in place before they go to
 * the converter, and releases the chains afterwards.
 */
#include "JobDescriptionAnsi.h"

#include <memory>

#include "JobChains.h"
#include "TextConvert.h"

namespace {

void ToAnsi(CRecordText& text) {
  // A record without a wide text is left as it is.
  if (!text.wide) return;
  // unique_ptr frees the temporary ANSI copy when the call returns.
  std::unique_ptr<char[]> ansi(WideToAnsi(text.wide));
  SetRecordTextAnsi(text, ansi.get());
}

}  // namespace

void JobDescriptionToAnsi(CLumJob* lumJobs, CPsJob* psJobs, CPageMerge* merges, CAttachmentFile* attachments) {
  // Besides the top-level chains, the PS file items of each lum job and of each merge are
  // converted too.
  for (CLumJob* job = lumJobs; job; job = job->next) {
    ToAnsi(job->outputPath);
    ToAnsi(job->coverBitmapPath);
    for (CPsFileItem* item = job->items; item; item = item->next) ToAnsi(item->path);
  }
  for (CPsJob* job = psJobs; job; job = job->next) {
    ToAnsi(job->sourcePath);
    ToAnsi(job->templateName);
    ToAnsi(job->coverPath);
  }
  for (CPageMerge* merge = merges; merge; merge = merge->next) {
    ToAnsi(merge->outputPath);
    for (CPageMergePsItem* item = merge->items; item; item = item->next) ToAnsi(item->path);
  }
  for (CAttachmentFile* file = attachments; file; file = file->next) ToAnsi(file->path);
}

void FreeJobDescription(CLumJob*& lumJobs, CPsJob*& psJobs, CPageMerge*& merges, CAttachmentFile*& attachments) {
  if (lumJobs) FreeLumJobChain(lumJobs);
  if (psJobs) FreePsJobChain(psJobs);
  if (merges) FreePageMergeChain(merges);
  if (attachments) FreeAttachmentFileChain(attachments);
}
