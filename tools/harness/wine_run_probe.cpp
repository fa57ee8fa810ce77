// Program for the check of tools/wine-run.sh: ends in the ways a test
// program can end.
//   WineRunProbe exit <hex>    ends with that code, writing nothing
//   WineRunProbe fail <hex>    writes a line, then ends with that code
//   WineRunProbe crash         dereferences a null pointer
//   WineRunProbe args ...      writes its command line and arguments
//   WineRunProbe sleep <token> sleeps a minute (the token names it to ps)
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  const char* mode = argc > 1 ? argv[1] : "";
  if (!strcmp(mode, "exit") && argc > 2) ExitProcess(strtoul(argv[2], nullptr, 16));
  if (!strcmp(mode, "fail") && argc > 2) {
    printf("failing on purpose\n");
    fflush(stdout);
    ExitProcess(strtoul(argv[2], nullptr, 16));
  }
  if (!strcmp(mode, "crash")) *static_cast<volatile int*>(nullptr) = 1;
  if (!strcmp(mode, "args")) {
    printf("command line [%s]\n", GetCommandLineA());
    for (int i = 0; i < argc; ++i) printf("argv[%d] [%s]\n", i, argv[i]);
    return 0;
  }
  if (!strcmp(mode, "sleep")) {
    Sleep(60000);
    return 0;
  }
  return 2;
}
