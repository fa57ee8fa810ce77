// The roads of packaged e-book output: a single document through the job
// runner program, merges and splits through LUMXCore, with the PostScript and
// Word information steps they need first.
#include <cstring>
#include <cwchar>
#include <initializer_list>
#include <memory>
#include <vector>

#include "DataFolders.h"
#include "FolderOps.h"
#include "HandleOwners.h"
#include "IniFile.h"
#include "InputFormats.h"
#include "JobFile.h"
#include "JobFileNames.h"
#include "JobProcess.h"
#include "LUMXCore.h"
#include "EngineCallbacks.h"
#include "ParamTemplates.h"
#include "ParameterXml.h"
#include "PathTests.h"
#include "PlatformProbe.h"
#include "TempNames.h"
#include "TextConvert.h"
#include "WordInfoOptions.h"

namespace {

// Resource ids of the messages the packaged roads post.
const unsigned kIdsNothingPrinted = 159;
const unsigned kIdsWordInfoStart = 211;
const unsigned kIdsWordInfoEnd = 212;
const unsigned kIdsPrinted = 213;
const unsigned kIdsTemplateInfoStart = 214;
const unsigned kIdsTemplateInfoEnd = 215;
const unsigned kIdsBothInfoStart = 216;
const unsigned kIdsBothInfoEnd = 217;
const unsigned kIdsOutputLocked = 284;
const unsigned kIdsSourceMissing = 336;
const unsigned kIdsNoUsableSource = 32825;
const unsigned kIdsNoWordInfo = 57648;
const unsigned kIdsOfficeMissing = 57649;

// "The first stage of the conversion has ended": posted as it is.
const wchar_t kFirstStageEnded[] = L"\u7b2c\u4e00\u9636\u6bb5\u8f6c\u6362\u7ed3\u675f";

// Set between InitLUMXCoreDLL and DestroyLUMXCoreDLL.
volatile LONG g_lumxInitialised = 0;

// The flag is set after the library call; ReleaseLumxCoreAtStop tests it.
void InitLumx() {
  InitLUMXCoreDLL();
  InterlockedExchange(&g_lumxInitialised, 1);
}

// Clearing the flag stops ReleaseLumxCoreAtStop from destroying the library a second time.
void DestroyLumx() {
  DestroyLUMXCoreDLL();
  InterlockedExchange(&g_lumxInitialised, 0);
}

// Word documents are recognised by the .doc or .docx extension only.
bool IsWordDocument(const wchar_t* path) { return HasAnyExtension(path, {L"doc", L"docx"}); }

bool IsPageCounted(const wchar_t* path) { return HasAnyExtension(path, {L"pdf", L"lum"}); }

// Null and empty paths never need the PostScript step, so an optional merge or cover path that is
// absent simply passes.
bool NeedsStep(const wchar_t* path) { return path && *path && NeedsPostScriptStep(path); }

// The output is there and cannot be written.
bool IsLocked(const wchar_t* path) { return FileExists(path) && !CanOpenForWrite(path); }

// Copies the weights into a heap array for SetStepWeights; with a null estimator this does
// nothing. For example, {30, 90, 30} sets three steps.
void Weights(CKivEstimateEngine* estimator, std::initializer_list<float> weights) {
  if (!estimator) return;
  std::unique_ptr<float[]> list(new float[weights.size()]);
  int n = 0;
  for (float w : weights) list[n++] = w;
  estimator->SetStepWeights(n, list.get());
}

// The tail is appended straight after the loaded text, with no separator.
void PostStringWith(unsigned id, const wchar_t* tail, int type) {
  CString text;
  text.LoadString(id);
  PostJobText(text + tail, type);
}

// Deep-copies a source chain in order, giving each copy a fresh next link; a null head gives null.
// tail always points at the link to fill next, so the first node needs no special case. The caller
// frees the result with FreeJobSourceItemChain.
CJobSourceItem* CopySources(const CJobSourceItem* head) {
  CJobSourceItem* first = nullptr;
  CJobSourceItem** tail = &first;
  for (; head; head = head->next) {
    auto* copy = new CJobSourceItem(*head);
    copy->next = nullptr;
    *tail = copy;
    tail = &copy->next;
  }
  return first;
}

// Same scheme as CopySources, for target chains; the result is freed with FreeJobTargetItemChain.
CJobTargetItem* CopyTargets(const CJobTargetItem* head) {
  CJobTargetItem* first = nullptr;
  CJobTargetItem** tail = &first;
  for (; head; head = head->next) {
    auto* copy = new CJobTargetItem(*head);
    copy->next = nullptr;
    *tail = copy;
    tail = &copy->next;
  }
  return first;
}

// The next free name of "out.abs", "out1.abs", "out12.abs", ... beside output.
CString FreeAbsName(const wchar_t* output) {
  // The extension is stripped only when its dot follows the last backslash. Each pass appends the
  // next counter value to the base that is already extended, so the digits accumulate instead of
  // replacing one another.
  CString base(output);
  int dot = base.ReverseFind(L'.');
  if (dot > base.ReverseFind(L'\\')) base = base.Left(dot);
  CString name = base + L".abs";
  for (int n = 1; FileExists(name); ++n) {
    CString number;
    number.Format(L"%d", n);
    base += number;
    name = base + L".abs";
  }
  return name;
}

}  // namespace

