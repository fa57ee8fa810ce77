/*
 * Implements the codec's buffered file stream over a C FILE. Reads go through buffer_, a window of
 * up to kBufferSize bytes whose first byte sits at file offset base_ and which is refilled from
 * nextRead_; writes go straight to the FILE. lastOperation_ records whether the last access was a
 * write. Switching from reading to writing, or back, reloads the stream (flushing first when
 * leaving writes), which measures size_ and returns both the window and the FILE to offset 0.
 */
#include "codec_file_stream.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {
[[noreturn]] void ThrowOpen() { throw std::runtime_error("CFileStream -- Cannot open file!"); }
}  // namespace

CFileStream::CFileStream(const wchar_t* path, bool readOnly) : readOnly_(readOnly) {
  if (!path || !*path) ThrowOpen();
  // Copied before the file opens: running out of memory here must not
  // leave the file open, with no destructor to close it.
  path_ = path;
  if (readOnly) {
    file_ = _wfopen(path, L"rb");
  } else {
    file_ = _wfopen(path, L"r+b");
    // An existing writable file is opened without truncation; only when that fails is it created
    // empty with "w+b".
    if (!file_) file_ = _wfopen(path, L"w+b");
  }
  if (!file_) ThrowOpen();
  Reload();
}

CFileStream::~CFileStream() {
  if (file_) std::fclose(file_);
}

int CFileStream::Reset() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  if (readOnly_) {
    // Nothing truncates a read-only file: it is reopened as it is.
    file_ = _wfopen(path_.c_str(), L"rb");
    if (!file_) return 1;
    Reload();
    return 0;
  }
  // Opening with "w" truncates the file to zero bytes; that handle is closed and the file reopened
  // "r+b" for binary reads and writes.
  FILE* truncating = _wfopen(path_.c_str(), L"w");
  if (!truncating) return 1;
  std::fclose(truncating);
  file_ = _wfopen(path_.c_str(), L"r+b");
  if (!file_) return 1;
  size_ = nextRead_ = base_ = lastOperation_ = 0;
  EmptyBuffer();
  return 0;
}

void CFileStream::Reload() {
  EmptyBuffer();
  base_ = nextRead_ = lastOperation_ = 0;
  if (!file_) {
    size_ = 0;
    return;
  }
  std::fseek(file_, 0, SEEK_END);
  long size = std::ftell(file_);
  size_ = size < 0 ? 0 : static_cast<int32_t>(size);
  Refill();
  // Refill primes the window with the file's first bytes and moves the FILE past them, so this
  // seek puts it back at 0 for writes.
  std::fseek(file_, 0, SEEK_SET);
}

void CFileStream::Discard() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  _wremove(path_.c_str());
  // The object must come from new, and nothing may use it after Discard returns.
  delete this;
}

bool CFileStream::Refill() {
  // base_ moves past the window just consumed, so it stays the file offset of buffer_[0].
  base_ += static_cast<int32_t>(end_ - buffer_);
  EmptyBuffer();
  if (!file_) return false;
  // A full buffer unless less remains: with size_ 2500 and base_ 2048, 2500 - 1024 is below 2048,
  // so 452 bytes are read.
  int32_t amount = (size_ < 0 || size_ - kBufferSize >= base_) ? kBufferSize : size_ - base_;
  if (amount <= 0) return false;
  std::fseek(file_, nextRead_, SEEK_SET);
  size_t got = std::fread(buffer_, 1, static_cast<size_t>(amount), file_);
  nextRead_ = static_cast<int32_t>(std::ftell(file_));
  end_ = buffer_ + got;
  return got > 0;
}

void CFileStream::AfterWrite() {
  if (lastOperation_ == 1) {
    if (file_) std::fflush(file_);
    Reload();
  }
}

int32_t CFileStream::GetSize() {
  if (lastOperation_ == 1 && file_) std::fflush(file_);
  if (lastOperation_ != 0) Reload();
  return size_;
}

bool CFileStream::IsEof() {
  // True once the window is used up and fewer than kBufferSize bytes of the file lie at or after
  // base_.
  return cursor_ >= end_ && size_ - kBufferSize < base_;
}

int CFileStream::ReadByte(uint8_t* value) {
  AfterWrite();
  if (cursor_ >= end_ && !Refill()) {
    *value = 0xFF;
    return 0;
  }
  *value = *cursor_++;
  return 0;
}

