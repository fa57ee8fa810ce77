// A library that the check of tools/wine-run.sh keeps out of the way of the
// program importing it, so that the program cannot start.
extern "C" __declspec(dllexport) int WineRunAbsent() { return 7; }
