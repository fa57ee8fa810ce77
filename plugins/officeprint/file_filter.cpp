/*
 * Chooses an Office automation filter for one source document and holds what the filters share.
 * CreateFileFilter initialises COM, picks the filter by the text after the path's last dot and
 * passes it the COM result. Release later uses that result to undo the initialisation after
 * deleting the filter. A filter starts its application with StartApplication, reports page weights
 * through ReportProgress and keeps only its first failure code. CActivePrinterSwitch holds the
 * user's printer between Switch and Restore.
 */
#include "file_filter.h"

#include <vector>

#include "HandleOwners.h"
#include "printed_file_wait.h"

namespace officeprint {

const wchar_t kPrinterName[] = L"Orvent LUM Converter";

// The current printer is saved before the virtual one is put, and property_ keeps which property
// Restore must write back.
void CActivePrinterSwitch::Switch(CDispatchDriver& app, DISPID property) {
  CVariant saved;
  app.Get(property, saved.get());
  saved.AsText(saved_, MAX_PATH);
  app.Put(property, CDispatchArg::Text(kPrinterName));
  property_ = property;
  switched_ = true;
}

// switched_ is cleared first, so a second call does nothing. A saved name equal to the virtual
// printer's, in any letter case, is not written back.
void CActivePrinterSwitch::Restore(CDispatchDriver& app) {
  if (!switched_) return;
  switched_ = false;
  if (lstrcmpiW(saved_, kPrinterName) != 0) app.Put(property_, CDispatchArg::Text(saved_));
}

namespace {

// Five attempts mean five pauses of 500 ms, one after each failed attempt including the last.
constexpr int kStartAttempts = 5;
constexpr DWORD kStartRetryMs = 500;

// The text after the last "." of the path, walking by characters so that a
// trail byte of a two-byte character is never taken for one; null without.
const char* TypeOf(const char* path) {
  const char* dot = nullptr;
  for (const char* p = path; *p; p = CharNextA(p)) {
    if (*p == '.') dot = p;
  }
  return dot ? dot + 1 : nullptr;
}

bool IsType(const char* type, std::initializer_list<const char*> names) {
  for (const char* n : names) {
    if (lstrcmpiA(type, n) == 0) return true;
  }
  return false;
}

}  // namespace

IFileFilter::IFileFilter(const char* source, plugin::IEstimate* estimate, HRESULT comInit)
    : source_(source), estimate_(estimate), comInit_(comInit) {}

int IFileFilter::Prepare() { return 1; }

int IFileFilter::Cleanup() {
  if (!temporaryName_.empty()) DeleteFileA(temporaryName_.c_str());
  return 1;
}

void IFileFilter::Release() {
  // Copied before delete this, since the member is gone afterwards.
  const HRESULT comInit = comInit_;
  delete this;  // the automation objects go while COM is still there
  // A thread already in another apartment model was not initialised here.
  if (SUCCEEDED(comInit)) CoUninitialize();
}

bool IFileFilter::StartApplication(const wchar_t* progId, int startCode) {
  for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
    if (app_.CreateDispatch(progId)) return true;
    Hooks().sleep(kStartRetryMs);
  }
  Fail(startCode);
  return false;
}

void IFileFilter::ReportProgress(int pages, float first, float rest) {
  if (!estimate_) return;
  estimate_->Begin();
  if (pages > 0) {
    // Example: pages 3, first 3.0, rest 2.0 gives the weights {3.0, 2.0, 2.0}.
    std::vector<float> weights(static_cast<size_t>(pages), rest);
    weights[0] = first;
    estimate_->Prepare();
    estimate_->SetPageCount(pages);
    estimate_->SetPageWeights(pages, weights.data());
  }
  estimate_->End();
}

IFileFilter* CreateFileFilter(const char* source, plugin::IEstimate* estimate) {
  // S_FALSE also counts as success and must be balanced. RPC_E_CHANGED_MODE, on a thread already
  // in another model, fails and is not undone.
  const HRESULT comInit = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  IFileFilter* filter = nullptr;
  try {
    // Only the last dot of the whole path counts: archive.tar.xls gives XLS, while
    // C:\docs.d\README gives d\README, which matches nothing.
    if (const char* type = source ? TypeOf(source) : nullptr) {
      if (IsType(type, {"DOC", "DOCX", "RTF", "MHT"})) {
        filter = NewWordFilter(source, estimate, comInit);
      } else if (IsType(type, {"XLS", "XLSX"})) {
        filter = NewExcelFilter(source, estimate, comInit);
      } else if (IsType(type, {"PPT", "PPTX"})) {
        filter = NewPptFilter(source, estimate, comInit);
      } else if (IsType(type, {"VSD"})) {
        filter = NewVisioFilter(source, estimate, comInit);
      }
    }
  } catch (...) {
    if (SUCCEEDED(comInit)) CoUninitialize();
    throw;
  }
  if (!filter && SUCCEEDED(comInit)) CoUninitialize();
  return filter;
}

std::wstring Wide(const char* text) {
  int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  // n includes the terminating null. When the conversion fails, a one-character buffer lets the
  // resize below give an empty text.
  std::wstring w(static_cast<size_t>(n > 0 ? n : 1), L'\0');
  if (n > 0) MultiByteToWideChar(CP_ACP, 0, text, -1, &w[0], n);
  w.resize(w.size() - 1);
  return w;
}

long long PrintedFileLength(const char* path) {
  CFileHandle h(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
  if (h.Get() == INVALID_HANDLE_VALUE) return -1;
  LARGE_INTEGER size = {};
  return GetFileSizeEx(h.Get(), &size) ? size.QuadPart : -1;
}

}  // namespace officeprint
