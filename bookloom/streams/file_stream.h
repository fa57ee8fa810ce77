// CQorFileStream (type 1): a stream over a file on disk through a 64 KB
// write-back window. Handles come from and go back to CQorFileRegistry, so
// many streams reading one file (an archive and its entries) share a small
// pool of read handles. Offsets are 64-bit: files beyond 2 GB work.
//
// Append mode (3) is refused with 6009: the C library appends every write at
// the file's end whatever the window says, which would scramble the data.
#pragma once

#include <cstdio>

#include "qor_stream.h"
#include "wide_string.h"

class CQorFileStream final : public IQorStream {
 public:
  static constexpr int64_t kWindowSize = 65536;

  // Throws std::runtime_error("CQorFileStream -- Cannot open file!") for a
  // null or empty path. Starts closed; the file is not touched until Open.
  CQorFileStream(const wchar_t* path, bool sharedRead);
  ~CQorFileStream();

  void DeletingDestructor() override { delete this; }
  int Open(int mode) override;
  int Close() override;
  bool IsOpen() override { return handle_ != nullptr; }
  int Truncate() override;
  void Discard() override;  // closes, deletes the file, deletes the stream
  int64_t GetSize() override { return size_; }
  bool IsEof() override { return !handle_ || position_ >= size_; }
  int GetType() override { return QOR_TYPE_FILE; }
  int ReadByte(int* value) override;
  int PeekByte(int* value) override;
  int Read(void* buffer, int64_t count, int64_t* countRead) override;
  int Write(const void* buffer, int64_t count) override;
  int Flush() override;
  int64_t Tell() override { return handle_ ? position_ : -1; }
  int Seek(int64_t offset, int origin) override;
  bool SupportsRandomAccess() override { return true; }
  IQorStream* Clone() override;
  int GetAccess() override { return access_; }
  int SetAccess(int kind) override { return SetAccessCommon(&access_, kind); }

  const CWideString& Path() const { return path_; }
  // The C library handle in use, null while closed.
  FILE* Handle() const { return handle_; }

 private:
  bool OutsideWindow() const;
  int SyncWindow();
  int WriteBack();
  void ResetWindow();
  void SeekFile(int64_t at);
  size_t ReadAt(int64_t at, unsigned char* into, int64_t count);
  void ReleaseHandle();

  CWideString path_;
  FILE* handle_ = nullptr;
  int openMode_ = 0;
  int access_ = QOR_ACCESS_READ;
  bool sharedRead_;
  int64_t size_ = -1;
  int64_t position_ = 0;
  int64_t base_ = 0;
  unsigned char* buffer_ = nullptr;
  int64_t cursor_ = 0;   // offset of the position inside the window
  int64_t dataEnd_ = 0;  // valid bytes in the window
  int64_t windowStart_ = 0;
  bool dirty_ = false;
  int64_t fileOffset_ = -1;  // where the handle stands, -1 when unknown
};
