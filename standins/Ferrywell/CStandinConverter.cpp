/*
 * Implements the converter object: each slot logs its arguments and returns the control value for
 * its key, or a fixed default when the key is absent. RunJob polls the cancel callback, calls the
 * data, message and progress callbacks, then writes a short text file for each output that the
 * workbench's JobConv.xml names. ConvertToPostScript and CreateJobFile write files through the
 * parameter-file and job-text helpers. ParseJobFile keeps every parsed record set in parsed_, so
 * the pointers it hands out stay valid until FreeParsedJob removes the matching set or the object
 * is destroyed.
 */
#include "CStandinConverter.h"

#include <windows.h>

#include <cstring>

#include "ParamFile.h"
#include "standin.h"

namespace fw {
namespace {

// Passed to every standin log and control call in this file, so all slots share one log and one
// set of control keys.
const wchar_t kComponent[] = L"Ferrywell";

// Result of a parameter file that cannot be read.
const int32_t kBadParameterFile = 1;
// Result of an output file (job file, PostScript) that cannot be written.
const int32_t kFileNotWritten = 2;

// A null pointer gives the text "(null)" for log lines. Otherwise the first call measures the
// length including the terminator, so the string is sized n-1; an empty input gives n=1 and stays
// empty.
std::wstring FromAnsi(const char* text) {
  if (!text) return L"(null)";
  int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  std::wstring w(n > 0 ? n - 1 : 0, L'\0');
  if (n > 1) MultiByteToWideChar(CP_ACP, 0, text, -1, &w[0], n);
  return w;
}

// Used in log lines in place of a pointer value.
const wchar_t* Presence(const void* p) { return p ? L"set" : L"null"; }

// Every slot's return value goes through here: the control key named by slot if it is present,
// otherwise fallback.
long Answer(const wchar_t* slot, long fallback) { return standin::ControlInt(kComponent, slot, fallback); }

// A file that cannot be opened gives an empty string, the same as an empty file. Reads in
// 4096-byte chunks until ReadFile fails or returns 0 bytes.
std::string ReadFileAnsiPath(const char* path) {
  std::string data;
  HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return data;
  char chunk[4096];
  DWORD got = 0;
  while (ReadFile(h, chunk, sizeof chunk, &got, nullptr) && got > 0) data.append(chunk, got);
  CloseHandle(h);
  return data;
}

// CREATE_ALWAYS truncates any existing file. The write succeeds only when every byte was written.
bool WriteFileAnsiPath(const char* path, const std::string& data) {
  HANDLE h = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  BOOL ok = WriteFile(h, data.data(), (DWORD)data.size(), &written, nullptr);
  CloseHandle(h);
  return ok && written == data.size();
}

// Splits on '|' and converts each piece to the ANSI code page. Because the loop runs while pos <=
// size, empty text gives one empty item and a trailing '|' gives a trailing empty item: "a|"
// becomes "a" and "".
std::vector<std::string> SplitList(const std::wstring& text) {
  std::vector<std::string> out;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find(L'|', pos);
    if (end == std::wstring::npos) end = text.size();
    std::wstring item = text.substr(pos, end - pos);
    int n = WideCharToMultiByte(CP_ACP, 0, item.c_str(), (int)item.size(), nullptr, 0, nullptr, nullptr);
    std::string a(n, '\0');
    if (n > 0) WideCharToMultiByte(CP_ACP, 0, item.c_str(), (int)item.size(), &a[0], n, nullptr, nullptr);
    out.push_back(a);
    pos = end + 1;
  }
  return out;
}

// Unlike FromAnsi, this converts an explicit length, so the result has no embedded terminator.
std::string ToAnsi(const std::wstring& text) {
  int n = WideCharToMultiByte(CP_ACP, 0, text.c_str(), (int)text.size(), nullptr, 0, nullptr, nullptr);
  std::string a(n > 0 ? n : 0, '\0');
  if (n > 0) WideCharToMultiByte(CP_ACP, 0, text.c_str(), (int)text.size(), &a[0], n, nullptr, nullptr);
  return a;
}

// Where the workbench copies the job it runs: the user's data folder's
// "ParamTPL\JobConv.xml".
std::string JobConvPath() {
  std::wstring base = standin::AppDataFolder();
  // With no data folder, the path is empty, and RunJob's attribute check on it then fails, so
  // nothing is written.
  if (base.empty()) return std::string();
  return ToAnsi(base + L"\\Orvent\\Zelvo Tavik\\5.0\\ParamTPL\\JobConv.xml");
}

// The outputs the job names with the documents each is made from: the
// converter's own job file, or a job-parameter file of a watched document.
bool ReadJobOutputs(const std::string& path, std::vector<std::pair<std::string, std::string>>* outputs) {
  // The job-text format is tried first. Each job with an output path yields one pair, and its
  // items' paths are joined by single spaces: items "a.doc" and "b.doc" give "a.doc b.doc". Jobs
  // without an output path are skipped.
  CJobChains chains;
  if (ReadJobText(ReadFileAnsiPath(path.c_str()), &chains)) {
    for (const LumJob* job = chains.jobs; job; job = job->next) {
      if (!job->outputPath) continue;
      std::string sources;
      for (const PsFileItem* item = job->items; item; item = item->next) {
        if (item->path) sources += std::string(sources.empty() ? "" : " ") + item->path;
      }
      outputs->emplace_back(job->outputPath, sources);
    }
    return true;
  }
  // Fallback for a job-parameter file, which yields at most one pair and none when LUMFile is
  // empty. False only when neither format reads.
  ParamFile param;
  if (!ReadParamFile(path, &param)) return false;
  if (!param.lumFile.empty()) outputs->emplace_back(ToAnsi(param.lumFile), ToAnsi(param.psFile));
  return true;
}

}  // namespace

