#include "printed_file_wait.h"

#include <cstdlib>

#include "HandleOwners.h"

namespace officeprint {
namespace {

constexpr int kPollMs = 1000;
constexpr int kBudget = 180;          // polls of a missing file
constexpr int kEmptyCost = 18;        // an empty file uses up the budget ten times faster
constexpr DWORD kLockedLimitMs = 30 * 60 * 1000;

void SystemSleep(DWORD ms) {
#ifdef TAVIK_TEST_HOOKS
  // End-to-end tests against the stand-ins run the same waits faster.
  static const long divisor = [] {
    const char* v = getenv("TAVIK_OFFICEPRINT_SLEEP_DIVISOR");
    long d = v ? atol(v) : 1;
    return d > 0 ? d : 1;
  }();
  ms /= static_cast<DWORD>(divisor);
#endif
  Sleep(ms);
}

const WaitHooks kDefaultHooks = {SystemSleep, ProbeFile};
WaitHooks g_hooks = kDefaultHooks;

}  // namespace

const WaitHooks& Hooks() { return g_hooks; }

void SetWaitHooks(const WaitHooks* hooks) { g_hooks = hooks ? *hooks : kDefaultHooks; }

FileState ProbeFile(const char* path) {
  DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY)) return FileState::kMissing;
  CFileHandle h(CreateFileA(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (h.Get() == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? FileState::kMissing : FileState::kLocked;
  }
  LARGE_INTEGER size = {};
  BOOL known = GetFileSizeEx(h.Get(), &size);
  return known && size.QuadPart > 0 ? FileState::kReady : FileState::kEmpty;
}

int WaitForPrintedFile(const char* path) {
  int budget = 0;
  DWORD lockedMs = 0;
  do {
    g_hooks.sleep(kPollMs);
    switch (g_hooks.probe(path)) {
      case FileState::kReady:
        return 1;
      case FileState::kMissing:
        budget += 1;
        break;
      case FileState::kEmpty:
        budget += kEmptyCost;
        break;
      case FileState::kLocked:
        // A printer that never lets go would otherwise hold the host for ever.
        lockedMs += kPollMs;
        if (lockedMs >= kLockedLimitMs) return 0;
        break;
    }
  } while (budget < kBudget);
  return 0;
}

}  // namespace officeprint
