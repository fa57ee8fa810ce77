// Room settings: the files that keep the user's choices. dirtpl.map (options,
// batch settings, job ids), the job history and the Word-information options,
// the parameter templates and their map (ParamTemplates.h), the shared
// SysParam.ini (SharedSysParam.h); later watch-folder settings. Uses platform.
//
// ParamTpl\dirtpl.map under the per-user data folder: the options record
// ([FileHistory]), the batch settings ([Option], [DirTemplate]) and the job
// ids. No routine reports a failure: a missing file or key reads as the
// defaults, a read-only file silently keeps its contents.
#pragma once

#include "BatchSettings.h"
#include "TavikString.h"
#include "ZelvoTavikOptions.h"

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
CBatchSettings* LoadOptions();
// Writes the batch settings back: [Option] DirectoryCount and WatchFolder,
// the whole [DirTemplate] section (every mapping's four keys, nothing else),
// [FileHistory] ResetFontDir and AddFontDir.
//
// SaveBatchSettings and SaveFileHistory write a copy beside the map
// ("dirtpl.map.new") that then replaces it, so the map is never left cut
// short; when no copy can be made they write in place.
void SaveBatchSettings(const CBatchSettings* settings);

// The next job id, 20000 to 29999 and round again; stored as [FileHistory]
// JobID. A stored value outside 19999..29998 restarts the count at 20000.
int NextJobId(int& jobId);
