// CPSToLUMX: loading the engines and calling them for one job.
#include <cstdio>
#include <string>
#include <vector>

#include "Drivepane.h"
#include "install_folder.h"

namespace drivepane {
namespace {

// Conversion results of ToAnsi.
enum class Ansi { kOk, kFailed, kNoMemory };

// ANSI (system code page) copy, zero-filled to the converted length plus one.
Ansi ToAnsi(const wchar_t* text, std::vector<char>* out) {
  // Passing -1 as the source length makes n include the terminator.
  int n = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return Ansi::kFailed;
  try {
    // n + 1 zeroed bytes, so the copy always ends in a zero even if the second call writes fewer
    // bytes.
    out->assign((size_t)n + 1, '\0');
  } catch (const std::bad_alloc&) {
    return Ansi::kNoMemory;
  }
  // The second call writes at most n bytes, which leaves the extra zero in place.
  if (WideCharToMultiByte(CP_ACP, 0, text, -1, out->data(), n, nullptr, nullptr) <= 0) return Ansi::kFailed;
  return Ansi::kOk;
}

// "<InstallDir>bin\"; false when the install folder is unknown.
bool BinFolder(std::wstring* bin) {
  // The install folder already ends with a backslash, so "bin\" can be appended directly.
  if (!FindDrivepaneInstallFolder(bin)) return false;
  *bin += L"bin\\";
  return true;
}

// The idle callback given to SetCallBackFunction; it does nothing and answers 0.
int32_t OUTSIDE_CALL LumcoreIdle() { return 0; }

template <typename T>
T Find(HMODULE module, const char* name) {
  return reinterpret_cast<T>(GetProcAddress(module, name));
}

}  // namespace

bool FindDrivepaneInstallFolder(std::wstring* folder) {
  // Reads from the 64-bit registry view into a 520-byte buffer.
  return printer::FindInstallFolder(printer::kProductKey64, KEY_WOW64_64KEY, 520, folder);
}

// Parsifex and LUMXCore are freed first, then lumcore's destructor runs before its library is
// unloaded. Resetting *this clears every handle and pointer, so the next job loads everything
// again.
void CPSToLUMX::Release() {
  if (parsifex_) FreeLibrary(parsifex_);
  if (lumxcore_) FreeLibrary(lumxcore_);
  if (lumcore_) {
    if (destructor_) destructor_();
    FreeLibrary(lumcore_);
  }
  *this = CPSToLUMX();
}

int32_t CPSToLUMX::LoadLumcore(bool toPdf, const wchar_t* exchangeFolder, int32_t jobId, void* view) {
  std::wstring bin;
  if (!BinFolder(&bin)) return ERROR_PATH_NOT_FOUND;
  // The process's current directory is switched to bin and stays there after this call.
  SetCurrentDirectoryW(bin.c_str());
  HMODULE module = LoadLibraryW((bin + L"lumcore.dll").c_str());
  // The Windows error code is returned as a positive result, apart from Drivepane's negative
  // codes.
  if (!module) return (int32_t)GetLastError();
  convertPdf_ = Find<PFN_PS2PDF_JobFileConvert_PDF>(module, "PS2PDF_JobFileConvert_PDF");
  setCallBack_ = Find<PFN_PS2PDF_SetCallBackFunction>(module, "PS2PDF_SetCallBackFunction");
  initialize_ = Find<PFN_PS2PDF_Initialize>(module, "PS2PDF_Initialize");
  constructor_ = Find<PFN_PS2PDF_Constructor>(module, "PS2PDF_Constructor");
  destructor_ = Find<PFN_PS2PDF_Destructor>(module, "PS2PDF_Destructor");
  close_ = Find<PFN_PS2PDF_Close>(module, "PS2PDF_Close");
  convertLum_ = Find<PFN_PS2PDF_JobFileConvert>(module, "PS2PDF_JobFileConvert");
  setEstimator_ = Find<PFN_PS2PDF_SetEsTimeEngine>(module, "PS2PDF_SetEsTimeEngine");
  setTempPath_ = Find<PFN_PS2PDF_SetTempPath>(module, "PS2PDF_SetTempPath");
  setPageNum_ = Find<PFN_PS2PDF_SetPSPageNum>(module, "PS2PDF_SetPSPageNum");
  setJobInfo_ = Find<PFN_PS2PDF_SetPrintersJobInfo>(module, "PS2PDF_SetPrintersJobInfo");
  // All exports except the destructor are required.
  if (!convertPdf_ || !setCallBack_ || !initialize_ || !constructor_ || !close_ || !convertLum_ || !setEstimator_ ||
      !setTempPath_ || !setPageNum_ || !setJobInfo_) {
    FreeLibrary(module);
    // lumcore_ is still null here, so the next Convert tries the load again and Release does not
    // touch this module.
    destructor_ = nullptr;
    ReportJobStatus(jobId, kPrintStatusMessage, L"LumCore.dll调用失败", L" ", 100, view);
    return toPdf ? kResultLumcoreExportMissingPdf : kResultLumcoreExportMissingLum;
  }
  // lumcore_ is set before the temporary-path step. If that step fails, later jobs skip
  // LoadLumcore and the temporary path is never set.
  lumcore_ = module;
  constructor_();
  setCallBack_(OnLumcoreMessage, LumcoreIdle, 0, 0);
  std::vector<char> folder;
  Ansi a = ToAnsi(exchangeFolder, &folder);
  if (a != Ansi::kOk) {
    // The codes differ by mode: -102 or -103 for the PDF road, -109 or -110 for the older format;
    // conversion failure comes first, then lack of memory.
    if (toPdf) return a == Ansi::kFailed ? -102 : -103;
    return a == Ansi::kFailed ? -109 : -110;
  }
  setTempPath_(folder.data());
  return 0;
}

int32_t CPSToLUMX::Convert(bool toPdf, const wchar_t* jobFile, const wchar_t* exchangeFolder, const wchar_t* pdfPath,
                           int32_t jobId, int32_t pageCount, void* view, CKivEstimateEngine* estimator) {
  // The load happens once; later jobs reuse the loaded exports.
  if (!lumcore_) {
    int32_t r = LoadLumcore(toPdf, exchangeFolder, jobId, view);
    if (r != 0) return r;
  }
  std::vector<char> job, pdf;
  Ansi a = ToAnsi(jobFile, &job);
  if (a != Ansi::kOk) {
    if (toPdf) return a == Ansi::kFailed ? -104 : -105;
    return a == Ansi::kFailed ? -111 : -112;
  }
  if (toPdf) {
    a = ToAnsi(pdfPath, &pdf);
    if (a != Ansi::kOk) return a == Ansi::kFailed ? -106 : -107;
  }
  // Per-job setup: job info is always sent, the estimator only when it is non-null, and the page
  // count only when it is positive.
  setJobInfo_(jobId, view);
  if (estimator) setEstimator_(estimator);
  if (pageCount > 0) setPageNum_(pageCount);
  // A nonzero engine result is reported to the status view and returned unchanged; 0 means
  // success.
  int32_t r = toPdf ? convertPdf_(job.data(), pdf.data()) : convertLum_(job.data());
  if (r != 0) {
    // swprintf with a count of 128 keeps the formatted line within the buffer.
    wchar_t line[128];
    swprintf(line, 128, L"转换过程出现错误，LUM文件生成失败。错误ID: %d", r);
    ReportJobStatus(jobId, kPrintStatusMessage, line, L" ", 100, view);
  }
  return r;
}

int32_t CPSToLUMX::ConvertJobToPdf(const wchar_t* jobFile, const wchar_t* exchangeFolder, const wchar_t* pdfPath,
                                   int32_t jobId, int32_t pageCount, void* view, CKivEstimateEngine* estimator) {
  return Convert(true, jobFile, exchangeFolder, pdfPath, jobId, pageCount, view, estimator);
}

int32_t CPSToLUMX::ConvertJobToLum(const wchar_t* jobFile, const wchar_t* exchangeFolder, int32_t jobId,
                                   int32_t pageCount, void* view, CKivEstimateEngine* estimator) {
  return Convert(false, jobFile, exchangeFolder, nullptr, jobId, pageCount, view, estimator);
}

int32_t CPSToLUMX::QueryJobDestination(const wchar_t* jobFile, wchar_t* destination, wchar_t* secondName) {
  // Parsifex stays loaded after the first successful load; a failed folder lookup and a failed
  // load both give -113.
  if (!parsifex_) {
    std::wstring bin;
    if (!BinFolder(&bin)) return kResultParsifexMissing;
    parsifex_ = LoadLibraryW((bin + L"Parsifex.dll").c_str());
    if (!parsifex_) return kResultParsifexMissing;
  }
  auto query = Find<PFN_PARSER_GetDestFileName>(parsifex_, "PARSER_GetDestFileName");
  // The export is looked up again on every call.
  if (!query) return kResultParserExportMissing;
  std::vector<char> job;
  Ansi a = ToAnsi(jobFile, &job);
  if (a != Ansi::kOk) return a == Ansi::kFailed ? kResultParserJobFile : kResultParserMemory;
  char dest[260] = {}, second[260] = {};
  // The engine's return value is not read, so the result is 1 whenever the query was made.
  query(job.data(), dest, second);
  // The engine promises terminated names; cut them at the buffer all the same.
  dest[259] = second[259] = 0;
  // An empty name leaves the caller's buffer untouched. Conversion uses the thread's ANSI code
  // page and writes at most 260 code units.
  if (dest[0]) MultiByteToWideChar(CP_THREAD_ACP, 0, dest, -1, destination, 260);
  if (second[0]) MultiByteToWideChar(CP_THREAD_ACP, 0, second, -1, secondName, 260);
  return 1;
}

int32_t CPSToLUMX::ConvertPdfToLumx(const wchar_t* pdfPath, const wchar_t* destination, uint64_t lumxParam,
                                    const wchar_t* exchangeFolder, int32_t jobId, void* view,
                                    CKivEstimateEngine* estimator, const wchar_t* secondName) {
  // LUMXCore is loaded once and kept; an unknown install folder and a failed load both end in
  // -119.
  if (!lumxcore_) {
    std::wstring bin;
    if (BinFolder(&bin)) {
      SetCurrentDirectoryW(bin.c_str());
      lumxcore_ = LoadLibraryW((bin + L"LUMXCore.dll").c_str());
    }
    if (!lumxcore_) {
      ReportJobStatus(jobId, kPrintStatusMessage, L"PDFToLUMX.dll调用失败！", L" ", 100, view);
      return kResultLumxCoreMissing;
    }
  }
  auto convert = Find<PFN_ConvertFileToLUMX>(lumxcore_, "ConvertFileToLUMX");
  if (!convert) {
    ReportJobStatus(jobId, kPrintStatusMessage, L"检测不到PDFToLUMX中的输出函数！", L" ", 100, view);
    return kResultLumxExportMissing;
  }
  // Zero-initialising leaves the reserved fields and the padding at zero. The record lives on the
  // stack only for the duration of the call.
  LumxConvertRecord record = {};
  record.pdfPath = pdfPath;
  record.destination = destination;
  record.secondName = secondName;
  record.lumxParam = lumxParam;
  record.exchangeFolder = exchangeFolder;
  record.message = OnLumcoreMessage;
  record.estimator = estimator;
  record.jobId = jobId;
  record.statusView = view;
  return convert(&record);
}

// One engine set per process, shared by every job.
CPSToLUMX& Engines() {
  static CPSToLUMX engines;
  return engines;
}

}  // namespace drivepane
