// WaitForPrintedFile and the waits it is made of, with the sleep and the
// file probe replaced by scripted ones.
#include <gtest/gtest.h>

#include <vector>

#include "printed_file_wait.h"

using officeprint::FileState;

namespace {

std::vector<DWORD> g_sleeps;
// Scripted keeps counting in g_probes after the script runs out, so the expected poll counts can
// exceed the script length.
std::vector<FileState> g_script;  // the probe's answers; the last one repeats
size_t g_probes = 0;

void RecordSleep(DWORD ms) { g_sleeps.push_back(ms); }
FileState Scripted(const char*) {
  FileState s = g_script[g_probes < g_script.size() ? g_probes : g_script.size() - 1];
  ++g_probes;
  return s;
}

}  // namespace

// Each case expects exactly one 1000 ms sleep per probe. The counts show separate budgets: 180
// probes for a file that never appears, 10 once it is empty, 1800 while it is locked.
TEST(WaitForPrintedFile, PollsUntilDataOrTheBudgetRunsOut) {
  const officeprint::WaitHooks hooks = {RecordSleep, Scripted};
  officeprint::SetWaitHooks(&hooks);
  std::vector<FileState> lockedThenFree(25, FileState::kLocked);
  lockedThenFree.push_back(FileState::kReady);
  struct Case {
    const char* name;
    std::vector<FileState> script;
    int result;
    size_t polls;
  } cases[] = {
      {"never created", {FileState::kMissing}, 0, 180},
      {"stays empty", {FileState::kEmpty}, 0, 10},
      {"empty, then data", {FileState::kEmpty, FileState::kEmpty, FileState::kReady}, 1, 3},
      {"missing, then empty", {FileState::kMissing, FileState::kMissing, FileState::kEmpty}, 0, 12},
      {"locked, then free", lockedThenFree, 1, 26},
      {"locked for ever: given up after 30 minutes", {FileState::kLocked}, 0, 1800},
  };
  for (const Case& c : cases) {
    g_sleeps.clear();
    g_script = c.script;
    g_probes = 0;
    EXPECT_EQ(officeprint::WaitForPrintedFile("x"), c.result) << c.name;
    EXPECT_EQ(g_probes, c.polls) << c.name;
    EXPECT_EQ(g_sleeps, std::vector<DWORD>(c.polls, 1000)) << c.name;
  }
  // Puts the real sleep and probe back for later tests.
  officeprint::SetWaitHooks(nullptr);
}
