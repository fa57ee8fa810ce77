// Test helper: the start of the workbench up to loading the resource library.
// Exit code 1 when the library is missing (the program ends quietly), 0 when
// it loaded.
#include <windows.h>

#include "ResourceLibrary.h"

int wmain() {
  HMODULE module = LoadUiResourceLibrary(nullptr);
  if (!module) return 1;
  FreeLibrary(module);
  return 0;
}
