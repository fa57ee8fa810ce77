#include "printed_file.h"

#include "input_plugin.h"

namespace officeprint {

CFileMapping::~CFileMapping() {
  if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
}

bool CFileMapping::Open(const char* path) {
  file_ = CreateFileA(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file_ == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file_, &size)) return false;
  length_ = size.QuadPart;
  return true;
}

int CFileMapping::Read(char* buffer, int* size) {
  long long want = *size < 0 ? 0 : *size;
  if (position_ + want > length_) want = position_ < length_ ? length_ - position_ : 0;
  DWORD got = 0;
  LARGE_INTEGER at;
  at.QuadPart = position_;
  if (want > 0 && (!SetFilePointerEx(file_, at, nullptr, FILE_BEGIN) ||
                   !ReadFile(file_, buffer, static_cast<DWORD>(want), &got, nullptr) || got == 0)) {
    // A read that fails would return "more to come" with no data for ever:
    // the host is told the document failed instead.
    *size = 0;
    return kPullFailed;
  }
  *size = static_cast<int>(got);
  position_ += got;
  return position_ >= length_ ? 1 : 0;
}

}  // namespace officeprint
