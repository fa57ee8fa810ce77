// A minimal stand-in used only to test the shared stand-in mechanism.
#include <windows.h>

#include "standin.h"

extern "C" int __stdcall ProbeCall(int value) {
  standin::Logf(L"StandinProbe", L"ProbeCall %d", value);
  return (int)standin::ControlInt(L"StandinProbe", L"ProbeCall", 0);
}
