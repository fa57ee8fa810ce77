// The converter object of the Ferrywell stand-in: logs every slot call and
// answers as its control keys say (see ferrywell_exports.cpp).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "FwRecords.h"
#include "LumConverter.h"

namespace fw {

// Implements every ILumConverter slot. Named slots log their arguments and return control values.
// The numbered ReservedNN slots all share one Reserved(slot) method.
class CStandinConverter final : public ILumConverter {
 public:
  CStandinConverter(EngineMessageCallbackFn message, EngineCancelCallbackFn cancel,
                    EngineProgressCallbackFn progress, EngineDataCallbackFn data);
  ~CStandinConverter();

  int32_t RunJob(int32_t runNumber) override;
  int32_t ConvertToPostScript(const char* parameterFile, const char* postScriptFile) override;
  int32_t SetFontFolder(const char* folder) override;
  const char* GetInputMask(int32_t index, int32_t* more) override;
  int32_t FontFolderChanged(int32_t changed) override;
  int32_t NotifyTemplatesChanged() override;
  int32_t CreateJobFile(const char* path, CLumJob* jobs, CPsJob* psJobs, CPageMerge* merges, int32_t kind,
                        int32_t reserved1, int32_t reserved2, CAttachmentFile* attachments) override;
  int32_t ParseJobFile(const char* path, CLumJob** jobs, CPsJob** psJobs, CPageMerge** merges,
                       int32_t* reserved1, int32_t* reserved2, CAttachmentFile** attachments) override;
  int32_t FreeParsedJob(CLumJob* jobs, CPsJob* psJobs, CPageMerge* merges, int32_t reserved1,
                        int32_t reserved2, CAttachmentFile* attachments) override;
  int32_t MakeCoverBitmap(const char* imagePath, const char* bitmapPath) override;
  LumTemplateHandle GetTemplateHandle() override;
  LumTemplateHandle GetTemplateHandle2() override;
  int32_t ReloadTemplates() override;
  int32_t SetEstimate(CKivEstimateEngine* estimator) override;
  int32_t SetOutputFlag(int32_t packagedOutput) override;

// The 1## prefix makes 09 the decimal 109 rather than an invalid octal literal; subtracting 100
// gives slot 9.
#define FW_RESERVED(n) \
  int32_t Reserved##n() override { return Reserved(1##n - 100); }
  FW_RESERVED(00) FW_RESERVED(01) FW_RESERVED(02) FW_RESERVED(03) FW_RESERVED(04) FW_RESERVED(05)
  FW_RESERVED(07) FW_RESERVED(09) FW_RESERVED(10) FW_RESERVED(11) FW_RESERVED(12)
  FW_RESERVED(14) FW_RESERVED(15) FW_RESERVED(16) FW_RESERVED(17) FW_RESERVED(18) FW_RESERVED(19)
  FW_RESERVED(20) FW_RESERVED(21) FW_RESERVED(22) FW_RESERVED(23) FW_RESERVED(24) FW_RESERVED(25)
  FW_RESERVED(26) FW_RESERVED(27) FW_RESERVED(28) FW_RESERVED(30) FW_RESERVED(31) FW_RESERVED(32)
  FW_RESERVED(33) FW_RESERVED(34) FW_RESERVED(35) FW_RESERVED(36) FW_RESERVED(37) FW_RESERVED(38)
  FW_RESERVED(39) FW_RESERVED(41) FW_RESERVED(43) FW_RESERVED(44) FW_RESERVED(49) FW_RESERVED(50)
  FW_RESERVED(51) FW_RESERVED(52) FW_RESERVED(53) FW_RESERVED(54) FW_RESERVED(55) FW_RESERVED(59)
  FW_RESERVED(60) FW_RESERVED(62)
#undef FW_RESERVED

 private:
  // Logs the slot number and returns the control key "slot<n>", 0 by default.
  int32_t Reserved(int slot);

  // Any of the four callbacks may be null; each is checked before use.
  EngineMessageCallbackFn message_;
  EngineCancelCallbackFn cancel_;
  EngineProgressCallbackFn progress_;
  EngineDataCallbackFn data_;
  // Set by SetEstimate; not owned.
  CKivEstimateEngine* estimator_ = nullptr;
  std::string mask_;  // text handed out by the last GetInputMask
  std::vector<std::unique_ptr<CJobChains>> parsed_;  // until FreeParsedJob
};

}  // namespace fw
