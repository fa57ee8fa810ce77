/*
 * Uses new to allocate the linked record chains that a job description holds, checks a page's
 * source and output before a job is built, and submits the description to the host. Refusals and
 * failures are shown in message boxes. The chains are freed here only when SubmitJob returns 0.
 */
#include "JobBuilder.h"

#include "CommonRes.h"
#include "InputPagesRes.h"
#include "PageText.h"

#include "DataFolders.h"
#include "JobChains.h"
#include "QueuedJob.h"
#include "UiSeams.h"

namespace pagejobs {

using pageui::Text;

CAttachmentFile* AttachmentChain(const CStringArray& paths) {
  // The head is allocated before the loop, and a further record only while another path follows.
  // So 3 paths give 3 records, and no paths give one empty record.
  auto* first = new CAttachmentFile;
  CAttachmentFile* attachment = first;
  for (int i = 0; i < paths.GetSize(); ++i) {
    SetRecordText(attachment->path, paths[i]);
    if (i + 1 < paths.GetSize()) {
      attachment->next = new CAttachmentFile;
      attachment = attachment->next;
    }
  }
  return first;
}

CString MakeCoverBitmap(IPageHost* host, const CString& image, bool exists) {
  CString bitmap;
  if (exists) {
    CString folder;
    GetWorkTempFolder(folder);
    CString name = pageui::FileNamePart(image);
    int dot = name.ReverseFind(L'.');
    // Example: an image named scan.v1.png gives scan.v1-cover.bmp in the work temp folder, because
    // ReverseFind cuts at the last dot. A name without a dot is kept whole.
    bitmap = folder + (dot < 0 ? name : name.Left(dot)) + L"-cover.bmp";
  }
  // The converter is asked even when bitmap is empty. Without a converter, the path is still
  // returned although nothing was made.
  if (CConverterLibrary* converter = host->GetConverter())
    converter->MakeCoverBitmap(pageui::ToAnsi(image).c_str(), pageui::ToAnsi(bitmap).c_str());
  return bitmap;
}

CPsFileItem* AddCoverItem(CPsFileItem* item, const CString& cover) {
  if (cover.IsEmpty()) return item;
  SetRecordText(item->path, cover);
  // The cover item spans page 1 to page 1 and is flagged. The empty item appended after it is the
  // one the caller fills next.
  item->firstPage = 1;
  item->lastPage = 1;
  item->coverFlag = 1;
  item->next = new CPsFileItem;
  return item->next;
}

CLumJob* CoverLedJob(IPageHost* host, IFileProbe* probe, const CString& output, const CString& cover, int makeCover,
                     CPsFileItem** item) {
  auto* job = new CLumJob;
  SetRecordText(job->outputPath, output);
  job->items = new CPsFileItem;

  // No bitmap is made unless makeCover is set and a cover is named. An empty bitmap path leaves
  // coverBitmapPath untouched.
  if (makeCover && !cover.IsEmpty()) {
    CString bitmap = MakeCoverBitmap(host, cover, probe->FileExists(cover));
    if (!bitmap.IsEmpty()) SetRecordText(job->coverBitmapPath, bitmap);
  }

  *item = AddCoverItem(job->items, cover);
  return job;
}

CPageMerge* MergeRecord(const CString& output, const CString& mergeDocument) {
  auto* merge = new CPageMerge;
  SetRecordText(merge->outputPath, output);
  merge->mergeValue = 1;
  merge->items = new CPageMergePsItem;
  SetRecordText(merge->items->path, mergeDocument);
  merge->items->itemValue = 1;
  return merge;
}

void Refuse(HWND owner, const CString& title, const wchar_t* text, UINT id) {
  CString message(text ? text : L"");
  // With id 0 the text stands alone, with no text the string stands alone, and with both they are
  // joined by a blank.
  if (id) message = message.IsEmpty() ? Text(id) : message + L" " + Text(id);
  UiSeams()->ShowMessageBox(owner, message, title, MB_OK | MB_ICONEXCLAMATION);
}

bool CheckSource(IFileProbe* probe, HWND owner, const CString& title, const CString& source, bool accepted) {
  UINT refusal = 0;
  // The first failing check decides. For an empty source the text is left out, so the box shows
  // the string alone.
  if (source.IsEmpty())
    refusal = IDS_NO_SOURCE;
  else if (!probe->FileExists(source) || probe->IsDirectory(source))
    refusal = IDS_NOT_FOUND;
  else if (!accepted)
    refusal = IDS_NOT_SUPPORTED;
  if (!refusal) return true;
  Refuse(owner, title, refusal == IDS_NO_SOURCE ? nullptr : source.GetString(), refusal);
  return false;
}

bool CheckOutputPath(IFileProbe* probe, HWND owner, const CString& title, const CString& path,
                     const std::vector<CString>& sources, const wchar_t* sameText, bool quiet) {
  if (!probe->FileExists(path)) {
    if (probe->CanCreateFile(path)) return true;
    Refuse(owner, title, path, IDS_CANNOT_WRITE);
    return false;
  }
  if (!probe->CanOpenForWrite(path)) {
    Refuse(owner, title, path, IDS_CANNOT_WRITE);
    return false;
  }
  for (const CString& source : sources)
    if (source == path) {
      Refuse(owner, title, sameText, IDS_OUTPUT_IS_SOURCE);
      return false;
    }
  if (quiet) return true;
  CString question = path + L" " + Text(IDS_OVERWRITE);
  // MB_DEFBUTTON2 makes No the default button, so pressing Enter declines the overwrite.
  return UiSeams()->ShowMessageBox(owner, question, title, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

bool Submit(IPageHost* host, HWND owner, CJobDescription& description) {
  int queued = 0;
  try {
    queued = host->SubmitJob(description);
  } catch (...) {
    // An exception becomes -1, so it is reported like a refusal, but its chains are not freed
    // below.
    queued = -1;
  }
  if (queued == 1) return true;
  DWORD error = GetLastError();
  CString message;
  message.Format(Text(IDS_SUBMIT_FAILED), Text(IDS_CANNOT_WRITE).GetString(), static_cast<int>(error));
  UiSeams()->ShowMessageBox(owner, message, Text(IDS_WARNING), MB_OK);
  if (queued == 0) {
    FreeLumJobChain(description.lumJobs);
    FreePsJobChain(description.psJobs);
    FreePageMergeChain(description.pageMerges);
    FreeAttachmentFileChain(description.attachments);
    FreeJobSourceItemChain(description.sourceItems);
    FreeJobTargetItemChain(description.targetItems);
  }
  return false;
}

}  // namespace pagejobs
