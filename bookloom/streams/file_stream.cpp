/*
 * Serves reads and writes on a disk file through one heap window of kWindowSize bytes, taking and
 * returning the FILE handle through CQorFileRegistry. position_ is the stream offset;
 * windowStart_, cursor_ and dataEnd_ say which file bytes the window holds and where the position
 * falls in it, and dirty_ marks unsaved window bytes. Before moving to another region, reads and
 * writes call WriteBack on a dirty window and then SyncWindow to load the new one, so only one
 * region is ever unsaved. fileOffset_ caches where the handle stands so SeekFile can skip repeated
 * seeks. Open must come before any I/O; Close writes back and frees the buffer.
 */
#include "file_stream.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

#include "file_registry.h"

CQorFileStream::CQorFileStream(const wchar_t* path, bool sharedRead)
    : path_(path), sharedRead_(sharedRead) {
  // Throwing here means no stream exists with an empty path; Clone catches it and returns null.
  if (path_.IsEmpty()) throw std::runtime_error("CQorFileStream -- Cannot open file!");
}

CQorFileStream::~CQorFileStream() {
  Close();
  // Close has normally freed the buffer already; delete[] on the null pointer it leaves does
  // nothing.
  delete[] buffer_;
}

void CQorFileStream::ResetWindow() {
  cursor_ = dataEnd_ = 0;
  // base_ is added to every stream offset before the file is touched; the shown code only ever
  // sets it to 0.
  windowStart_ = position_ = base_ = 0;
  dirty_ = false;
}

void CQorFileStream::ReleaseHandle() {
  // The handle came from the registry, so it goes back there; fclose is used only when no registry
  // instance exists.
  if (CQorFileRegistry* registry = CQorFileRegistry::Instance())
    registry->Release(path_, handle_);
  else
    fclose(handle_);
  handle_ = nullptr;
}

int CQorFileStream::Open(int mode) {
  if (mode < 0 || mode > 5 || mode == QOR_MODE_APPEND ||
      !IsAccessSupported(QorAccessOfMode(mode))) {
    // The stream is closed even on a refused mode, so a failed Open never leaves an earlier file
    // open.
    Close();
    return QOR_E_BADMODE;
  }
  Close();
  // Open with the close mode acts as Close and reports success.
  if (mode == QOR_MODE_CLOSE) return QOR_OK;
  CQorFileRegistry* registry = CQorFileRegistry::Instance();
  if (!registry) return QOR_E_NOMEMORY;
  int failure = QOR_OK;
  handle_ = registry->Open(path_, mode, sharedRead_, &failure);
  // failure holds the registry's error code for the refused open.
  if (!handle_) return failure;
  openMode_ = mode;
  access_ = QorAccessOfMode(mode);
  // nothrow allocation turns a failed new into an error code instead of an exception.
  if (!buffer_) buffer_ = new (std::nothrow) unsigned char[kWindowSize];
  if (!buffer_) {
    Close();
    return QOR_E_NOMEMORY;
  }
  std::memset(buffer_, 0, kWindowSize);
  ResetWindow();
  // The size comes from seeking to the end; a negative ftell result is taken as an empty file.
  _fseeki64(handle_, 0, SEEK_END);
  size_ = _ftelli64(handle_);
  if (size_ < 0) size_ = 0;
  // The seek to the end moved the handle, so the cached offset is marked unknown and SeekFile(0)
  // really seeks.
  fileOffset_ = -1;
  SeekFile(0);
  // Rewind's result becomes Open's; on failure the stream is closed again.
  int r = Rewind();
  if (r != QOR_OK) Close();
  return r;
}

int CQorFileStream::Close() {
  if (!handle_) return QOR_OK;
  // Without a registry nothing is written or released and the handle stays open.
  if (!CQorFileRegistry::Instance()) return QOR_E_NOMEMORY;
  // Written bytes reach the file even when the access was narrowed since.
  int r = WriteBack();
  // The handle is released even when WriteBack failed; r still reports that failure.
  ReleaseHandle();
  delete[] buffer_;
  buffer_ = nullptr;
  // A size of -1 marks the closed state, and GetSize returns it.
  size_ = -1;
  ResetWindow();
  openMode_ = 0;
  access_ = QOR_ACCESS_READ;
  return r;
}

