// Stand-in for the outside converter library Ferrywell.dll.
//
// Call log "Ferrywell.log", one line per call: "Ferrywell_CreateConvertLUM_Ex
// message=set|null cancel=.. progress=.. data=..", "Release_ConvertLUM set|null",
// and one line per converter slot named after it ("RunJob 3",
// "ConvertToPostScript <param> <ps>", "param LUMFile=.. PSFile=..
// PageNumberStart=.. PageNumberEnd=.. JobParameter=..", "GetInputMask 0 more=1",
// "CreateJobFile <path> kind=..", "ParseJobFile <path> read=1 kind=..",
// "FreeParsedJob freed|unknown", ...; reserved slots log "slot <n>").
// Control keys of "Ferrywell.ctl": "Ferrywell_CreateConvertLUM_Ex.fail=1" makes
// creation return null; each named slot answers the value of the key of its
// own name (RunJob, ConvertToPostScript, SetFontFolder, FontFolderChanged,
// NotifyTemplatesChanged, CreateJobFile, ParseJobFile, FreeParsedJob,
// MakeCoverBitmap, GetTemplateHandle (default 0x1001), GetTemplateHandle2
// (0x1002), ReloadTemplates, SetEstimate, SetOutputFlag; default 0, for
// ParseJobFile the kind read) and a reserved slot that of "slot<n>".
// ConvertToPostScript reads a job-parameter file or a job file of its own
// (the document of the first e-book's first item that is not the cover).
// ConvertToPostScript=3501 (or any non-zero value) writes no PostScript file;
// "ConvertToPostScript.abs=1" also writes "<ps file without extension>.abs";
// "ConvertToPostScript.write=0" answers without writing any file.
// RunJob posts "RunJob.message" (default "Ferrywell stand-in run <n>"; "\n" in
// it becomes a line break) with
// type "RunJob.messageType" (default 1), then "RunJob.progressSteps" (default 2)
// progress records with page k and fraction k/steps, all on the calling thread.
// It then writes a small placeholder at every output that the job being run
// names (the user's "ParamTPL\JobConv.xml": a job file of this converter or a
// job-parameter file), logging "output: wrote <path>", unless "RunJob.write=0".
// "RunJob.untilCancel=1" instead polls the cancel callback every 10 ms until it
// answers non-zero, logs "RunJob cancel=<answer>" and answers
// "RunJob.cancelled" (default 1).
// "GetInputMask.list" gives the masks separated by "|" (default
// "*.doc;*.docx|*.xls;*.xlsx|*.ppt;*.pptx|*.txt|*.tif;*.tiff|*.mht|*.htm;*.html").
// Stand-in errors: 1 for a parameter file that cannot be read, 2 for a file
// that cannot be written.
#include <windows.h>

#include "CStandinConverter.h"
#include "standin.h"

namespace {

const wchar_t kComponent[] = L"Ferrywell";

const wchar_t* Presence(const void* p) { return p ? L"set" : L"null"; }

}  // namespace

extern "C" ILumConverter* OUTSIDE_CALL Ferrywell_CreateConvertLUM_Ex(EngineMessageCallbackFn message,
                                                                    EngineCancelCallbackFn cancel,
                                                                    EngineProgressCallbackFn progress,
                                                                    EngineDataCallbackFn data) {
  standin::Logf(kComponent, L"Ferrywell_CreateConvertLUM_Ex message=%ls cancel=%ls progress=%ls data=%ls",
                Presence(reinterpret_cast<const void*>(message)), Presence(reinterpret_cast<const void*>(cancel)),
                Presence(reinterpret_cast<const void*>(progress)), Presence(reinterpret_cast<const void*>(data)));
  if (standin::ControlInt(kComponent, L"Ferrywell_CreateConvertLUM_Ex.fail", 0)) return nullptr;
  return new (std::nothrow) fw::CStandinConverter(message, cancel, progress, data);
}

extern "C" void OUTSIDE_CALL Release_ConvertLUM(ILumConverter* converter) {
  standin::Logf(kComponent, L"Release_ConvertLUM %ls", Presence(converter));
  delete static_cast<fw::CStandinConverter*>(converter);
}
