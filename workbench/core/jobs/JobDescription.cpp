/*
 * Allocates and frees record texts and wires each record type to a per-type deletion table. Every
 * text is one char block from CopyBlock, so FreeRecordText frees it the same way whether it holds
 * wide or ANSI text. Each constructor stores its type's table, and DeleteRecord frees that type's
 * texts before deleting the record when flags bit 0 is set.
 */
#include "JobDescription.h"

#include <cstring>
#include <cwchar>
#include <new>

namespace {

// Texts live in byte blocks so that a field can be freed without knowing
// whether it holds a wide or an ANSI text.
char* CopyBlock(const void* text, size_t bytes) {
  // On allocation failure this returns null, so the field is left absent rather than holding a
  // partial text.
  char* copy = new (std::nothrow) char[bytes];
  if (copy) std::memcpy(copy, text, bytes);
  return copy;
}

template <typename Record>
void* JOB_RECORD_CALL DeleteRecord(void* self, unsigned flags);

void FreeTexts(CLumJob* r) {
  FreeRecordText(r->outputPath);
  FreeRecordText(r->coverBitmapPath);
}
void FreeTexts(CPsFileItem* r) { FreeRecordText(r->path); }
void FreeTexts(CPsJob* r) {
  FreeRecordText(r->sourcePath);
  FreeRecordText(r->templateName);
  FreeRecordText(r->thirdText);
  FreeRecordText(r->coverPath);
}
void FreeTexts(CPageMerge* r) { FreeRecordText(r->outputPath); }
void FreeTexts(CPageMergePsItem* r) { FreeRecordText(r->path); }
void FreeTexts(CAttachmentFile* r) { FreeRecordText(r->path); }

template <typename Record>
void* JOB_RECORD_CALL DeleteRecord(void* self, unsigned flags) {
  Record* record = static_cast<Record*>(self);
  FreeTexts(record);
  // Without bit 0 only the texts are released and the record's memory stays.
  if (flags & 1) delete record;
  return self;
}

template <typename Record>
const CJobRecordTable* TableOf() {
  // One static table per record type, shared by every record of that type.
  static const CJobRecordTable table = {&DeleteRecord<Record>};
  return &table;
}

}  // namespace

void SetRecordText(CRecordText& field, const wchar_t* text) {
  FreeRecordText(field);
  if (text) field.wide = reinterpret_cast<wchar_t*>(CopyBlock(text, (std::wcslen(text) + 1) * sizeof(wchar_t)));
}

void SetRecordTextAnsi(CRecordText& field, const char* text) {
  FreeRecordText(field);
  if (text) field.ansi = CopyBlock(text, std::strlen(text) + 1);
}

void FreeRecordText(CRecordText& field) {
  // The wide and ansi members share storage, so deleting through ansi frees either kind of text,
  // since both were allocated as char arrays.
  delete[] field.ansi;
  field.ansi = nullptr;
}

CLumJob::CLumJob()
    : table(TableOf<CLumJob>()), outputPath{}, items(nullptr), coverBitmapPath{}, packagedOutput(1), next(nullptr) {}

CPsFileItem::CPsFileItem()
    : table(TableOf<CPsFileItem>()), path{}, firstPage(0), lastPage(0), coverFlag(0), next(nullptr) {}

CPsJob::CPsJob()
    : table(TableOf<CPsJob>()), sourcePath{}, templateName{}, thirdText{}, coverPath{}, coverOption(0),
      next(nullptr) {}

CPageMerge::CPageMerge() : table(TableOf<CPageMerge>()), outputPath{}, mergeValue(0), items(nullptr), next(nullptr) {}

CPageMergePsItem::CPageMergePsItem() : table(TableOf<CPageMergePsItem>()), path{}, itemValue(0), next(nullptr) {}

CAttachmentFile::CAttachmentFile() : table(TableOf<CAttachmentFile>()), path{}, next(nullptr) {}
