/*
 * Caps the bytes read from a deflated entry. FillReadBuffer reads from the inner stream into one
 * 64 KiB buffer, allocated on first use, and adds each read to passed_. Once the data runs past
 * limit_, it cuts the data there and marks input as finished with an error. Open and Clone keep
 * the stream read-only, and a clone puts the same cap over a clone of the inner stream.
 */
#include "ocf_entry_limit_stream.h"

#include <new>

namespace {
constexpr int64_t kBufferSize = 65536;
}

COCFEntryLimitStream::COCFEntryLimitStream(IQorStream* inner, int64_t limit)
    : CQorStreamDecorator(inner), limit_(limit < 0 ? 0 : limit) {
  knownSize_ = limit_;
}

COCFEntryLimitStream::~COCFEntryLimitStream() {
  Close();
  delete[] buffer_;
}

int COCFEntryLimitStream::Open(int mode) {
  if (mode != QOR_MODE_CLOSE && mode != QOR_MODE_READ) {
    Close();
    return QOR_E_BADMODE;
  }
  return CQorStreamDecorator::Open(mode);
}

IQorStream* COCFEntryLimitStream::Clone() {
  IQorStream* innerClone = inner_ ? inner_->Clone() : nullptr;
  if (!innerClone) return nullptr;
  auto* clone = new (std::nothrow) COCFEntryLimitStream(innerClone, limit_);
  // The new limit stream would have taken the inner clone over; without it, the clone is destroyed
  // here.
  if (!clone) innerClone->DeletingDestructor();
  return clone;
}

int COCFEntryLimitStream::ResetBuffers() {
  // A reread counts from zero again, so the cap applies afresh.
  passed_ = 0;
  return CQorStreamDecorator::ResetBuffers();
}

int COCFEntryLimitStream::FillReadBuffer() {
  if (inputFinished_) return QOR_OK;
  if (!buffer_) {
    buffer_ = new (std::nothrow) unsigned char[kBufferSize];
    if (!buffer_) {
      // Reads end here and report success with what they got, so the
      // missing rest must show as an incomplete entry.
      inputFinished_ = true;
      inputError_ = QOR_E_INPUT;
      return QOR_E_NOMEMORY;
    }
  }
  chunk_ = cursor_ = dataEnd_ = buffer_;
  chunkEnd_ = buffer_ + kBufferSize;
  // One byte more than the room left shows whether the data goes on.
  int64_t room = limit_ - passed_;
  // Example: with limit 100 and nothing passed, want is 101. If all 101 bytes arrive, got is cut
  // to 100 and input ends with an error. With 200000 bytes of room, want is 65536.
  int64_t want = room + 1 < kBufferSize ? room + 1 : kBufferSize;
  int64_t got = 0;
  int r = inner_->Read(buffer_, want, &got);
  if (r != QOR_OK) {
    inputFinished_ = true;
    inputError_ = QOR_E_INPUT;
    chunk_ = cursor_ = chunkEnd_ = dataEnd_ = nullptr;
    return r;
  }
  if (got > room) {
    got = room;
    inputFinished_ = true;
    inputError_ = QOR_E_INPUT;
  } else if (got == 0) {
    inputFinished_ = true;
    // Running out below the limit is not damage in itself; the error, if any, is the inner
    // stream's.
    inputError_ = QorStreamInputError(inner_);
  }
  dataEnd_ = buffer_ + got;
  passed_ += got;
  size_ += got;
  return QOR_OK;
}
