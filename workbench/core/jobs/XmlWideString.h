// CXmlWideString: a text of the job-file writer. UTF-16 with a length in code
// units; an empty string shares one static empty text. ToUtf8 makes a UTF-8
// copy owned by the string (valid until the next conversion or release).
#pragma once

#include <cstdint>

class CXmlWideString {
 public:
  static const int kFormatChars = 1024;

  CXmlWideString() = default;
  CXmlWideString(const wchar_t* text);  // null or "" gives the empty string
  CXmlWideString(const CXmlWideString& other);
  CXmlWideString& operator=(const CXmlWideString& other);
  CXmlWideString& operator=(const wchar_t* text);
  ~CXmlWideString() { Release(); }

  void Release();
  // printf-style into a buffer of kFormatChars characters (cut to fit).
  void Format(const wchar_t* format, ...);

  int32_t Length() const { return length_; }
  bool IsEmpty() const { return length_ == 0; }
  const wchar_t* Text() const { return text_; }
  // Writable units of a non-empty string (the shared empty text is not).
  wchar_t* Buffer() { return length_ ? text_ : nullptr; }

  // UTF-8 copy of exactly Length() units, zero-terminated; null for an empty string.
  const char* ToUtf8();

 private:
  void Assign(const wchar_t* text, int32_t length);
  void FreeUtf8();

  int32_t length_ = 0;
  wchar_t* text_ = const_cast<wchar_t*>(L"");
  char* utf8_ = nullptr;
};
