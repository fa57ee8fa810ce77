/*
 * Adds AES-128 counter-mode encryption to an inner stream. Reads go through FillReadBuffer, which
 * pulls block-aligned ciphertext from the inner stream and decrypts it into the decorator's chunk.
 * Writes go through FlushWriteBuffer, which encrypts the pending chunk bytes at the inner stream's
 * current data offset. Both first call PrepareCounter, which loads the stored initial counter
 * (reader) or draws and stores a random one (writer) and leaves the inner stream past it.
 * CounterBlock then derives each block's counter from that initial counter. Open and Truncate drop
 * the counter so that the next fill or flush sets it up again, and ResetBuffers frees the
 * plaintext and ciphertext arrays.
 */
#include "wrp_stream.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

#include "crypto_api.h"

CQorWRPStream::CQorWRPStream(IQorStream* inner, const uint8_t* key, int32_t keyLength,
                             const wchar_t* method, bool ivAtHead)
    : CQorStreamDecorator(inner), ivAtHead_(ivAtHead), writable_(ivAtHead && keyLength == 16) {
  // A zero or negative key length, a null key or a null method is rejected before the method is
  // compared, so wcscmp never sees null.
  if (keyLength < 1 || !key || !method)
    throw std::runtime_error("CQorWRPStream -- Cannot init stream - Arguments invalid!");
  if (std::wcscmp(method, L"AES-128-CTR") != 0)
    throw std::runtime_error("CQorWRPStream -- Cannot init stream - Data error!");
  // Any exception from assigning the method is rethrown as the memory error.
  try {
    method_ = method;
  } catch (...) {
    throw std::runtime_error("CQorWRPStream -- Cannot init stream - Memory error!");
  }
  // Only the first 16 key bytes are kept. A shorter key leaves the rest of key_ at its zero
  // initialiser: a 10-byte key gives 10 key bytes followed by 6 zeros.
  std::memcpy(key_, key, static_cast<size_t>(keyLength < 16 ? keyLength : 16));
  ResetBuffers();
}

CQorWRPStream::~CQorWRPStream() {
  // Close runs before the buffers and the counter are freed.
  Close();
  ResetBuffers();
  DropCounter();
}

int CQorWRPStream::Open(int mode) {
  // Appending would store a second counter inside the stored form; writing
  // without a stored counter or with a padded key would store weak data.
  if (mode == QOR_MODE_APPEND || (mode == QOR_MODE_WRITE && !writable_)) {
    // The stream is closed even when the mode is refused, so a refused Open never leaves an
    // earlier mode open.
    Close();
    return QOR_E_BADMODE;
  }
  int r = CQorStreamDecorator::Open(mode);
  // The stored form may have changed while closed, and a writer makes a new one.
  DropCounter();
  return r;
}

int CQorWRPStream::Truncate() {
  int r = CQorStreamDecorator::Truncate();
  // After a writer truncates, dropping the counter makes the next flush draw a new random counter
  // and write it at the head again; a reader keeps its counter.
  if (Writing()) DropCounter();
  return r;
}

int CQorWRPStream::Rewind() {
  int r = CQorStreamDecorator::Rewind();
  // A reader with a loaded counter skips the 16 head bytes, so the next read starts at data offset
  // 0. Without a loaded counter, PrepareCounter does this seek itself.
  if (r == QOR_OK && ivAtHead_ && Reading() && counter_) r = inner_->Seek(kCounterSize, QOR_SEEK_BEGIN);
  return r;
}

int64_t CQorWRPStream::GetSize() {
  if (!IsOpen()) return -1;
  if (Writing()) return size_;
  int64_t stored = inner_->GetSize();
  if (stored <= 0) return stored;
  // A writer reports its tracked size_, a reader the stored length minus the head. With the flag,
  // 116 stored bytes give 100, and 10 stored bytes give -1.
  int64_t size = stored - HeadSize();
  return size < 0 ? -1 : size;
}

IQorStream* CQorWRPStream::Clone() {
  IQorStream* innerClone = inner_ ? inner_->Clone() : nullptr;
  if (!innerClone) return nullptr;
  CQorWRPStream* clone = nullptr;
  try {
    clone = new (std::nothrow) CQorWRPStream(innerClone, key_, keyLength_, method_, ivAtHead_);
  } catch (...) {
    return nullptr;  // the failed construction destroyed the inner clone
  }
  if (!clone) {
    innerClone->DeletingDestructor();
    return nullptr;
  }
  // The original's flag is copied over the value the constructor derived.
  clone->writable_ = writable_;
  return clone;
}

