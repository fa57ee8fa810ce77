// COCFEntryLimitStream: the top of a deflated entry's stream. It passes the
// inflated bytes through up to the entry's declared uncompressed size and
// no further, so that a small entry cannot inflate without bound; data past
// that size counts as damage (InputError() gives 6008, as it does for a
// damaged deflate stream below). Read-only. Its KnownSize() is that
// declared size, so a whole-entry read can size its buffer once.
#pragma once

#include "stream_decorator.h"

class COCFEntryLimitStream final : public CQorStreamDecorator {
 public:
  // Takes `inner` over; throws std::runtime_error when it is null.
  COCFEntryLimitStream(IQorStream* inner, int64_t limit);
  ~COCFEntryLimitStream();

  void DeletingDestructor() override { delete this; }
  int Open(int mode) override;  // modes 0 and 1 only
  int GetType() override { return QOR_TYPE_DEFLATE; }
  IQorStream* Clone() override;

  int ResetBuffers() override;
  int FillReadBuffer() override;
  int FlushWriteBuffer(bool) override { return QOR_E_NOTWRITABLE; }
  bool KeepsWholeOutput() override { return false; }
  bool AcceptsWritesAfterFlush() override { return false; }

 private:
  int64_t limit_;
  int64_t passed_ = 0;
  unsigned char* buffer_ = nullptr;
};
