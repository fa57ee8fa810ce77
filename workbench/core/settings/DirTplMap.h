// Room settings: the files that keep the user's choices. dirtpl.map (options,
// batch settings, job ids), the job history and the Word-information options,
// the parameter templates and their map (ParamTemplates.h), the shared
// SysParam.ini (SharedSysParam.h); later watch-folder settings. Uses platform.
//
// ParamTpl\dirtpl.map under the per-user data folder: the options record
// ([FileHistory]), the batch settings ([Option], [DirTemplate]) and the job
// ids. A missing file or key reads as the defaults, a read-only file
// silently keeps its contents; a write that fails otherwise leaves the map
// as it was and is told to the failure report (the day log).
//
// Every read and write of the map holds one lock (CDirTplMapGuard): within
// this process, and across the processes of the suite that write the map
// (Drivepane). A caller waits for it once, at most 10 s in all, also when
// another thread of this process was waiting before it; a lock that is not
// had then is not written under. Writes go through RewriteDirTplMap: the
// whole file is read, changed in memory, written to a copy beside it
// ("dirtpl.map.new") and moved over it. So a job id taken on the execution
// thread is never lost to a page saving its history at the same moment, and
// a process ended half-way leaves the old file or the new one, never one cut
// short (but for a write in place, below).
//
// Other programs: one that holds the map open for a moment (a reader through
// the profile functions) refuses the move; it is tried again every few
// milliseconds, so a reader that lets go between its reads is caught. When
// the map stayed held for a whole second, it is written in place from the
// finished copy, as the profile functions write it, which a reader that
// shares writing allows: the copy is renamed "dirtpl.map.whole" and stays
// until the map reads back equal to it. A write in place that ends part-way
// (the process ended, a full disk) or that another program's write spoils
// (the profile functions writing the map meanwhile) leaves the map cut:
// while "dirtpl.map.whole" is there, it is the map for every read and write
// under the lock, and the first of them that can puts it in place
// (Drivepane, which reads and writes the map itself, sees the cut map until
// then, and what it or the other program writes into it meanwhile is lost).
// Only a writable file of that name that starts as these copies do (UTF-16)
// counts as the copy; anything else is passed over. A write in place gives
// up (reported) when it cannot take the name (a folder, a read-only file),
// or when a reader that shares no writing refuses it too.
//
// A write counts as written once a move or a write in place has put its edit
// in the map, or in the finished copy that stands for it, also when making
// the edit again on a change of another writer (below) then fails.
//
// Writers that do not take the lock (the profile functions rewrite the map
// in place) are survived as far as the file system lets. Caught: a read they
// cut is read again; a map they changed after it was read is read and edited
// again before it is replaced; a change they make between that last look and
// a move is found afterwards in a second name of the replaced file, and the
// edit is made again on it. A second name is "dirtpl.map.old<n>" at the first
// n free (one that cannot be removed, a folder or a read-only file, is passed
// over); it is made only while no program holds the map open without leave
// to remove it, and removed before the call returns. Not caught: such a
// change on a disk without hard links, or made before a write in place; of
// two such changes in one call (one before each move) only the later is
// kept; one whose edit made again cannot be written (the map refused) is
// lost, this process's edit being in place. Nor a writer whose own write
// spans the move: one that read the map before the move and writes its copy
// back after it undoes the edit of this process, and one still writing into
// the replaced file once the edit was made again on it loses that change.
// Without the lock nothing tells it the map was replaced. A program that
// opens the map in the instant between the last look and the move, and holds
// it past the call, keeps the second name until the next call removes it.
//
// The file is written as UTF-16 with a byte-order mark (an older map in the
// system code page is read and then rewritten so). A rewrite that changes
// nothing writes nothing. The map is read from the disk for every call
// (another program may change it), into one map object of the process whose
// buffers are reused.
#pragma once

#include <functional>

#include "BatchSettings.h"
#include "MapFile.h"
#include "SectionGuard.h"
#include "SettingsFileLock.h"
#include "TavikContainers.h"
#include "TavikString.h"
#include "ZelvoTavikOptions.h"

// Holds the map's lock for a scope (recursive): this process's, then the
// one across processes.
class CDirTplMapGuard {
 public:
  CDirTplMapGuard();
  ~CDirTplMapGuard();
  // The lock across processes could not be had: nothing may be written.
  bool HoldsFile() const { return fileLock_.Held(); }

