// CString: the growable wide (UTF-16) string of the class layer.
// Indexes and lengths count UTF-16 units. A null text is taken as empty.
#pragma once

#include <windows.h>

#include <string>

class CString {
 public:
  CString() = default;
  CString(const wchar_t* text) : s_(text ? text : L"") {}
  CString(const std::wstring& text) : s_(text) {}

  int GetLength() const { return static_cast<int>(s_.size()); }
  bool IsEmpty() const { return s_.empty(); }
  void Empty() { s_.clear(); }
  const wchar_t* GetString() const { return s_.c_str(); }
  operator const wchar_t*() const { return s_.c_str(); }
  const std::wstring& Str() const { return s_; }
  wchar_t GetAt(int index) const { return s_[index]; }

  CString& operator=(const wchar_t* text) { s_ = text ? text : L""; return *this; }
  CString& operator+=(const wchar_t* text) { if (text) s_ += text; return *this; }
  CString& operator+=(const CString& other) { s_ += other.s_; return *this; }
  CString& operator+=(wchar_t ch) { s_ += ch; return *this; }
  friend CString operator+(const CString& a, const wchar_t* b) { CString r(a); r += b; return r; }
  friend CString operator+(const wchar_t* a, const CString& b) { CString r(a); r += b; return r; }
  friend CString operator+(const CString& a, const CString& b) { CString r(a); r += b; return r; }
  friend bool operator==(const CString& a, const wchar_t* b) { return a.s_ == (b ? b : L""); }
  friend bool operator==(const CString& a, const CString& b) { return a.s_ == b.s_; }
  friend bool operator!=(const CString& a, const wchar_t* b) { return !(a == b); }
  friend bool operator!=(const CString& a, const CString& b) { return !(a == b); }

  int Compare(const wchar_t* text) const { return s_.compare(text ? text : L""); }
  int CompareNoCase(const wchar_t* text) const;  // ordinal, after upper-casing
  int Find(const wchar_t* text, int start = 0) const;
  int Find(wchar_t ch, int start = 0) const;
  int ReverseFind(wchar_t ch) const;  // -1 when absent
  CString Left(int count) const;
  CString Mid(int first) const;
  CString Mid(int first, int count) const;
  CString& MakeUpper();
  CString& TrimRight();  // trailing blanks, tabs and line ends

  // printf-style formatting with wide arguments ("%s" takes a wide text).
  void Format(const wchar_t* format, ...);
  // Loads a string-table entry from the resource module; false (and an empty
  // string) when the entry does not exist.
  bool LoadString(UINT id);

 private:
  std::wstring s_;
};
