// Room outside: the calls into outside components. The converter library
// and the callbacks it is handed; the records and entry points they speak are
// in base/contracts. Uses logs and every room below it.
//
// CConverterLibrary: Ferrywell and the converter object it creates.
//
// Load() loads the library, creates the converter with the four engine
// callbacks (message, cancel, progress, data, in that order) and keeps it;
// Unload() (also run by the destructor) gives the converter back through
// Release_ConvertLUM and only then frees the library.
//
// The workbench runs without Ferrywell: every call checks that the converter
// exists, and without one does nothing and returns kNoConverter (null for the
// mask and the template handles; ParseJobFile reads nothing).
#pragma once

#include <windows.h>

#include <cstdint>

#include "LumConverter.h"

const int32_t kNoConverter = -1;

class CConverterLibrary {
 public:
  CConverterLibrary() = default;
  ~CConverterLibrary() { Unload(); }
  CConverterLibrary(const CConverterLibrary&) = delete;
  CConverterLibrary& operator=(const CConverterLibrary&) = delete;

  // False when the library, its export or the converter is missing; then
  // nothing stays loaded. A loaded library is unloaded first.
  bool Load(const wchar_t* libraryPath = FERRYWELL_LIBRARY);
  void Unload();
  bool HasConverter() const { return converter_ != nullptr; }

  int32_t RunJob(int32_t runNumber);
  int32_t ConvertToPostScript(const char* parameterFile, const char* postScriptFile);
  int32_t SetFontFolder(const char* folder);
  // Null with *more = 0 past the list or without a converter.
  const char* GetInputMask(int32_t index, int32_t* more);
  int32_t FontFolderChanged(int32_t changed);
  int32_t NotifyTemplatesChanged();
  int32_t CreateJobFile(const char* path, CLumJob* jobs, CPsJob* psJobs, CPageMerge* merges, int32_t kind,
                        CAttachmentFile* attachments);
  // The out-pointers are cleared first; hand them to FreeParsedJob whatever
  // the result. Result: the kind (above 0) when read.
  int32_t ParseJobFile(const char* path, CLumJob** jobs, CPsJob** psJobs, CPageMerge** merges, int32_t* reserved1,
                       int32_t* reserved2, CAttachmentFile** attachments);
  int32_t FreeParsedJob(CLumJob* jobs, CPsJob* psJobs, CPageMerge* merges, int32_t reserved1, int32_t reserved2,
                        CAttachmentFile* attachments);
  int32_t MakeCoverBitmap(const char* imagePath, const char* bitmapPath);
  LumTemplateHandle GetTemplateHandle();
  LumTemplateHandle GetTemplateHandle2();
  int32_t ReloadTemplates();
  int32_t SetEstimate(CKivEstimateEngine* estimator);
  int32_t SetOutputFlag(int32_t packagedOutput);

 private:
  HMODULE library_ = nullptr;
  ILumConverter* converter_ = nullptr;
  PFN_Release_ConvertLUM release_ = nullptr;
};
