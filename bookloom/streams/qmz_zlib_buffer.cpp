/*
 * ChunkList gathers appended bytes in 1 KB chunks, filling the last chunk before allocating
 * another. QMZZlibBuffer writes to one output file, either directly or through a single deflater
 * that is reset for each stream. The write order is BeginDeflate, then any number of Write calls,
 * then FinishDeflate, with compressed bytes staged in a 1 KB buffer. Inflate decompresses one
 * whole zlib block into 64 KB chunks that stay allocated across calls, and CopyOut then reads them
 * through a cursor that Inflate rewinds. Clear releases the chunks, the deflater and the output
 * file.
 */
#include "qmz_zlib_buffer.h"

#include <algorithm>
#include <cstring>
#include <new>

// When this allocation fails the list starts empty, and Append allocates its first chunk itself.
ChunkList::ChunkList() {
  Chunk first{std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[kChunkSize]), 0};
  if (first.data) chunks_.push_back(std::move(first));
}

bool ChunkList::Append(int32_t length, const void* data) {
  if (!data || length <= 0) return true;
  auto* bytes = static_cast<const uint8_t*>(data);
  int32_t done = 0;
  while (done < length) {
    if (chunks_.empty() || chunks_.back().used == kChunkSize) {
      Chunk next{std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[kChunkSize]), 0};
      if (!next.data) return false;
      chunks_.push_back(std::move(next));
    }
    Chunk& last = chunks_.back();
    // Example: a last chunk with 1000 bytes used and 100 to append takes 24 here, then a fresh
    // chunk takes the other 76.
    int32_t take = std::min(kChunkSize - last.used, length - done);
    std::memcpy(last.data.get() + last.used, bytes + done, static_cast<size_t>(take));
    last.used += take;
    done += take;
    total_ += take;
  }
  // On a false return, the bytes copied before memory ran out stay in the list and are counted in
  // total_.
  return true;
}

QMZZlibBuffer::QMZZlibBuffer() = default;

QMZZlibBuffer::~QMZZlibBuffer() {
  if (deflateReady_) deflateEnd(&zstream_);
}

bool QMZZlibBuffer::OpenOutput(const wchar_t* path) {
  if (!path) return false;
  output_.reset(new CFileStream(path, false));
  return output_->Reset() == 0;
}

bool QMZZlibBuffer::BeginDeflate() {
  if (!output_ || deflating_) return false;
  // One deflater serves every stream of the file: a fresh one allocates and
  // clears about 256 KB, which for thousands of columns of 16 KB made up
  // most of the writing.
  if (deflateReady_) {
    if (deflateReset(&zstream_) != Z_OK) return false;
  } else {
    std::memset(&zstream_, 0, sizeof(zstream_));
    if (deflateInit(&zstream_, Z_DEFAULT_COMPRESSION) != Z_OK) return false;
    deflateReady_ = true;
  }
  deflating_ = true;
  // Compressed output collects in outputBuffer_; it reaches the file only when full, or at
  // FinishDeflate.
  zstream_.next_out = outputBuffer_;
  zstream_.avail_out = kChunkSize;
  return true;
}

bool QMZZlibBuffer::DrainFullBuffer() {
  // Called before each deflate call, so deflate always has output space; a partly filled buffer
  // keeps accumulating.
  if (zstream_.avail_out != 0) return true;
  if (output_->Write(outputBuffer_, kChunkSize) != 0) return false;
  zstream_.next_out = outputBuffer_;
  zstream_.avail_out = kChunkSize;
  return true;
}

bool QMZZlibBuffer::Write(int32_t length, const void* data) {
  if (!output_) return false;
  if (!deflating_) return output_->Write(data, length) == 0;
  if (length <= 0) return true;
  zstream_.next_in = static_cast<Bytef*>(const_cast<void*>(data));
  zstream_.avail_in = static_cast<uInt>(length);
  while (zstream_.avail_in > 0) {
    if (!DrainFullBuffer()) return false;
    int r = deflate(&zstream_, Z_NO_FLUSH);
    // Z_BUF_ERROR only means no progress this round; the loop drains the buffer and calls again
    // until all input is taken.
    if (r != Z_OK && r != Z_BUF_ERROR) return false;
  }
  return true;
}

