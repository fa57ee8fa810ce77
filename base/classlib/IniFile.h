// CIniFile: the one INI-file class of the workbench, a thin layer over the
// system's private-profile functions. One object per use; it keeps the file
// path, the current section and whether the file is read-only.
//
// Contract:
//  - Open stores the path, selects the section "Miscellany" and notes the
//    read-only flag (the file exists and carries the read-only attribute).
//    Opening never fails: a missing file reads as all defaults and is created
//    by the first write.
//  - Text reads use a 259-character buffer; the default "pszDefault"
//    (kIniMissing) marks a missing key. A caller's buffer shorter than that
//    keeps at most its size less one character.
//  - Booleans are stored as "TRUE" and "FALSE" and read without regard to
//    case; any other text leaves the caller's flag unchanged.
//  - On a read-only file every write is skipped and returns 0.
#pragma once

#include <windows.h>

#include "TavikString.h"

extern const wchar_t kIniMissing[];  // "pszDefault"

class CIniFile {
 public:
  static const int kReadBufferChars = 259;

  void Open(const wchar_t* path);
  void SetSection(const wchar_t* name) { section_ = name; }

  const CString& GetPath() const { return path_; }
  const CString& GetSection() const { return section_; }
  bool IsReadOnly() const { return readOnly_; }

  void ReadString(const wchar_t* key, wchar_t* buffer, int bufferChars = kReadBufferChars);
  void ReadStringDefault(const wchar_t* key, wchar_t* buffer, const wchar_t* defaultText,
                         int bufferChars = kReadBufferChars);
  void ReadCString(const wchar_t* key, CString& text);  // at most 258 characters
  void ReadInt(const wchar_t* key, int& value);
  void ReadIntDefault(const wchar_t* key, int& value, int defaultValue);
  void ReadBool(const wchar_t* key, int& flag);
  void ReadBoolDefault(const wchar_t* key, int& flag, bool defaultValue);

  BOOL WriteString(const wchar_t* key, const wchar_t* text);
  BOOL WriteInt(const wchar_t* key, int value);
  BOOL WriteBool(const wchar_t* key, bool flag);

 private:
  void ReadBoolText(const wchar_t* key, int& flag, const wchar_t* defaultText);

  CString path_;
  CString section_;
  bool readOnly_ = false;
};