int CFileStream::PeekByte(uint8_t* value) {
  AfterWrite();
  if (cursor_ >= end_ && !Refill()) {
    *value = 0xFF;
    return 0;
  }
  *value = *cursor_;
  return 0;
}

int CFileStream::Read(void* buffer, int32_t length, int32_t* count) {
  AfterWrite();
  if (count) *count = 0;
  if (!buffer || length < 0) return 1;
  auto* out = static_cast<uint8_t*>(buffer);
  int32_t delivered = 0;
  while (delivered < length) {
    if (cursor_ >= end_ && length - delivered >= kBufferSize && file_) {
      // A large request bypasses the buffer: the file is read straight into it.
      base_ += static_cast<int32_t>(end_ - buffer_);
      EmptyBuffer();
      int64_t want = length - delivered;
      // Never asks for more than lies past base_: 3000 bytes wanted at base_ 1024 of a 2500-byte
      // file reads 1476.
      if (size_ >= 0) want = std::min<int64_t>(want, static_cast<int64_t>(size_) - base_);
      if (want > 0) {
        std::fseek(file_, nextRead_, SEEK_SET);
        size_t got = std::fread(out + delivered, 1, static_cast<size_t>(want), file_);
        nextRead_ = static_cast<int32_t>(std::ftell(file_));
        base_ += static_cast<int32_t>(got);
        delivered += static_cast<int32_t>(got);
        // When nothing came back the loop falls through to Refill, which also finds nothing and
        // returns 1 with the partial count.
        if (got > 0) continue;
      }
    }
    if (cursor_ >= end_ && !Refill()) {
      if (count) *count = delivered;
      return 1;
    }
    int32_t take = static_cast<int32_t>(std::min<ptrdiff_t>(end_ - cursor_, length - delivered));
    std::memcpy(out + delivered, cursor_, static_cast<size_t>(take));
    cursor_ += take;
    delivered += take;
  }
  if (count) *count = delivered;
  return 0;
}

int CFileStream::WriteByte(uint8_t value) {
  if (lastOperation_ != 1) {
    Reload();
    lastOperation_ = 1;
  }
  if (!file_ || std::fputc(value, file_) == EOF) return 1;
  // Each byte re-measures the file's end and returns to the write position, keeping size_ current
  // while writing.
  long at = std::ftell(file_);
  std::fseek(file_, 0, SEEK_END);
  size_ = static_cast<int32_t>(std::ftell(file_));
  std::fseek(file_, at, SEEK_SET);
  return 0;
}

int CFileStream::Write(const void* data, int32_t length) {
  if (lastOperation_ != 1) {
    Reload();
    lastOperation_ = 1;
  }
  if (length == 0) return 0;
  if (!file_ || !data || length < 0) return 1;
  size_t written = std::fwrite(data, 1, static_cast<size_t>(length), file_);
  return written < static_cast<size_t>(length) ? 1 : 0;
}

int CFileStream::Flush() {
  if (file_) std::fflush(file_);
  return 0;
}

int32_t CFileStream::Tell() {
  // While writing, the FILE's own position counts; while reading, the window's base plus the
  // cursor's distance into it.
  if (lastOperation_ != 0) return file_ ? static_cast<int32_t>(std::ftell(file_)) : -1;
  return base_ + static_cast<int32_t>(cursor_ - buffer_);
}

int CFileStream::Seek(int32_t offset, int origin) {
  int64_t target;
  switch (origin) {
    case 0:
      target = offset;
      if (target < 0) return 1;
      break;
    case 1:
      target = static_cast<int64_t>(offset) + Tell();
      // From the current position the target stops at size_; from the end it stops at 0.
      if (target > size_) target = size_;
      if (target < 0) return 1;
      break;
    case 2:
      target = static_cast<int64_t>(offset) + size_;
      if (target < 0) target = 0;
      break;
    default:
      return 1;
  }
  if (target > INT32_MAX) return 1;
  if (file_) std::fseek(file_, static_cast<long>(target), SEEK_SET);
  base_ = nextRead_ = static_cast<int32_t>(target);
  EmptyBuffer();
  return 0;
}

int CFileStream::Skip() {
  if (cursor_ >= end_ && !Refill()) return 1;
  ++cursor_;
  return 0;
}
