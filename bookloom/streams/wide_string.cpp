/*
 * Keeps each string as an exact-size, zero-terminated heap array plus a length, with one static
 * single-unit buffer standing for empty strings. Every change builds the new array first and then
 * hands it to Adopt, which releases the old one, so a source inside the string's own text is read
 * before it is freed. Release is the only place text is deleted, and it skips the shared buffer.
 * The auxiliary pointer is freed by the destructor, Empty and the CWideString overload of Assign,
 * but not by the other changes.
 */
#include "wide_string.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <vector>

namespace {
// Release never deletes this buffer; its single zero unit lets GetText return a terminated string
// for an empty value.
wchar_t g_emptyBuffer[1] = {0};

int32_t TextLength(const wchar_t* text) { return text ? static_cast<int32_t>(wcslen(text)) : 0; }

// Unsigned code-unit comparison, so surrogates sort above the BMP units below them.
int CompareUnits(const wchar_t* a, const wchar_t* b) {
  for (;; ++a, ++b) {
    // Casting each unit to uint16_t makes the order unsigned whatever the signedness of wchar_t;
    // the loop ends at the first difference or at a terminator both strings share.
    uint16_t x = static_cast<uint16_t>(*a), y = static_cast<uint16_t>(*b);
    if (x != y) return x < y ? -1 : 1;
    if (!x) return 0;
  }
}
}  // namespace

CWideString::CWideString() : length_(0), text_(g_emptyBuffer), auxiliary_(nullptr) {}

// Delegating to the default constructor makes text_ the shared buffer first, so the Release inside
// CopyFrom sees a valid pointer.
CWideString::CWideString(const wchar_t* text) : CWideString() { CopyFrom(text, TextLength(text)); }

CWideString::CWideString(const CWideString& other) : CWideString() {
  CopyFrom(other.text_, other.length_);
}

CWideString::~CWideString() {
  Release();
  std::free(auxiliary_);
}

void CWideString::Release() {
  // Only heap arrays are deleted, and resetting to the shared buffer keeps text_ non-null.
  if (text_ != g_emptyBuffer) delete[] text_;
  text_ = g_emptyBuffer;
  length_ = 0;
}

void CWideString::Adopt(wchar_t* text, int32_t length) {
  Release();
  text_ = text;
  length_ = length;
}

void CWideString::CopyFrom(const wchar_t* text, int32_t length) {
  // A null source or a non-positive length yields the empty string without allocating.
  if (!text || length <= 0) {
    Release();
    return;
  }
  wchar_t* copy = new wchar_t[length + 1];
  std::memcpy(copy, text, length * sizeof(wchar_t));
  copy[length] = 0;
  Adopt(copy, length);
}

void CWideString::Assign(const wchar_t* text) {
  // The string's own pointer returns at once and leaves the buffer unchanged.
  if (text == text_) return;
  CopyFrom(text, TextLength(text));
}

void CWideString::Assign(const CWideString& other) {
  if (other.text_ == text_) return;
  // Unlike the pointer overload, this overload also drops the auxiliary buffer.
  std::free(auxiliary_);
  auxiliary_ = nullptr;
  CopyFrom(other.text_, other.length_);
}

void CWideString::Assign(int32_t byteCount, const void* utf16Bytes) {
  if (!utf16Bytes || byteCount < 2) {
    Empty();
    return;
  }
  // The byte count is halved and rounded down, so 5 bytes give 2 units; the array is zero-filled,
  // which makes its last element the terminator.
  int32_t length = byteCount / 2;
  wchar_t* copy = new wchar_t[length + 1]();
  std::memcpy(copy, utf16Bytes, length * sizeof(wchar_t));
  Adopt(copy, length);
}

void CWideString::Append(const wchar_t* text) {
  int32_t extra = TextLength(text);
  if (extra == 0) return;
  // The joined array is filled from the old text_ before Adopt frees it, so appending text that
  // lies inside this string reads live memory.
  int32_t length = length_ + extra;
  wchar_t* joined = new wchar_t[length + 1];
  std::memcpy(joined, text_, length_ * sizeof(wchar_t));
  std::memcpy(joined + length_, text, extra * sizeof(wchar_t));
  joined[length] = 0;
  Adopt(joined, length);
}

void CWideString::Append(const CWideString& other) {
  if (&other == this) {
    CWideString copy(other);
    Append(copy.text_);
  } else {
    Append(other.text_);
  }
}

