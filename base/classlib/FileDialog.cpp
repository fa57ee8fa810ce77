/*
 * Wraps the system open and save dialogs. The constructor converts the filter, fills a result
 * buffer of 64K characters and points m_ofn at members of the object. DoModal then runs the dialog
 * through the UI seams and reads the buffer back into full paths with ParseMultiSelect.
 */
#include "FileDialog.h"

#include "UiSeams.h"

namespace {

// Room for a multiple selection of many long names.
constexpr size_t kResultChars = 64 * 1024;

}  // namespace

std::wstring ConvertFileFilter(const wchar_t* filter) {
  std::wstring converted(filter ? filter : L"");
  for (wchar_t& ch : converted)
    if (ch == L'|') ch = L'\0';
  // The list ends with an empty string: two NULs in all.
  if (converted.empty() || converted.back() != L'\0') converted.push_back(L'\0');
  // Example: "a|b|" becomes "a\0b\0" and gains only this NUL; "a|b" gains both; an empty filter
  // becomes just two NULs.
  converted.push_back(L'\0');
  return converted;
}

std::vector<CString> ParseMultiSelect(const wchar_t* buffer) {
  std::vector<CString> paths;
  if (!buffer || !*buffer) return paths;
  std::wstring first(buffer);
  const wchar_t* next = buffer + first.size() + 1;
  // No second string: the single-selection form, one full path.
  if (!*next) {
    paths.push_back(CString(first));
    return paths;
  }
  std::wstring folder = first;
  if (folder.back() != L'\\') folder += L'\\';
  while (*next) {
    std::wstring name(next);
    paths.push_back(CString(folder + name));
    next += name.size() + 1;
  }
  return paths;
}

CFileDialog::CFileDialog(bool open, const wchar_t* defaultExtension, const wchar_t* fileName, DWORD flags,
                         const wchar_t* filter, HWND owner)
    : m_ofn(), open_(open), buffer_(kResultChars, L'\0') {
  if (defaultExtension) defaultExtension_ = defaultExtension;
  if (filter) filter_ = ConvertFileFilter(filter);
  // A longer initial name is cut to the buffer's size less one for the NUL.
  if (fileName) lstrcpynW(buffer_.data(), fileName, static_cast<int>(buffer_.size()));
  m_ofn.lStructSize = sizeof(m_ofn);
  m_ofn.hwndOwner = owner;
  m_ofn.lpstrFilter = filter ? filter_.c_str() : nullptr;
  m_ofn.nFilterIndex = 1;
  m_ofn.lpstrFile = buffer_.data();
  m_ofn.nMaxFile = static_cast<DWORD>(buffer_.size());
  m_ofn.lpstrDefExt = defaultExtension ? defaultExtension_.c_str() : nullptr;
  m_ofn.Flags = flags | OFN_EXPLORER | OFN_ENABLESIZING;
}

INT_PTR CFileDialog::DoModal() {
  paths_.clear();
  BOOL chosen = open_ ? UiSeams()->OpenFileDialog(&m_ofn) : UiSeams()->SaveFileDialog(&m_ofn);
  // paths_ was cleared above, so after a cancel GetPathName returns an empty string.
  if (!chosen) return IDCANCEL;
  if (m_ofn.Flags & OFN_ALLOWMULTISELECT)
    paths_ = ParseMultiSelect(m_ofn.lpstrFile);
  else
    paths_.push_back(CString(m_ofn.lpstrFile));
  return IDOK;
}
