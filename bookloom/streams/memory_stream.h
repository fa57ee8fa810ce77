// CQorMemoryStream (type 2): a stream over a buffer that the caller owns and
// keeps alive for the stream's life. The stream never frees that buffer, and
// a stream and its clones see each other's writes.
#pragma once

#include "qor_stream.h"

class CQorMemoryStream final : public IQorStream {
 public:
  // Throws std::runtime_error for a null buffer, a negative size or a
  // capacity below the size. Starts closed with access 1.
  CQorMemoryStream(void* buffer, int64_t capacity, int64_t size);
  ~CQorMemoryStream();

  void DeletingDestructor() override { delete this; }
  int Open(int mode) override;
  int Close() override;
  bool IsOpen() override { return open_; }
  int Truncate() override;
  void Discard() override { delete this; }
  int64_t GetSize() override { return size_; }
  bool IsEof() override { return !open_ || position_ >= size_; }
  int GetType() override { return QOR_TYPE_MEMORY; }
  int PeekByte(int* value) override;
  int Read(void* buffer, int64_t count, int64_t* countRead) override;
  int Write(const void* buffer, int64_t count) override;
  int Flush() override;
  int64_t Tell() override { return open_ ? position_ : -1; }
  int Seek(int64_t offset, int origin) override;
  bool SupportsRandomAccess() override { return true; }
  IQorStream* Clone() override;
  int GetAccess() override { return access_; }
  int SetAccess(int kind) override { return SetAccessCommon(&access_, kind); }

 private:
  void FoldAppendView();

  int access_ = QOR_ACCESS_READ;
  int openMode_ = 0;
  unsigned char* origin_;
  unsigned char* data_;   // the origin, or the old end while appending
  int64_t capacity_;
  int64_t position_ = 0;
  int64_t size_;
  bool open_ = false;
};
