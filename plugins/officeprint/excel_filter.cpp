// Excel: a workbook whose sheets are all visible prints in one go; one with
// a hidden sheet prints each visible sheet into the part file, and the parts
// are joined into the printed file.
#include <algorithm>
#include <vector>

#include "file_filter.h"
#include "printed_file_wait.h"

namespace officeprint {
namespace {

typedef CDispatchArg A;

enum : DISPID {
  kAppVersion = 0x188,
  kAppWorkbooks = 0x23C,
  kAppQuit = 0x12E,
  kWorkbooksOpen = 0x2AA,
  kWorkbookWorksheets = 0x1E5,
  kWorkbookClose = 0x115,
  kSheetsCount = 0x76,
  kSheetsItem = 0xAA,
  kSheetVisible = 0x22E,
  kPrintOut = 0x6EC,  // of the sheets and of one sheet
};
constexpr int kMinVersion = 9;
constexpr LONG kVisible = -1;  // xlSheetVisible
// Weights passed to ReportProgress together with the sheet count.
constexpr float kFirstSheetWeight = 3.0f, kSheetWeight = 2.0f;
constexpr DWORD kCopyBlock = 4096;
// The number of bytes at the end of each part that are overwritten with zeros before the next part
// follows.
constexpr int kPartTailZeroed = 8;
// Written once after all parts, without its terminating zero.
const char kTrailer[] = "\n%%EOF\n";

// Owns a Win32 handle and closes it on destruction unless it is INVALID_HANDLE_VALUE. Close
// reports whether closing succeeded, so the final close of the printed file can be checked.
class CHandle {
 public:
  explicit CHandle(HANDLE h) : h_(h) {}
  ~CHandle() {
    if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
  }
  CHandle(const CHandle&) = delete;
  CHandle& operator=(const CHandle&) = delete;
  HANDLE get() const { return h_; }
  bool Close() {
    BOOL ok = CloseHandle(h_);
    h_ = INVALID_HANDLE_VALUE;
    return ok != FALSE;
  }

 private:
  HANDLE h_;
};

bool WriteAll(HANDLE h, const void* data, DWORD size) {
  DWORD written = 0;
  // A write counts only if every byte was written.
  return WriteFile(h, data, size, &written, nullptr) && written == size;
}

class CExcelFilter : public IFileFilter {
 public:
  CExcelFilter(const char* source, plugin::IEstimate* estimate, HRESULT comInit)
      : IFileFilter(source, estimate, comInit) {}

  int Convert(const char* output, int) override {
    CDispatchDriver workbook;
    try {
      // StartApplication is given kCodeExcelStart for its failure; this path returns 0 without
      // closing or quitting anything.
      if (!StartApplication(L"Excel.Application", kCodeExcelStart)) return 0;
      CVariant version;
      app_.Get(kAppVersion, version.get());
      wchar_t text[64];
      version.AsText(text, 64);
      // The leading integer of the version text must be at least 9: "16.0" reads as 16. Text that
      // does not begin with digits reads as 0 and fails.
      if (_wtoi(text) < kMinVersion) {
        Fail(kCodeExcelVersion);
        return 0;
      }
      const std::wstring source = Wide(source_.c_str());
      CDispatchDriver workbooks, sheets;
      app_.GetObject(kAppWorkbooks, &workbooks);
      workbooks.GetObject(kWorkbooksOpen, &workbook,
                          {A::Text(source.c_str()), A::Bool(false), A::Bool(true), A::Omitted(), A::Omitted(),
                           A::Omitted(), A::Omitted(), A::Omitted(), A::Omitted(), A::Omitted(), A::Omitted(),
                           A::Omitted(), A::Omitted()},
                          DISPATCH_METHOD);
      workbook.GetObject(kWorkbookWorksheets, &sheets);
      const LONG count = sheets.GetLong(kSheetsCount);
      bool someHidden = false;
      // Sheets are indexed from 1, and the scan stops at the first hidden one.
      for (LONG j = 1; j <= count && !someHidden; ++j) someHidden = !IsVisible(sheets, j);

      bool printed;
      if (!someHidden) {
        const std::wstring target = Wide(output);
        PrintInto(sheets, target.c_str());
        // The one-go print succeeds only when WaitForPrintedFile returns 1.
        printed = WaitForPrintedFile(output) == 1;
        if (!printed) Fail(kCodePrintedFileEmpty);
      } else {
        printed = PrintSheetBySheet(sheets, count, output);
      }
      if (printed) ReportProgress(count, kFirstSheetWeight, kSheetWeight);
      // The workbook is closed and released before Excel quits, whether or not the print
      // succeeded.
      workbook.Call(kWorkbookClose, {A::Bool(false), A::Omitted(), A::Bool(false)});
      workbook.ReleaseDispatch();
      app_.Call(kAppQuit);
      return printed ? 1 : 0;
    } catch (...) {
      // Any exception records kCodeException, releases the workbook and tries to quit Excel. A
      // second exception is swallowed, so Convert still returns 0.
      Fail(kCodeException);
      workbook.ReleaseDispatch();
      try {
        if (app_.IsValid()) app_.Call(kAppQuit);
      } catch (...) {
      }
      return 0;
    }
  }

