// PowerPoint: open without a window, print every slide, and quit only when
// the user has no other presentation open.
#include "file_filter.h"
#include "printed_file_wait.h"

namespace officeprint {
namespace {

typedef CDispatchArg A;

enum : DISPID {
  kAppPresentations = 0x7D1,
  kAppQuit = 0x7E5,
  kCount = 0xB,  // of the presentations and of the slides
  kPresentationsOpen = 0x7D4,
  kPresentationPrintOptions = 0x7F1,
  kPresentationSlides = 0x7DB,
  kPresentationPrintOut = 0x7F2,
  kPresentationClose = 0x7F7,
  kPrintOptionsActivePrinter = 0x7DF,
};
// Every slide weighs the same, so three slides give the weights 3.0 3.0 3.0.
constexpr float kSlideWeight = 3.0f;

class CPptFilter : public IFileFilter {
 public:
  CPptFilter(const char* source, plugin::IEstimate* estimate, HRESULT comInit)
      : IFileFilter(source, estimate, comInit) {}

  int Convert(const char* output, int) override {
    try {
      if (!StartApplication(L"PowerPoint.Application", kCodePptStart)) return 0;
      const std::wstring source = Wide(source_.c_str()), printed = Wide(output);
      CDispatchDriver presentations, presentation, options, slides;
      app_.GetObject(kAppPresentations, &presentations);
      presentations.GetObject(kPresentationsOpen, &presentation,
                              {A::Text(source.c_str()), A::Long(1), A::Long(0), A::Long(0)}, DISPATCH_METHOD);
      presentation.GetObject(kPresentationPrintOptions, &options);
      presentation.GetObject(kPresentationSlides, &slides);
      // The virtual printer is set on this presentation's print options, not on the application.
      options.Put(kPrintOptionsActivePrinter, A::Text(kPrinterName));
      const LONG count = slides.GetLong(kCount);
      // Slides 1 to count are printed into the printed file; count is the slide collection's count
      // read just before.
      presentation.Call(kPresentationPrintOut,
                        {A::Long(1), A::Long(count), A::Text(printed.c_str()), A::Long(1), A::Long(0)});
      // The wait comes before Close, so the presentation stays open while the printer writes.
      // Progress is only reported for a file that arrived.
      const bool ready = WaitForPrintedFile(output) == 1;
      if (ready) ReportProgress(count, kSlideWeight, kSlideWeight);
      presentation.Call(kPresentationClose);
      presentation.ReleaseDispatch();
      options.ReleaseDispatch();
      slides.ReleaseDispatch();
      // After Close the count holds only the user's other presentations, so Quit happens only when
      // none is left open.
      if (presentations.GetLong(kCount) == 0) app_.Call(kAppQuit);
      if (!ready) Fail(kCodePrintedFileEmpty);
      return ready ? 1 : 0;
    } catch (...) {
      // Any automation exception ends as code 20000 unless a code was recorded first. The inner
      // try stops a second failure while quitting from leaving Convert.
      Fail(kCodeException);
      try {
        if (app_.IsValid()) {
          CDispatchDriver presentations;
          app_.GetObject(kAppPresentations, &presentations);
          if (presentations.GetLong(kCount) == 0) app_.Call(kAppQuit);
        }
      } catch (...) {
      }
      return 0;
    }
  }
};

}  // namespace

IFileFilter* NewPptFilter(const char* source, plugin::IEstimate* estimate, HRESULT comInit) {
  return new CPptFilter(source, estimate, comInit);
}

}  // namespace officeprint
