/*
 * Text and path helpers for the pages: resource strings, path splitting, trimming and replacing,
 * ANSI conversion, command-verb and bar-list parsing. It also builds open-dialog requests.
 * FilterBuffer turns a '|'-separated filter into the NUL-separated form that FileRequest points
 * the OPENFILENAMEW at, so the buffer must outlive the request. PackagedSourceFilter builds such a
 * '|' string for the source files.
 */
#include "PageText.h"

#include <cwctype>
#include <memory>

#include "CommonRes.h"
#include "InputPagesRes.h"
#include "PathConstants.h"
#include "PathTests.h"
#include "TextConvert.h"

namespace pageui {

CString Text(UINT id) {
  CString text;
  text.LoadString(id);
  return text;
}

// The result keeps the trailing backslash: "C:\a\b.txt" gives "C:\a\"; a path with no backslash,
// or null, gives an empty string.
CString FolderOf(const wchar_t* path) {
  CString text(path ? path : L"");
  int slash = text.ReverseFind(L'\\');
  return slash < 0 ? CString() : text.Left(slash + 1);
}

// Every '|' becomes NUL, and two NULs are appended for the double terminator the open dialog
// needs: "Text|*.txt|" becomes "Text\0*.txt\0\0\0".
std::vector<wchar_t> FilterBuffer(const CString& filter) {
  std::vector<wchar_t> buffer(filter.GetString(), filter.GetString() + filter.GetLength());
  buffer.push_back(0);
  buffer.push_back(0);
  for (wchar_t& ch : buffer)
    if (ch == L'|') ch = 0;
  return buffer;
}

CString FileNamePart(const wchar_t* path) {
  wchar_t name[kPathChars] = {};
  SplitPath(path, name, nullptr);
  return name;
}

CString FolderPart(const wchar_t* path) {
  wchar_t folder[kPathChars] = {};
  SplitPath(path, nullptr, folder);
  return folder;
}

// Whitespace is stripped from both ends; an all-space string gives an empty result.
CString Trim(const std::wstring& text) {
  size_t first = 0, last = text.size();
  while (first < last && iswspace(text[first])) ++first;
  while (last > first && iswspace(text[last - 1])) --last;
  return CString(text.substr(first, last - first));
}

void Replace(std::wstring& text, const std::wstring& what, const std::wstring& with) {
  // An empty pattern would match at every position and never advance, so it returns unchanged.
  if (what.empty()) return;
  // The search resumes after the inserted text, so a replacement that contains the pattern is not
  // replaced again: replacing "a" with "aa" in "a" gives "aa".
  for (size_t at = text.find(what); at != std::wstring::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
}

CString Replaced(const CString& text, const wchar_t* what, const wchar_t* with) {
  std::wstring s = text.Str();
  Replace(s, what, with);
  return s;
}

std::string ToAnsi(const wchar_t* text) {
  // The converted buffer is freed by unique_ptr<char[]>. Null input or a failed conversion gives
  // an empty string.
  std::unique_ptr<char[]> ansi(text ? WideToAnsi(text) : nullptr);
  return ansi ? std::string(ansi.get()) : std::string();
}

CString FromAnsi(const char* text) {
  std::unique_ptr<wchar_t[]> wide(text ? AnsiToWide(text) : nullptr);
  return wide ? CString(wide.get()) : CString();
}

void CopyField(wchar_t* field, size_t chars, const wchar_t* text) {
  // lstrcpynW copies at most chars-1 characters and always terminates; null is copied as empty.
  lstrcpynW(field, text ? text : L"", static_cast<int>(chars));
}

bool ReadCommandVerb(const wchar_t* text, const wchar_t* verb, std::wstring& line, size_t& at) {
  if (!text) return false;
  line = text;
  // With no space, at is npos and the verb is the whole line: "open C:\x" against "open" gives
  // true with at 4.
  at = line.find(L' ');
  return line.substr(0, at) == verb;
}

std::vector<CString> BarSeparated(const std::wstring& text) {
  std::vector<CString> pieces;
  size_t start = 0;
  // A trailing bar leaves start equal to size, so one more empty piece is read and dropped before
  // start goes past the end.
  while (start <= text.size()) {
    size_t bar = text.find(L'|', start);
    CString piece = Trim(text.substr(start, bar == std::wstring::npos ? std::wstring::npos : bar - start));
    start = bar == std::wstring::npos ? text.size() + 1 : bar + 1;
    // Empty and whitespace-only pieces are dropped: "a | |b" gives "a" and "b".
    if (!piece.IsEmpty()) pieces.push_back(piece);
  }
  return pieces;
}

OPENFILENAMEW FileRequest(HWND owner, const std::vector<wchar_t>& filter, const wchar_t* title, const wchar_t* folder,
                          wchar_t* file, DWORD room, DWORD flags) {
  OPENFILENAMEW request = {};
  request.lStructSize = sizeof(request);
  request.hwndOwner = owner;
  request.lpstrFilter = filter.data();
  // Index 1 selects the first filter pair.
  request.nFilterIndex = 1;
  request.lpstrFile = file;
  request.nMaxFile = room;
  request.lpstrTitle = title;
  request.lpstrInitialDir = folder;
  request.Flags = flags;
  return request;
}

CString PackagedSourceFilter(const wchar_t* allMasks, const wchar_t* imageMasks, const CStringList& groupFilters,
                             std::initializer_list<const wchar_t*> skipped) {
  CString files = Text(IDS_FILES);
  CString filter;
  // IDS_ALL_SUPPORTED is used as a format string filled in with allMasks.
  filter.Format(Text(IDS_ALL_SUPPORTED), allMasks);
  filter += L"LUMX " + files + L"(*.lumx)|*.lumx|";
  filter += L"LUM " + files + L"(*.lum)|*.lum|";
  filter += L"PDF " + files + L"(*.pdf)|*.pdf|";
  filter += Text(IDS_IMAGE_FILES) + L"(" + imageMasks + L")|" + imageMasks + L"|";
  filter += Text(IDS_TEXT_FILES) + L"(*.txt)|*.txt|";
  for (const CString& entry : groupFilters) {
    bool skip = false;
    for (const wchar_t* mask : skipped)
      if (entry.Find(mask) >= 0) skip = true;
    if (!skip) filter += entry;
  }
  // The closing "||" becomes the double terminator once the string passes through FilterBuffer.
  filter += Text(IDS_ALL_FILES) + L"(*.*)|*.*||";
  return filter;
}

}  // namespace pageui

// Bytes in the ANSI code page, without the terminator: the -1 length makes the count include it,
// hence bytes - 1. Null, empty or a failed conversion gives 0.
int AnsiLength(const wchar_t* text) {
  if (!text || !*text) return 0;
  int bytes = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
  return bytes > 0 ? bytes - 1 : 0;
}
