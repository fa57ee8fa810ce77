/*
 * A stream over a caller's byte buffer with a fixed capacity; it never reallocates. Open sets the
 * access from the mode, then truncates or rewinds. Append mode moves data_ to the old end of the
 * data, so reads, writes and seeks see only the appended region. FoldAppendView, called from Close
 * and the destructor, merges that region back into the whole buffer. Writes can grow size_ up to
 * capacity_ but never past it.
 */
#include "memory_stream.h"

#include <cstring>
#include <new>
#include <stdexcept>

CQorMemoryStream::CQorMemoryStream(void* buffer, int64_t capacity, int64_t size)
    : origin_(static_cast<unsigned char*>(buffer)),
      data_(static_cast<unsigned char*>(buffer)),
      capacity_(capacity),
      size_(size) {
  // These checks establish size_ <= capacity_ from the start; Write preserves it.
  if (!buffer || size < 0 || capacity < size)
    throw std::runtime_error("CQorMemoryStream -- Cannot create stream - Arguments error!");
}

CQorMemoryStream::~CQorMemoryStream() { FoldAppendView(); }

void CQorMemoryStream::FoldAppendView() {
  if (data_ == origin_) return;
  // Example: a 30-byte buffer of capacity 100 is appended with 10 bytes, giving a view of capacity
  // 70 and size 10. Folding restores capacity 100 and size 40, and the stream is left read-only.
  int64_t distance = data_ - origin_;
  capacity_ += distance;
  size_ += distance;
  data_ = origin_;
  position_ = 0;
  openMode_ = 0;
  access_ = QOR_ACCESS_READ;
}

int CQorMemoryStream::Open(int mode) {
  // A bad mode still closes the stream, so a failed Open never leaves an earlier open in effect.
  if (mode < 0 || mode > 5 || !IsAccessSupported(QorAccessOfMode(mode))) {
    Close();
    return QOR_E_BADMODE;
  }
  // Closing first folds any earlier append view, so size_ covers the whole buffer before a new
  // view is cut.
  Close();
  if (mode == QOR_MODE_CLOSE) return QOR_OK;
  if (mode == QOR_MODE_APPEND && size_ > 0) {
    data_ += size_;
    capacity_ -= size_;
    size_ = 0;
  }
  openMode_ = mode;
  access_ = QorAccessOfMode(mode);
  open_ = true;
  // open_ and access_ are set before this call because Truncate refuses a closed or read-only
  // stream.
  int r = (mode == QOR_MODE_WRITE || mode == QOR_MODE_CREATE) ? Truncate() : Rewind();
  if (r != QOR_OK) Close();
  return r;
}

int CQorMemoryStream::Close() {
  open_ = false;
  FoldAppendView();
  return QOR_OK;
}

int CQorMemoryStream::Truncate() {
  if (!open_) return QOR_E_NOTOPEN;
  if (access_ == QOR_ACCESS_READ) return QOR_E_NOTWRITABLE;
  size_ = 0;
  return Rewind();
}

int CQorMemoryStream::PeekByte(int* value) {
  if (!open_) return QOR_E_NOTOPEN;
  if (access_ == QOR_ACCESS_WRITE) return QOR_E_NOTREADABLE;
  if (!value) return QOR_E_BADARG;
  *value = position_ < size_ ? data_[position_] : -1;
  return QOR_OK;
}

int CQorMemoryStream::Read(void* buffer, int64_t count, int64_t* countRead) {
  if (countRead) *countRead = 0;
  if (!open_) return QOR_E_NOTOPEN;
  if (access_ == QOR_ACCESS_WRITE) return QOR_E_NOTREADABLE;
  if (!buffer || count < 0) return QOR_E_FAIL;
  int64_t n = size_ - position_;
  if (n > count) n = count;
  // If position_ is at or past size_, n is clamped to zero, and the call reports 0 bytes read with
  // QOR_OK.
  if (n < 0) n = 0;
  if (n) std::memcpy(buffer, data_ + position_, static_cast<size_t>(n));
  position_ += n;
  if (countRead) *countRead = n;
  return QOR_OK;
}

int CQorMemoryStream::Write(const void* buffer, int64_t count) {
  if (!open_) return QOR_E_NOTOPEN;
  if (access_ == QOR_ACCESS_READ) return QOR_E_NOTWRITABLE;
  if (!buffer || count < 0) return QOR_E_FAIL;
  if (count == 0) return QOR_OK;
  // The comparison is written as capacity_ - position_ so that count + position_ is never formed.
  // A write that does not fit whole is refused and nothing is copied.
  if (count > capacity_ - position_) return QOR_E_FAIL;
  std::memcpy(data_ + position_, buffer, static_cast<size_t>(count));
  position_ += count;
  // A write after a backward seek overwrites bytes without shrinking size_.
  if (position_ > size_) size_ = position_;
  return QOR_OK;
}

int CQorMemoryStream::Flush() {
  if (!open_) return QOR_E_NOTOPEN;
  if (access_ == QOR_ACCESS_READ) return QOR_E_NOTWRITABLE;
  return QOR_OK;
}

int CQorMemoryStream::Seek(int64_t offset, int origin) {
  if (!open_) return QOR_E_NOTOPEN;
  return QorSeekTarget(offset, origin, 0, position_, size_, 0, size_, &position_);
}

IQorStream* CQorMemoryStream::Clone() {
  try {
    // Any exception, from the constructor's checks or from new, becomes nullptr.
    return new CQorMemoryStream(data_, capacity_, size_);
  } catch (...) {
    return nullptr;
  }
}
