// An Inkforge.dll that lacks the engine factory.
#include <windows.h>

extern "C" __declspec(dllexport) int InkforgeVersion() { return 1; }
