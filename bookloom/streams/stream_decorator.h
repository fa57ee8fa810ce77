// CQorStreamDecorator: base of the streams that wrap another stream (the
// inner stream) and transform the bytes passing through in one direction.
// Opened with mode 1 it pulls bytes from the inner stream and delivers
// transformed ones; opened with mode 2 it collects bytes and pushes
// transformed ones into the inner stream.
//
// Ownership: the decorator takes the inner stream over at construction and
// destroys it with itself (also when a later construction step throws).
#pragma once

#include <vector>

#include "qor_stream.h"

class CQorStreamDecorator : public IQorStream {
 public:
  static constexpr int64_t kChunkSize = 65536;

  int Open(int mode) override;
  int Close() override;
  bool IsOpen() override;
  int Truncate() override;
  int Rewind() override;
  void Discard() override;
  int64_t GetSize() override;
  bool IsEof() override;
  int PeekByte(int* value) override;
  int Read(void* buffer, int64_t count, int64_t* countRead) override;
  int Write(const void* buffer, int64_t count) override;
  int Flush() override;
  int64_t Tell() override;
  int Seek(int64_t offset, int origin) override;
  bool SupportsRandomAccess() override { return false; }
  int GetAccess() override;
  int SetAccess(int kind) override;
  bool IsAccessSupported(int kind) override { return kind == 1 || kind == 2; }

  // Slots after those of IQorStream, in order.
  virtual int ResetBuffers();                  // 24
  virtual int FillReadBuffer() = 0;            // 25
  virtual int FlushWriteBuffer(bool final) = 0;  // 26
  virtual bool KeepsWholeOutput() = 0;         // 27
  virtual bool AcceptsWritesAfterFlush() = 0;  // 28

  // 6008 when reading ended early because the input was damaged, else 0.
  // Read delivers the bytes produced before the damage and then reports the
  // end with success; callers that need the whole data ask here.
  int InputError() const { return inputError_; }
  // The most bytes a read from the start can deliver, when known before
  // the input is consumed (an archive entry's declared size), else -1.
  int64_t KnownSize() const { return knownSize_; }

 protected:
  // Throws std::runtime_error for a null inner stream; closes an open one.
  explicit CQorStreamDecorator(IQorStream* inner);
  // Destroys the inner stream. Subclasses close first, while their own
  // FlushWriteBuffer is still callable.
  ~CQorStreamDecorator();

  bool Reading() { return IsOpen() && GetAccess() == QOR_ACCESS_READ; }
  bool Writing() { return IsOpen() && GetAccess() == QOR_ACCESS_WRITE; }

  IQorStream* inner_;
  unsigned char* chunk_ = nullptr;
  unsigned char* cursor_ = nullptr;
  unsigned char* chunkEnd_ = nullptr;
  unsigned char* dataEnd_ = nullptr;
  bool wholeOutputHeld_ = false;
  bool inputFinished_ = false;
  bool writePending_ = false;
  int64_t position_ = 0;
  int64_t size_ = 0;
  std::vector<unsigned char*> chunkList_;
  int inputError_ = 0;
  int64_t knownSize_ = -1;

 private:
  // 0 when data is at the cursor, -1 at the end, else the fill's failure.
  int EnsureData();
  bool CursorInData() const { return cursor_ && cursor_ >= chunk_ && cursor_ < dataEnd_; }
  // Points the write cursor at `target` inside the chunk list.
  void MoveWriteCursor(int64_t target);
};

// The damage code of a stream that ended early on damaged input (6008), or
// 0 for any other stream.
int QorStreamInputError(IQorStream* stream);
// A decorator's KnownSize(), or -1 for any other stream.
int64_t QorStreamKnownSize(IQorStream* stream);