int CQorWRPStream::ResetBuffers() {
  // plaintext_ comes from the crypto layer's malloc, so it is released with free; ciphertext_ was
  // made with new[].
  std::free(plaintext_);
  plaintext_ = nullptr;
  plaintextLength_ = 0;
  delete[] ciphertext_;
  ciphertext_ = nullptr;
  return CQorStreamDecorator::ResetBuffers();
}

void CQorWRPStream::DropCounter() {
  delete[] counter_;
  counter_ = nullptr;
}

// Adds n to the 16-byte counter as one big-endian number, byte by byte from the last, with carry.
// A counter ending 00 FF plus 1 ends 01 00. A carry out of byte 0 is dropped, so the sum wraps
// modulo 2^128.
void CQorWRPStream::CounterBlock(int64_t n, uint8_t block[16]) const {
  std::memcpy(block, counter_, 16);
  uint64_t add = static_cast<uint64_t>(n);
  unsigned carry = 0;
  for (int i = 15; i >= 0; --i) {
    unsigned sum = block[i] + static_cast<unsigned>(add & 0xFF) + carry;
    block[i] = static_cast<uint8_t>(sum);
    carry = sum >> 8;
    add >>= 8;
  }
}

// 0 with the counter ready (and a reader's inner stream past it), -1 for an
// empty stored form, else a failure.
int CQorWRPStream::PrepareCounter() {
  // An existing counter only needs a reader's inner stream moved past the head, as after a base
  // Rewind to offset 0.
  if (counter_) {
    if (ivAtHead_ && Reading() && inner_->Tell() < kCounterSize)
      return inner_->Seek(kCounterSize, QOR_SEEK_BEGIN);
    return QOR_OK;
  }
  // Without a stored counter, this zero-filled array is itself the initial counter.
  counter_ = new (std::nothrow) uint8_t[kCounterSize]();
  if (!counter_) return QOR_E_NOMEMORY;
  if (!ivAtHead_) return QOR_OK;
  int r = QOR_E_FAIL;
  int access = GetAccess();
  if (access == QOR_ACCESS_READ) {
    r = inner_->Rewind();
    int64_t have = 0;
    // Gathers the 16 head bytes across short reads; a read that returns nothing ends the loop.
    while (r == QOR_OK && have < kCounterSize) {
      int64_t got = 0;
      r = inner_->Read(counter_ + have, kCounterSize - have, &got);
      if (got <= 0) break;
      have += got;
    }
    // An empty stored form gives -1, which FillReadBuffer treats as end of data rather than
    // failure.
    if (r == QOR_OK && have == 0) {
      DropCounter();
      return -1;
    }
    // A head of 1 to 15 bytes is a counter cut short, the one input damage this format detects.
    if (r == QOR_OK && have < kCounterSize) {
      inputError_ = QOR_E_INPUT;
      r = QOR_E_FAIL;
    }
  } else if (access == QOR_ACCESS_WRITE) {
    uint8_t* random = nullptr;
    // A writer draws 16 random bytes and stores them at offset 0 of the inner stream, which leaves
    // it at data offset 0.
    if (CryptoRandomBytes(&random, kCounterSize, nullptr, 0) == CRYPTO_OK) {
      std::memcpy(counter_, random, kCounterSize);
      std::free(random);
      r = inner_->Rewind();
      if (r == QOR_OK) r = inner_->Write(counter_, kCounterSize);
    }
  }
  // On any failure the counter is dropped, so the next call starts over.
  if (r != QOR_OK) DropCounter();
  return r;
}

