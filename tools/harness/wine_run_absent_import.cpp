// Imports a library that is not where the loader looks: Windows ends it
// before main with STATUS_DLL_NOT_FOUND.
extern "C" __declspec(dllimport) int WineRunAbsent();

int main() { return WineRunAbsent(); }
