// Stand-in for the outside engine lumcore.dll, loaded by Drivepane.
//
// Call log "lumcore.log", one line per call: "Initialize", "Close",
// "Constructor", "Destructor", "SetCallBackFunction(cb|null, fn|null, a, b)",
// "SetTempPath(<folder>)", "SetPrintersJobInfo(<id>, view|null)",
// "SetEsTimeEngine", "SetPSPageNum(<n>)", "JobFileConvert_PDF(<job>, <pdf>)"
// or "JobFileConvert(<job>)" at the start of a conversion, then what the status
// view holds ("view ..."), then "end <result>".
// A conversion reads the job file raw, checks that its <PSFile> exists (else
// result 2, "no PostScript"), posts each text of the control key "messages"
// (separated by "|") through the message callback, asks the estimator for a
// report, writes "lumcore <id>" as the view's detail text, and writes a tiny
// PDF at the temporary path (mode 1; not with "noPdf=1") or the e-book named in
// <LUMFile> plus "<temp folder>\<id>.ini" [LUM Converter] LUMFileName (mode 2).
// Control key "result" (default 0) is the conversion result; a non-zero one
// writes nothing. "convertMs" makes a conversion take that long.
// Built twice: lumcore.dll with all 11 exports, lumcore_lacking.dll without
// PS2PDF_SetPSPageNum.
#include <windows.h>

#include <string>

#include "DrivepaneEngines.h"
#include "JobFileText.h"
#include "standin.h"

namespace {

const wchar_t kComponent[] = L"lumcore";

LumcoreMessageFn g_message = nullptr;
std::wstring g_tempFolder;
int32_t g_jobId = 0;
void* g_view = nullptr;
CKivEstimateEngine* g_estimator = nullptr;

int32_t Convert(const char* jobFile, const char* pdfPath) {
  std::wstring job = standin::ReadJobFileText(jobFile);
  standin::Log(kComponent, standin::DescribeView(g_view));
  long delay = standin::ControlInt(kComponent, L"convertMs", 0);
  if (delay > 0) Sleep((DWORD)delay);
  std::wstring ps = standin::JobFileTag(job, L"PSFile");
  if (ps.empty() || GetFileAttributesW(ps.c_str()) == INVALID_FILE_ATTRIBUTES) {
    standin::Log(kComponent, L"no PostScript");
    return 2;
  }
  std::wstring messages;
  if (g_message && standin::Control(kComponent, L"messages", &messages)) {
    size_t start = 0;
    for (;;) {
      size_t bar = messages.find(L'|', start);
      std::string text = standin::ToAnsi(messages.substr(start, bar == std::wstring::npos ? bar : bar - start));
      g_message(text.c_str(), 0, g_jobId, g_view);
      if (bar == std::wstring::npos) break;
      start = bar + 1;
    }
  }
  if (g_estimator) g_estimator->Report();
  if (g_view) {
    wchar_t* detail = reinterpret_cast<wchar_t*>(static_cast<unsigned char*>(g_view) + 1576);
    swprintf(detail, 260, L"lumcore %d", g_jobId);
  }
  int32_t result = (int32_t)standin::ControlInt(kComponent, L"result", 0);
  if (result != 0) return result;
  if (pdfPath) {
    if (!standin::ControlInt(kComponent, L"noPdf", 0))
      standin::WriteSmallFile(standin::FromAnsi(pdfPath), "%PDF-1.4\n%%EOF\n");
  } else {
    std::wstring lum = standin::JobFileTag(job, L"LUMFile");
    standin::WriteSmallFile(lum, "LUM placeholder\n");
    wchar_t ini[600];
    swprintf(ini, 600, L"%ls\\%d.ini", g_tempFolder.c_str(), g_jobId);
    WritePrivateProfileStringW(L"LUM Converter", L"LUMFileName", lum.c_str(), ini);
  }
  return 0;
}

}  // namespace

#define LUMCORE_API extern "C" __declspec(dllexport)

LUMCORE_API int32_t OUTSIDE_CALL PS2PDF_Initialize() {
  standin::Log(kComponent, L"Initialize");
  return 0;
}

LUMCORE_API int32_t OUTSIDE_CALL PS2PDF_Close() {
  standin::Log(kComponent, L"Close");
  return 0;
}

LUMCORE_API int32_t OUTSIDE_CALL PS2PDF_Constructor() {
  standin::Log(kComponent, L"Constructor");
  return 0;
}

LUMCORE_API int32_t OUTSIDE_CALL PS2PDF_Destructor() {
  standin::Log(kComponent, L"Destructor");
  return 0;
}

LUMCORE_API int32_t OUTSIDE_CALL PS2PDF_SetCallBackFunction(LumcoreMessageFn message, LumcoreIdleFn idle,
                                                            intptr_t a, intptr_t b) {
  g_message = message;
  standin::Logf(kComponent, L"SetCallBackFunction(%ls, %ls, %lld, %lld)", message ? L"cb" : L"null",
                idle ? (idle() == 0 ? L"fn" : L"fn!=0") : L"null", (long long)a, (long long)b);
  return 0;
}

LUMCORE_API int32_t OUTSIDE_CALL PS2PDF_SetTempPath(const char* folder) {
  g_tempFolder = standin::FromAnsi(folder);
  standin::Logf(kComponent, L"SetTempPath(%ls)", g_tempFolder.c_str());
  return 0;
}

LUMCORE_API int32_t OUTSIDE_CALL PS2PDF_SetPrintersJobInfo(int32_t jobId, void* view) {
  g_jobId = jobId;
  g_view = view;
  standin::Logf(kComponent, L"SetPrintersJobInfo(%d, %ls)", jobId, view ? L"view" : L"null");
  return 0;
}

LUMCORE_API int32_t OUTSIDE_CALL PS2PDF_SetEsTimeEngine(CKivEstimateEngine* estimator) {
  g_estimator = estimator;
  standin::Log(kComponent, estimator ? L"SetEsTimeEngine" : L"SetEsTimeEngine(null)");
  return 0;
}

#if !defined(LUMCORE_LACKING_EXPORT)
LUMCORE_API int32_t OUTSIDE_CALL PS2PDF_SetPSPageNum(int32_t pageCount) {
  standin::Logf(kComponent, L"SetPSPageNum(%d)", pageCount);
  return 0;
}
#endif

LUMCORE_API int32_t OUTSIDE_CALL PS2PDF_JobFileConvert_PDF(const char* jobFile, const char* pdfPath) {
  standin::Logf(kComponent, L"JobFileConvert_PDF(%ls, %ls)", standin::FromAnsi(jobFile).c_str(),
                standin::FromAnsi(pdfPath).c_str());
  int32_t r = Convert(jobFile, pdfPath ? pdfPath : "");
  standin::Logf(kComponent, L"end %d", r);
  g_estimator = nullptr;
  return r;
}

LUMCORE_API int32_t OUTSIDE_CALL PS2PDF_JobFileConvert(const char* jobFile) {
  standin::Logf(kComponent, L"JobFileConvert(%ls)", standin::FromAnsi(jobFile).c_str());
  int32_t r = Convert(jobFile, nullptr);
  standin::Logf(kComponent, L"end %d", r);
  g_estimator = nullptr;
  return r;
}
