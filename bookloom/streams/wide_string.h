// CWideString: the length-counted UTF-16 string of the EPUB library.
//
// Strings are values: every change allocates an exact-size buffer, copying
// allocates, and only the process-wide empty buffer is shared. A null text
// and an empty string compare equal. Not synchronised.
#pragma once

#include <cstdint>

class CWideString {
 public:
  CWideString();
  CWideString(const wchar_t* text);  // null or empty: the empty string
  CWideString(const CWideString& other);
  CWideString& operator=(const CWideString& other) { Assign(other); return *this; }
  CWideString& operator=(const wchar_t* text) { Assign(text); return *this; }
  ~CWideString();

  int32_t GetLength() const { return length_; }
  const wchar_t* GetText() const { return text_; }
  operator const wchar_t*() const { return text_; }
  bool IsEmpty() const { return length_ == 0; }

  // Own text pointer: nothing happens; null or empty: emptied; else copied.
  void Assign(const wchar_t* text);
  void Assign(const CWideString& other);
  // A counted, unterminated run of UTF-16 bytes; an odd last byte is
  // dropped, fewer than 2 bytes (or null data) empty the string.
  void Assign(int32_t byteCount, const void* utf16Bytes);

  void Append(const CWideString& other);
  void Append(const wchar_t* text);  // null appends nothing

  // printf-style formatting; the whole result whatever its length.
  void Format(const wchar_t* format, ...);

  CWideString Left(uint32_t n) const;
  CWideString Right(uint32_t n) const;
  CWideString Mid(uint32_t start, uint32_t count) const;

  void Empty();
  // Removes the first min(n, length) code units; returns the new length.
  int32_t DeleteFront(uint32_t n);
  // Index of the last occurrence of `unit`, or -1.
  int32_t ReverseFind(wchar_t unit) const;

  // The auxiliary buffer: owned by the string, never filled by this library.
  void* AuxiliaryBuffer() const { return auxiliary_; }

 private:
  void Release();
  void Adopt(wchar_t* text, int32_t length);
  void CopyFrom(const wchar_t* text, int32_t length);

  int32_t length_;
  wchar_t* text_;
  void* auxiliary_;
};

CWideString ConcatStrings(const CWideString& left, const CWideString& right);
CWideString ConcatStrings(const CWideString& left, const wchar_t* right);
// "#" followed by `id`.
CWideString MakeFragmentRef(const CWideString& id);

bool operator==(const CWideString& a, const CWideString& b);
bool operator==(const CWideString& a, const wchar_t* b);
bool operator!=(const CWideString& a, const CWideString& b);

// Key order of path maps: unsigned comparison of UTF-16 code units.
struct CWideStringLess {
  bool operator()(const CWideString& a, const CWideString& b) const;
};
