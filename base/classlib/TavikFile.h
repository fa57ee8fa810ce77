// CFile: one open file handle, closed when the object goes.
#pragma once

#include <windows.h>

class CFile {
 public:
  enum OpenFlags : unsigned {
    modeRead = 0x0000,
    modeWrite = 0x0001,
    modeReadWrite = 0x0002,
    shareExclusive = 0x0010,
    shareDenyWrite = 0x0020,
    shareDenyNone = 0x0040,
    modeCreate = 0x1000,     // create, truncating an existing file
    modeNoTruncate = 0x2000  // with modeCreate: open an existing file as it is
  };

  CFile() = default;
  ~CFile() { Close(); }
  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;

  // False (with GetLastError set by the system) when the file cannot be opened.
  bool Open(const wchar_t* path, unsigned flags);
  void Close();
  bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE Handle() const { return handle_; }

  // Bytes read; 0 at the end or on failure.
  DWORD Read(void* buffer, DWORD count);
  bool Write(const void* data, DWORD count);
  // -1 when not open or the size cannot be read.
  LONGLONG GetLength() const;
  bool SeekToEnd();

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};
