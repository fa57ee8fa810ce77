/*
 * Read-only window over an owned inner stream. Every position here is an absolute inner position
 * kept inside [start_, start_ + length_]. Open and Seek place the inner stream, Read and PeekByte
 * clip at the window end, and Tell maps back to window-relative offsets.
 */
#include "read_only_sub_stream.h"

#include <new>
#include <stdexcept>

CQorReadOnlySubStream::CQorReadOnlySubStream(IQorStream* inner, int64_t start, int64_t length)
    : inner_(inner), start_(start), length_(length) {
  // Ownership was taken at the call, so the inner stream is destroyed before throwing.
  if (!inner || start < 0 || length < 0) {
    if (inner) inner->DeletingDestructor();
    throw std::runtime_error("CQorReadOnlySubStream -- Cannot Decorate Stream -- Invalid argument!");
  }
  // The window starts closed, so a still-open inner stream would be out of step with open_.
  if (inner_->IsOpen()) inner_->Close();
}

CQorReadOnlySubStream::~CQorReadOnlySubStream() {
  Close();
  inner_->DeletingDestructor();
}

int CQorReadOnlySubStream::Open(int mode) {
  if (mode != QOR_MODE_CLOSE && mode != QOR_MODE_READ) {
    Close();
    return QOR_E_BADMODE;
  }
  Close();
  if (mode == QOR_MODE_CLOSE) return QOR_OK;
  // Only mode 1 reaches here, so the inner stream opens for reading.
  int r = inner_->Open(mode);
  if (r != QOR_OK) {
    Close();
    return r;
  }
  open_ = true;
  int access = inner_->GetAccess();
  if (access != QOR_ACCESS_READWRITE && access != QOR_ACCESS_READ) {
    Close();
    return QOR_E_FAIL;
  }
  // Rewind seeks to window offset 0, which puts the inner stream at start_.
  r = Rewind();
  if (r != QOR_OK) Close();
  return r;
}

int CQorReadOnlySubStream::Close() {
  if (!open_) return QOR_OK;
  open_ = false;
  return inner_->Close();
}

bool CQorReadOnlySubStream::IsEof() {
  if (!open_) return true;
  int64_t at = inner_->Tell();
  if (at < start_ || at >= start_ + length_) return true;
  return inner_->IsEof();
}

int CQorReadOnlySubStream::PeekByte(int* value) {
  if (!open_) return QOR_E_NOTOPEN;
  if (!value) return QOR_E_BADARG;
  // At or past the window end, -1 is reported without asking the inner stream.
  if (inner_->Tell() >= start_ + length_) {
    *value = -1;
    return QOR_OK;
  }
  return inner_->PeekByte(value);
}

int CQorReadOnlySubStream::Read(void* buffer, int64_t count, int64_t* countRead) {
  if (countRead) *countRead = 0;
  if (!open_) return QOR_E_NOTOPEN;
  if (!buffer || count < 0) return QOR_E_BADARG;
  int64_t at = inner_->Tell();
  if (at < start_) return QOR_OK;
  // Example: start 100, length 50 and the inner stream at 130 give room 20, so a read of 64 asks
  // for 20.
  int64_t room = start_ + length_ - at;
  if (room <= 0) return QOR_OK;
  return inner_->Read(buffer, count < room ? count : room, countRead);
}

int64_t CQorReadOnlySubStream::Tell() {
  if (!open_) return -1;
  int64_t at = inner_->Tell() - start_;
  // The result is clamped, so a position past the window reads as length_.
  return at > length_ ? length_ : at;
}

int CQorReadOnlySubStream::Seek(int64_t offset, int origin) {
  if (!open_) return QOR_E_NOTOPEN;
  const int64_t end = start_ + length_;
  int64_t target;
  // The bounds are absolute. For example, start 100, length 50 and Seek(-10, END) give 140, then
  // inner Seek(140, BEGIN).
  int r = QorSeekTarget(offset, origin, start_, origin == QOR_SEEK_CURRENT ? inner_->Tell() : 0, end, start_,
                        end, &target);
  return r != QOR_OK ? r : inner_->Seek(target, QOR_SEEK_BEGIN);
}

IQorStream* CQorReadOnlySubStream::Clone() {
  IQorStream* innerClone = inner_->Clone();
  if (!innerClone) return nullptr;
  // The inner clone exists and start_ and length_ already passed the checks, so only allocation
  // can fail here.
  auto* clone = new (std::nothrow) CQorReadOnlySubStream(innerClone, start_, length_);
  if (!clone) innerClone->DeletingDestructor();
  return clone;
}

int CQorReadOnlySubStream::SetAccess(int kind) {
  if (kind != QOR_ACCESS_READ) return QOR_E_FAIL;
  return inner_->SetAccess(kind);
}
