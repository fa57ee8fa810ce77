// The document filters: one per conversion, each driving one Office
// application by automation so that it prints the source document to the
// virtual printer into the printed file.
#pragma once

#include <windows.h>

#include <string>

#include "DispatchDriver.h"
#include "input_plugin.h"

namespace officeprint {

// Failure codes recorded by the filters and the conversion.
enum : int {
  kCodeWordStart = 4000,
  kCodeWordOpen = 4001,  // Word opened no document
  kCodeExcelStart = 4010,
  kCodeExcelVersion = 4012,
  kCodeVisioStart = 4015,
  kCodeVisioOpen = 4016,  // Visio opened no document
  kCodeVisioVersion = 4017,
  kCodePptStart = 4020,
  kCodePrintedFileEmpty = 4030,  // the printer delivered nothing within the wait
  kCodePrintedFileIo = 4031,     // the printed file cannot be made or written
  kCodeException = 20000,
  kCodePrintedFileUnreadable = -1,
};

// The virtual printer's display name, the only way officeprint reaches it.
extern const wchar_t kPrinterName[];

// The application's active printer switched to the virtual printer for the
// print-out and put back afterwards, only when it was another one.
class CActivePrinterSwitch {
 public:
  void Switch(CDispatchDriver& app, DISPID property);
  void Restore(CDispatchDriver& app);

 private:
  DISPID property_ = 0;
  wchar_t saved_[MAX_PATH] = {};
  bool switched_ = false;
};

class IFileFilter {
 public:
  virtual int Prepare();   // does nothing; the conversion does not call it
  virtual int Cleanup();   // not called by the conversion
  // Ends the application where the filter's Convert left it running,
  // deletes the filter and leaves COM as CreateFileFilter found it.
  virtual void Release();
  // Prints the source into output: 1 for success, 0 with ErrorCode() set.
  virtual int Convert(const char* output, int reserved) = 0;

  int ErrorCode() const { return errorCode_; }

 protected:
  IFileFilter(const char* source, plugin::IEstimate* estimate, HRESULT comInit);
  virtual ~IFileFilter() = default;

  // Up to five attempts to create the application object, 500 ms apart;
  // records startCode and returns false when all fail.
  bool StartApplication(const wchar_t* progId, int startCode);
  // Begin, then (pages > 0) Prepare, SetPageCount and SetPageWeights with
  // first for the first page and rest for the others, then End.
  void ReportProgress(int pages, float first, float rest);
  // Records code unless one is recorded already.
  void Fail(int code) {
    if (!errorCode_) errorCode_ = code;
  }

  int errorCode_ = 0;
  std::string source_;
  std::string temporaryName_;  // only Cleanup uses it
  plugin::IEstimate* estimate_;
  CDispatchDriver app_;

 private:
  HRESULT comInit_;
};

// Initialises COM for the calling thread (multithreaded) and picks the
// filter by the source's type; null (with COM as it was) for a type without
// one. The filter ends with Release.
IFileFilter* CreateFileFilter(const char* source, plugin::IEstimate* estimate);

// The source's ANSI path as a wide text; throws std::bad_alloc.
std::wstring Wide(const char* text);
// Length of a file opened for reading; -1 when it cannot be opened.
long long PrintedFileLength(const char* path);

// One filter per document type.
IFileFilter* NewWordFilter(const char* source, plugin::IEstimate* estimate, HRESULT comInit);
IFileFilter* NewExcelFilter(const char* source, plugin::IEstimate* estimate, HRESULT comInit);
IFileFilter* NewPptFilter(const char* source, plugin::IEstimate* estimate, HRESULT comInit);
IFileFilter* NewVisioFilter(const char* source, plugin::IEstimate* estimate, HRESULT comInit);

}  // namespace officeprint
