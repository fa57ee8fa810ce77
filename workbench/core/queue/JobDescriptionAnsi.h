// The job description records on their way to the converter.
#pragma once

#include "JobDescription.h"

// Replaces every present text of every record of the four chains (null chains
// are skipped) by its ANSI copy (system code page) and frees the wide text.
void JobDescriptionToAnsi(CLumJob* lumJobs, CPsJob* psJobs, CPageMerge* merges, CAttachmentFile* attachments);

// Frees every present chain with the release helpers and clears the heads.
void FreeJobDescription(CLumJob*& lumJobs, CPsJob*& psJobs, CPageMerge*& merges, CAttachmentFile*& attachments);
