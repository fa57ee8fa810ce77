/*
 * Holds the stream in separately allocated chunks. The position is (index_, offset_), size_ is the
 * total number of bytes written, used_ is the fill of the last chunk, and base_ is where an append
 * opening's view begins. Write fills chunks and adds new ones with doubled capacity, while Read,
 * Seek and SkipByte walk the same list. Absolute turns the position into a byte count by adding up
 * the earlier chunks' capacities, which holds because every chunk but the last is full. Only
 * Truncate (on write or create openings) and destruction free the data; Close keeps it.
 */
#include "dynamic_memory_stream.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace {
constexpr int32_t kFirstChunk = 1024;
constexpr int32_t kLargestChunk = 65536;
}  // namespace

CQorDynamicMemoryStream::~CQorDynamicMemoryStream() { FreeChunks(); }

void CQorDynamicMemoryStream::FreeChunks() {
  for (Chunk& c : chunks_) delete[] c.bytes;
  chunks_.clear();
  size_ = 0;
  index_ = 0;
  offset_ = 0;
  used_ = 0;
}

bool CQorDynamicMemoryStream::AddChunk() {
  // Capacities run 1024, 2048, 4096 and so on up to 65536, then stay at 65536.
  int32_t capacity =
      chunks_.empty() ? kFirstChunk : std::min(chunks_.back().capacity * 2, kLargestChunk);
  unsigned char* bytes = new (std::nothrow) unsigned char[capacity];
  if (!bytes) return false;
  chunks_.push_back({bytes, capacity});
  // used_ describes only the last chunk, so a new chunk starts it at zero.
  used_ = 0;
  return true;
}

std::vector<int32_t> CQorDynamicMemoryStream::ChunkCapacities() const {
  std::vector<int32_t> caps;
  for (const Chunk& c : chunks_) caps.push_back(c.capacity);
  return caps;
}

// For example, index_ 2 and offset_ 10 give 1024 + 2048 + 10 = 3082.
int64_t CQorDynamicMemoryStream::Absolute() const {
  int64_t abs = offset_;
  for (size_t i = 0; i < index_ && i < chunks_.size(); ++i) abs += chunks_[i].capacity;
  return abs;
}

int CQorDynamicMemoryStream::Open(int mode) {
  if (mode < 0 || mode > 5 || !IsAccessSupported(QorAccessOfMode(mode))) {
    Close();
    return QOR_E_BADMODE;
  }
  Close();
  if (mode == QOR_MODE_CLOSE) return QOR_OK;
  // This comes after Close, which zeroes base_; positions are then counted from the old end.
  if (mode == QOR_MODE_APPEND) base_ = size_;
  openMode_ = mode;
  access_ = QorAccessOfMode(mode);
  open_ = true;
  // Write and create openings drop the stored data; the other modes keep it and rewind.
  int r = (mode == QOR_MODE_WRITE || mode == QOR_MODE_CREATE) ? Truncate() : Rewind();
  if (r != QOR_OK) Close();
  return r;
}

int CQorDynamicMemoryStream::Close() {
  open_ = false;
  base_ = 0;
  openMode_ = 0;
  access_ = QOR_ACCESS_READ;
  return QOR_OK;
}

int CQorDynamicMemoryStream::Truncate() {
  if (!open_) return QOR_E_NOTOPEN;
  if (access_ == QOR_ACCESS_READ) return QOR_E_NOTWRITABLE;
  FreeChunks();
  base_ = 0;
  return Rewind();
}

bool CQorDynamicMemoryStream::IsEof() {
  if (!open_ || chunks_.empty()) return true;
  // Writes never leave the last chunk full, so the end can only lie inside the last chunk, at
  // used_.
  return index_ + 1 >= chunks_.size() && offset_ >= used_;
}

int CQorDynamicMemoryStream::PeekByte(int* value) {
  if (!open_) return QOR_E_NOTOPEN;
  if (access_ == QOR_ACCESS_WRITE) return QOR_E_NOTREADABLE;
  if (!value) return QOR_E_BADARG;
  *value = IsEof() ? -1 : chunks_[index_].bytes[offset_];
  return QOR_OK;
}

int CQorDynamicMemoryStream::SkipByte() {
  if (!open_) return QOR_E_NOTOPEN;
  if (IsEof()) return QOR_E_FAIL;
  // Because the last chunk is never full, this step only ever moves past a chunk that has a next
  // one.
  if (++offset_ == chunks_[index_].capacity) {
    ++index_;
    offset_ = 0;
  }
  return QOR_OK;
}

