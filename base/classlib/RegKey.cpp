/*
 * Wraps one registry key handle for reading string values. Open closes any key held before and
 * keeps the new handle only on success, and both QueryString forms return false without an open
 * key. The buffer form reads straight into the caller's memory; the CString form asks for the size
 * first, then reads into a zeroed vector one character longer.
 */
#include "RegKey.h"

#include <vector>

bool CRegKey::Open(HKEY root, const wchar_t* subKey, REGSAM extraAccess) {
  Close();
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, subKey, 0, KEY_QUERY_VALUE | extraAccess, &key) != ERROR_SUCCESS) return false;
  key_ = key;
  return true;
}

void CRegKey::Close() {
  if (key_) {
    RegCloseKey(key_);
    key_ = nullptr;
  }
}

bool CRegKey::QueryString(const wchar_t* name, wchar_t* buffer, DWORD bufferBytes) const {
  if (!key_ || !buffer || bufferBytes < sizeof(wchar_t)) return false;
  DWORD chars = bufferBytes / sizeof(wchar_t);
  buffer[0] = L'\0';
  DWORD type = 0;
  // With bufferBytes 10, chars is 5 and size offers 8 bytes, so at most four characters land and
  // index 4 stays free. A longer value gives ERROR_MORE_DATA and false.
  DWORD size = (chars - 1) * sizeof(wchar_t);  // keep room for a terminator
  LONG rc = RegQueryValueExW(key_, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
  if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) {
    buffer[0] = L'\0';
    return false;
  }
  // size is the byte count actually written, so size/2 is at most chars-1 and the terminator stays
  // inside the buffer even when the stored text lacked one.
  buffer[size / sizeof(wchar_t)] = L'\0';
  return true;
}

bool CRegKey::QueryString(const wchar_t* name, CString& value) const {
  if (!key_) return false;
  DWORD type = 0;
  DWORD size = 0;
  if (RegQueryValueExW(key_, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return false;
  if (type != REG_SZ && type != REG_EXPAND_SZ) return false;
  // The extra zeroed element ends the text even if the stored value has no terminator; if the
  // value grows between the two reads, the second one fails and false is returned.
  std::vector<wchar_t> text(size / sizeof(wchar_t) + 1, L'\0');
  DWORD bytes = static_cast<DWORD>((text.size() - 1) * sizeof(wchar_t));
  if (RegQueryValueExW(key_, name, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &bytes) != ERROR_SUCCESS)
    return false;
  value = text.data();
  return true;
}