int CQorWRPStream::FillReadBuffer() {
  chunk_ = cursor_ = chunkEnd_ = dataEnd_ = nullptr;
  int r = PrepareCounter();
  if (r != QOR_OK) {
    inputFinished_ = true;
    // The -1 of an empty stored form ends input without an error.
    return r < 0 ? QOR_OK : r;
  }
  bool fresh = false;
  if (!ciphertext_) {
    ciphertext_ = new (std::nothrow) uint8_t[kChunkSize]();
    if (!ciphertext_) return QOR_E_NOMEMORY;
    fresh = true;
  }
  // Start on a block boundary so that the counter block fits.
  int64_t intoBlock = position_ % 16;
  // With position_ at 37, intoBlock is 5: the inner stream steps back 5 bytes to data offset 32,
  // the start of block 2.
  if (intoBlock) {
    r = inner_->Seek(-intoBlock, QOR_SEEK_CURRENT);
    if (r != QOR_OK) return r;
  }
  // Short inner reads are gathered: a piece must reach past the bytes
  // already delivered from its first block.
  int64_t got = 0;
  while (got < kChunkSize) {
    int64_t n = 0;
    r = inner_->Read(ciphertext_ + got, kChunkSize - got, &n);
    if (r != QOR_OK) return r;
    if (n <= 0) break;
    got += n;
    if (inner_->IsEof()) break;
  }
  // If nothing beyond the bytes already delivered was read, the data has ended.
  if (got <= intoBlock) {
    inputFinished_ = true;
    return QOR_OK;
  }
  // The data offset just past this piece, used to grow size_.
  int64_t end = inner_->Tell() - HeadSize();
  uint8_t block[16];
  // The piece starts at block (37 - 5) / 16 = 2.
  CounterBlock((position_ - intoBlock) / 16, block);
  uint8_t* plain = nullptr;
  int32_t length = 0;
  // Counter-mode output must be exactly as long as its input; any other length is treated as
  // damaged input.
  if (CryptoDecrypt(ciphertext_, static_cast<int32_t>(got), key_, keyLength_, block, 16, &plain, &length,
                    CRYPTO_AES_CTR) != CRYPTO_OK ||
      length != got) {
    std::free(plain);
    inputError_ = QOR_E_INPUT;
    inputFinished_ = true;
    return QOR_E_INPUT;
  }
  std::free(plaintext_);
  plaintext_ = plain;
  plaintextLength_ = length;
  if (inner_->IsEof()) {
    inputFinished_ = true;
    // The whole output is held only when the first fill after a buffer reset reached the end, so
    // all data is in this one chunk.
    if (fresh) wholeOutputHeld_ = true;
  }
  chunk_ = plaintext_;
  // Reading resumes at position_, past the intoBlock bytes that were decrypted only for alignment.
  cursor_ = chunk_ + intoBlock;
  dataEnd_ = chunkEnd_ = chunk_ + length;
  if (end > size_) size_ = end;
  return QOR_OK;
}

int CQorWRPStream::FlushWriteBuffer(bool final) {
  if (!writePending_) return QOR_OK;
  // With no data, the stored form is truncated to nothing and no counter is written.
  if (size_ == 0 || !chunk_) {
    int r = inner_->Truncate();
    return r == QOR_OK ? inner_->Flush() : r;
  }
  int64_t pending = dataEnd_ - chunk_;
  if (pending > 0) {
    int r = PrepareCounter();
    if (r != QOR_OK) return r < 0 ? QOR_E_OUTPUT : r;
    // The data offset at which the pending bytes will start.
    int64_t offset = inner_->Tell() - HeadSize();
    if (offset < 0) return QOR_E_OUTPUT;
    // Writing on after a flush may start inside a block: the keystream is
    // taken from that point of the block.
    int64_t skip = offset % 16;
    const uint8_t* input = chunk_;
    uint8_t* shifted = nullptr;
    if (skip) {
      // At offset 37, skip is 5: five zero bytes go before the pending data so that the keystream
      // of block 2 lines up, and the first 5 encrypted bytes are thrown away.
      shifted = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(skip + pending), 1));
      if (!shifted) return QOR_E_NOMEMORY;
      std::memcpy(shifted + skip, chunk_, static_cast<size_t>(pending));
      input = shifted;
    }
    uint8_t block[16];
    CounterBlock(offset / 16, block);
    uint8_t* out = nullptr;
    int32_t length = 0;
    int c = CryptoEncrypt(input, static_cast<int32_t>(skip + pending), key_, keyLength_, block, 16, &out,
                          &length, CRYPTO_AES_CTR);
    std::free(shifted);
    if (c != CRYPTO_OK || length != skip + pending) {
      std::free(out);
      return QOR_E_OUTPUT;
    }
    r = inner_->Write(out + skip, pending);
    std::free(out);
    if (r != QOR_OK) return r;
  }
  // The chunk is emptied but kept for further writes; writePending_ stays set until a final flush.
  cursor_ = dataEnd_ = chunk_;
  if (final) writePending_ = false;
  return QOR_OK;
}