CStandinConverter::CStandinConverter(EngineMessageCallbackFn message, EngineCancelCallbackFn cancel,
                                     EngineProgressCallbackFn progress, EngineDataCallbackFn data)
    : message_(message), cancel_(cancel), progress_(progress), data_(data) {}

// The unique_ptrs still free the remaining sets here; the log line only records that the caller
// never called FreeParsedJob for them.
CStandinConverter::~CStandinConverter() {
  if (!parsed_.empty()) standin::Logf(kComponent, L"released with %u parsed jobs not freed", (unsigned)parsed_.size());
}

int32_t CStandinConverter::Reserved(int slot) {
  standin::Logf(kComponent, L"slot %d", slot);
  wchar_t key[16];
  // The key for slot 7 is "slot7"; 16 characters hold any int's digits. Without a key, the slot
  // returns 0.
  swprintf(key, 16, L"slot%d", slot);
  return Answer(key, 0);
}

int32_t CStandinConverter::RunJob(int32_t runNumber) {
  standin::Logf(kComponent, L"RunJob %d", runNumber);
  // The cancel callback is polled once even when the loop below does not run, so its answer always
  // appears in the log.
  int32_t cancelled = cancel_ ? cancel_() : 0;
  // "RunJob.untilCancel=1": a long job that ends only when the cancel
  // callback asks it to.
  if (Answer(L"RunJob.untilCancel", 0)) {
    // If there is no cancel callback, the loop is skipped and the job returns at once.
    while (cancel_ && !cancelled) {
      Sleep(10);
      cancelled = cancel_();
    }
    standin::Logf(kComponent, L"RunJob cancel=%d", cancelled);
    return Answer(L"RunJob.cancelled", 1);
  }
  standin::Logf(kComponent, L"RunJob cancel=%d", cancelled);

  if (data_) {
    char buffer[256] = {};
    // Starts at -1, so the log shows whether the data callback set the count.
    int32_t count = -1;
    int32_t result = data_(buffer, sizeof buffer, &count);
    standin::Logf(kComponent, L"RunJob data=%d count=%d", result, count);
  }

  std::wstring text;
  // The default text is used only when the key is absent; a present but empty key sends no
  // message.
  if (!standin::Control(kComponent, L"RunJob.message", &text)) text = L"Ferrywell stand-in run " + std::to_wstring(runNumber);
  // A control line holds one line: "\n" in it stands for a line break.
  for (size_t at = text.find(L"\\n"); at != std::wstring::npos; at = text.find(L"\\n", at + 1))
    text.replace(at, 2, L"\n");
  int32_t type = Answer(L"RunJob.messageType", 1);
  if (message_ && !text.empty()) {
    // The length includes the terminator; the buffer keeps at least one byte so &ansi[0] is valid
    // even when the conversion fails.
    int n = WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string ansi(n > 0 ? n : 1, '\0');
    WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, &ansi[0], n, nullptr, nullptr);
    message_(ansi.c_str(), type);
  }

  // With the default of 2 steps, records go out with page 1, fraction 0.5, remaining 1, then page
  // 2, fraction 1.0, remaining 0. A count of 0 or less sends none.
  long steps = Answer(L"RunJob.progressSteps", 2);
  for (long k = 1; progress_ && k <= steps; ++k) {
    JobProgressRecord record;
    // The record is zeroed so that fields not set here reach the callback as 0; size lets the
    // receiver check the layout.
    std::memset(&record, 0, sizeof record);
    record.size = sizeof record;
    record.pageReport = 1;
    record.page = (uint32_t)k;
    record.fraction = (float)k / (float)steps;
    record.remaining = (int32_t)(steps - k);
    record.jobId = -1;
    record.context = this;
    progress_(&record);
  }
  // "RunJob.write=0": the job makes no output.
  if (Answer(L"RunJob.write", 1)) {
    std::string jobConv = JobConvPath();
    std::vector<std::pair<std::string, std::string>> outputs;
    // No job file at all: nothing to write and nothing to say.
    if (GetFileAttributesA(jobConv.c_str()) != INVALID_FILE_ATTRIBUTES && !ReadJobOutputs(jobConv, &outputs)) {
      standin::Logf(kComponent, L"output: cannot read %ls", FromAnsi(jobConv.c_str()).c_str());
    }
    for (const auto& output : outputs) {
      // Each output file only names the documents it would be made from.
      std::string text = "Ferrywell stand-in output\r\nfrom: " + output.second + "\r\n";
      bool written = WriteFileAnsiPath(output.first.c_str(), text);
      standin::Logf(kComponent, L"output: %ls %ls", written ? L"wrote" : L"cannot write",
                    FromAnsi(output.first.c_str()).c_str());
    }
  }
  return Answer(L"RunJob", 0);
}

