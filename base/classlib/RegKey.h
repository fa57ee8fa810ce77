// CRegKey: one open registry key, closed when the object goes. Read only:
// the workbench never writes the registry.
#pragma once

#include <windows.h>

#include "TavikString.h"

class CRegKey {
 public:
  CRegKey() = default;
  ~CRegKey() { Close(); }
  CRegKey(const CRegKey&) = delete;
  CRegKey& operator=(const CRegKey&) = delete;

  // Opens root\subKey with KEY_QUERY_VALUE plus extra access flags (for
  // example a registry view); false when the key cannot be opened.
  bool Open(HKEY root, const wchar_t* subKey, REGSAM extraAccess = 0);
  void Close();
  bool IsOpen() const { return key_ != nullptr; }

  // Reads a string value into a caller buffer of bufferBytes bytes; the
  // result is always zero-terminated within the buffer. False when the value
  // is missing, not a string, or does not fit.
  bool QueryString(const wchar_t* name, wchar_t* buffer, DWORD bufferBytes) const;
  bool QueryString(const wchar_t* name, CString& value) const;

 private:
  HKEY key_ = nullptr;
};
