// CQorReadOnlySubStream (type 7): a read-only window [start, start + length)
// over an inner stream, which it owns. It adds no buffer: reads and seeks
// are clipped and passed to the inner stream. Positions are relative to
// start. Writing, flushing and truncating give 7.
#pragma once

#include "qor_stream.h"

class CQorReadOnlySubStream final : public IQorStream {
 public:
  // Takes `inner` over. A null inner stream, a negative start or length
  // destroys the inner stream and throws std::runtime_error. An open inner
  // stream is closed; the window starts closed.
  CQorReadOnlySubStream(IQorStream* inner, int64_t start, int64_t length);
  ~CQorReadOnlySubStream();

  void DeletingDestructor() override { delete this; }
  int Open(int mode) override;  // modes 0 and 1 only
  int Close() override;
  bool IsOpen() override { return open_; }
  int Truncate() override { return 7; }
  void Discard() override { delete this; }
  int64_t GetSize() override { return length_; }
  bool IsEof() override;
  int GetType() override { return QOR_TYPE_SUBSTREAM; }
  int PeekByte(int* value) override;
  int Read(void* buffer, int64_t count, int64_t* countRead) override;
  int Write(const void*, int64_t) override { return 7; }
  int Flush() override { return 7; }
  int64_t Tell() override;
  int Seek(int64_t offset, int origin) override;
  bool SupportsRandomAccess() override { return inner_ && inner_->SupportsRandomAccess(); }
  IQorStream* Clone() override;
  int GetAccess() override { return QOR_ACCESS_READ; }
  int SetAccess(int kind) override;
  bool IsAccessSupported(int kind) override { return kind == QOR_ACCESS_READ; }

 private:
  bool open_ = false;
  IQorStream* inner_;
  int64_t start_;
  int64_t length_;
};
