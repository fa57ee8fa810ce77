/*
 * Reads and writes keys of one section of an INI file through the private-profile functions, using
 * the path and section that Open and SetSection keep. Every text read goes through a 259-character
 * stack buffer, booleans through ReadBoolText, and every write through WriteString, where the
 * read-only check sits.
 */
#include "IniFile.h"

const wchar_t kIniMissing[] = L"pszDefault";

void CIniFile::Open(const wchar_t* path) {
  path_ = path;
  section_ = L"Miscellany";
  DWORD attributes = GetFileAttributesW(path_);
  // Set only when the file exists and has the attribute; a missing file stays writable.
  readOnly_ = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

void CIniFile::ReadString(const wchar_t* key, wchar_t* buffer, int bufferChars) {
  ReadStringDefault(key, buffer, kIniMissing, bufferChars);
}

void CIniFile::ReadStringDefault(const wchar_t* key, wchar_t* buffer, const wchar_t* defaultText,
                                 int bufferChars) {
  if (!buffer || bufferChars <= 0) return;
  wchar_t read[kReadBufferChars] = {};
  GetPrivateProfileStringW(section_, key, defaultText, read, kReadBufferChars, path_);
  // Copies at most the smaller of bufferChars and 259, less one for the NUL: bufferChars 10 keeps
  // 9 characters.
  lstrcpynW(buffer, read, bufferChars < kReadBufferChars ? bufferChars : kReadBufferChars);
}

void CIniFile::ReadCString(const wchar_t* key, CString& text) {
  wchar_t read[kReadBufferChars] = {};
  GetPrivateProfileStringW(section_, key, kIniMissing, read, kReadBufferChars, path_);
  text = read;
}

void CIniFile::ReadInt(const wchar_t* key, int& value) { ReadIntDefault(key, value, 0); }

void CIniFile::ReadIntDefault(const wchar_t* key, int& value, int defaultValue) {
  // The default passes straight to the system call, so ReadInt gives 0 for an absent key.
  value = static_cast<int>(GetPrivateProfileIntW(section_, key, defaultValue, path_));
}

void CIniFile::ReadBool(const wchar_t* key, int& flag) { ReadBoolText(key, flag, L"FALSE"); }

void CIniFile::ReadBoolDefault(const wchar_t* key, int& flag, bool defaultValue) {
  ReadBoolText(key, flag, defaultValue ? L"TRUE" : L"FALSE");
}

void CIniFile::ReadBoolText(const wchar_t* key, int& flag, const wchar_t* defaultText) {
  CString text;
  wchar_t read[kReadBufferChars] = {};
  GetPrivateProfileStringW(section_, key, defaultText, read, kReadBufferChars, path_);
  text = read;
  text.MakeUpper();
  // A missing key reads as the default text, so ReadBool gives 0; a stored "yes" leaves flag as it
  // was.
  if (text == L"TRUE") flag = 1;
  else if (text == L"FALSE") flag = 0;
}

BOOL CIniFile::WriteString(const wchar_t* key, const wchar_t* text) {
  if (readOnly_) return FALSE;
  return WritePrivateProfileStringW(section_, key, text, path_);
}

BOOL CIniFile::WriteInt(const wchar_t* key, int value) {
  CString text;
  text.Format(L"%d", value);
  // Goes through WriteString, so the read-only check applies here too.
  return WriteString(key, text);
}

BOOL CIniFile::WriteBool(const wchar_t* key, bool flag) {
  return WriteString(key, flag ? L"TRUE" : L"FALSE");
}