int32_t CStandinConverter::ConvertToPostScript(const char* parameterFile, const char* postScriptFile) {
  standin::Logf(kComponent, L"ConvertToPostScript %ls %ls", FromAnsi(parameterFile).c_str(),
                FromAnsi(postScriptFile).c_str());
  ParamFile param;
  // The parameter-file format is tried first; the job-file format below runs only if it fails.
  bool read = parameterFile && postScriptFile && ReadParamFile(parameterFile, &param);
  // A job file of this converter names the document of its first e-book.
  CJobChains chains;
  if (!read && parameterFile && postScriptFile && ReadJobText(ReadFileAnsiPath(parameterFile), &chains)) {
    // Only the first job's items are searched. The first item that is not a cover and has a path
    // becomes psFile, and the job's output path, if any, becomes lumFile.
    for (const PsFileItem* item = chains.jobs ? chains.jobs->items : nullptr; item && !read; item = item->next) {
      if (item->coverFlag || !item->path) continue;
      param.psFile = FromAnsi(item->path);
      if (chains.jobs->outputPath) param.lumFile = FromAnsi(chains.jobs->outputPath);
      read = true;
    }
  }
  if (!read) {
    standin::Log(kComponent, L"ConvertToPostScript bad parameter file");
    return kBadParameterFile;
  }
  standin::Logf(kComponent, L"param LUMFile=%ls PSFile=%ls PageNumberStart=%ls PageNumberEnd=%ls JobParameter=%ls",
                param.lumFile.c_str(), param.psFile.c_str(), param.pageStart.c_str(), param.pageEnd.c_str(),
                param.jobParameter.c_str());
  int32_t result = Answer(L"ConvertToPostScript", 0);
  if (result != 0) return result;  // 3501: nothing was printed, so no file
  // "ConvertToPostScript.write=0": reports success but leaves no file.
  if (Answer(L"ConvertToPostScript.write", 1) == 0) return 0;
  // The PostScript file is written only after the control result and the write key both allow it,
  // so a nonzero control result never leaves a file.
  if (!WritePostScript(postScriptFile, param.psFile)) {
    standin::Log(kComponent, L"ConvertToPostScript cannot write the PostScript file");
    return kFileNotWritten;
  }
  if (Answer(L"ConvertToPostScript.abs", 0)) {
    std::string abs = postScriptFile;
    // The extension is cut only when the last dot comes after the last slash: "C:\out\a.ps" gives
    // "C:\out\a.abs", while "C:\out.d\file" gives "C:\out.d\file.abs". The result of this write is
    // not checked.
    size_t dot = abs.find_last_of('.'), slash = abs.find_last_of("\\/");
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) abs.erase(dot);
    WriteFileAnsiPath((abs + ".abs").c_str(), "abs\n");
  }
  return 0;
}

