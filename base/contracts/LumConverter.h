// ILumConverter: the converter object that the outside library
// "Ferrywell.dll" creates. It turns documents into PostScript and e-books,
// writes and reads job files and lists the input masks it understands.
//
// The workbench calls it by slot number, so every slot up to the highest one
// it calls (63) is declared here in order; slots it never calls are reserved.
// Member calls use the default member convention (__thiscall on i686). Texts
// are ANSI (system code page). The object belongs to Ferrywell: it is created
// by Ferrywell_CreateConvertLUM_Ex and given back with Release_ConvertLUM.
//
// Callbacks run on the thread that is inside a converter call, during the call.
#pragma once

#include <cstdint>

#include "JobProgressRecord.h"
#include "KivEstimateEngine.h"
#include "OutsideCall.h"

// Job description records of the job model; they cross by pointer with the
// byte layout fixed by the job model.
class CLumJob;
class CPsJob;
class CPageMerge;
class CAttachmentFile;

// Opaque value of the converter's template set.
typedef void* LumTemplateHandle;

// Message from the converter: ANSI text and its type (0 plain text and
// control words, 1 information, 2 warning, 3 error, 4 log only, 5 start-up).
typedef void(OUTSIDE_CALL* EngineMessageCallbackFn)(const char* text, int32_t type);
// Asked now and then during long work; non-zero cancels (the workbench answers 0).
typedef int32_t(OUTSIDE_CALL* EngineCancelCallbackFn)();
// Progress report; same type as the estimator's report callback.
typedef EstimateReportCallback EngineProgressCallbackFn;
// Asks the caller for data: fills at most room bytes of buffer and sets
// *count; result 0 (the workbench has no data: *count = 0).
typedef int32_t(OUTSIDE_CALL* EngineDataCallbackFn)(void* buffer, int32_t room, int32_t* count);

