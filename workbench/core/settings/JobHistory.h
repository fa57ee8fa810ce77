// [JobHistory] of ParamTpl\dirtpl.map: the waiting jobs kept for the next run.
#pragma once

#include <vector>

#include "TavikContainers.h"

// The view of one waiting-list entry that the job history needs. jobFile is
// the entry's own 260-character job-file buffer and receives the file's new
// path when it was moved.
struct CJobHistoryEntry {
  wchar_t* jobFile;
  const wchar_t* dateText;
  int running;
  int paused;
};

// For every entry in order, skipping running entries and, when skipPaused,
// paused ones: moves the job file into the per-user "ParamTPL" folder and
// writes JobFile<i> and JobTime<i>. A file that cannot be moved keeps its old
// path, in the entry and in the history, so the job is not lost. When at
// least one entry was written, [Option] JobHistoryCount gets their number.
// Returns the number written.
int SaveJobHistory(std::vector<CJobHistoryEntry>& waiting, bool skipPaused);

// Reads [Option] JobHistoryCount entries of JobFile<i> and JobTime<i>; a
// missing key gives "pszDefault".
void ReadJobHistory(CStringArray& jobFiles, CStringArray& jobTimes);
