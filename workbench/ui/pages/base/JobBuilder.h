// The parts of a job description that the convert, merge and split pages
// build alike (attachments, cover bitmap and item, merge record), the checks
// they share and the submission with its refusal.
#pragma once

#include <windows.h>

#include <vector>

#include "JobDescription.h"
#include "PageHost.h"
#include "TavikContainers.h"
#include "TavikString.h"

namespace pagejobs {

// A chain of the attachment paths; one empty record when there are none, as
// the queue expects it.
CAttachmentFile* AttachmentChain(const CStringArray& paths);
// Has the converter make the cover bitmap of image in the work folder and
// returns its path; empty when image does not exist (the converter is
// asked all the same and refuses an empty target).
CString MakeCoverBitmap(IPageHost* host, const CString& image, bool exists);
// Fills item as the cover (its first page only) and returns a fresh item
// chained after it; item itself when there is no cover.
CPsFileItem* AddCoverItem(CPsFileItem* item, const CString& cover);
// A job writing output, led by the cover's item (with the cover bitmap made
// when makeCover); *item is the item after the cover, or the first one.
CLumJob* CoverLedJob(IPageHost* host, IFileProbe* probe, const CString& output, const CString& cover, int makeCover,
                     CPsFileItem** item);
// The record that merges the pages of mergeDocument into output.
CPageMerge* MergeRecord(const CString& output, const CString& mergeDocument);
// A refusal of a page: text, then a blank and string id when both are given,
// in a box with the page's title over owner.
void Refuse(HWND owner, const CString& title, const wchar_t* text, UINT id);
// Checks the source document: chosen, an existing file and of a type the
// page takes (accepted). False when refused.
bool CheckSource(IFileProbe* probe, HWND owner, const CString& title, const CString& source, bool accepted);
// Checks the output path before a job writes it: an existing file must open
// for writing, differ from every one of sources (else refused with
// sameText and IDS_OUTPUT_IS_SOURCE) and, unless quiet, be confirmed; a
// missing one must be creatable. False when refused or declined.
bool CheckOutputPath(IFileProbe* probe, HWND owner, const CString& title, const CString& path,
                     const std::vector<CString>& sources, const wchar_t* sameText, bool quiet);
// Hands description to the host. A refused or failed submission is told
// (owned by owner) and false returned; a refused description is freed, one
// whose submission threw is not, its owner being unknown then.
bool Submit(IPageHost* host, HWND owner, CJobDescription& description);

}  // namespace pagejobs
