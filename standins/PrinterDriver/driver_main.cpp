// PrinterDriver.exe: stand-in for the outside 64-bit virtual-printer driver.
// "PrinterDriver.exe roadb ..." drives KivInkforgeBridge (roadb.cpp);
// "PrinterDriver.exe wholechain ..." hands a PostScript file to Drivepane's
// whole chain (wholechain.cpp); any other command line hands a printed job to
// Drivepane (roada.cpp).
#include <windows.h>

#include <cwchar>

int RoadAMain(int argc, wchar_t** argv);
int RoadBMain(int argc, wchar_t** argv);
int WholeChainMain(int argc, wchar_t** argv);

int wmain(int argc, wchar_t** argv) {
  if (argc > 1 && wcscmp(argv[1], L"roadb") == 0) return RoadBMain(argc, argv);
  if (argc > 1 && wcscmp(argv[1], L"wholechain") == 0) return WholeChainMain(argc, argv);
  return RoadAMain(argc, argv);
}