int CQorDynamicMemoryStream::Read(void* buffer, int64_t count, int64_t* countRead) {
  if (countRead) *countRead = 0;
  if (!open_) return QOR_E_NOTOPEN;
  if (access_ == QOR_ACCESS_WRITE) return QOR_E_NOTREADABLE;
  if (!buffer) return QOR_E_BADARG;
  if (count < 0) return QOR_E_FAIL;
  unsigned char* out = static_cast<unsigned char*>(buffer);
  int64_t done = 0;
  while (done < count && !chunks_.empty()) {
    Chunk& c = chunks_[index_];
    bool last = index_ + 1 == chunks_.size();
    // Earlier chunks are full and readable up to their capacity; the last only up to used_.
    int64_t n = std::min<int64_t>(count - done, (last ? used_ : c.capacity) - offset_);
    if (n <= 0) break;
    std::memcpy(out + done, c.bytes + offset_, static_cast<size_t>(n));
    done += n;
    offset_ += static_cast<int32_t>(n);
    if (offset_ == c.capacity && !last) {
      ++index_;
      offset_ = 0;
    }
  }
  // A short read puts a zero byte just after the data, still inside the requested count.
  if (done < count) out[done] = 0;
  if (countRead) *countRead = done;
  return QOR_OK;
}

int CQorDynamicMemoryStream::Write(const void* buffer, int64_t count) {
  if (!open_) return QOR_E_NOTOPEN;
  if (access_ == QOR_ACCESS_READ) return QOR_E_NOTWRITABLE;
  if (!buffer || count < 0) return QOR_E_FAIL;
  if (count == 0) return QOR_OK;
  if (chunks_.empty()) {
    if (!AddChunk()) return QOR_E_NOMEMORY;
    size_ = 0;
    index_ = 0;
    offset_ = 0;
  }
  const unsigned char* in = static_cast<const unsigned char*>(buffer);
  while (count > 0) {
    Chunk& c = chunks_[index_];
    int32_t n = static_cast<int32_t>(std::min<int64_t>(count, c.capacity - offset_));
    std::memcpy(c.bytes + offset_, in, n);
    in += n;
    count -= n;
    offset_ += n;
    bool last = index_ + 1 == chunks_.size();
    // Overwriting existing bytes after a Seek back leaves the size unchanged; only bytes beyond
    // used_ in the last chunk grow it.
    if (last && offset_ > used_) {
      size_ += offset_ - used_;
      used_ = offset_;
    }
    if (offset_ == c.capacity) {
      // The last chunk is never left full: the write that fills it adds the next.
      if (last && !AddChunk()) return QOR_E_NOMEMORY;
      ++index_;
      offset_ = 0;
    }
  }
  return QOR_OK;
}

int64_t CQorDynamicMemoryStream::Tell() {
  if (!open_) return -1;
  int64_t abs = Absolute();
  return abs < base_ ? -1 : abs - base_;
}

int CQorDynamicMemoryStream::Seek(int64_t offset, int origin) {
  if (!open_) return QOR_E_NOTOPEN;
  int64_t target;
  switch (origin) {
    case QOR_SEEK_BEGIN: target = base_ + offset; break;
    case QOR_SEEK_CURRENT: target = Absolute() + offset; break;
    // BEGIN counts from base_, END from the absolute size. For example, with base_ 100 and size_
    // 150, Seek(0, BEGIN) gives 100 and Seek(-10, END) gives 140.
    case QOR_SEEK_END: target = size_ + offset; break;
    default: return QOR_E_BADARG;
  }
  if (chunks_.empty()) return target == 0 ? QOR_OK : QOR_E_FAIL;
  // The view of an append opening starts at the old end; nothing before it is
  // reachable, as with the fixed memory stream.
  if (target < base_ || target > size_) return QOR_E_FAIL;
  size_t i = 0;
  // Absolute offset to chunk and offset. For example, 1500 over chunks of 1024 and 2048 gives
  // index 1, offset 476. An offset equal to a full chunk's capacity moves to offset 0 of the next
  // chunk.
  while (i + 1 < chunks_.size() && target >= chunks_[i].capacity) {
    target -= chunks_[i].capacity;
    ++i;
  }
  index_ = i;
  offset_ = static_cast<int32_t>(target);
  return QOR_OK;
}

// Makes a deep copy of every chunk with its size, base and access; the clone starts closed at
// position 0.
IQorStream* CQorDynamicMemoryStream::Clone() {
  std::unique_ptr<CQorDynamicMemoryStream> copy(new (std::nothrow) CQorDynamicMemoryStream());
  if (!copy) return nullptr;
  try {
    copy->chunks_.reserve(chunks_.size());
  } catch (...) {
    return nullptr;
  }
  for (const Chunk& c : chunks_) {
    // A chunk without bytes would be a damaged stream: no clone then.
    unsigned char* bytes = c.bytes && c.capacity > 0 ? new (std::nothrow) unsigned char[c.capacity] : nullptr;
    // The unique_ptr then deletes the copy, and its destructor frees the chunks already copied.
    if (!bytes) return nullptr;
    std::memcpy(bytes, c.bytes, c.capacity);
    copy->chunks_.push_back({bytes, c.capacity});
  }
  copy->access_ = access_;
  copy->openMode_ = openMode_;
  copy->size_ = size_;
  copy->base_ = base_;
  copy->used_ = used_;
  return copy.release();
}
