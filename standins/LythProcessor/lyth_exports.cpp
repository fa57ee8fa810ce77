// LythProcessor.dll: the block layout library's four exports. Call log
// lines, written only when the control file says "log=1": "LP_Initialize
// <folder>", "LP_Destroy", "CreateHTMLBlockProcessor box=x0,y0,x1,y1 ->
// set|null" (null when the control file says "create=null"),
// "DestroyHTMLBlockProcessor". The library keeps no state between
// processors, so initialising and ending it only log.
#include <windows.h>

#include <new>

#include "LythProcessor.h"
#include "block_processor.h"
#include "standin.h"

namespace {

bool Logging() { return standin::ControlInt(kLythComponent, L"log", 0) != 0; }

}  // namespace

LYTH_API int32_t LYTH_CALL LP_Initialize(const wchar_t* folder) {
  if (Logging()) standin::Logf(kLythComponent, L"LP_Initialize %ls", folder ? folder : L"(null)");
  return 1;
}

LYTH_API int32_t LYTH_CALL LP_Destroy() {
  if (Logging()) standin::Log(kLythComponent, L"LP_Destroy");
  return 1;
}

LYTH_API ILythBlockProcessor* LYTH_CALL CreateHTMLBlockProcessor(const double* box, int32_t, int32_t, void* context,
                                                                 PullTextRunCallback callback, int32_t) {
  LythSettings settings = LythSettings::FromControl();
  std::wstring refuse;
  CLythBlockProcessor* processor = nullptr;
  if (!(standin::Control(kLythComponent, L"create", &refuse) && refuse == L"null"))
    processor = new (std::nothrow) CLythBlockProcessor(box, context, callback, settings);
  if (settings.log) {
    if (box)
      standin::Logf(kLythComponent, L"CreateHTMLBlockProcessor box=%g,%g,%g,%g -> %ls", box[0], box[1], box[2], box[3],
                    processor ? L"set" : L"null");
    else
      standin::Logf(kLythComponent, L"CreateHTMLBlockProcessor box=null -> %ls", processor ? L"set" : L"null");
  }
  return processor;
}

LYTH_API void LYTH_CALL DestroyHTMLBlockProcessor(ILythBlockProcessor* processor) {
  auto* own = static_cast<CLythBlockProcessor*>(processor);
  if (own ? own->Logging() : Logging()) standin::Log(kLythComponent, L"DestroyHTMLBlockProcessor");
  delete own;
}
