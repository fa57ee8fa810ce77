// CQorWRPStream (type 6): AES-128 in counter mode over the inner stream.
//
// Stored form: [16-byte initial counter, with the IV-at-head flag] followed
// by the encryption of the data, of exactly the data's length. Block n of
// the data (offset / 16) is encrypted under the initial counter plus n,
// counted as one 128-bit big-endian number. Without the flag the initial
// counter is 16 zero bytes and is not stored.
//
// Writing needs the IV-at-head flag and a key of exactly 16 bytes: a writer
// then draws a fresh random counter for every stored form. Streams made
// without the flag, or with a shorter or longer key (zero-padded or cut to
// 16 bytes), open for reading only, so that data stored that way stays
// readable; write modes give 6009, as does append (mode 3) for every cipher
// stream.
//
// The stored form carries no integrity check: damage is not detected, only
// a stored counter that is cut short (InputError() then gives 6008).
#pragma once

#include <cstdint>

#include "stream_decorator.h"
#include "wide_string.h"

class CQorWRPStream final : public CQorStreamDecorator {
 public:
  // Takes `inner` over. Throws std::runtime_error for a null inner stream,
  // a null or empty key, a null method, or a method other than
  // "AES-128-CTR".
  CQorWRPStream(IQorStream* inner, const uint8_t* key, int32_t keyLength, const wchar_t* method,
                bool ivAtHead);
  ~CQorWRPStream();

  void DeletingDestructor() override { delete this; }
  int Open(int mode) override;
  int Truncate() override;
  int Rewind() override;
  int64_t GetSize() override;
  int GetType() override { return QOR_TYPE_WRP; }
  IQorStream* Clone() override;

  int ResetBuffers() override;
  int FillReadBuffer() override;
  int FlushWriteBuffer(bool final) override;
  bool KeepsWholeOutput() override { return false; }
  bool AcceptsWritesAfterFlush() override { return true; }

 private:
  static constexpr int64_t kCounterSize = 16;
  int64_t HeadSize() const { return ivAtHead_ ? kCounterSize : 0; }
  int PrepareCounter();
  void DropCounter();
  // The counter block of block `n` of the data.
  void CounterBlock(int64_t n, uint8_t block[16]) const;

  bool ivAtHead_;
  uint8_t key_[16] = {};
  int32_t keyLength_ = 16;
  bool writable_;
  CWideString method_;
  uint8_t* plaintext_ = nullptr;  // malloc'ed by the front end
  int32_t plaintextLength_ = 0;
  uint8_t* counter_ = nullptr;
  uint8_t* ciphertext_ = nullptr;
};
