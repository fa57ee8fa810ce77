/*
 * Shared buffering for decorators. Bytes sit in chunkList_, a list of 64 KiB chunks. The window
 * [chunk_, chunkEnd_) is the current chunk, dataEnd_ marks its valid bytes, and position_/size_
 * count bytes on the transformed side. Reading pulls data through the subclass's FillReadBuffer
 * via EnsureData. Writing fills chunks and hands them to FlushWriteBuffer, unless the subclass
 * keeps the whole output in the list, which alone allows seeking and rewinding while writing.
 */
#include "stream_decorator.h"

#include <cstring>
#include <new>
#include <stdexcept>

CQorStreamDecorator::CQorStreamDecorator(IQorStream* inner) : inner_(inner) {
  if (!inner_)
    throw std::runtime_error("CQorStreamDecorator -- Cannot Decorate Stream - Stream arguments error!");
  if (inner_->IsOpen()) inner_->Close();
}

CQorStreamDecorator::~CQorStreamDecorator() {
  // Chunks are freed without flushing; subclasses must close beforehand.
  CQorStreamDecorator::ResetBuffers();
  if (inner_) inner_->DeletingDestructor();
}

int CQorStreamDecorator::ResetBuffers() {
  for (unsigned char* c : chunkList_) delete[] c;
  chunkList_.clear();
  chunk_ = cursor_ = chunkEnd_ = dataEnd_ = nullptr;
  wholeOutputHeld_ = inputFinished_ = writePending_ = false;
  position_ = size_ = 0;
  inputError_ = 0;
  return QOR_OK;
}

int CQorStreamDecorator::Open(int mode) {
  int access = QorAccessOfMode(mode);
  // Mode 0 maps to the read kind and passes; modes 4 and 5 (read-write) are refused.
  if (mode < 0 || mode > 5 || (access != QOR_ACCESS_READ && access != QOR_ACCESS_WRITE)) {
    Close();
    return QOR_E_BADMODE;
  }
  Close();
  if (mode == QOR_MODE_CLOSE) return QOR_OK;
  int r = inner_->Open(mode);
  // The inner stream is narrowed to the mode's single access kind, which Reading() and Writing()
  // then read back.
  if (r == QOR_OK) r = inner_->SetAccess(access);
  if (r != QOR_OK) {
    Close();
    return r;
  }
  ResetBuffers();
  return QOR_OK;
}

int CQorStreamDecorator::Close() {
  int r = QOR_OK;
  if (inner_ && inner_->IsOpen()) {
    int flushed = Writing() ? Flush() : QOR_OK;
    int closed = inner_->Close();
    // An inner close failure outranks the flush result.
    r = closed != QOR_OK ? closed : flushed;
  }
  ResetBuffers();
  return r;
}

bool CQorStreamDecorator::IsOpen() { return inner_ && inner_->IsOpen(); }

int CQorStreamDecorator::Truncate() {
  if (!IsOpen()) return QOR_E_NOTOPEN;
  if (!Writing()) return QOR_E_FAIL;
  // Buffered, unflushed bytes are discarded along with the inner data.
  ResetBuffers();
  return inner_->Truncate();
}

int CQorStreamDecorator::Rewind() {
  if (!IsOpen()) return QOR_E_NOTOPEN;
  if (Reading()) {
    // When the whole transformed input is already held, rewinding only resets the cursor;
    // otherwise the inner stream restarts and decoding begins again.
    if (wholeOutputHeld_ && inputFinished_) {
      cursor_ = chunk_;
      position_ = 0;
      return QOR_OK;
    }
    int r = inner_->Rewind();
    if (r == QOR_OK) ResetBuffers();
    return r;
  }
  // Rewinding while writing needs kept, nonempty output; otherwise it returns 3.
  if (!KeepsWholeOutput() || chunkList_.empty() || size_ == 0) return 3;
  MoveWriteCursor(0);
  return QOR_OK;
}

void CQorStreamDecorator::Discard() {
  Close();
  if (inner_) inner_->Discard();
  // Nulling inner_ stops the destructor from destroying the already discarded inner stream.
  inner_ = nullptr;
  DeletingDestructor();
}

int64_t CQorStreamDecorator::GetSize() {
  if (!IsOpen()) return -1;
  if (Writing()) return size_;
  // While reading, the size is known only once the whole input has been consumed.
  return inputFinished_ ? size_ : -1;
}

bool CQorStreamDecorator::IsEof() {
  if (!IsOpen()) return true;
  if (Writing()) return position_ >= size_;
  if (CursorInData() && position_ < size_) return false;
  return inputFinished_;
}

