// Visio: print the drawing to the virtual printer with the active printer
// switched for the print and restored before Visio quits. No progress.
#include "file_filter.h"
#include "printed_file_wait.h"

namespace officeprint {
namespace {

// Short name for building the dispatch arguments passed to Put, GetObject and Call.
typedef CDispatchArg A;

// Dispatch ids used on the application and on the document objects.
enum : DISPID {
  kAppAlertResponse = 0x43,  // a boolean application property, set FALSE
  kAppVersion = 0xE,
  kAppDocuments = 0x4,
  kAppActivePrinter = 0x60020070,
  kAppQuit = 0x9,
  kDocumentsOpen = 0x5,
  kDocPrintOut = 0x600200D0,
  kDocClose = 0x17,
};
// Compared with the leading integer of the version text: "10.0" reads as 10 and fails.
constexpr int kMinVersion = 11;

class CVisioFilter : public IFileFilter {
 public:
  CVisioFilter(const char* source, plugin::IEstimate* estimate, HRESULT comInit)
      : IFileFilter(source, estimate, comInit) {}

  // Drops the document before the base class runs its own release.
  void Release() override {
    document_.ReleaseDispatch();
    IFileFilter::Release();
  }

  // Returns 1 only when the printed file reached data within the wait; every failure path records
  // a code through Fail first.
  int Convert(const char* output, int) override {
    try {
      if (!StartApplication(L"Visio.Application", kCodeVisioStart)) return 0;
      // Set before any document is opened.
      app_.Put(kAppAlertResponse, A::Bool(false));
      CVariant version;
      app_.Get(kAppVersion, version.get());
      wchar_t text[64];
      version.AsText(text, 64);
      if (_wtoi(text) < kMinVersion) {
        Fail(kCodeVisioVersion);
        return 0;
      }
      const std::wstring source = Wide(source_.c_str()), printed = Wide(output);
      CDispatchDriver documents;
      app_.GetObject(kAppDocuments, &documents);
      documents.GetObject(kDocumentsOpen, &document_, {A::Text(source.c_str())}, DISPATCH_METHOD);
      if (!document_.IsValid()) {
        Fail(kCodeVisioOpen);
        // The application is quit here because this filter's Release only drops the document.
        app_.Call(kAppQuit);
        return 0;
      }
      printer_.Switch(app_, kAppActivePrinter);
      document_.Call(kDocPrintOut, {A::Long(0), A::Long(0), A::Long(0), A::Bool(false), A::Text(kPrinterName),
                                    A::Bool(true), A::Text(printed.c_str()), A::Long(1), A::Bool(false),
                                    A::Bool(false)});
      // The wait finishes before the printer is restored, so the printer is switched back only
      // after the print has produced its file or timed out.
      const bool ready = WaitForPrintedFile(output) == 1;
      RestorePrinter();
      document_.Call(kDocClose);
      document_.ReleaseDispatch();
      app_.Call(kAppQuit);
      // The failure is recorded after the application has quit, so the cleanup runs either way.
      if (!ready) Fail(kCodePrintedFileEmpty);
      return ready ? 1 : 0;
    } catch (...) {
      Fail(kCodeException);
      // Each cleanup step has its own try, so a failing restore still lets the quit run.
      try {
        RestorePrinter();
      } catch (...) {
      }
      try {
        if (app_.IsValid()) app_.Call(kAppQuit);
      } catch (...) {
      }
      return 0;
    }
  }

 private:
  void RestorePrinter() { printer_.Restore(app_); }

  CDispatchDriver document_;
  CActivePrinterSwitch printer_;
};

}  // namespace

IFileFilter* NewVisioFilter(const char* source, plugin::IEstimate* estimate, HRESULT comInit) {
  return new CVisioFilter(source, estimate, comInit);
}

}  // namespace officeprint
