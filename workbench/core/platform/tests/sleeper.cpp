// Test helper: a process that only waits, copied under the job runner's name.
#include <windows.h>

int wmain() {
  Sleep(60000);
  return 0;
}