int CQorFileStream::Truncate() {
  if (!handle_) return QOR_E_NOTOPEN;
  if (access_ == QOR_ACCESS_READ) return QOR_E_NOTWRITABLE;
  CQorFileRegistry* registry = CQorFileRegistry::Instance();
  if (!registry) return QOR_E_NOMEMORY;
  // The window is cleared without WriteBack, so any unsaved bytes are dropped rather than written.
  std::memset(buffer_, 0, kWindowSize);
  ResetWindow();
  size_ = 0;
  ReleaseHandle();
  // Read-write reopens with QOR_MODE_CREATE; every other mode reopens as itself.
  int reopen = openMode_ == QOR_MODE_READWRITE ? QOR_MODE_CREATE : openMode_;
  int failure = QOR_OK;
  handle_ = registry->Open(path_, reopen, sharedRead_, &failure);
  fileOffset_ = -1;
  // A failed reopen leaves the same state as Close.
  if (!handle_) {
    delete[] buffer_;
    buffer_ = nullptr;
    size_ = -1;
    openMode_ = 0;
    access_ = QOR_ACCESS_READ;
    return failure;
  }
  // Access is rebuilt from openMode_, undoing any narrowing done through SetAccess.
  access_ = QorAccessOfMode(openMode_);
  return Rewind();
}

void CQorFileStream::Discard() {
  Close();
  if (!path_.IsEmpty()) _wremove(path_.GetText());
  // The stream deletes itself; the caller must not use the pointer afterwards.
  delete this;
}

void CQorFileStream::SeekFile(int64_t at) {
  // Each seek costs a system call and drops the C library's buffer; skip it
  // when the handle already stands there.
  if (at == fileOffset_) return;
  // A failed seek marks the offset unknown, so the next SeekFile tries again.
  fileOffset_ = _fseeki64(handle_, at, SEEK_SET) == 0 ? at : -1;
}

size_t CQorFileStream::ReadAt(int64_t at, unsigned char* into, int64_t count) {
  SeekFile(at);
  size_t got = fread(into, 1, static_cast<size_t>(count), handle_);
  // After a full read the handle stands at at + count: ReadAt(100, p, 50) leaves 150, and a
  // following ReadAt(150, ...) skips the seek.
  fileOffset_ = got == static_cast<size_t>(count) && fileOffset_ >= 0 ? at + count : -1;
  return got;
}

// At the end of a window that is not full and reaches the file's end, the position counts as
// inside: windowStart_ 0, dataEnd_ 1000, size_ 1000, position_ 1000 gives false, so a write
// extends this window.
bool CQorFileStream::OutsideWindow() const {
  if (position_ < windowStart_) return true;
  int64_t windowEnd = windowStart_ + dataEnd_;
  if (position_ < windowEnd) return false;
  // At the end of a partly filled last window: writing continues in it.
  if (dataEnd_ < kWindowSize && windowEnd >= size_) return false;
  return true;
}

int CQorFileStream::SyncWindow() {
  if (!OutsideWindow()) {
    cursor_ = position_ - windowStart_;
    return QOR_OK;
  }
  // A dirty window must go through WriteBack before SyncWindow may replace it; positions past
  // size_ are refused.
  if (!handle_ || dirty_ || position_ > size_) return QOR_E_FAIL;
  // size_ 100000 and position_ 70000 give want 30000; at position_ == size_ want is 0 and an empty
  // window starts at the position.
  int64_t want = size_ - position_;
  if (want > kWindowSize) want = kWindowSize;
  size_t got = want > 0 ? ReadAt(base_ + position_, buffer_, want) : 0;
  cursor_ = 0;
  dataEnd_ = static_cast<int64_t>(got);
  windowStart_ = position_;
  return QOR_OK;
}

int CQorFileStream::WriteBack() {
  if (!handle_) return QOR_E_NOTOPEN;
  if (!dirty_) return QOR_OK;
  // The direct fseek calls below bypass SeekFile, so the cache is dropped first.
  fileOffset_ = -1;
  _fseeki64(handle_, 0, SEEK_END);
  int64_t fileEnd = _ftelli64(handle_) - base_;
  // A window that starts past the file's current end is not written.
  if (windowStart_ > fileEnd) return QOR_E_FAIL;
  _fseeki64(handle_, base_ + windowStart_, SEEK_SET);
  size_t wrote = fwrite(buffer_, 1, static_cast<size_t>(dataEnd_), handle_);
  if (wrote != static_cast<size_t>(dataEnd_)) return QOR_E_FAIL;
  if (fflush(handle_) != 0) return QOR_E_FAIL;
  fileOffset_ = base_ + windowStart_ + dataEnd_;
  // dirty_ stays set on every failure path, so a later Flush or Close tries the write again.
  dirty_ = false;
  return QOR_OK;
}

int CQorFileStream::ReadByte(int* value) {
  // The common case stays inside the window: one memory access.
  if (handle_ && access_ != QOR_ACCESS_WRITE && value && cursor_ < dataEnd_ &&
      position_ == windowStart_ + cursor_) {
    *value = buffer_[cursor_++];
    ++position_;
    return QOR_OK;
  }
  // PeekByte loads the window and points the cursor at the position.
  int r = PeekByte(value);
  // A value of -1 means end of file; the position then stays where it is.
  if (r == QOR_OK && *value >= 0) {
    ++cursor_;
    ++position_;
  }
  return r;
}

