/*
 * Prints one source document through its filter into a new temporary file and leaves a mapping of
 * the result in the plug-in context; it also maps failure codes to string ids.
 */
#include "conversion.h"

#include <windows.h>

#include <cstring>
#include <memory>
#include <new>

#include "printed_file.h"

namespace officeprint {
namespace {

// Ends a filter however the conversion leaves.
struct CFilterRelease {
  void operator()(IFileFilter* f) const { f->Release(); }
};

}  // namespace

// Codes without a text of their own, kCodeException among them, share id 18.
unsigned FailureTextId(int code) {
  switch (code) {
    case kCodeWordStart: return 8;
    case kCodeWordOpen: return 9;
    case kCodeExcelStart: return 10;
    case kCodeExcelVersion: return 12;
    case kCodeVisioStart: return 15;
    case kCodeVisioOpen: return 16;
    case kCodeVisioVersion: return 17;
    case kCodePptStart: return 13;
    case kCodePrintedFileEmpty: return 5;
    case kCodePrintedFileIo: return 7;
    case kCodePrintedFileUnreadable: return 6;
    default: return 18;
  }
}

int ConvertSourceToPostScript(plugin::CInputPlugInContext* context) {
  // A path cut to fit would name another document.
  const char* source = context->inputKind == plugin::kInputKindPath ? static_cast<const char*>(context->readContext)
                                                                     : nullptr;
  // Only path inputs are converted. A path of MAX_PATH characters or more is refused, not cut.
  if (!source || strnlen(source, MAX_PATH) >= MAX_PATH) return kCodePrintedFileIo;

  char folder[MAX_PATH + 8];
  DWORD n = GetTempPathA(MAX_PATH, folder);
  // Leaves room within MAX_PATH for the six-character subfolder and the terminator.
  if (n == 0 || n >= MAX_PATH - 7) return kCodePrintedFileIo;
  lstrcatA(folder, "Tavik\\");
  char printed[MAX_PATH];
  // With a unique value of 0, GetTempFileNameA creates an empty file under a unique name, so the
  // name is taken before the filter prints into it.
  if (!GetTempFileNameA(folder, "u21", 0, printed)) return kCodePrintedFileIo;

  int code = 0;
  try {
    // The filter is released on every way out of this block, an exception included. A null filter
    // leaves code 0, and the empty printed file goes on to be mapped.
    std::unique_ptr<IFileFilter, CFilterRelease> filter(CreateFileFilter(source, context->estimate));
    if (filter && !filter->Convert(printed, 0)) code = filter->ErrorCode();
  } catch (...) {
    code = kCodeException;
  }
  if (code != 0) return code;

  // The mapping becomes the context's producer only once it has opened; from then on the context
  // holds it.
  auto* reader = new (std::nothrow) CFileMapping();
  if (!reader) return kCodeException;
  if (!reader->Open(printed)) {
    delete reader;
    return kCodePrintedFileUnreadable;
  }
  context->producer = reader;
  return 0;
}

}  // namespace officeprint