class ILumConverter {
 public:
  virtual int32_t Reserved00() = 0;  // slot 0: not called by the workbench
  virtual int32_t Reserved01() = 0;  // slot 1: not called by the workbench
  virtual int32_t Reserved02() = 0;  // slot 2: not called by the workbench
  virtual int32_t Reserved03() = 0;  // slot 3: not called by the workbench
  virtual int32_t Reserved04() = 0;  // slot 4: not called by the workbench
  virtual int32_t Reserved05() = 0;  // slot 5: not called by the workbench
  // Runs the job whose job file the workbench copied to "ParamTPL\JobConv.xml".
  // Result 0 on success.
  virtual int32_t RunJob(int32_t runNumber) = 0;  // slot 6
  virtual int32_t Reserved07() = 0;  // slot 7: not called by the workbench
  // Prints the document named by a PS2LUMPARAMETER file into postScriptFile.
  // 0 success, 3501 when nothing was printed, other values are failures.
  virtual int32_t ConvertToPostScript(const char* parameterFile, const char* postScriptFile) = 0;  // slot 8
  virtual int32_t Reserved09() = 0;  // slot 9: not called by the workbench
  virtual int32_t Reserved10() = 0;  // slot 10: not called by the workbench
  virtual int32_t Reserved11() = 0;  // slot 11: not called by the workbench
  virtual int32_t Reserved12() = 0;  // slot 12: not called by the workbench
  // Font folder (ends with "Font\") for later conversions.
  virtual int32_t SetFontFolder(const char* folder) = 0;  // slot 13
  virtual int32_t Reserved14() = 0;  // slot 14: not called by the workbench
  virtual int32_t Reserved15() = 0;  // slot 15: not called by the workbench
  virtual int32_t Reserved16() = 0;  // slot 16: not called by the workbench
  virtual int32_t Reserved17() = 0;  // slot 17: not called by the workbench
  virtual int32_t Reserved18() = 0;  // slot 18: not called by the workbench
  virtual int32_t Reserved19() = 0;  // slot 19: not called by the workbench
  virtual int32_t Reserved20() = 0;  // slot 20: not called by the workbench
  virtual int32_t Reserved21() = 0;  // slot 21: not called by the workbench
  virtual int32_t Reserved22() = 0;  // slot 22: not called by the workbench
  virtual int32_t Reserved23() = 0;  // slot 23: not called by the workbench
  virtual int32_t Reserved24() = 0;  // slot 24: not called by the workbench
  virtual int32_t Reserved25() = 0;  // slot 25: not called by the workbench
  virtual int32_t Reserved26() = 0;  // slot 26: not called by the workbench
  virtual int32_t Reserved27() = 0;  // slot 27: not called by the workbench
  virtual int32_t Reserved28() = 0;  // slot 28: not called by the workbench
  // Input mask text for index (one mask or several joined by ";"), asked
  // from 0 on while *more stays non-zero. Past the list *more is cleared, also
  // for every further index. The text belongs to the converter and stays valid
  // until the next call.
  virtual const char* GetInputMask(int32_t index, int32_t* more) = 0;  // slot 29
  virtual int32_t Reserved30() = 0;  // slot 30: not called by the workbench
  virtual int32_t Reserved31() = 0;  // slot 31: not called by the workbench
  virtual int32_t Reserved32() = 0;  // slot 32: not called by the workbench
  virtual int32_t Reserved33() = 0;  // slot 33: not called by the workbench
  virtual int32_t Reserved34() = 0;  // slot 34: not called by the workbench
  virtual int32_t Reserved35() = 0;  // slot 35: not called by the workbench
  virtual int32_t Reserved36() = 0;  // slot 36: not called by the workbench
  virtual int32_t Reserved37() = 0;  // slot 37: not called by the workbench
  virtual int32_t Reserved38() = 0;  // slot 38: not called by the workbench
  virtual int32_t Reserved39() = 0;  // slot 39: not called by the workbench
  // The font folder setting changed (the workbench passes 1).
  virtual int32_t FontFolderChanged(int32_t changed) = 0;  // slot 40
  virtual int32_t Reserved41() = 0;  // slot 41: not called by the workbench
  // The template list changed.
  virtual int32_t NotifyTemplatesChanged() = 0;  // slot 42
  virtual int32_t Reserved43() = 0;  // slot 43: not called by the workbench
  virtual int32_t Reserved44() = 0;  // slot 44: not called by the workbench
  // Writes the job file at path from the caller's chains (ANSI texts; the
  // caller keeps and frees them). kind: 1 convert, 2 merge, 3 split; the workbench
  // passes 0 for both reserved values. The workbench does not read the result.
  virtual int32_t CreateJobFile(const char* path, CLumJob* jobs, CPsJob* psJobs, CPageMerge* merges,
                                int32_t kind, int32_t reserved1, int32_t reserved2,
                                CAttachmentFile* attachments) = 0;  // slot 45
  // Reads a job file into chains that the converter builds and owns (ANSI
  // texts). Result: the kind (above 0) when read, else 0 or below. Every call is
  // followed by FreeParsedJob with the six values, whatever the result.
  virtual int32_t ParseJobFile(const char* path, CLumJob** jobs, CPsJob** psJobs, CPageMerge** merges,
                               int32_t* reserved1, int32_t* reserved2, CAttachmentFile** attachments) = 0;  // slot 46
  // Frees what ParseJobFile returned (the six values it filled).
  virtual int32_t FreeParsedJob(CLumJob* jobs, CPsJob* psJobs, CPageMerge* merges, int32_t reserved1,
                                int32_t reserved2, CAttachmentFile* attachments) = 0;  // slot 47
  // Renders the cover image into a bitmap file; result not used.
  virtual int32_t MakeCoverBitmap(const char* imagePath, const char* bitmapPath) = 0;  // slot 48
  virtual int32_t Reserved49() = 0;  // slot 49: not called by the workbench
  virtual int32_t Reserved50() = 0;  // slot 50: not called by the workbench
  virtual int32_t Reserved51() = 0;  // slot 51: not called by the workbench
  virtual int32_t Reserved52() = 0;  // slot 52: not called by the workbench
  virtual int32_t Reserved53() = 0;  // slot 53: not called by the workbench
  virtual int32_t Reserved54() = 0;  // slot 54: not called by the workbench
  virtual int32_t Reserved55() = 0;  // slot 55: not called by the workbench
  // Opaque values that the workbench keeps and passes on (LumxConvertJob).
  virtual LumTemplateHandle GetTemplateHandle() = 0;  // slot 56
  virtual LumTemplateHandle GetTemplateHandle2() = 0;  // slot 57
  // The template files changed on disk.
  virtual int32_t ReloadTemplates() = 0;  // slot 58
  virtual int32_t Reserved59() = 0;  // slot 59: not called by the workbench
  virtual int32_t Reserved60() = 0;  // slot 60: not called by the workbench
  // Estimator that conversions drive; not owned by the converter.
  virtual int32_t SetEstimate(CKivEstimateEngine* estimator) = 0;  // slot 61
  virtual int32_t Reserved62() = 0;  // slot 62: not called by the workbench
  // The current page's packaged-output switch.
  virtual int32_t SetOutputFlag(int32_t packagedOutput) = 0;  // slot 63

 protected:
  ~ILumConverter() = default;  // not a slot: released with Release_ConvertLUM
};

// Exports of "Ferrywell.dll", looked up by name.
extern "C" {
// Creates the converter with the four callbacks in this order; null on failure.
typedef ILumConverter*(OUTSIDE_CALL* PFN_Ferrywell_CreateConvertLUM_Ex)(
    EngineMessageCallbackFn message, EngineCancelCallbackFn cancel, EngineProgressCallbackFn progress,
    EngineDataCallbackFn data);
// Destroys a converter made by Ferrywell_CreateConvertLUM_Ex; null is ignored.
typedef void(OUTSIDE_CALL* PFN_Release_ConvertLUM)(ILumConverter* converter);
}

#define FERRYWELL_LIBRARY L"Ferrywell.dll"

// Result codes of a converter job that the workbench tells apart.
const int32_t kLumResultNothingPrinted = 3501;
