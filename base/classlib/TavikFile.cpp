/*
 * Maps the OpenFlags bits onto CreateFileW's access, sharing and creation arguments and wraps the
 * one resulting handle. Every I/O call checks IsOpen first and reports failure as 0, false or -1
 * instead of using an invalid handle.
 */
#include "TavikFile.h"

bool CFile::Open(const wchar_t* path, unsigned flags) {
  Close();
  DWORD access = GENERIC_READ;
  // The checks run in order, so modeReadWrite wins when both write bits are set; with neither,
  // modeRead (zero) leaves plain read access.
  if (flags & modeWrite) access = GENERIC_WRITE;
  if (flags & modeReadWrite) access = GENERIC_READ | GENERIC_WRITE;
  DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
  if (flags & shareExclusive) share = 0;
  // Tested after shareExclusive, so giving both ends up sharing reads; shareDenyNone needs no test
  // because it matches the default.
  if (flags & shareDenyWrite) share = FILE_SHARE_READ;
  DWORD disposition = OPEN_EXISTING;
  // Without modeCreate the file must exist; with it, modeNoTruncate keeps existing contents
  // (OPEN_ALWAYS) instead of emptying them (CREATE_ALWAYS).
  if (flags & modeCreate) disposition = (flags & modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;
  handle_ = CreateFileW(path, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  return handle_ != INVALID_HANDLE_VALUE;
}

void CFile::Close() {
  if (handle_ != INVALID_HANDLE_VALUE) {
    CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }
}

DWORD CFile::Read(void* buffer, DWORD count) {
  DWORD done = 0;
  if (!IsOpen() || !ReadFile(handle_, buffer, count, &done, nullptr)) return 0;
  return done;
}

bool CFile::Write(const void* data, DWORD count) {
  DWORD done = 0;
  // A partial write, where done is less than count, counts as failure.
  return IsOpen() && WriteFile(handle_, data, count, &done, nullptr) && done == count;
}

LONGLONG CFile::GetLength() const {
  LARGE_INTEGER size;
  if (!IsOpen() || !GetFileSizeEx(handle_, &size)) return -1;
  return size.QuadPart;
}

bool CFile::SeekToEnd() {
  LARGE_INTEGER zero = {};
  return IsOpen() && SetFilePointerEx(handle_, zero, nullptr, FILE_END);
}
