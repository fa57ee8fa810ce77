// CFileDialog: the system's open and save dialogs through the UI seams.
// Filters are given as "text|mask|text|mask|" and handed to the system with
// NUL separators; a multiple selection comes back as the folder followed by
// the names, or as one full path, and is read back as full paths.
#pragma once

#include <windows.h>
#include <commdlg.h>

#include <string>
#include <vector>

#include "TavikString.h"

// "a|b|c|d|" -> "a\0b\0c\0d\0\0" (the result's size counts the final NULs).
std::wstring ConvertFileFilter(const wchar_t* filter);
// The full paths of a result buffer: "folder\0name\0name\0\0" or "path\0\0".
std::vector<CString> ParseMultiSelect(const wchar_t* buffer);

class CFileDialog {
 public:
  CFileDialog(bool open, const wchar_t* defaultExtension, const wchar_t* fileName, DWORD flags,
              const wchar_t* filter, HWND owner);

  // IDOK when a file was chosen, IDCANCEL otherwise.
  INT_PTR DoModal();
  // The chosen path (the first one of a multiple selection).
  CString GetPathName() const { return paths_.empty() ? CString() : paths_.front(); }
  const std::vector<CString>& GetPathNames() const { return paths_; }

  OPENFILENAMEW m_ofn;

 private:
  bool open_;
  std::wstring defaultExtension_;
  std::wstring filter_;
  std::vector<wchar_t> buffer_;
  std::vector<CString> paths_;
};
