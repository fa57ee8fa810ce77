// Tests on paths, files and folders. Paths are wide texts of at most 260
// characters; every output buffer is 260 characters (kPathChars) and is
// always written within that bound.
#pragma once

#include <windows.h>

#include <initializer_list>

#include "PathConstants.h"

// folder = text up to and including the last backslash, fileName = the rest;
// only the first 259 characters count. Without a backslash both get the whole
// path. Either output may be null.
void SplitPath(const wchar_t* path, wchar_t* fileName, wchar_t* folder);

// True when the text after the last dot equals ext (no dot), compared after
// upper-casing; false for paths shorter than 4 or longer than 260 characters.
bool HasExtension(const wchar_t* path, const wchar_t* ext);
// HasExtension for any of the extensions.
bool HasAnyExtension(const wchar_t* path, std::initializer_list<const wchar_t*> extensions);
// Copies at most 259 characters of text into a 260-character buffer; a null
// text gives the empty path.
void CopyPath(wchar_t* target, const wchar_t* text);
bool IsImageFile(const wchar_t* path);  // jpg, tif, jpeg, tiff, bmp, png

// Some match of the path or pattern that is not a plain folder.
bool FileExists(const wchar_t* pathOrPattern);
bool IsDirectory(const wchar_t* path);
// The last component, or else the one before it, is "error" (any case).
bool IsInErrorFolder(const wchar_t* path);
// One of * | : " < > ? / \ among the first 261 characters.
bool HasInvalidNameChars(const wchar_t* text);
// Both get a trailing backslash; equal (ignoring case) is not nested;
// otherwise true when either starts with the other.
bool IsNestedFolder(const wchar_t* folderA, const wchar_t* folderB);

// An existing file opens for writing with no sharing (closed at once).
bool CanOpenForWrite(const wchar_t* path);
// The file can be created for writing; it is deleted again.
bool CanCreateFile(const wchar_t* path);
