// The codec's zlib helpers: QMZZlibBuffer inflates a byte block into a list
// of chunks, or writes to an output file, optionally through a deflate stream;
// ChunkList is a growable list of 1 KB chunks.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "codec_file_stream.h"

class ChunkList {
 public:
  static constexpr int32_t kChunkSize = 1024;

  ChunkList();
  ChunkList(const ChunkList&) = delete;
  ChunkList& operator=(const ChunkList&) = delete;

  // Nothing for null data or a length of 0 or less. False when memory ran out.
  bool Append(int32_t length, const void* data);
  bool AppendByte(uint8_t value) { return Append(1, &value); }
  int64_t Total() const { return total_; }

  size_t ChunkCount() const { return chunks_.size(); }
  const uint8_t* ChunkData(size_t i) const { return chunks_[i].data.get(); }
  int32_t ChunkLength(size_t i) const { return chunks_[i].used; }

 private:
  struct Chunk {
    std::unique_ptr<uint8_t[]> data;
    int32_t used;
  };
  std::vector<Chunk> chunks_;
  int64_t total_ = 0;
};

class QMZZlibBuffer {
 public:
  static constexpr int32_t kChunkSize = 1024;
  // Inflated data is gathered in larger chunks: column data runs to megabytes.
  static constexpr int32_t kInflateChunkSize = 65536;

  QMZZlibBuffer();
  ~QMZZlibBuffer();
  QMZZlibBuffer(const QMZZlibBuffer&) = delete;
  QMZZlibBuffer& operator=(const QMZZlibBuffer&) = delete;

  // Opens `path` as a writable CFileStream (which throws when it cannot) and
  // truncates it. False for a null path or a failed truncation.
  bool OpenOutput(const wchar_t* path);
  CFileStream* Output() { return output_.get(); }

  // Deflate (default level, zlib format) into the output stream. Each gives
  // false when zlib or the stream fails; Write without deflating writes the
  // bytes as they are.
  bool BeginDeflate();
  bool Write(int32_t length, const void* data);
  bool FinishDeflate();
  // -1 while deflating, else the output stream's position.
  int32_t Tell();

  // Inflates one zlib stream into chunks. True when the stream ended
  // properly; false when the data is damaged or ends early (the chunks hold
  // what was produced) or memory ran out. A null or empty input inflates to
  // nothing and gives true.
  bool Inflate(const void* data, int64_t length);
  int64_t Total() const;
  // Copies up to `count` bytes from the read cursor on; returns the number copied.
  int64_t CopyOut(int64_t count, void* buffer);

  // Frees the chunks; flushes and closes the output stream.
  void Clear();

 private:
  bool DrainFullBuffer();
  void FreeChunks();

  struct Chunk {
    std::unique_ptr<uint8_t[]> data;
    int32_t used;
  };
  std::vector<Chunk> chunks_;  // inflate keeps them allocated for the next stream
  size_t chunksUsed_ = 0;
  size_t readChunk_ = 0;
  int32_t readOffset_ = 0;
  z_stream zstream_{};
  uint8_t outputBuffer_[kChunkSize];
  bool deflating_ = false;
  bool deflateReady_ = false;  // zstream_ holds a deflater, kept for the next stream
  std::unique_ptr<CFileStream> output_;
};
