// Patchprobe.dll stand-in.
#include <windows.h>

#include "OutsideCall.h"
#include "standin.h"

// Logs the command line, with null shown as "(null)", and returns the "result" key, default 1.
extern "C" int OUTSIDE_CALL CheckUpdate(const wchar_t* commandLine) {
  standin::Logf(L"Patchprobe", L"CheckUpdate [%ls]", commandLine ? commandLine : L"(null)");
  return static_cast<int>(standin::ControlInt(L"Patchprobe", L"result", 1));
}