int CQorStreamDecorator::EnsureData() {
  if (!IsOpen()) return QOR_E_FAIL;
  if (CursorInData() && position_ < size_) return 0;
  if (inputFinished_) return -1;
  int r = FillReadBuffer();
  if (r != QOR_OK) return r;
  // A fill that succeeds but adds no bytes counts as the end.
  return CursorInData() && position_ < size_ ? 0 : -1;
}

int CQorStreamDecorator::PeekByte(int* value) {
  if (!IsOpen()) return QOR_E_NOTOPEN;
  if (!Reading()) return QOR_E_NOTREADABLE;
  if (!value) return QOR_E_BADARG;
  int r = EnsureData();
  // A positive code is a fill failure; -1 from EnsureData is the end, reported as value -1.
  if (r > 0) return QOR_E_FAIL;
  *value = r < 0 ? -1 : *cursor_;
  return QOR_OK;
}

int CQorStreamDecorator::Read(void* buffer, int64_t count, int64_t* countRead) {
  if (countRead) *countRead = 0;
  if (!IsOpen()) return QOR_E_NOTOPEN;
  if (!Reading()) return QOR_E_NOTREADABLE;
  if (!buffer) return QOR_E_BADARG;
  if (count < 0) return QOR_E_FAIL;
  unsigned char* out = static_cast<unsigned char*>(buffer);
  int64_t done = 0;
  // The loop stops at the end or on a fill failure, and either way returns success with the bytes
  // copied so far.
  while (done < count && EnsureData() == 0) {
    int64_t n = dataEnd_ - cursor_;
    if (n > count - done) n = count - done;
    std::memcpy(out + done, cursor_, static_cast<size_t>(n));
    done += n;
    position_ += n;
    cursor_ += n;
  }
  if (countRead) *countRead = done;
  return QOR_OK;
}

void CQorStreamDecorator::MoveWriteCursor(int64_t target) {
  // A target at a chunk boundary that is also the size stays at the end of
  // the chunk before, so that no empty chunk is needed.
  auto locate = [this](int64_t at, size_t* index, int64_t* offset) {
    *index = static_cast<size_t>(at / kChunkSize);
    *offset = at % kChunkSize;
    // Example: size_ 65536 and target 65536 give chunk 0 at offset 65536, not chunk 1 at 0. The
    // next Write then finds the cursor at chunkEnd_ and adds chunk 1.
    if (*offset == 0 && at > 0 && at == size_) {
      --*index;
      *offset = kChunkSize;
    }
  };
  size_t index, sizeIndex;
  int64_t offset, sizeOffset;
  locate(target, &index, &offset);
  locate(size_, &sizeIndex, &sizeOffset);
  chunk_ = chunkList_[index];
  chunkEnd_ = chunk_ + kChunkSize;
  cursor_ = chunk_ + offset;
  // Only the last chunk's valid data ends before chunkEnd_; for example, size_ 100000 gives
  // dataEnd_ at offset 34464 in chunk 1.
  dataEnd_ = index == sizeIndex ? chunk_ + sizeOffset : chunkEnd_;
  position_ = target;
}

int CQorStreamDecorator::Write(const void* buffer, int64_t count) {
  if (!IsOpen()) return QOR_E_NOTOPEN;
  if (GetAccess() == QOR_ACCESS_READ) return QOR_E_NOTWRITABLE;
  if (!buffer || count < 0) return QOR_E_FAIL;
  if (count == 0) return QOR_OK;
  // Once bytes were written and nothing is pending, a subclass that refuses writes after a flush
  // makes further writes fail.
  if (!writePending_ && size_ > 0 && !AcceptsWritesAfterFlush()) return QOR_E_FAIL;
  if (!chunk_) {
    ResetBuffers();
    // The first chunk is not zeroed, since data only ever extends from the cursor.
    unsigned char* first = new (std::nothrow) unsigned char[kChunkSize];
    if (!first) return QOR_E_NOMEMORY;
    chunkList_.push_back(first);
    chunk_ = cursor_ = dataEnd_ = first;
    chunkEnd_ = first + kChunkSize;
    position_ = size_ = 0;
  }
  const unsigned char* in = static_cast<const unsigned char*>(buffer);
  while (count > 0) {
    if (cursor_ == chunkEnd_) {
      if (KeepsWholeOutput()) {
        // A chunk is added only when the position is at the end of the list; after a seek back,
        // existing chunks are reused.
        if (position_ / kChunkSize == static_cast<int64_t>(chunkList_.size())) {
          unsigned char* next = new (std::nothrow) unsigned char[kChunkSize]();
          if (!next) return QOR_E_NOMEMORY;
          chunkList_.push_back(next);
        }
        size_t index = static_cast<size_t>(position_ / kChunkSize);
        chunk_ = cursor_ = chunkList_[index];
        chunkEnd_ = chunk_ + kChunkSize;
        int64_t inChunk = size_ - static_cast<int64_t>(index) * kChunkSize;
        dataEnd_ = inChunk >= kChunkSize ? chunkEnd_ : chunk_ + (inChunk > 0 ? inChunk : 0);
      } else {
        // Without kept output, the full chunk goes to the subclass, and copying resumes at the
        // cursor it leaves.
        int r = FlushWriteBuffer(false);
        if (r != QOR_OK) return r;
      }
    }
    int64_t n = chunkEnd_ - cursor_;
    if (n > count) n = count;
    std::memcpy(cursor_, in, static_cast<size_t>(n));
    in += n;
    count -= n;
    cursor_ += n;
    position_ += n;
    // Overwriting inside existing data leaves size_ unchanged; only writing past the end grows it.
    if (position_ > size_) {
      size_ = position_;
      dataEnd_ = cursor_;
    }
    writePending_ = true;
  }
  return QOR_OK;
}

