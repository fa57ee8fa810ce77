/*
 * Implements the out-of-line CString operations on the wrapped std::wstring, turning npos into -1
 * and clamping out-of-range indexes instead of throwing. Case-insensitive comparison upper-cases
 * copies with CharUpperBuffW, Format measures before it writes, and LoadString reads from whatever
 * module TavikGetResourceHandle reports.
 */
#include "TavikString.h"

#include <cstdarg>
#include <cwchar>

#include "ResourceHandle.h"

int CString::CompareNoCase(const wchar_t* text) const {
  // Copies are upper-cased so neither operand changes; the order is then plain code-unit order of
  // the upper-case forms.
  CString a(*this), b(text);
  a.MakeUpper();
  b.MakeUpper();
  return a.Compare(b);
}

int CString::Find(const wchar_t* text, int start) const {
  // start equal to the length is allowed: an empty search text matches there, anything else gives
  // -1.
  if (start < 0 || start > GetLength()) return -1;
  size_t pos = s_.find(text ? text : L"", static_cast<size_t>(start));
  return pos == std::wstring::npos ? -1 : static_cast<int>(pos);
}

int CString::Find(wchar_t ch, int start) const {
  if (start < 0 || start > GetLength()) return -1;
  size_t pos = s_.find(ch, static_cast<size_t>(start));
  return pos == std::wstring::npos ? -1 : static_cast<int>(pos);
}

int CString::ReverseFind(wchar_t ch) const {
  size_t pos = s_.rfind(ch);
  return pos == std::wstring::npos ? -1 : static_cast<int>(pos);
}

CString CString::Left(int count) const {
  if (count <= 0) return CString();
  // substr stops at the end, so Left(10) of a three-unit string returns all three units.
  return CString(s_.substr(0, static_cast<size_t>(count)));
}

CString CString::Mid(int first) const {
  if (first < 0) first = 0;
  if (first >= GetLength()) return CString();
  return CString(s_.substr(static_cast<size_t>(first)));
}

CString CString::Mid(int first, int count) const {
  if (first < 0) first = 0;
  // Same clamping as Mid(first): Mid(-2, 3) of "abcdef" becomes Mid(0, 3), giving "abc"; an
  // overlong count stops at the end.
  if (first >= GetLength() || count <= 0) return CString();
  return CString(s_.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

CString& CString::MakeUpper() {
  if (!s_.empty()) CharUpperBuffW(&s_[0], static_cast<DWORD>(s_.size()));
  return *this;
}

CString& CString::TrimRight() {
  size_t end = s_.find_last_not_of(L" \t\r\n");
  // For "ab \r\n" end is 1 and "ab" remains; for text of blanks only, find_last_not_of gives npos
  // and the erase from 0 empties it.
  s_.erase(end == std::wstring::npos ? 0 : end + 1);
  return *this;
}

void CString::Format(const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  // Measuring consumes a va_list, so it runs on a copy and keeps args unread for the real write.
  int needed = _vscwprintf(format, copy);
  va_end(copy);
  // An invalid format makes the measure negative, and the result is then empty.
  if (needed < 0) {
    s_.clear();
  } else {
    // needed excludes the terminator; the extra slot lets _vsnwprintf write it, and the resize
    // drops it again.
    s_.assign(static_cast<size_t>(needed) + 1, L'\0');
    _vsnwprintf(&s_[0], s_.size(), format, args);
    s_.resize(static_cast<size_t>(needed));
  }
  va_end(args);
}

bool CString::LoadString(UINT id) {
  const wchar_t* text = nullptr;
  // With a zero buffer size the call hands out the read-only resource text.
  int length = ::LoadStringW(TavikGetResourceHandle(), id, reinterpret_cast<LPWSTR>(&text), 0);
  // A missing entry gives 0. The resource text need not be zero-terminated, so exactly length
  // units are copied.
  if (length <= 0 || !text) {
    s_.clear();
    return false;
  }
  s_.assign(text, static_cast<size_t>(length));
  return true;
}