// At program end the destroy call is skipped when the library is not initialised, or when the
// default branch of DispatchPackaged already destroyed it.
void ReleaseLumxCoreAtStop() {
  if (g_lumxInitialised) DestroyLumx();
}

// Frees the Word information library that ExtractWordInfo loads on first use.
CJobProcess::~CJobProcess() {
  if (docsifter_) FreeLibrary(docsifter_);
}

int CJobProcess::DispatchPackaged(int /*runNumber*/) {
  // The library is initialised on every call. Only the default branch destroys it; the other roads
  // leave it to ReleaseLumxCoreAtStop.
  InitLumx();
  CJobSourceItem* sources = job_->sourceItems;
  CJobTargetItem* targets = job_->targetItems;
  // A job without sources or targets gets empty paths here.
  const wchar_t* source = sources ? sources->sourcePath : L"";
  const wchar_t* output = targets ? targets->outputPath : L"";
  CKivEstimateEngine* estimator = host_->GetEstimateEngine();
  IJobRunMonitor* monitor = nullptr;
  // weighted tells the road that step weights were set and the status text cleared, so it posts
  // its stage messages.
  int weighted = 0;
  switch (job_->kind) {
    case kJobKindConvert: {
      // Convert checks run in this order: Office source allowed (message type 2), then output
      // lock, then source existence. Each failure returns 3502 before the estimator is touched.
      if (!IsOfficeSourceAllowed(source)) {
        PostJobString(kIdsOfficeMissing, 2);
        return kResultCheckFailed;
      }
      if (IsLocked(output)) {
        PostJobString(kIdsOutputLocked, 3);
        return kResultCheckFailed;
      }
      if (!FileExists(source)) {
        PostJobString(kIdsSourceMissing, 3);
        return kResultCheckFailed;
      }
      if (estimator) estimator->Restart();
      if (!(monitor = host_->GetJobRunMonitor())) return -1;
      monitor->ResetProgress();
      // Three weights are set when both the merge document and the source need the PostScript
      // step, and two when only one does. With neither, no weights are set and weighted stays 0.
      bool mergeStep = NeedsStep(job_->mergePath), sourceStep = NeedsStep(source);
      if (mergeStep || sourceStep) {
        if (mergeStep && sourceStep)
          Weights(estimator, {30, 90, 30});
        else
          Weights(estimator, {90, 30});
        monitor->ClearStatusText();
        weighted = 1;
      }
      return RunWithJobmule(sources, output, sources ? sources->templateText : L"", job_->coverPath, job_->mergePath,
                            weighted);
    }
    case kJobKindMerge: {
      if (IsLocked(output)) {
        PostJobString(kIdsOutputLocked, 3);
        return kResultCheckFailed;
      }
      // Every source must exist; a single missing source fails the whole merge.
      for (CJobSourceItem* item = sources; item; item = item->next) {
        if (!FileExists(item->sourcePath)) {
          PostJobString(kIdsSourceMissing, 3);
          return kResultCheckFailed;
        }
      }
      if (estimator) estimator->Restart();
      if (!(monitor = host_->GetJobRunMonitor())) return -1;
      monitor->ResetProgress();
      bool mergeStep = NeedsStep(job_->mergePath);
      // The weights are 30 if the merge document needs printing, 30 for each source that needs
      // printing, 10 for each Word source that does not, and a final 30. For example, a merge
      // document that needs the step, one source that needs it and one Word source that does not
      // give {30, 30, 10, 30}.
      std::vector<float> weights;
      if (mergeStep) weights.push_back(30);
      int printed = 0;
      for (CJobSourceItem* item = sources; item; item = item->next) {
        if (NeedsStep(item->sourcePath)) {
          weights.push_back(30);
          ++printed;
        } else if (IsWordDocument(item->sourcePath)) {
          weights.push_back(10);
        }
      }
      weights.push_back(30);
      if (estimator) estimator->SetStepWeights(static_cast<int>(weights.size()), weights.data());
      // Word sources alone do not set weighted, even though their weights were added.
      if (mergeStep || printed > 0) {
        monitor->ClearStatusText();
        weighted = 1;
      }
      return RunMerge(sources, output, job_->coverPath, job_->mergePath, weighted);
    }
    case kJobKindSplit: {
      // All outputs are checked for locks before the single source is checked for existence.
      for (CJobTargetItem* item = targets; item; item = item->next) {
        if (IsLocked(item->outputPath)) {
          PostJobString(kIdsOutputLocked, 3);
          return kResultCheckFailed;
        }
      }
      if (!FileExists(source)) {
        PostJobString(kIdsSourceMissing, 3);
        return kResultCheckFailed;
      }
      if (estimator) estimator->Restart();
      if (!(monitor = host_->GetJobRunMonitor())) return -1;
      monitor->ResetProgress();
      if (NeedsStep(source)) {
        Weights(estimator, {90, 30});
        monitor->ClearStatusText();
        weighted = 1;
      }
      return RunSplit(source, targets, sources ? sources->templateText : L"", job_->coverPath, job_->extra, weighted);
    }
    default:
      // No road makes this kind: the job made nothing.
      DestroyLumx();
      return -1;
  }
}