void CWideString::Format(const wchar_t* format, ...) {
  if (!format) {
    Empty();
    return;
  }
  // Texts from books reach the arguments, so the result is measured first
  // and formatted into a buffer of that size, never cut or left unterminated.
  va_list args;
  va_start(args, format);
  va_list measure;
  va_copy(measure, args);
  // _vscwprintf counts units without the terminator. The measuring call uses a copy of the
  // argument list because reading a list consumes it, which leaves args for the real call.
  int needed = _vscwprintf(format, measure);
  va_end(measure);
  if (needed <= 0) {
    va_end(args);
    Empty();
    return;
  }
  wchar_t* result = new wchar_t[needed + 1];
  int written = _vsnwprintf(result, needed + 1, format, args);
  va_end(args);
  // The written count is clamped into 0..needed so the terminator always lands inside the buffer;
  // a zero-length result frees the buffer and empties the string.
  if (written < 0) written = 0;
  if (written > needed) written = needed;
  result[written] = 0;
  if (written == 0) {
    delete[] result;
    Empty();
    return;
  }
  Adopt(result, written);
}

CWideString CWideString::Left(uint32_t n) const {
  // A count at or beyond the length returns a copy of the whole string.
  if (n >= static_cast<uint32_t>(length_)) return *this;
  CWideString out;
  out.CopyFrom(text_, static_cast<int32_t>(n));
  return out;
}

CWideString CWideString::Right(uint32_t n) const {
  if (n >= static_cast<uint32_t>(length_)) return *this;
  CWideString out;
  // Right starts length - n units in: for "abcde" and 2 that is text_ + 3, giving "de".
  out.CopyFrom(text_ + (length_ - n), static_cast<int32_t>(n));
  return out;
}

CWideString CWideString::Mid(uint32_t start, uint32_t count) const {
  CWideString out;
  if (count == 0 || start >= static_cast<uint32_t>(length_)) return out;
  // The count is clipped to the units left after start, so Mid(3, 10) of "abcde" keeps 2.
  uint32_t room = static_cast<uint32_t>(length_) - start;
  if (count > room) count = room;
  out.CopyFrom(text_ + start, static_cast<int32_t>(count));
  return out;
}

void CWideString::Empty() {
  Release();
  std::free(auxiliary_);
  auxiliary_ = nullptr;
}

int32_t CWideString::DeleteFront(uint32_t n) {
  if (length_ == 0) return 0;
  int32_t remove = n >= static_cast<uint32_t>(length_) ? length_ : static_cast<int32_t>(n);
  int32_t length = length_ - remove;
  wchar_t* rest = new wchar_t[length + 1];
  // The tail is copied before Adopt frees the old text. Removing everything leaves a fresh
  // one-unit heap array of length 0, not the shared buffer.
  std::memcpy(rest, text_ + remove, length * sizeof(wchar_t));
  rest[length] = 0;
  Adopt(rest, length);
  return length;
}

int32_t CWideString::ReverseFind(wchar_t unit) const {
  // The scan runs from the end, so the first hit is the last occurrence.
  for (int32_t i = length_ - 1; i >= 0; --i)
    if (text_[i] == unit) return i;
  return -1;
}

CWideString ConcatStrings(const CWideString& left, const CWideString& right) {
  CWideString out(left);
  out.Append(right);
  return out;
}

CWideString ConcatStrings(const CWideString& left, const wchar_t* right) {
  CWideString out(left);
  out.Append(right);
  return out;
}

CWideString MakeFragmentRef(const CWideString& id) { return ConcatStrings(CWideString(L"#"), id); }

bool operator==(const CWideString& a, const CWideString& b) {
  // The empty checks come first, so any two empty values are equal and a null text never reaches
  // CompareUnits.
  if (a.IsEmpty() || b.IsEmpty()) return a.IsEmpty() && b.IsEmpty();
  return CompareUnits(a.GetText(), b.GetText()) == 0;
}

bool operator==(const CWideString& a, const wchar_t* b) {
  bool bEmpty = !b || !*b;
  if (a.IsEmpty() || bEmpty) return a.IsEmpty() && bEmpty;
  return CompareUnits(a.GetText(), b) == 0;
}

bool operator!=(const CWideString& a, const CWideString& b) { return !(a == b); }

bool CWideStringLess::operator()(const CWideString& a, const CWideString& b) const {
  // GetText is never null, since empty strings point at the shared buffer, and its zero sorts
  // before any other unit.
  return CompareUnits(a.GetText(), b.GetText()) < 0;
}