int32_t CStandinConverter::SetFontFolder(const char* folder) {
  standin::Logf(kComponent, L"SetFontFolder %ls", FromAnsi(folder).c_str());
  return Answer(L"SetFontFolder", 0);
}

const char* CStandinConverter::GetInputMask(int32_t index, int32_t* more) {
  std::wstring list;
  if (!standin::Control(kComponent, L"GetInputMask.list", &list))
    list = L"*.doc;*.docx|*.xls;*.xlsx|*.ppt;*.pptx|*.txt|*.tif;*.tiff|*.mht|*.htm;*.html";
  std::vector<std::string> masks = SplitList(list);
  bool inList = index >= 0 && (size_t)index < masks.size();
  // The text lives in mask_, so the returned pointer stays valid only until the next GetInputMask
  // call or destruction. An index out of range, including a negative one, gives "" and more=0.
  mask_ = inList ? masks[index] : std::string();
  if (more) *more = inList ? 1 : 0;
  standin::Logf(kComponent, L"GetInputMask %d more=%d", index, inList ? 1 : 0);
  return mask_.c_str();
}

int32_t CStandinConverter::FontFolderChanged(int32_t changed) {
  standin::Logf(kComponent, L"FontFolderChanged %d", changed);
  return Answer(L"FontFolderChanged", 0);
}

int32_t CStandinConverter::NotifyTemplatesChanged() {
  standin::Log(kComponent, L"NotifyTemplatesChanged");
  return Answer(L"NotifyTemplatesChanged", 0);
}

int32_t CStandinConverter::CreateJobFile(const char* path, CLumJob* jobs, CPsJob* psJobs, CPageMerge* merges,
                                         int32_t kind, int32_t reserved1, int32_t reserved2,
                                         CAttachmentFile* attachments) {
  standin::Logf(kComponent, L"CreateJobFile %ls kind=%d reserved=%d,%d jobs=%ls psJobs=%ls merges=%ls attachments=%ls",
                FromAnsi(path).c_str(), kind, reserved1, reserved2, Presence(jobs), Presence(psJobs),
                Presence(merges), Presence(attachments));
  // With write=0, even a null path gets the control result rather than kFileNotWritten.
  if (Answer(L"CreateJobFile.write", 1) == 0) {
    standin::Log(kComponent, L"CreateJobFile wrote no job file");
    return Answer(L"CreateJobFile", 0);
  }
  // The caller's record types are read through the layouts of the records declared in FwRecords.h.
  std::string text = WriteJobText(reinterpret_cast<const LumJob*>(jobs), reinterpret_cast<const PsJob*>(psJobs),
                                  reinterpret_cast<const PageMerge*>(merges), kind, reserved1, reserved2,
                                  reinterpret_cast<const AttachmentFile*>(attachments));
  if (!path || !WriteFileAnsiPath(path, text)) {
    standin::Log(kComponent, L"CreateJobFile cannot write the job file");
    return kFileNotWritten;
  }
  return Answer(L"CreateJobFile", 0);
}