 private:
  static bool IsVisible(CDispatchDriver& sheets, LONG index) {
    CDispatchDriver sheet;
    sheets.GetObject(kSheetsItem, &sheet, {A::Short(static_cast<SHORT>(index))});
    return sheet.GetLong(kSheetVisible) == kVisible;
  }

  // The eight arguments of PrintOut into target.
  static void PrintInto(CDispatchDriver& what, const wchar_t* target) {
    what.Call(kPrintOut, {A::Omitted(), A::Omitted(), A::Omitted(), A::Bool(false), A::Text(kPrinterName),
                          A::Bool(true), A::Omitted(), A::Text(target)});
  }

  // Each visible sheet prints alone into the part file, which is appended to
  // the printed file with its last bytes zeroed so that the parts read as
  // one document; the part is deleted first, so a part still there from
  // the previous sheet is never taken for this one.
  bool PrintSheetBySheet(CDispatchDriver& sheets, LONG count, const char* output) {
    // CREATE_ALWAYS empties any earlier printed file, and the file is opened with no sharing.
    CHandle out(CreateFileA(output, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                            nullptr));
    if (out.get() == INVALID_HANDLE_VALUE) {
      Fail(kCodePrintedFileIo);
      return false;
    }
    const std::string part = std::string(output) + ".tmp";
    const std::wstring partWide = Wide(part.c_str());
    long long sum = 0;
    std::vector<char> block(kCopyBlock);
    for (LONG j = 1; j <= count; ++j) {
      CDispatchDriver sheet;
      sheets.GetObject(kSheetsItem, &sheet, {A::Short(static_cast<SHORT>(j))});
      if (sheet.GetLong(kSheetVisible) != kVisible) continue;
      DeleteFileA(part.c_str());
      PrintInto(sheet, partWide.c_str());
      // A zero result means that no part appeared for this sheet.
      if (!WaitForPrintedFile(part.c_str())) {
        Fail(kCodePrintedFileEmpty);
        return false;
      }
      // The part is opened afresh for each sheet and closed when `in` leaves scope at the end of
      // the iteration, before the next DeleteFileA.
      CHandle in(CreateFileA(part.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
      if (in.get() == INVALID_HANDLE_VALUE) {
        Fail(kCodePrintedFileIo);
        return false;
      }
      long long length = 0;
      // Copies in 4 KiB blocks until ReadFile gives 0 bytes.
      for (;;) {
        DWORD got = 0;
        if (!ReadFile(in.get(), block.data(), kCopyBlock, &got, nullptr) ||
            (got && !WriteAll(out.get(), block.data(), got))) {
          Fail(kCodePrintedFileIo);
          return false;
        }
        if (got == 0) break;
        length += got;
      }
      sum += length;
      // A part shorter than the zeroed tail has only its own bytes zeroed.
      const int zeroed = static_cast<int>(std::min<long long>(kPartTailZeroed, length));
      const char zeros[kPartTailZeroed] = {};
      LARGE_INTEGER at, end;
      // After parts of 1000 and 500 bytes, sum is 1500, so bytes 1492 to 1499 are zeroed and the
      // pointer goes back to 1500 for the next part.
      at.QuadPart = sum - zeroed;
      end.QuadPart = sum;
      if (!SetFilePointerEx(out.get(), at, nullptr, FILE_BEGIN) || !WriteAll(out.get(), zeros, zeroed) ||
          !SetFilePointerEx(out.get(), end, nullptr, FILE_BEGIN)) {
        Fail(kCodePrintedFileIo);
        return false;
      }
    }
    // Closing explicitly lets a close failure count as failure; success needs both the trailer and
    // the close.
    if (!WriteAll(out.get(), kTrailer, sizeof kTrailer - 1) || !out.Close()) {
      Fail(kCodePrintedFileIo);
      return false;
    }
    return true;
  }
};

}  // namespace

IFileFilter* NewExcelFilter(const char* source, plugin::IEstimate* estimate, HRESULT comInit) {
  return new CExcelFilter(source, estimate, comInit);
}

}  // namespace officeprint
