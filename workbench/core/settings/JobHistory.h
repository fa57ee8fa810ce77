// [JobHistory] of ParamTpl\dirtpl.map: the waiting jobs kept for the next run.
#pragma once

#include <windows.h>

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
// copied; the entry receives the kept path. A file whose name is taken there
// gets a number ("<stem>-<n><extension>"); a name too long for a kept path of
// 259 characters is cut in its stem. A file is moved only once the map
// records it: when the map cannot be written, nothing is moved, the entries
// keep their paths and -1 is returned (0 for a read-only map, which is not
// reported). A copy that fails leaves nothing in the kept folder. An own file
// that cannot be copied keeps its old path; a user's file that cannot be
// copied is left out. When the disk has no room for the map beside the
// copies, copies are given up from the last, one at a time, until the map is
// written: those jobs count as not copied. Every job whose file exists but is
// not kept (not copied, or the map not written) is added to notKept (when
// given), in the order of the list. When at least one entry was written,
// [Option] JobHistoryCount gets their number. Returns the number written.
int SaveJobHistory(std::vector<CJobHistoryEntry>& waiting, bool skipPaused, CStringArray* notKept = nullptr);

#ifdef TAVIK_TEST_HOOKS
// Copies the job files into the kept folder in place of CopyFileW (null:
// CopyFileW again), so that a test can make a copy fail part-way as a full
// disk does.
void SetJobFileCopyForTest(BOOL (*copy)(const wchar_t* from, const wchar_t* to, BOOL failIfExists));
#endif

// The file lies directly in the kept folder: the workbench kept it there and
// may move it again; any other file named by the history is the user's own.
bool IsKeptJobFile(const wchar_t* path);

// Reads [Option] JobHistoryCount entries of JobFile<i> and JobTime<i>, each
// up to 259 characters; a missing key gives "pszDefault".
void ReadJobHistory(CStringArray& jobFiles, CStringArray& jobTimes);
