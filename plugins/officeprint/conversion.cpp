#include "conversion.h"

#include <windows.h>

#include <new>

#include "printed_file.h"

namespace officeprint {

unsigned FailureTextId(int code) {
  switch (code) {
    case 4000: return 8;
    case 4010: return 10;
    case 4012: return 12;
    case 4015: return 15;
    case 4017: return 17;
    case 4020: return 13;
    case kCodePrintedFileUnreadable: return 6;
    default: return 18;
  }
}

int ConvertSourceToPostScript(plugin::CInputPlugInContext* context) {
  char folder[MAX_PATH + 8];
  DWORD n = GetTempPathA(MAX_PATH, folder);
  if (n == 0 || n >= MAX_PATH - 7) return kCodeException;
  lstrcatA(folder, "Tavik\\");
  char printed[MAX_PATH];
  if (!GetTempFileNameA(folder, "u21", 0, printed)) return kCodeException;
  // The document filters that drive the Office applications come with their
  // own change; until then no source type has a filter, and a source
  // without a filter is served as the empty printed file.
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
