// Job description records: the chains a page builds for one submission and
// that cross to the converter object by pointer, in both directions. Their
// byte layout is fixed for a 32-bit process (checked below in that build).
//
// Every record starts with a pointer to a one-entry table holding its deleting
// destructor; records the converter built carry the converter's table, so a
// record is only ever deleted through DeleteJobRecord (never with delete).
// Texts are owned by their record: wide while a page builds the chain, ANSI
// (system code page) once converted for the converter. Null = absent.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_WIN32) && !defined(_WIN64)
#define JOB_RECORD_CALL __attribute__((thiscall))
#else
#define JOB_RECORD_CALL
#endif

// Deleting destructor: releases what the record owns and, when flags bit 0 is
// set, the record's own memory.
typedef void*(JOB_RECORD_CALL* JobRecordDeleter)(void* record, unsigned flags);

struct CJobRecordTable {
  JobRecordDeleter deletingDestructor;
};

// A text field: one pointer, wide or ANSI depending on the chain's state.
union CRecordText {
  wchar_t* wide;
  char* ansi;
};

class CPsFileItem;
class CPageMergePsItem;

// One output e-book.
class CLumJob {
 public:
  CLumJob();
  const CJobRecordTable* table;
  CRecordText outputPath;
  CPsFileItem* items;
  CRecordText coverBitmapPath;  // null when none
  int32_t packagedOutput;       // 1 on creation
  CLumJob* next;
};

// One input document (or the cover image) of a CLumJob, in page order.
class CPsFileItem {
 public:
  CPsFileItem();
  const CJobRecordTable* table;
  CRecordText path;
  int32_t firstPage;  // 1 = from the start
  int32_t lastPage;   // -1 = to the end
  int32_t coverFlag;  // 1 for the cover item
  CPsFileItem* next;
};

// One distinct source document.
class CPsJob {
 public:
  CPsJob();
  const CJobRecordTable* table;
  CRecordText sourcePath;
  CRecordText templateName;  // display name of the parameter template
  CRecordText thirdText;     // never set by the workbench; freed when present
  CRecordText coverPath;     // cover image of the split page, null when none
  int32_t coverOption;
  CPsJob* next;
};

// One set of documents merged into an output.
class CPageMerge {
 public:
  CPageMerge();
  const CJobRecordTable* table;
  CRecordText outputPath;
  int32_t mergeValue;
  CPageMergePsItem* items;
  CPageMerge* next;
};

class CPageMergePsItem {
 public:
  CPageMergePsItem();
  const CJobRecordTable* table;
  CRecordText path;
  int32_t itemValue;
  CPageMergePsItem* next;
};

// A file attached to the e-book.
class CAttachmentFile {
 public:
  CAttachmentFile();
  const CJobRecordTable* table;
  CRecordText path;
  CAttachmentFile* next;
};

#if !defined(_WIN64)
static_assert(sizeof(CLumJob) == 24 && offsetof(CLumJob, outputPath) == 4 && offsetof(CLumJob, items) == 8 &&
                  offsetof(CLumJob, coverBitmapPath) == 12 && offsetof(CLumJob, packagedOutput) == 16 &&
                  offsetof(CLumJob, next) == 20,
              "CLumJob layout");
static_assert(sizeof(CPsFileItem) == 24 && offsetof(CPsFileItem, path) == 4 && offsetof(CPsFileItem, firstPage) == 8 &&
                  offsetof(CPsFileItem, lastPage) == 12 && offsetof(CPsFileItem, coverFlag) == 16 &&
                  offsetof(CPsFileItem, next) == 20,
              "CPsFileItem layout");
static_assert(sizeof(CPsJob) == 28 && offsetof(CPsJob, sourcePath) == 4 && offsetof(CPsJob, templateName) == 8 &&
                  offsetof(CPsJob, thirdText) == 12 && offsetof(CPsJob, coverPath) == 16 &&
                  offsetof(CPsJob, coverOption) == 20 && offsetof(CPsJob, next) == 24,
              "CPsJob layout");
static_assert(sizeof(CPageMerge) == 20 && offsetof(CPageMerge, outputPath) == 4 &&
                  offsetof(CPageMerge, mergeValue) == 8 && offsetof(CPageMerge, items) == 12 &&
                  offsetof(CPageMerge, next) == 16,
              "CPageMerge layout");
static_assert(sizeof(CPageMergePsItem) == 16 && offsetof(CPageMergePsItem, path) == 4 &&
                  offsetof(CPageMergePsItem, itemValue) == 8 && offsetof(CPageMergePsItem, next) == 12,
              "CPageMergePsItem layout");
static_assert(sizeof(CAttachmentFile) == 12 && offsetof(CAttachmentFile, path) == 4 &&
                  offsetof(CAttachmentFile, next) == 8,
              "CAttachmentFile layout");
#endif

class CJobSourceItem;
class CJobTargetItem;

// Job kinds of a job description and of a queued job.
enum : int32_t { kJobKindConvert = 1, kJobKindMerge = 2, kJobKindSplit = 3 };

// What a page hands to the job queue, in this order (passed by value).
struct CJobDescription {
  CLumJob* lumJobs;
  CPsJob* psJobs;
  CPageMerge* pageMerges;  // null when nothing is merged
  CAttachmentFile* attachments;
  CJobSourceItem* sourceItems;
  CJobTargetItem* targetItems;
  int32_t extra;  // the split page's cover option; 0 elsewhere
  int32_t kind;   // 1 convert, 2 merge, 3 split
};

// Record texts. Set* frees the old text and stores a new copy (null stays
// null); FreeRecordText frees and clears. Wide and ANSI texts share one
// allocator, so a text is freed the same way whatever it holds.
void SetRecordText(CRecordText& field, const wchar_t* text);
void SetRecordTextAnsi(CRecordText& field, const char* text);
void FreeRecordText(CRecordText& field);

// Deletes one record through its table (its texts and its memory; never the
// chains hanging from it). Null is ignored.
template <typename Record>
void DeleteJobRecord(Record* record) {
  if (record) record->table->deletingDestructor(record, 1);
}