int CQorFileStream::PeekByte(int* value) {
  if (!handle_) return QOR_E_NOTOPEN;
  if (access_ == QOR_ACCESS_WRITE) return QOR_E_NOTREADABLE;
  if (!value) return QOR_E_BADARG;
  // SyncWindow refuses to replace a dirty window, so it is written back first.
  if (dirty_ && OutsideWindow()) {
    int r = WriteBack();
    if (r != QOR_OK) return r;
  }
  int r = SyncWindow();
  if (r != QOR_OK) return r;
  *value = cursor_ < dataEnd_ ? buffer_[cursor_] : -1;
  return QOR_OK;
}

int CQorFileStream::Read(void* buffer, int64_t count, int64_t* countRead) {
  // countRead is updated after each step, so it is right even when an error returns early.
  if (countRead) *countRead = 0;
  if (!handle_) return QOR_E_NOTOPEN;
  if (access_ == QOR_ACCESS_WRITE) return QOR_E_NOTREADABLE;
  if (!buffer || count < 0) return QOR_E_FAIL;
  unsigned char* out = static_cast<unsigned char*>(buffer);
  int64_t done = 0;
  while (done < count) {
    if (dirty_ && OutsideWindow()) {
      int r = WriteBack();
      if (r != QOR_OK) return r;
    }
    // Whole windows that the window does not hold go straight into the
    // caller's buffer: the same file reads, one copy less.
    int64_t direct = std::min(count - done, size_ - position_) / kWindowSize * kWindowSize;
    // A dirty window or one covering the position may hold newer bytes than the file, so those
    // cases use the window.
    if (direct > 0 && !dirty_ && OutsideWindow()) {
      size_t got = ReadAt(base_ + position_, out + done, direct);
      done += static_cast<int64_t>(got);
      position_ += static_cast<int64_t>(got);
      if (countRead) *countRead = done;
      if (got != static_cast<size_t>(direct)) break;
      continue;
    }
    int r = SyncWindow();
    if (r != QOR_OK) return r;
    int64_t n = dataEnd_ - cursor_;
    if (n > count - done) n = count - done;
    // No bytes left means end of file; a short read still returns QOR_OK.
    if (n <= 0) break;
    std::memcpy(out + done, buffer_ + cursor_, static_cast<size_t>(n));
    done += n;
    if (countRead) *countRead = done;
    position_ += n;
    cursor_ += n;
  }
  return QOR_OK;
}

int CQorFileStream::Write(const void* buffer, int64_t count) {
  if (!handle_) return QOR_E_NOTOPEN;
  if (access_ == QOR_ACCESS_READ) return QOR_E_NOTWRITABLE;
  if (!buffer || count < 0) return QOR_E_BADARG;
  const unsigned char* in = static_cast<const unsigned char*>(buffer);
  while (count > 0) {
    // A full window is written back too: with cursor_ 65000 and 1000 bytes, 536 fill it, then
    // WriteBack and SyncWindow start the next window for the other 464.
    if (dirty_ && (cursor_ == kWindowSize || OutsideWindow())) {
      int r = WriteBack();
      if (r != QOR_OK) return r;
    }
    int r = SyncWindow();
    if (r != QOR_OK) return r;
    int64_t n = kWindowSize - cursor_;
    if (n > count) n = count;
    std::memcpy(buffer_ + cursor_, in, static_cast<size_t>(n));
    in += n;
    count -= n;
    cursor_ += n;
    // dataEnd_ grows only when the write runs past the valid bytes.
    if (cursor_ > dataEnd_) dataEnd_ = cursor_;
    position_ += n;
    dirty_ = true;
    // size_ grows at once, but the file grows only when WriteBack stores the window.
    if (position_ > size_) size_ = position_;
  }
  return QOR_OK;
}

int CQorFileStream::Flush() {
  if (!handle_) return QOR_E_NOTOPEN;
  // A dirty window goes out even after the access was narrowed to reading.
  if (access_ == QOR_ACCESS_READ && !dirty_) return QOR_E_NOTWRITABLE;
  return WriteBack();
}

int CQorFileStream::Seek(int64_t offset, int origin) {
  if (!handle_) return QOR_E_NOTOPEN;
  // Only position_ changes; the next read or write brings the window into line through
  // OutsideWindow and SyncWindow.
  return QorSeekTarget(offset, origin, 0, position_, size_, 0, size_, &position_);
}

IQorStream* CQorFileStream::Clone() {
  try {
    // The clone shares the path and read sharing but starts closed; position and mode are not
    // carried over.
    return new CQorFileStream(path_.GetText(), sharedRead_);
  } catch (...) {
    return nullptr;
  }
}