int CQorStreamDecorator::Flush() {
  if (!IsOpen()) return QOR_E_NOTOPEN;
  if (!Writing()) return QOR_E_NOTWRITABLE;
  if (writePending_) {
    int r = FlushWriteBuffer(true);
    if (r != QOR_OK) return r;
  }
  return inner_->Flush();
}

int64_t CQorStreamDecorator::Tell() { return IsOpen() ? position_ : -1; }

int CQorStreamDecorator::Seek(int64_t offset, int origin) {
  if (!IsOpen()) return QOR_E_NOTOPEN;
  int64_t target;
  switch (origin) {
    case QOR_SEEK_BEGIN: target = offset; break;
    case QOR_SEEK_CURRENT: target = position_ + offset; break;
    case QOR_SEEK_END:
      // Seeking from the end needs a known size, so it works only while writing and returns 7 when
      // reading.
      if (!Writing()) return 7;
      target = size_ + offset;
      break;
    default: return QOR_E_BADARG;
  }
  if (target == position_) return QOR_OK;
  if (chunk_) {
    // Fast path inside the current chunk. Example: the cursor is 100 bytes into the chunk at
    // position 1000, and target 950 gives offset 50.
    int64_t at = (cursor_ - chunk_) + (target - position_);
    if (at >= 0 && at <= dataEnd_ - chunk_) {
      cursor_ = chunk_ + at;
      position_ = target;
      return QOR_OK;
    }
  }
  if (target < 0) return QOR_E_FAIL;
  if (Reading()) {
    // Going back past the buffered data means restarting the inner stream and decoding forward
    // again.
    if (target < position_) {
      int r = inner_->Rewind();
      if (r != QOR_OK) return r;
      ResetBuffers();
    }
    while (position_ < target) {
      int r = EnsureData();
      // Reaching the end before the target fails, with the position left where the data ran out.
      if (r != 0) return QOR_E_FAIL;
      int64_t n = dataEnd_ - cursor_;
      if (n > target - position_) n = target - position_;
      cursor_ += n;
      position_ += n;
    }
    return QOR_OK;
  }
  // While writing, only kept output can move the cursor, and only within the bytes written.
  if (KeepsWholeOutput() && target <= size_ && !chunkList_.empty()) {
    MoveWriteCursor(target);
    return QOR_OK;
  }
  return QOR_E_FAIL;
}

int CQorStreamDecorator::GetAccess() { return inner_ ? inner_->GetAccess() : QOR_ACCESS_READ; }

int CQorStreamDecorator::SetAccess(int kind) {
  if ((kind != QOR_ACCESS_READ && kind != QOR_ACCESS_WRITE) || !inner_) return QOR_E_FAIL;
  return inner_->SetAccess(kind);
}

int QorStreamInputError(IQorStream* stream) {
  auto* decorator = dynamic_cast<CQorStreamDecorator*>(stream);
  // Any stream that isn't a decorator reports no damage.
  return decorator ? decorator->InputError() : 0;
}

int64_t QorStreamKnownSize(IQorStream* stream) {
  auto* decorator = dynamic_cast<CQorStreamDecorator*>(stream);
  return decorator ? decorator->KnownSize() : -1;
}
