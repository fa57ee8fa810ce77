// Small text helpers the pages share.
#pragma once

#include <windows.h>

#include <vector>

#include "TavikString.h"

namespace pageui {

// A string of the resource library in use.
CString Text(UINT id);
// The folder part of a path with its trailing backslash, or empty.
CString FolderOf(const wchar_t* path);
// '|' separators to the terminators of an open-dialog filter.
std::vector<wchar_t> FilterBuffer(const CString& filter);

}  // namespace pageui