bool QMZZlibBuffer::FinishDeflate() {
  if (!output_ || !deflating_) return false;
  bool ok = true;
  for (;;) {
    if (!DrainFullBuffer()) {
      ok = false;
      break;
    }
    // Z_FINISH is repeated until Z_STREAM_END, draining a full buffer before each call.
    int r = deflate(&zstream_, Z_FINISH);
    if (r == Z_STREAM_END) break;
    if (r != Z_OK && r != Z_BUF_ERROR) {
      ok = false;
      break;
    }
  }
  // Cleared even on failure, so later Write and Tell calls go to the file directly; the deflater
  // itself is kept for reset.
  deflating_ = false;
  // The bytes produced since the last drain; with avail_out at 300, 724 bytes are written.
  int32_t rest = kChunkSize - static_cast<int32_t>(zstream_.avail_out);
  if (ok && rest > 0) ok = output_->Write(outputBuffer_, rest) == 0;
  return ok;
}

int32_t QMZZlibBuffer::Tell() {
  // While deflating, staged bytes are not yet in the file, so its position would be wrong.
  if (deflating_) return -1;
  return output_ ? output_->Tell() : -1;
}

void QMZZlibBuffer::FreeChunks() {
  chunks_.clear();
  chunksUsed_ = 0;
  readChunk_ = 0;
  readOffset_ = 0;
}

bool QMZZlibBuffer::Inflate(const void* data, int64_t length) {
  // The chunks of the previous stream are reused: fresh memory is costly.
  for (Chunk& c : chunks_) c.used = 0;
  chunksUsed_ = 0;
  readChunk_ = 0;
  readOffset_ = 0;
  if (!data || length <= 0) return true;
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return false;
  auto* in = static_cast<const uint8_t*>(data);
  int64_t left = length;
  bool ended = false;
  bool ok = true;
  while (ok && !ended) {
    if (z.avail_in == 0 && left > 0) {
      // avail_in is a uInt, so the input is fed in slices of at most 1 GiB.
      uInt take = static_cast<uInt>(std::min<int64_t>(left, 1 << 30));
      z.next_in = const_cast<Bytef*>(in + (length - left));
      z.avail_in = take;
      left -= take;
    }
    // A new chunk is started when none is in use or the last one is full, and a chunk left from an
    // earlier call is reused before any allocation.
    if (chunksUsed_ == 0 || chunks_[chunksUsed_ - 1].used == kInflateChunkSize) {
      if (chunksUsed_ == chunks_.size()) {
        Chunk next{std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[kInflateChunkSize]), 0};
        if (!next.data) {
          ok = false;
          break;
        }
        chunks_.push_back(std::move(next));
      }
      ++chunksUsed_;
    }
    Chunk& last = chunks_[chunksUsed_ - 1];
    z.next_out = last.data.get() + last.used;
    z.avail_out = static_cast<uInt>(kInflateChunkSize - last.used);
    uInt before = z.avail_out;
    int r = inflate(&z, Z_NO_FLUSH);
    last.used += static_cast<int32_t>(before - z.avail_out);
    if (r == Z_STREAM_END) {
      ended = true;
    } else if (r != Z_OK || (before == z.avail_out && z.avail_in == 0 && left == 0)) {
      // Damaged data, or input used up before the stream's end.
      ok = false;
    }
  }
  inflateEnd(&z);
  return ok && ended;
}

int64_t QMZZlibBuffer::Total() const {
  int64_t total = 0;
  // Only chunks in use count; reused chunks past chunksUsed_ may hold stale bytes.
  for (size_t i = 0; i < chunksUsed_; ++i) total += chunks_[i].used;
  return total;
}

int64_t QMZZlibBuffer::CopyOut(int64_t count, void* buffer) {
  auto* out = static_cast<uint8_t*>(buffer);
  int64_t copied = 0;
  while (copied < count && readChunk_ < chunksUsed_) {
    const Chunk& c = chunks_[readChunk_];
    // The copy is bounded by what remains in the current chunk and by the request; a drained chunk
    // moves the cursor to the next one.
    int32_t take = static_cast<int32_t>(std::min<int64_t>(c.used - readOffset_, count - copied));
    std::memcpy(out + copied, c.data.get() + readOffset_, static_cast<size_t>(take));
    copied += take;
    readOffset_ += take;
    if (readOffset_ == c.used) {
      ++readChunk_;
      readOffset_ = 0;
    }
  }
  return copied;
}

void QMZZlibBuffer::Clear() {
  FreeChunks();
  if (deflateReady_) deflateEnd(&zstream_);
  deflateReady_ = false;
  deflating_ = false;
  // The flush comes first, because reset destroys the stream.
  if (output_) output_->Flush();
  output_.reset();
}
