// The job description records as they cross the converter boundary: a table
// pointer, then the fields at the offsets the job model fixes (ANSI texts,
// null = absent). The stand-in reads the caller's chains through these types
// and builds the chains it returns from them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace fw {

// Holds the table pointer; its one entry stands where the deleting destructor
// of the job model's records stands. Records that the stand-in builds stay the
// stand-in's: a caller that deletes one is logged and nothing is freed.
class CRecordBase {
 public:
  virtual void* DeletingDestructor(unsigned flags);
};

struct PsFileItem : CRecordBase {
  char* path = nullptr;
  int32_t firstPage = 1;
  int32_t lastPage = -1;
  int32_t coverFlag = 0;
  PsFileItem* next = nullptr;
};

struct LumJob : CRecordBase {
  char* outputPath = nullptr;
  PsFileItem* items = nullptr;
  char* coverBitmapPath = nullptr;
  int32_t packagedOutput = 1;
  LumJob* next = nullptr;
};

struct PsJob : CRecordBase {
  char* sourcePath = nullptr;
  char* templateName = nullptr;
  char* thirdText = nullptr;
  char* coverPath = nullptr;
  int32_t coverOption = 0;
  PsJob* next = nullptr;
};

struct PageMergePsItem : CRecordBase {
  char* path = nullptr;
  int32_t itemValue = 0;
  PageMergePsItem* next = nullptr;
};

struct PageMerge : CRecordBase {
  char* outputPath = nullptr;
  int32_t mergeValue = 0;
  PageMergePsItem* items = nullptr;
  PageMerge* next = nullptr;
};

struct AttachmentFile : CRecordBase {
  char* path = nullptr;
  AttachmentFile* next = nullptr;
};

#if !defined(_WIN64)
static_assert(sizeof(LumJob) == 24, "CLumJob layout");
static_assert(sizeof(PsFileItem) == 24, "CPsFileItem layout");
static_assert(sizeof(PsJob) == 28, "CPsJob layout");
static_assert(sizeof(PageMerge) == 20, "CPageMerge layout");
static_assert(sizeof(PageMergePsItem) == 16, "CPageMergePsItem layout");
static_assert(sizeof(AttachmentFile) == 12, "CAttachmentFile layout");
#endif

// One job description as chains, with every allocation it made; the chains
// and texts live as long as the object.
class CJobChains {
 public:
  LumJob* jobs = nullptr;
  PsJob* psJobs = nullptr;
  PageMerge* merges = nullptr;
  AttachmentFile* attachments = nullptr;
  int32_t kind = 0;
  int32_t reserved1 = 0;
  int32_t reserved2 = 0;

  // A copy of the text (null stays null) owned by this object.
  char* Text(const char* text);
  template <typename T>
  T* New() {
    records_.emplace_back(new T());
    return static_cast<T*>(records_.back().get());
  }

 private:
  std::vector<std::unique_ptr<CRecordBase>> records_;
  std::vector<std::unique_ptr<char[]>> texts_;
};

// Job file of this converter: "[FerrywellJob]" on the first line, then one
// "key=value" line per field and a bare line naming each record (LumJob,
// PsFile, PsJob, PageMerge, MergeItem, Attachment); an absent text has no
// line. "%", CR and LF inside values are written as %25, %0D, %0A.
std::string WriteJobText(const LumJob* jobs, const PsJob* psJobs, const PageMerge* merges, int32_t kind,
                         int32_t reserved1, int32_t reserved2, const AttachmentFile* attachments);
// Reads a text made by WriteJobText into chains; false when it is not one.
bool ReadJobText(const std::string& text, CJobChains* out);

}  // namespace fw
