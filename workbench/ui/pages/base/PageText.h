// Small text helpers the pages share.
#pragma once

#include <windows.h>
#include <commdlg.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "TavikContainers.h"
#include "TavikString.h"

namespace pageui {

// A string of the resource library in use.
CString Text(UINT id);
// The folder part of a path with its trailing backslash, or empty.
CString FolderOf(const wchar_t* path);
// '|' separators to the terminators of an open-dialog filter.
std::vector<wchar_t> FilterBuffer(const CString& filter);
// The file name and the folder of a path, as SplitPath cuts them.
CString FileNamePart(const wchar_t* path);
CString FolderPart(const wchar_t* path);
// Text without leading and trailing white space.
CString Trim(const std::wstring& text);
// Every what in text replaced by with, left to right.
void Replace(std::wstring& text, const std::wstring& what, const std::wstring& with);
CString Replaced(const CString& text, const wchar_t* what, const wchar_t* with);
// Text in the ANSI code page and back; empty for null or what cannot be
// converted.
std::string ToAnsi(const wchar_t* text);
CString FromAnsi(const char* text);
// The request of an open or save dialog over owner: the filter as
// FilterBuffer makes it, the title, the first folder (null for the last one
// used), file (room characters) for the answer and the dialog's flags.
OPENFILENAMEW FileRequest(HWND owner, const std::vector<wchar_t>& filter, const wchar_t* title, const wchar_t* folder,
                          wchar_t* file, DWORD room, DWORD flags);
// The open filter of the packaged format's sources: all supported (the
// masks allMasks), LUMX, LUM, PDF, images (imageMasks) and text files, the
// group filters that name none of skipped, then all files.
CString PackagedSourceFilter(const wchar_t* allMasks, const wchar_t* imageMasks, const CStringList& groupFilters,
                             std::initializer_list<const wchar_t*> skipped);
// The trimmed, non-empty pieces of text between '|'.
std::vector<CString> BarSeparated(const std::wstring& text);
// A command line to the running workbench: false unless text's first word
// (up to the first blank) is verb; else line is the text and at the blank
// after the verb (npos when there is none).
bool ReadCommandVerb(const wchar_t* text, const wchar_t* verb, std::wstring& line, size_t& at);
// Copies text (null as empty) into a fixed field of chars characters, cut
// to fit.
void CopyField(wchar_t* field, size_t chars, const wchar_t* text);

}  // namespace pageui

// Length of a wide text in bytes of the system code page.
int AnsiLength(const wchar_t* text);
