// CQorDynamicMemoryStream (type 3): a growable stream that owns its memory.
//
// Data lives in chunks whose capacities double from 1 KB up to 64 KB and stay
// there; written data never moves. The data survives Close: a writer opens
// with mode 2 or 5, writes, and a reader opens again with mode 1.
#pragma once

#include <vector>

#include "qor_stream.h"

class CQorDynamicMemoryStream final : public IQorStream {
 public:
  CQorDynamicMemoryStream() = default;
  ~CQorDynamicMemoryStream();

  void DeletingDestructor() override { delete this; }
  int Open(int mode) override;
  int Close() override;
  bool IsOpen() override { return open_; }
  int Truncate() override;
  void Discard() override { delete this; }
  int64_t GetSize() override { return size_ - base_; }
  bool IsEof() override;
  int GetType() override { return QOR_TYPE_DYNAMIC_MEMORY; }
  int PeekByte(int* value) override;
  int Read(void* buffer, int64_t count, int64_t* countRead) override;
  int Write(const void* buffer, int64_t count) override;
  int Flush() override { return QOR_OK; }
  int64_t Tell() override;
  int Seek(int64_t offset, int origin) override;
  bool SupportsRandomAccess() override { return true; }
  int SkipByte() override;
  IQorStream* Clone() override;
  int GetAccess() override { return access_; }
  int SetAccess(int kind) override { return SetAccessCommon(&access_, kind); }

  // Capacities of the chunks in order (for callers that check the growth).
  std::vector<int32_t> ChunkCapacities() const;

 private:
  struct Chunk {
    unsigned char* bytes;
    int32_t capacity;
  };

  bool AddChunk();
  void FreeChunks();
  int64_t Absolute() const;  // position counted from the first chunk

  int access_ = QOR_ACCESS_READ;
  int openMode_ = 0;
  std::vector<Chunk> chunks_;
  bool open_ = false;
  int64_t size_ = 0;
  size_t index_ = 0;
  int32_t offset_ = 0;
  int32_t used_ = 0;  // bytes written into the last chunk
  int64_t base_ = 0;
};
