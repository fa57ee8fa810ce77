// Stand-in for the outside engine LUMXCore.dll (linked by import).
//
// Call log "LUMXCore.log": "InitLUMXCoreDLL", "DestroyLUMXCoreDLL",
// "GetPageCount <path>", "GetLUMXType <path>", and for ConvertJobToLUMX one
// line with the record's fields ("ConvertJobToLUMX kind=.. cover=..
// extraFlag=.. merge=.. workFolder=.. reservedText=.. jobId=.. message=set|null
// progress=.. estimator=.. templateHandle=<decimal>"), then one line per item
// of its chains ("source path=.. template=.. third=.. pages=<first>..<last>",
// "target path=.. pages=..") and "wrote <path>" for each output written; a null
// record logs "ConvertJobToLUMX null" and gives -1. ConvertJobToLUMX reports
// one progress record (fraction 1, the record's job id) through the record's
// progress callback and, when the control key "ConvertJobToLUMX.message" is
// set, posts that text through its message callback with the type
// "ConvertJobToLUMX.messageType" (default 1). On success it writes a small
// placeholder file at every target path unless "ConvertJobToLUMX.writeOutputs=0".
// Results come from the control keys of "LUMXCore.ctl" named after each
// function: InitLUMXCoreDLL, DestroyLUMXCoreDLL, ConvertJobToLUMX (default 0),
// GetPageCount (default 1), GetLUMXType (default 2; "GetLUMXType.<file name>"
// answers for one file).
#include <windows.h>

#include <cstring>
#include <cwchar>
#include <string>

#include "JobItems.h"
#include "LUMXCore.h"
#include "standin.h"

namespace {

const wchar_t kComponent[] = L"LUMXCore";
// Guards the walk over a caller's chain against a cycle.
const int kMaxChain = 100000;

std::wstring Text(const wchar_t* field) { return std::wstring(field, wcsnlen(field, 260)); }

const wchar_t* Presence(const void* p) { return p ? L"set" : L"null"; }

void LogRecord(const LumxConvertJob* job) {
  standin::Logf(kComponent,
                L"ConvertJobToLUMX kind=%d cover=%ls extraFlag=%d merge=%ls workFolder=%ls reservedText=%ls "
                L"jobId=%d message=%ls progress=%ls estimator=%ls templateHandle=%lld",
                job->kind, Text(job->coverPath).c_str(), job->extraFlag, Text(job->mergePath).c_str(),
                Text(job->workFolder).c_str(), Text(job->reservedText).c_str(), job->jobId,
                Presence(reinterpret_cast<const void*>(job->messageCallback)),
                Presence(reinterpret_cast<const void*>(job->progressCallback)), Presence(job->estimator),
                (long long)reinterpret_cast<intptr_t>(job->templateHandle));
  int guard = 0;
  for (auto* s = static_cast<const lumx::SourceItem*>(job->sourceItems); s && guard < kMaxChain; s = s->next, ++guard)
    standin::Logf(kComponent, L"source path=%ls template=%ls third=%ls pages=%d..%d", Text(s->path).c_str(),
                  Text(s->templateText).c_str(), Text(s->thirdPath).c_str(), s->firstPage, s->lastPage);
  for (auto* t = static_cast<const lumx::TargetItem*>(job->targetItems); t && guard < kMaxChain; t = t->next, ++guard)
    standin::Logf(kComponent, L"target path=%ls pages=%d..%d", Text(t->path).c_str(), t->firstPage, t->lastPage);
}

void Report(const LumxConvertJob* job) {
  std::wstring text;
  if (job->messageCallback && standin::Control(kComponent, L"ConvertJobToLUMX.message", &text)) {
    int n = WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string ansi(n > 0 ? n : 1, '\0');
    WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, &ansi[0], n, nullptr, nullptr);
    job->messageCallback(ansi.c_str(), standin::ControlInt(kComponent, L"ConvertJobToLUMX.messageType", 1));
  }
  if (job->progressCallback) {
    JobProgressRecord record;
    std::memset(&record, 0, sizeof record);
    record.size = sizeof record;
    record.page = 1;
    record.fraction = 1.0f;
    record.jobId = job->jobId;
    job->progressCallback(&record);
  }
}

void WriteOutputs(const LumxConvertJob* job) {
  static const char kContent[] = "LUMX stand-in output\n";
  int guard = 0;
  for (auto* t = static_cast<const lumx::TargetItem*>(job->targetItems); t && guard < kMaxChain; t = t->next, ++guard) {
    std::wstring path = Text(t->path);
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    bool ok = h != INVALID_HANDLE_VALUE && WriteFile(h, kContent, sizeof kContent - 1, &written, nullptr);
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    standin::Logf(kComponent, L"%ls %ls", ok ? L"wrote" : L"cannot write", path.c_str());
  }
}

}  // namespace

int32_t OUTSIDE_CALL InitLUMXCoreDLL() {
  standin::Log(kComponent, L"InitLUMXCoreDLL");
  return standin::ControlInt(kComponent, L"InitLUMXCoreDLL", 0);
}

int32_t OUTSIDE_CALL DestroyLUMXCoreDLL() {
  standin::Log(kComponent, L"DestroyLUMXCoreDLL");
  return standin::ControlInt(kComponent, L"DestroyLUMXCoreDLL", 0);
}

int32_t OUTSIDE_CALL ConvertJobToLUMX(LumxConvertJob* job) {
  if (!job) {
    standin::Log(kComponent, L"ConvertJobToLUMX null");
    return -1;
  }
  LogRecord(job);
  Report(job);
  int32_t result = standin::ControlInt(kComponent, L"ConvertJobToLUMX", 0);
  if (result == 0 && standin::ControlInt(kComponent, L"ConvertJobToLUMX.writeOutputs", 1)) WriteOutputs(job);
  return result;
}

int32_t OUTSIDE_CALL GetPageCount(const wchar_t* path) {
  standin::Logf(kComponent, L"GetPageCount %ls", path ? path : L"(null)");
  return standin::ControlInt(kComponent, L"GetPageCount", 1);
}

int32_t OUTSIDE_CALL GetLUMXType(const wchar_t* path) {
  standin::Logf(kComponent, L"GetLUMXType %ls", path ? path : L"(null)");
  long fallback = standin::ControlInt(kComponent, L"GetLUMXType", 2);
  if (!path) return fallback;
  const wchar_t* name = wcsrchr(path, L'\\');
  std::wstring key = std::wstring(L"GetLUMXType.") + (name ? name + 1 : path);
  return standin::ControlInt(kComponent, key.c_str(), fallback);
}
