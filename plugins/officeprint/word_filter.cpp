// Word: open read-only, count pages, print to the virtual printer with the
// active printer switched for the print and restored afterwards.
#include "file_filter.h"
#include "printed_file_wait.h"

namespace officeprint {
namespace {

// Short name for building the dispatch arguments passed to Call and GetObject.
typedef CDispatchArg A;

// Dispatch ids used on the application, document, paragraphs, paragraph and range objects.
enum : DISPID {
  kAppDocuments = 0x6,
  kAppActivePrinter = 0x42,
  kAppQuit = 0x451,
  kDocumentsOpen = 0xC,
  kDocParagraphs = 0x10,
  kDocPrintOut = 0x6D,
  kDocClose = 0x451,
  kParagraphsCount = 0x2,
  kParagraphsItem = 0x0,
  kParagraphRange = 0x0,
  kRangeInformation = 0x139,
};
constexpr LONG kPageNumberOfEnd = 3;  // wdActiveEndPageNumber
// Used for both weights given to ReportProgress once the print has succeeded.
constexpr float kPageWeight = 2.0f;

class CWordFilter : public IFileFilter {
 public:
  CWordFilter(const char* source, plugin::IEstimate* estimate, HRESULT comInit)
      : IFileFilter(source, estimate, comInit) {}

  // Closes the document with its first argument 0 and swallows any error; always reports success.
  int Cleanup() override {
    try {
      if (document_.IsValid()) document_.Call(kDocClose, {A::Long(0), A::Omitted(), A::Omitted()});
    } catch (...) {
    }
    return 1;
  }

  // Close and quit each have their own try, so a failing close does not keep the application
  // running; the drivers are dropped afterwards.
  void Release() override {
    try {
      if (document_.IsValid()) document_.Call(kDocClose, {A::Long(0), A::Omitted(), A::Omitted()});
    } catch (...) {
    }
    try {
      if (app_.IsValid()) app_.Call(kAppQuit, {A::Long(0), A::Omitted(), A::Omitted()});
    } catch (...) {
    }
    document_.ReleaseDispatch();
    IFileFilter::Release();
  }

  int Convert(const char* output, int) override {
    try {
      if (!StartApplication(L"Word.Application", kCodeWordStart)) return 0;
      const std::wstring source = Wide(source_.c_str()), printed = Wide(output);
      CDispatchDriver documents;
      app_.GetObject(kAppDocuments, &documents);
      documents.GetObject(kDocumentsOpen, &document_,
                          {A::Text(source.c_str()), A::Omitted(), A::Bool(true), A::Omitted(), A::Omitted(),
                           A::Omitted(), A::Omitted(), A::Omitted(), A::Omitted(), A::Omitted()},
                          DISPATCH_METHOD);
      if (!document_.IsValid()) {
        Fail(kCodeWordOpen);
        return 0;
      }
      // Counted before the printer is switched and the print starts.
      const int pages = PageCount();

      printer_.Switch(app_, kAppActivePrinter);

      PrintOut(true, printed.c_str());
      // The wait's result is not used; the file length measured next decides success.
      WaitForPrintedFile(output);
      long long length = PrintedFileLength(output);
      // A negative length means the file could not be measured, which goes to the exception path,
      // where the printer is restored and the application quit.
      if (length < 0) throw CDispatchError(E_FAIL);
      // An existing but empty file gets one more try with the background flag false, followed by
      // another wait and measurement.
      if (length == 0) {
        PrintOut(false, printed.c_str());
        WaitForPrintedFile(output);
        length = PrintedFileLength(output);
      }
      // Still empty or unmeasurable after the retry: restore the printer and fail.
      if (length <= 0) {
        RestorePrinter();
        Fail(kCodePrintedFileEmpty);
        return 0;
      }
      ReportProgress(pages, kPageWeight, kPageWeight);
      RestorePrinter();
      return 1;
    } catch (...) {
      Fail(kCodeException);
      try {
        RestorePrinter();
      } catch (...) {
      }
      try {
        // Quits with its first argument false; any error is ignored so the drivers are still
        // released below.
        if (app_.IsValid()) app_.Call(kAppQuit, {A::Bool(false), A::Omitted(), A::Omitted()});
      } catch (...) {
      }
      // Word has been asked to quit: Release has nothing left to close.
      document_.ReleaseDispatch();
      app_.ReleaseDispatch();
      return 0;
    }
  }

 private:
  // Returns the page of the last paragraph's end. With 40 paragraphs, item 40 is fetched and its
  // range queried; 0 paragraphs gives 1 page, and a negative count gives -1.
  int PageCount() {
    CDispatchDriver paragraphs;
    document_.GetObject(kDocParagraphs, &paragraphs);
    const LONG count = paragraphs.GetLong(kParagraphsCount);
    if (count == 0) return 1;
    if (count < 0) return -1;
    CDispatchDriver last, range;
    paragraphs.GetObject(kParagraphsItem, &last, {A::Long(count)}, DISPATCH_METHOD);
    last.GetObject(kParagraphRange, &range);
    CVariant page;
    range.Get(kRangeInformation, page.get(), {A::Long(kPageNumberOfEnd)});
    return page.AsLong();
  }

  // The flag goes first and the output file name fourth; every argument not given is passed as
  // omitted.
  void PrintOut(bool background, const wchar_t* printed) {
    document_.Call(kDocPrintOut, {A::Bool(background), A::Omitted(), A::Omitted(), A::Text(printed), A::Omitted(),
                                  A::Omitted(), A::Omitted(), A::Omitted(), A::Omitted(), A::Omitted(),
                                  A::Bool(true), A::Omitted(), A::Omitted(), A::Omitted()});
  }

  void RestorePrinter() { printer_.Restore(app_); }

  CDispatchDriver document_;
  CActivePrinterSwitch printer_;
};

}  // namespace

IFileFilter* NewWordFilter(const char* source, plugin::IEstimate* estimate, HRESULT comInit) {
  return new CWordFilter(source, estimate, comInit);
}

}  // namespace officeprint
