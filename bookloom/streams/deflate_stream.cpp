/*
 * Wraps an inner stream so that reads inflate its bytes and flushes deflate the caller's buffered
 * bytes into it, both working on the decorator's window chunk_, cursor_, chunkEnd_ and dataEnd_.
 * FillReadBuffer sets up the input buffer and inflater on its first call, then fills the 64 KB
 * output buffer until it is full or the compressed stream ends. Every read failure goes through
 * FailFill, which keeps what was already inflated and marks the input finished. FlushWriteBuffer
 * creates the deflater when it is first needed and ends the compressed stream only on the final
 * flush. ResetBuffers ends both z_streams and frees both buffers.
 */
#include "deflate_stream.h"

#include <cstring>
#include <new>

namespace {
// uInt, so the size goes straight into avail_in and avail_out.
constexpr uInt kBufferSize = 65536;
}

CQorDeflateStream::CQorDeflateStream(IQorStream* inner, bool raw)
    : CQorStreamDecorator(inner), raw_(raw) {}

CQorDeflateStream::~CQorDeflateStream() {
  Close();
}

int CQorDeflateStream::Open(int mode) {
  // Appending would add a second compressed stream after the first one.
  if (mode == QOR_MODE_APPEND) {
    // Close runs before the refusal, so a refused Open leaves the stream closed.
    Close();
    return QOR_E_BADMODE;
  }
  return CQorStreamDecorator::Open(mode);
}

// Only the inner stream is cloned; the new wrapper starts with no z_stream state or buffers of its
// own.
IQorStream* CQorDeflateStream::Clone() {
  IQorStream* innerClone = inner_ ? inner_->Clone() : nullptr;
  if (!innerClone) return nullptr;
  auto* clone = new (std::nothrow) CQorDeflateStream(innerClone, raw_);
  // The wrapper could not be allocated, so nothing else owns the inner clone and it is destroyed
  // here.
  if (!clone) innerClone->DeletingDestructor();
  return clone;
}

// The flag makes a second call harmless: inflateEnd runs at most once per inflateInit2.
void CQorDeflateStream::EndInflate() {
  if (inflating_) inflateEnd(&inflater_);
  inflating_ = false;
}

void CQorDeflateStream::EndDeflate() {
  if (deflating_) deflateEnd(&deflater_);
  deflating_ = false;
}

int CQorDeflateStream::ResetBuffers() {
  EndInflate();
  EndDeflate();
  delete[] inputBuffer_;
  delete[] outputBuffer_;
  inputBuffer_ = outputBuffer_ = nullptr;
  inputExhausted_ = firstFill_ = false;
  return CQorStreamDecorator::ResetBuffers();
}

// The code passed in is returned only when this fill produced nothing; otherwise the produced
// bytes go into size_ and QOR_OK is returned. For example, 300 bytes inflated before corrupt data:
// size_ grows by 300, the caller reads them, and the next fill finds inputFinished_ and delivers
// nothing more.
int CQorDeflateStream::FailFill(int code) {
  EndInflate();
  inputFinished_ = true;
  // On the first fill, this buffer is all the output the stream will ever give.
  if (firstFill_) wholeOutputHeld_ = true;
  // Whatever stopped the input, the output is incomplete.
  inputError_ = QOR_E_INPUT;
  int64_t produced = chunk_ ? dataEnd_ - chunk_ : 0;
  if (produced > 0) {
    // The bytes before the damage are delivered; the stream then ends.
    size_ += produced;
    return QOR_OK;
  }
  chunk_ = cursor_ = chunkEnd_ = dataEnd_ = nullptr;
  return code;
}

