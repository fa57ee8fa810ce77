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
// paused ones: keeps the job file in the per-user "ParamTPL" folder and
// writes JobFile<i> and JobTime<i>. The workbench's own job file (in its work
// folder) is moved there, the user's own (a saved job from a watched folder)
// copied; the entry receives the kept path. A file is moved only once the
// map records it: when the map cannot be written, nothing is moved, the
// entries keep their paths and 0 is returned. An own file that cannot be
// copied keeps its old path; a user's file that cannot be copied is left out
// and its path added to notKept (when given). When at least one entry was
// written, [Option] JobHistoryCount gets their number. Returns the number
// written.
int SaveJobHistory(std::vector<CJobHistoryEntry>& waiting, bool skipPaused, CStringArray* notKept = nullptr);

// The file lies directly in the kept folder: the workbench kept it there and
// may move it again; any other file named by the history is the user's own.
bool IsKeptJobFile(const wchar_t* path);

// Reads [Option] JobHistoryCount entries of JobFile<i> and JobTime<i>, each
// up to 259 characters; a missing key gives "pszDefault".
void ReadJobHistory(CStringArray& jobFiles, CStringArray& jobTimes);