int32_t CStandinConverter::ParseJobFile(const char* path, CLumJob** jobs, CPsJob** psJobs, CPageMerge** merges,
                                        int32_t* reserved1, int32_t* reserved2, CAttachmentFile** attachments) {
  std::unique_ptr<CJobChains> chains(new CJobChains());
  bool read = path && ReadJobText(ReadFileAnsiPath(path), chains.get());
  // A failed read also reports kind 0 below, but the empty set is still stored, so the caller can
  // free it like any other.
  if (!read) chains.reset(new CJobChains());  // nothing half-read reaches the caller
  standin::Logf(kComponent, L"ParseJobFile %ls read=%d kind=%d", FromAnsi(path).c_str(), read ? 1 : 0,
                chains->kind);
  // These pointers point into the set stored in parsed_ below, which owns them.
  if (jobs) *jobs = reinterpret_cast<CLumJob*>(chains->jobs);
  if (psJobs) *psJobs = reinterpret_cast<CPsJob*>(chains->psJobs);
  if (merges) *merges = reinterpret_cast<CPageMerge*>(chains->merges);
  if (reserved1) *reserved1 = chains->reserved1;
  if (reserved2) *reserved2 = chains->reserved2;
  if (attachments) *attachments = reinterpret_cast<CAttachmentFile*>(chains->attachments);
  int32_t kind = read ? chains->kind : 0;
  parsed_.push_back(std::move(chains));
  // By default the slot returns the parsed kind; a control key overrides it.
  return Answer(L"ParseJobFile", kind);
}

int32_t CStandinConverter::FreeParsedJob(CLumJob* jobs, CPsJob* psJobs, CPageMerge* merges, int32_t reserved1,
                                         int32_t reserved2, CAttachmentFile* attachments) {
  // Parses that returned no records at all are told apart by their order:
  // the oldest such parse is freed first.
  for (auto it = parsed_.begin(); it != parsed_.end(); ++it) {
    const CJobChains& c = **it;
    // The reserved values do not take part in matching; only the four record pointers must equal a
    // stored set's.
    if (reinterpret_cast<CLumJob*>(c.jobs) == jobs && reinterpret_cast<CPsJob*>(c.psJobs) == psJobs &&
        reinterpret_cast<CPageMerge*>(c.merges) == merges &&
        reinterpret_cast<CAttachmentFile*>(c.attachments) == attachments) {
      parsed_.erase(it);
      standin::Log(kComponent, L"FreeParsedJob freed");
      return Answer(L"FreeParsedJob", 0);
    }
  }
  standin::Log(kComponent, L"FreeParsedJob unknown");
  // An unknown set gets the same control result as a freed one; the two cases differ only in the
  // log.
  return Answer(L"FreeParsedJob", 0);
}

int32_t CStandinConverter::MakeCoverBitmap(const char* imagePath, const char* bitmapPath) {
  standin::Logf(kComponent, L"MakeCoverBitmap %ls %ls", FromAnsi(imagePath).c_str(), FromAnsi(bitmapPath).c_str());
  return Answer(L"MakeCoverBitmap", 0);
}

LumTemplateHandle CStandinConverter::GetTemplateHandle() {
  standin::Log(kComponent, L"GetTemplateHandle");
  // The handle is the control integer widened to pointer size; nothing is allocated behind it.
  return reinterpret_cast<LumTemplateHandle>((intptr_t)Answer(L"GetTemplateHandle", 0x1001));
}

LumTemplateHandle CStandinConverter::GetTemplateHandle2() {
  standin::Log(kComponent, L"GetTemplateHandle2");
  return reinterpret_cast<LumTemplateHandle>((intptr_t)Answer(L"GetTemplateHandle2", 0x1002));
}

int32_t CStandinConverter::ReloadTemplates() {
  standin::Log(kComponent, L"ReloadTemplates");
  return Answer(L"ReloadTemplates", 0);
}

int32_t CStandinConverter::SetEstimate(CKivEstimateEngine* estimator) {
  // The object keeps this pointer but does not own or delete it.
  estimator_ = estimator;
  standin::Logf(kComponent, L"SetEstimate %ls", Presence(estimator));
  return Answer(L"SetEstimate", 0);
}

int32_t CStandinConverter::SetOutputFlag(int32_t packagedOutput) {
  standin::Logf(kComponent, L"SetOutputFlag %d", packagedOutput);
  return Answer(L"SetOutputFlag", 0);
}

}  // namespace fw