int CJobProcess::PrintToPostScript(wchar_t* path, const wchar_t* output, const wchar_t* templateText, int useJobFile,
                                   int* firstPage, int* lastPage) {
  // Returns 0 and leaves path untouched when no step is needed.
  if (!NeedsStep(path)) return 0;
  if (IJobRunMonitor* monitor = host_->GetJobRunMonitor()) monitor->ClearStatusText();
  wchar_t temp[MAX_PATH] = {};
  // GetTempFileNameW creates an empty file, which is deleted at once so that only its name is
  // used.
  GetTempFileNameW(workFolder_, L"u19", 0, temp);
  DeleteFileW(temp);

  CString parameterFile = jobConvFile_;
  // With useJobFile the prepared JobConv.xml supplies the parameters. Otherwise a fresh
  // PMJobConv.xml is written with this path, output, template and page range, replacing any old
  // one.
  if (!useJobFile) {
    wchar_t userData[kPathChars] = {};
    GetUserDataFolder(userData);
    parameterFile = CString(userData) + L"ParamTPL\\PMJobConv.xml";
    if (FileExists(parameterFile)) DeleteFileW(parameterFile);
    WriteParameterXmlRange(path, output, templateText, parameterFile, *firstPage, *lastPage);
  }

  // From here on, the caller's buffer holds the PostScript file name, whatever the converter
  // returns.
  CopyPath(path, temp);
  int result = kNoConverter;
  std::unique_ptr<char[]> ansiParameters(WideToAnsi(parameterFile)), ansiTemp(WideToAnsi(temp));
  CConverterLibrary* converter = host_->GetConverter();
  // With no converter, or when either ANSI conversion fails, the result stays kNoConverter.
  if (converter && ansiParameters && ansiTemp) result = converter->ConvertToPostScript(ansiParameters.get(), ansiTemp.get());

  // An .abs file left beside the temp file is copied next to the output under a free name. Because
  // bFailIfExists is TRUE, no existing file is overwritten.
  CString abs(temp);
  int dot = abs.ReverseFind(L'.');
  if (dot > abs.ReverseFind(L'\\')) abs = abs.Left(dot);
  abs += L".abs";
  if (FileExists(abs)) CopyFileW(abs, FreeAbsName(output), TRUE);
  *firstPage = 1;
  *lastPage = -1;
  return result;
}

