// The sequential reader of the printed PostScript file.
#pragma once

#include <windows.h>

namespace officeprint {

class CFileMapping {
 public:
  CFileMapping() = default;
  ~CFileMapping();
  CFileMapping(const CFileMapping&) = delete;
  CFileMapping& operator=(const CFileMapping&) = delete;

  // Opens the file for reading, shared with nobody; false when it cannot.
  bool Open(const char* path);
  // Copies the next bytes, at most *size and at most all that are left;
  // *size becomes the count. Returns 1 when the end has been reached.
  int Read(char* buffer, int* size);

 private:
  HANDLE file_ = INVALID_HANDLE_VALUE;
  long long length_ = 0;
  long long position_ = 0;
};

}  // namespace officeprint
