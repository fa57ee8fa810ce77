// Operations on folders and files.
#pragma once

#include <windows.h>

#include "TavikString.h"

// Creates every missing level of a drive path ("C:\a\b") or share path
// ("\\server\share\a"); false for any other form. The result is that of the
// deepest level: true only when it was created now.
bool CreateFolderChain(const wchar_t* folder);

// True when the folder, drive root or share can be reached; a missing folder
// is created as the last resort.
bool FolderExists(const wchar_t* folder);

// True when `path` names a folder or a drive, or something that exists but
// cannot be opened (a network path, a locked file); false when it names
// nothing.
bool PathNamesSomething(const wchar_t* path);

// The path is an existing folder in which a new file can be created.
bool IsFolderWritable(const wchar_t* folder);

// Copies source over target, clearing a read-only target first.
bool CopyFileReplacing(const wchar_t* source, const wchar_t* target);

// Moves a file into folder (given without a trailing backslash): the folder is
// created when missing, the file copied over any file of the same name, and
// the source removed. Returns true with resultPath = the new path when the
// file now lies there; on failure returns false and resultPath is the file's
// old path, where it still lies.
bool MoveFileToFolder(const wchar_t* filePath, const wchar_t* folder, CString& resultPath);

// The same move under a chosen name: target is a full path inside folder.
bool MoveFileToPath(const wchar_t* filePath, const wchar_t* folder, const CString& target, CString& resultPath);
