// CQorDeflateStream (type 5): inflates the inner stream's bytes when opened
// with mode 1, deflates the caller's bytes into it when opened with mode 2.
// The raw form is a bare deflate stream (as in ZIP entries); otherwise the
// zlib-wrapped form.
//
// Reading a damaged or truncated stream delivers every byte inflated before
// the damage, then reports the end; InputError() then gives 6008, and
// ReadStreamToBuffer and CopyStream report it. Writing ends the compressed
// stream at the final flush (Flush, Close or destruction); later writes are
// refused with 1. Modes 3 to 5 are refused with 6009.
#pragma once

#include <zlib.h>

#include "stream_decorator.h"

class CQorDeflateStream final : public CQorStreamDecorator {
 public:
  // Takes `inner` over; throws std::runtime_error when it is null.
  CQorDeflateStream(IQorStream* inner, bool raw);
  ~CQorDeflateStream();

  void DeletingDestructor() override { delete this; }
  int Open(int mode) override;
  int GetType() override { return QOR_TYPE_DEFLATE; }
  IQorStream* Clone() override;

  int ResetBuffers() override;
  int FillReadBuffer() override;
  int FlushWriteBuffer(bool final) override;
  bool KeepsWholeOutput() override { return false; }
  bool AcceptsWritesAfterFlush() override { return false; }

 private:
  int FailFill(int code);
  void EndInflate();
  void EndDeflate();

  bool raw_;
  z_stream deflater_{};
  z_stream inflater_{};
  bool deflating_ = false;
  bool inflating_ = false;
  bool inputExhausted_ = false;
  bool firstFill_ = false;
  unsigned char* inputBuffer_ = nullptr;
  unsigned char* outputBuffer_ = nullptr;
};