 private:
  DWORD started_;  // the wait for this process's lock counts against the 10 s
  CSectionGuard guard_;
  CSettingsFileLock fileLock_;
};

// Told the map's path when a write of it failed (not for a read-only map).
typedef void (*DirTplMapFailureFn)(const wchar_t* mapPath);
void SetDirTplMapFailureReport(DirTplMapFailureFn report);

#ifdef TAVIK_TEST_HOOKS
// Called after the last look at the map and before the move over it (null:
// nothing), so that a test can change the map in that window as a writer
// without the lock may.
void SetBeforeMapMoveForTest(void (*hook)());
// Asked once the map's copy is written and once the map is emptied to be
// written in place, with that file's path and the bytes it takes (null: room
// for all). False fails that write as a full disk does, so that a test can
// give the map as little room as it likes, or end the process there.
void SetMapRoomForTest(bool (*fits)(const wchar_t* path, unsigned long long bytes));
// Called with the map's path once half of a write of it in place has gone
// out (null: it goes out in one piece), so that a test can write the map
// meanwhile as another program may.
void SetDuringWriteInPlaceForTest(void (*hook)(const wchar_t* path));
#endif

// What became of a rewrite, for a caller that needs more than written or not.
struct CMapRewrite {
  // Asked: a write that finds no room for the copy is not reported (the
  // caller makes room and writes again).
  bool quietWhenNoRoom = false;
  // Told: the call of edit whose result the map holds (1 for the first), 0
  // when none (edit is called again when another writer changed the map).
  int landedEdit = 0;
  bool readOnly = false;  // not written: the map is read-only (not reported)
  bool noRoom = false;    // not written: the disk had no room for the copy
};

// Under the lock: reads the map, lets edit change it (without calling the
// routines of this file; it may be called again when another writer changed
// the map meanwhile, or refused the move) and writes it back as described
// above, so the same edit made twice must give the same map.
// False when it could not be written: a read-only map (edit is not called),
// or one that cannot be read or written whole (reported). True also when
// the edit changed nothing (then nothing is written).
bool RewriteDirTplMap(const std::function<void(CMapFile& map)>& edit, CMapRewrite* rewrite = nullptr);
// One key through RewriteDirTplMap.
bool WriteDirTplMapValue(const wchar_t* section, const wchar_t* key, const wchar_t* value);
// Reads the whole map in one call and hands it to read, all under the lock
// (so never half-moved); the map is valid only inside read, which must not
// call the routines of this file (they reuse the same map object).
void ReadDirTplMap(const std::function<void(const CMapFile& map)>& read);

// Per-user data folder + "ParamTpl\dirtpl.map".
CString GetDirTplMapPath();

// Reads [FileHistory] into the record; missing texts become their defaults
// (templates from strings 241 and 326 of the resource library).
void LoadFileHistory(CZelvoTavikOptions* options);
// Writes [FileHistory] from the record, all keys but JobID; a null record
// writes nothing.
void SaveFileHistory(const CZelvoTavikOptions* options);

// Creates the batch settings (the caller owns them) from [Option],
// [DirTemplate] and [FileHistory]. Mappings are read up to DirectoryCount
// (at most kMaxMapEntries) and end early at the first missing Directory<i>.
// A mapping whose Directory or Destination is longer than 259 characters
// would be cut into another folder: it is left out, and its path goes to
// refusedPaths when given.
CBatchSettings* LoadOptions(CStringArray* refusedPaths = nullptr);
// Writes the batch settings back: [Option] DirectoryCount and WatchFolder,
// the whole [DirTemplate] section (every mapping's four keys, nothing else),
// [FileHistory] ResetFontDir and AddFontDir.
void SaveBatchSettings(const CBatchSettings* settings);

// The next job id, 20000 to 29999 and round again; stored as [FileHistory]
// JobID. A stored value outside 19999..29998 restarts the count at 20000. An
// id is never handed out twice by a process (within half a round), even when
// another writer puts an older JobID back. -1, with jobId unchanged, when
// the id could not be stored: the job must not run under it. A read-only map
// is not written: every job then gets the same id.
int NextJobId(int& jobId);
