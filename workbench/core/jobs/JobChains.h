// Release and look-up of job description chains.
//
// Each Free* walks its chain through the next links and deletes every record
// through its table (DeleteJobRecord). Heads passed by reference are set to
// null. A CLumJob's CPsFileItem chain and a CPageMerge's CPageMergePsItem
// chain are freed before their owner and the owner's pointer cleared.
#pragma once

#include "JobDescription.h"
#include "TavikString.h"

void FreePsJobChain(CPsJob*& head);
void FreePsFileItemChain(CPsFileItem* head);
void FreeLumJobChain(CLumJob*& head);
void FreePageMergePsItemChain(CPageMergePsItem* head);
void FreePageMergeChain(CPageMerge*& head);
void FreeAttachmentFileChain(CAttachmentFile*& head);

// On chains parsed from a job file (ANSI texts): the path of the first cover
// item (FindCoverPath) or of the first merge item (FindMergePath), converted
// from the system code page. The string is left unchanged when there is no
// such item. FindCoverPath returns 0 for a null record, else both return 1.
int FindCoverPath(const CLumJob* job, CString& path);
int FindMergePath(const CPageMerge* merge, CString& path);