int CQorDeflateStream::FillReadBuffer() {
  // After the end or a failure the call succeeds and leaves the window as it is.
  if (inputFinished_) return QOR_OK;
  chunk_ = cursor_ = chunkEnd_ = dataEnd_ = nullptr;
  firstFill_ = false;
  if (!inputBuffer_) {
    inputBuffer_ = new (std::nothrow) unsigned char[kBufferSize];
    if (!inputBuffer_) return FailFill(QOR_E_NOMEMORY);
    position_ = size_ = 0;
    std::memset(&inflater_, 0, sizeof(inflater_));
    // Negative window bits select bare deflate data with no zlib header or checksum.
    if (inflateInit2(&inflater_, raw_ ? -MAX_WBITS : MAX_WBITS) != Z_OK) return FailFill(QOR_E_FAIL);
    inflating_ = true;
    firstFill_ = true;
    // An inner stream already at its end before any read counts as exhausted.
    inputExhausted_ = inner_->IsEof();
  }
  if (!inflating_) return FailFill(QOR_E_FAIL);
  if (!outputBuffer_) {
    outputBuffer_ = new (std::nothrow) unsigned char[kBufferSize];
    if (!outputBuffer_) return FailFill(QOR_E_NOMEMORY);
  }
  // Data is inflated straight into the read window: chunk_ to dataEnd_ is ready data, chunkEnd_
  // its capacity.
  chunk_ = cursor_ = dataEnd_ = outputBuffer_;
  chunkEnd_ = outputBuffer_ + kBufferSize;
  inflater_.next_out = outputBuffer_;
  inflater_.avail_out = kBufferSize;
  for (;;) {
    if (inputFinished_ || inflater_.avail_out == 0) {
      // size_ counts every byte inflated so far, across all fills.
      size_ += dataEnd_ - chunk_;
      return QOR_OK;
    }
    if (inflater_.avail_in == 0 && !inputExhausted_) {
      int64_t got = 0;
      int r = inner_->Read(inputBuffer_, kBufferSize, &got);
      if (r != QOR_OK) return FailFill(r);
      // A zero-byte read also counts as exhausted, so an inner stream that returns nothing without
      // reporting its end cannot keep this loop spinning.
      inputExhausted_ = got == 0 || inner_->IsEof();
      inflater_.next_in = inputBuffer_;
      inflater_.avail_in = static_cast<uInt>(got);
    }
    // With no input left the inflater still runs: it may hold output that
    // only comes out now.
    int z = inflate(&inflater_, Z_SYNC_FLUSH);
    dataEnd_ = inflater_.next_out;
    if (z == Z_STREAM_END) {
      EndInflate();
      if (firstFill_) wholeOutputHeld_ = true;
      inputFinished_ = true;
    } else if (z == Z_BUF_ERROR && inflater_.avail_in == 0) {
      // No progress without input: more input, or the data is cut short.
      if (inputExhausted_) return FailFill(QOR_E_INPUT);
    } else if (z != Z_OK) {
      return FailFill(QOR_E_INPUT);
    }
  }
}

// Compresses the held bytes chunk_..dataEnd_ into the inner stream. For example, with 10 bytes
// held a non-final flush compresses 9 with Z_SYNC_FLUSH and keeps the tenth at chunk_[0]; a final
// flush compresses all of them with Z_FINISH. Clearing writePending_ then makes every later flush
// do nothing.
int CQorDeflateStream::FlushWriteBuffer(bool final) {
  if (!writePending_ || size_ == 0 || !chunk_) return QOR_OK;
  int64_t held = dataEnd_ - chunk_;
  if (held <= 0) return QOR_OK;
  // A flush that is not final keeps the last byte back, so that the final
  // flush always has a byte to end the stream with.
  int64_t input = final ? held : held - 1;
  // A non-final flush with one byte held compresses nothing.
  if (input <= 0) return QOR_OK;
  if (!deflating_) {
    std::memset(&deflater_, 0, sizeof(deflater_));
    // Memory level 8, with the same window-bits rule as the inflater.
    if (deflateInit2(&deflater_, Z_DEFAULT_COMPRESSION, Z_DEFLATED, raw_ ? -MAX_WBITS : MAX_WBITS, 8,
                     Z_DEFAULT_STRATEGY) != Z_OK)
      return QOR_E_FAIL;
    deflating_ = true;
  }
  if (!outputBuffer_) {
    outputBuffer_ = new (std::nothrow) unsigned char[kBufferSize];
    if (!outputBuffer_) return QOR_E_NOMEMORY;
  }
  // Input is given once; deflate moves next_in forward over the loop's passes.
  deflater_.next_in = chunk_;
  deflater_.avail_in = static_cast<uInt>(input);
  // Output is drained 64 KB at a time. The loop repeats only while deflate returns Z_OK with the
  // output buffer full, since more output may be pending.
  for (;;) {
    deflater_.next_out = outputBuffer_;
    deflater_.avail_out = kBufferSize;
    int z = deflate(&deflater_, final ? Z_FINISH : Z_SYNC_FLUSH);
    // Z_BUF_ERROR only says that nothing was left to do.
    if (z != Z_OK && z != Z_STREAM_END && z != Z_BUF_ERROR) return QOR_E_OUTPUT;
    int64_t produced = kBufferSize - deflater_.avail_out;
    if (produced > 0) {
      int r = inner_->Write(outputBuffer_, produced);
      if (r != QOR_OK) return r;
    }
    if (z != Z_OK || deflater_.avail_out != 0) break;
  }
  if (final) {
    EndDeflate();
    writePending_ = false;
    cursor_ = dataEnd_ = chunk_;
  } else {
    // The kept-back byte moves to the front, ready for the next flush.
    chunk_[0] = chunk_[held - 1];
    cursor_ = dataEnd_ = chunk_ + 1;
  }
  return QOR_OK;
}