int CJobProcess::ExtractWordInfo(const wchar_t* document, const wchar_t* infoFile, int zero, int templateWordFlag) {
  // The library load is tried on each call until it succeeds. The export is looked up once per
  // loaded library.
  if (!docsifter_) {
    docsifter_ = LoadLibraryW(host_->GetOwnFolder() + L"Docsifter.dll");
    extractWordInfo_ = nullptr;
  }
  if (docsifter_ && !extractWordInfo_) {
    extractWordInfo_ = reinterpret_cast<ExtractWordInfoFn>(
        reinterpret_cast<void*>(GetProcAddress(docsifter_, "ExtractWordInfoForKiv")));
  }
  if (!extractWordInfo_) return 0;
  CKivEstimateEngine* estimator = host_->GetEstimateEngine();
  int32_t reported = extractWordInfo_(estimator, document, infoFile, zero, templateWordFlag);
  // The estimator's step is ended after every call, whatever the export reports.
  if (estimator) estimator->EndStep(1);
  return reported != 0 ? 1 : 0;
}

// The steps run in order: the page total for the monitor, an optional Word information file,
// PostScript for the merge document and the source, a job file, and then the hidden runner
// program. The result comes from the host's runner result, or else from Message.ini.
int CJobProcess::RunWithJobmule(CJobSourceItem* sources, const wchar_t* output, const wchar_t* templateText,
                                const wchar_t* cover, const wchar_t* merge, int weighted) {
  const wchar_t* source = sources ? sources->sourcePath : L"";
  IJobRunMonitor* monitor = host_->GetJobRunMonitor();
  if (monitor && IsPageCounted(source)) monitor->SetTotalPages(host_->GetPageCount(source));

  wchar_t info[kPathChars] = {};
  if (IsWordDocument(source)) {
    int outline = 0, hyperlink = 0, crossRef = 0;
    ReadWordInfoOptions(&outline, &hyperlink, &crossRef);
    int templateFlag = IsTemplateWordSacSet(templateText) ? 1 : 0;
    bool option = outline || hyperlink || crossRef;
    // The information step runs only when an outline, hyperlink or cross-reference option is set,
    // or when the template asks for Word information.
    if (option || templateFlag) {
      Weights(host_->GetEstimateEngine(), {30, 100});
      MakeJobFilePath(source, info);
      // Any old information file at that path is deleted first.
      if (info[0] && FileExists(info)) DeleteFileW(info);
      // The start and end messages use the template text, the option text, or the combined text
      // when both apply.
      unsigned start = templateFlag && option ? kIdsBothInfoStart : templateFlag ? kIdsTemplateInfoStart
                                                                                 : kIdsWordInfoStart;
      unsigned end = templateFlag && option ? kIdsBothInfoEnd : templateFlag ? kIdsTemplateInfoEnd : kIdsWordInfoEnd;
      PostJobString(start, 1);
      if (!ExtractWordInfo(source, info, 0, templateFlag)) PostJobString(kIdsNoWordInfo, 2);
      PostJobString(end, 1);
      ReleaseJobFileName(info);
    }
  }

  wchar_t m[kPathChars], s[kPathChars];
  CopyPath(m, merge);
  CopyPath(s, source);
  int first = 1, last = 1;
  // The merge document is printed with its own parameter file and pages 1 to 1, and its result is
  // ignored. The source then uses the prepared JobConv.xml. Each buffer keeps its original path
  // when no step is needed.
  PrintToPostScript(m, output, templateText, 0, &first, &last);
  first = 1;
  last = -1;
  int result = PrintToPostScript(s, output, templateText, 1, &first, &last);
  if (weighted) PostJobText(kFirstStageEnded, 1);
  // kResultNothingPrinted is posted as a warning naming the output, then returned; any other
  // non-zero converter result is returned too.
  if (result == kResultNothingPrinted) PostStringWith(kIdsNothingPrinted, output, 2);
  if (result != 0) return result;

  bool started = false;
  if (!FileExists(s)) {
    // When userFlag is 0 the missing-source error is posted; either way the result is -1.
    if (job_->userFlag == 0) PostJobString(kIdsNoUsableSource, 3);
    result = -1;
  } else {
    if (monitor) monitor->ClearStatusText();
    CString messageFile = workFolder_ + L"Message.ini";
    // Success is preset to 0, so a runner that never writes it is read as a failure.
    WritePrivateProfileStringW(L"ConvertMessage", L"Success", L"0", messageFile);
    // Returns before the job file is written when there is no main window.
    if (!host_->HasMainWindow()) return -1;
    host_->ResetRunnerResult();

    wchar_t name[kPathChars] = {};
    MakeUniqueTempName(kPathChars, name, workFolder_, L"Job");
    // The job file is created in the work folder and is not .xml, so the next CleanWorkFiles sweep
    // removes it unless a waiting entry names it.
    CString jobFile = CString(name) + L".job";
    JobFileRecord record;
    record.path = jobFile.GetString();
    record.Src = s;
    record.Dst = output;
    record.Tpl = templateText;
    record.TmpDir = workFolder_.GetString();
    record.AppDir = L".\\";
    record.Cover = cover;
    record.Merge = m;
    record.WordInfo = info;
    record.JobID = host_->GetCurrentJobId();
    WriteJobFile(record);

    std::unique_ptr<wchar_t[]> commandLine(new wchar_t[16384]);
    // The argument string is the quoted job file path plus a trailing space. It is copied into a
    // writable buffer because CreateProcessW may modify its command line.
    lstrcpynW(commandLine.get(), (L"\"" + jobFile + L"\" ").GetString(), 16384);
    CString program = host_->GetOwnFolder() + L"jobmule.exe";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION process = {};
    if (CreateProcessW(program, commandLine.get(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                       &process)) {
      started = true;
      CKernelHandle thread(process.hThread);
      CKernelHandle runner(process.hProcess);
      // The wait has no timeout: the execution thread blocks until the runner exits.
      WaitForSingleObject(runner.Get(), INFINITE);
    } else {
      // A runner that never ran made nothing.
      result = -1;
    }
  }

  // The main window is checked again after the runner. If it is gone, the result is -1 and the
  // page counter is not reset.
  if (!host_->HasMainWindow()) return -1;
  host_->ResetPageCounter();
  if (started) {
    // A runner result reported to the host takes priority. Otherwise Message.ini decides: a
    // Success of 0, or a missing key, gives -1, and any other value gives 0.
    if (host_->HasRunnerResult()) {
      result = host_->GetRunnerResult();
    } else {
      int success = GetPrivateProfileIntW(L"ConvertMessage", L"Success", 0, workFolder_ + L"Message.ini");
      result = success == 0 ? -1 : 0;
    }
  }
  // Clears the page total that was set at the start, for the same page-counted sources.
  if (monitor && IsPageCounted(source)) monitor->SetTotalPages(0);
  return result;
}

void CJobProcess::FillLumxJob(LumxConvertJob* record, int kind, const wchar_t* cover, const wchar_t* merge) {
  // The whole record is zeroed first, so the sources, targets and extraFlag start empty until the
  // caller fills them.
  std::memset(record, 0, sizeof(*record));
  record->kind = kind;
  CopyPath(record->coverPath, cover);
  CopyPath(record->mergePath, merge);
  CopyPath(record->workFolder, workFolder_);
  record->messageCallback = &EngineMessageCallback;
  record->progressCallback = &EngineProgressCallback;
  record->estimator = host_->GetEstimateEngine();
  record->jobId = host_->GetCurrentJobId();
  // Without a converter the template handle stays zero.
  if (CConverterLibrary* converter = host_->GetConverter()) record->templateHandle = converter->GetTemplateHandle();
}

int CJobProcess::RunMerge(CJobSourceItem* sources, const wchar_t* output, const wchar_t* cover, const wchar_t* merge,
                          int weighted) {
  const wchar_t* firstTemplate = sources ? sources->templateText : L"";
  wchar_t m[kPathChars];
  CopyPath(m, merge);
  int first = 1, last = 1;
  // The merge document gets pages 1 to 1 and its own parameter file; afterwards m names its
  // PostScript file if it was printed.
  PrintToPostScript(m, output, firstTemplate, 0, &first, &last);

  // The queued entry keeps naming its documents: a paused merge runs again
  // from them.
  CJobSourceItem* copies = CopySources(sources);
  int result = 0;
  bool wordHandled = false, nothingPrinted = true;
  // PrintToPostScript rewrites each copy's sourcePath, firstPage and lastPage in place. Word
  // sources that Office may open also get an information file recorded in thirdPath.
  for (CJobSourceItem* item = copies; item; item = item->next) {
    if (IsWordDocument(item->sourcePath) && IsOfficeSourceAllowed(item->sourcePath)) {
      wchar_t info[kPathChars] = {};
      MakeUniqueTempName(kPathChars, info, workFolder_, L"xml");
      ExtractWordInfo(item->sourcePath, info, 0, 0);
      CopyPath(item->thirdPath, info);
      wordHandled = true;
    }
    // result keeps only the last source's value. nothingPrinted stays true only when every source
    // reported nothing printed, and also when the chain is empty.
    result = PrintToPostScript(item->sourcePath, output, item->templateText, 0, &item->firstPage, &item->lastPage);
    if (result != kResultNothingPrinted) nothingPrinted = false;
  }
  if (wordHandled && !weighted) PostJobString(kIdsWordInfoEnd, 1);
  if (weighted) PostJobString(kIdsPrinted, 1);

  bool converted = false;
  // If every source returned 3501, 3501 is returned after the warning. With no sources the result
  // is still 0 and becomes -1.
  if (nothingPrinted) {
    PostStringWith(kIdsNothingPrinted, output, 2);
    if (result != 0) {
      FreeJobSourceItemChain(copies);
      return result;
    }
    if (job_->userFlag == 0) PostJobString(kIdsNoUsableSource, 3);
    result = -1;
  } else {
    converted = true;
  }
  if (converted) {
    if (IJobRunMonitor* monitor = host_->GetJobRunMonitor()) monitor->ClearStatusText();
    // A one-item target chain is built for ConvertJobToLUMX and freed right after the call. The
    // source copies are freed below on this path and on the failure path.
    auto* target = new CJobTargetItem;
    CopyPath(target->outputPath, output);
    std::unique_ptr<LumxConvertJob> record(new LumxConvertJob);
    FillLumxJob(record.get(), kLumxJobMerge, cover, m);
    record->sourceItems = copies;
    record->targetItems = target;
    result = ConvertJobToLUMX(record.get());
    FreeJobTargetItemChain(target);
  }
  FreeJobSourceItemChain(copies);
  if (!host_->HasMainWindow()) return -1;
  host_->ResetPageCounter();
  return result;
}

int CJobProcess::RunSplit(const wchar_t* source, CJobTargetItem* targets, const wchar_t* templateText,
                          const wchar_t* cover, int extra, int weighted) {
  // Only the first output is used for the parameter file, the .abs copy and the warning.
  const wchar_t* firstOutput = targets ? targets->outputPath : L"";
  wchar_t s[kPathChars];
  CopyPath(s, source);
  int first = 1, last = -1;
  int result = PrintToPostScript(s, firstOutput, templateText, 0, &first, &last);
  if (weighted) PostJobString(kIdsPrinted, 1);
  if (result == kResultNothingPrinted) PostStringWith(kIdsNothingPrinted, firstOutput, 2);
  if (result != 0) return result;

  wchar_t info[kPathChars] = {};
  // Word information is taken from the original source, after printing: .doc sources always get
  // it, and .docx sources only when Office sources are allowed.
  if (HasExtension(source, L"doc") || (HasExtension(source, L"docx") && IsOfficeSourceAllowed(source))) {
    Weights(host_->GetEstimateEngine(), {30, 100});
    MakeUniqueTempName(kPathChars, info, workFolder_, L"xml");
    ExtractWordInfo(source, info, 0, 0);
    PostJobString(kIdsWordInfoEnd, 1);
  }

  // s holds the PostScript file name when the source needed printing, or else the original path.
  if (!FileExists(s)) {
    if (job_->userFlag == 0) PostJobString(kIdsNoUsableSource, 3);
    result = -1;
  } else {
    if (IJobRunMonitor* monitor = host_->GetJobRunMonitor()) monitor->ClearStatusText();
    auto* item = new CJobSourceItem;
    CopyPath(item->sourcePath, s);
    CopyPath(item->templateText, templateText);
    CopyPath(item->thirdPath, info);
    CJobTargetItem* copies = CopyTargets(targets);
    std::unique_ptr<LumxConvertJob> record(new LumxConvertJob);
    FillLumxJob(record.get(), kLumxJobSplit, cover, L"");
    // extra is reduced to exactly 0 or 1.
    record->extraFlag = extra != 0 ? 1 : 0;
    record->sourceItems = item;
    record->targetItems = copies;
    result = ConvertJobToLUMX(record.get());
    FreeJobSourceItemChain(item);
    FreeJobTargetItemChain(copies);
  }
  // As in the other roads, losing the main window turns the result into -1 and skips the page
  // counter reset.
  if (!host_->HasMainWindow()) return -1;
  host_->ResetPageCounter();
  return result;
}
