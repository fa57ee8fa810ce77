/*
 * Storage for CXmlWideString. Every change goes through Assign, which first releases the old text
 * and any cached UTF-8 copy and then takes a new heap copy. Release returns the string to the
 * shared empty text.
 */
#include "XmlWideString.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cwchar>

namespace {
wchar_t kEmptyText[1] = {L'\0'};
}

CXmlWideString::CXmlWideString(const wchar_t* text) : text_(kEmptyText) {
  if (text) Assign(text, static_cast<int32_t>(std::wcslen(text)));
}

CXmlWideString::CXmlWideString(const CXmlWideString& other) : text_(kEmptyText) {
  Assign(other.text_, other.length_);
}

CXmlWideString& CXmlWideString::operator=(const CXmlWideString& other) {
  // Assign releases first, so copying a string onto itself would free the source before reading
  // it.
  if (this != &other) Assign(other.text_, other.length_);
  return *this;
}

CXmlWideString& CXmlWideString::operator=(const wchar_t* text) {
  // The text is copied first because it may point into this string's own buffer, which Assign
  // frees.
  CXmlWideString copy(text);
  return *this = copy;
}

void CXmlWideString::Release() {
  FreeUtf8();
  // Only non-empty strings own their text; the shared empty text must never be deleted.
  if (length_) delete[] text_;
  text_ = kEmptyText;
  length_ = 0;
}

void CXmlWideString::Assign(const wchar_t* text, int32_t length) {
  Release();
  if (length <= 0) return;
  text_ = new wchar_t[length + 1];
  std::memcpy(text_, text, length * sizeof(wchar_t));
  text_[length] = L'\0';
  length_ = length;
}

void CXmlWideString::Format(const wchar_t* format, ...) {
  wchar_t buffer[kFormatChars] = {};
  va_list args;
  va_start(args, format);
  // The buffer is zeroed and at most kFormatChars - 1 units are written, so the last unit always
  // stays a terminator. A 2000-unit argument therefore leaves 1023 units.
  _vsnwprintf(buffer, kFormatChars - 1, format, args);
  va_end(args);
  Assign(buffer, static_cast<int32_t>(std::wcslen(buffer)));
}

void CXmlWideString::FreeUtf8() {
  delete[] utf8_;
  utf8_ = nullptr;
}

const char* CXmlWideString::ToUtf8() {
  FreeUtf8();
  if (length_ == 0) return nullptr;
  // The first call only measures and the second fills the buffer. Passing length_ keeps the
  // terminator out of the conversion, so it is added by hand.
  int bytes = WideCharToMultiByte(CP_UTF8, 0, text_, length_, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return nullptr;
  utf8_ = new char[bytes + 1];
  WideCharToMultiByte(CP_UTF8, 0, text_, length_, utf8_, bytes, nullptr, nullptr);
  utf8_[bytes] = '\0';
  return utf8_;
}
