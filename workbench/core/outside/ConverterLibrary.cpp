/*
 * Wraps the converter library. Load loads the DLL, looks up its creation and release exports, and
 * creates one converter object, handing it the four engine callbacks. Unload gives that object
 * back through the release export and only then frees the DLL. Every other method forwards to the
 * converter object when there is one, and otherwise returns kNoConverter or a null result, so an
 * instance that never loaded can still be called. Load and Unload share library_, converter_ and
 * release_, and Unload leaves all three null.
 */
#include "ConverterLibrary.h"

#include "EngineCallbacks.h"

bool CConverterLibrary::Load(const wchar_t* libraryPath) {
  // Unloading first means a second Load releases the earlier converter and library before
  // replacing them.
  Unload();
  library_ = LoadLibraryW(libraryPath);
  if (!library_) return false;
  // The FARPROC is cast through void* to reach the typed function pointer.
  auto create = reinterpret_cast<PFN_Ferrywell_CreateConvertLUM_Ex>(
      reinterpret_cast<void*>(GetProcAddress(library_, "Ferrywell_CreateConvertLUM_Ex")));
  release_ = reinterpret_cast<PFN_Release_ConvertLUM>(
      reinterpret_cast<void*>(GetProcAddress(library_, "Release_ConvertLUM")));
  // Without the creation export, converter_ stays null and Load takes the failure path below.
  if (create)
    converter_ = create(&EngineMessageCallback, &EngineCancelCallback, &EngineProgressCallback, &EngineDataCallback);
  // Unload frees the library and clears release_, so a failed Load keeps nothing loaded.
  if (!converter_) {
    Unload();
    return false;
  }
  return true;
}

void CConverterLibrary::Unload() {
  // Without the release export the object cannot be given back; it is left
  // to the library rather than freed with the wrong allocator.
  if (converter_ && release_) release_(converter_);
  converter_ = nullptr;
  release_ = nullptr;
  // The library is freed only after the converter is released, because the release function lives
  // inside it.
  if (library_) FreeLibrary(library_);
  library_ = nullptr;
}

// Like each forwarder below it, this returns kNoConverter (-1) when no converter was created.
int32_t CConverterLibrary::RunJob(int32_t runNumber) {
  return converter_ ? converter_->RunJob(runNumber) : kNoConverter;
}

int32_t CConverterLibrary::ConvertToPostScript(const char* parameterFile, const char* postScriptFile) {
  return converter_ ? converter_->ConvertToPostScript(parameterFile, postScriptFile) : kNoConverter;
}

int32_t CConverterLibrary::SetFontFolder(const char* folder) {
  return converter_ ? converter_->SetFontFolder(folder) : kNoConverter;
}

const char* CConverterLibrary::GetInputMask(int32_t index, int32_t* more) {
  if (!converter_) {
    if (more) *more = 0;
    return nullptr;
  }
  return converter_->GetInputMask(index, more);
}

int32_t CConverterLibrary::FontFolderChanged(int32_t changed) {
  return converter_ ? converter_->FontFolderChanged(changed) : kNoConverter;
}

int32_t CConverterLibrary::NotifyTemplatesChanged() {
  return converter_ ? converter_->NotifyTemplatesChanged() : kNoConverter;
}

int32_t CConverterLibrary::CreateJobFile(const char* path, CLumJob* jobs, CPsJob* psJobs, CPageMerge* merges,
                                         int32_t kind, CAttachmentFile* attachments) {
  // The two extra arguments to the converter are always passed as 0.
  return converter_ ? converter_->CreateJobFile(path, jobs, psJobs, merges, kind, 0, 0, attachments) : kNoConverter;
}

int32_t CConverterLibrary::ParseJobFile(const char* path, CLumJob** jobs, CPsJob** psJobs, CPageMerge** merges,
                                        int32_t* reserved1, int32_t* reserved2, CAttachmentFile** attachments) {
  // The out-parameters are cleared before anything else, so even without a converter the caller
  // holds nulls and zeros it can pass to FreeParsedJob.
  if (jobs) *jobs = nullptr;
  if (psJobs) *psJobs = nullptr;
  if (merges) *merges = nullptr;
  if (reserved1) *reserved1 = 0;
  if (reserved2) *reserved2 = 0;
  if (attachments) *attachments = nullptr;
  // Without a converter the result is 0, meaning nothing was read, because a kind that was read is
  // above 0.
  if (!converter_) return 0;
  return converter_->ParseJobFile(path, jobs, psJobs, merges, reserved1, reserved2, attachments);
}

int32_t CConverterLibrary::FreeParsedJob(CLumJob* jobs, CPsJob* psJobs, CPageMerge* merges, int32_t reserved1,
                                         int32_t reserved2, CAttachmentFile* attachments) {
  return converter_ ? converter_->FreeParsedJob(jobs, psJobs, merges, reserved1, reserved2, attachments)
                    : kNoConverter;
}

int32_t CConverterLibrary::MakeCoverBitmap(const char* imagePath, const char* bitmapPath) {
  return converter_ ? converter_->MakeCoverBitmap(imagePath, bitmapPath) : kNoConverter;
}

LumTemplateHandle CConverterLibrary::GetTemplateHandle() {
  // Template handles are null when there is no converter.
  return converter_ ? converter_->GetTemplateHandle() : nullptr;
}

LumTemplateHandle CConverterLibrary::GetTemplateHandle2() {
  return converter_ ? converter_->GetTemplateHandle2() : nullptr;
}

int32_t CConverterLibrary::ReloadTemplates() { return converter_ ? converter_->ReloadTemplates() : kNoConverter; }

int32_t CConverterLibrary::SetEstimate(CKivEstimateEngine* estimator) {
  return converter_ ? converter_->SetEstimate(estimator) : kNoConverter;
}

int32_t CConverterLibrary::SetOutputFlag(int32_t packagedOutput) {
  return converter_ ? converter_->SetOutputFlag(packagedOutput) : kNoConverter;
}
