// CFileStream: the compact XML codec's own buffered file stream (a 1 KB read
// buffer, 32-bit offsets, so files up to 2 GB). It is apart from the
// library's IQorStream family on purpose: the codec reads a file from its
// start or writes a freshly truncated one, and its rules are made for that.
//
// A write after reading and a read after writing both reload the stream,
// which puts the file back at offset 0: the first write after opening or
// reading lands at offset 0, the first read after writing starts at 0.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// The codec's stream interface, in slot order after the destructor.
class ICodecStream {
 public:
  virtual ~ICodecStream() = default;
  virtual int Reset() = 0;      // truncate (writable) and start afresh; 0 or 1
  virtual void Reload() = 0;    // measure the size, go back to offset 0
  virtual void Discard() = 0;   // close, delete the file, destroy the object
  virtual int32_t GetSize() = 0;
  virtual bool IsEof() = 0;
  virtual int GetType() = 0;                    // 1
  virtual int ReadByte(uint8_t* value) = 0;     // 0xFF at the end; always 0
  virtual int PeekByte(uint8_t* value) = 0;     // as ReadByte, not advancing
  virtual int Read(void* buffer, int32_t length, int32_t* count) = 0;  // 1: short or bad
  virtual int WriteByte(uint8_t value) = 0;     // 1 on failure
  virtual int Write(const void* data, int32_t length) = 0;  // 1: short write
  virtual int Flush() = 0;
  virtual int32_t Tell() = 0;
  virtual int Seek(int32_t offset, int origin) = 0;  // origins 0 begin, 1 current, 2 end
  virtual int Skip() = 0;                       // 1 at the end
};

class CFileStream final : public ICodecStream {
 public:
  static constexpr int kBufferSize = 1024;

  // Read-only opens "rb"; otherwise "r+b", else "w+b" (created). A null or
  // empty path or an open failure throws
  // std::runtime_error("CFileStream -- Cannot open file!").
  CFileStream(const wchar_t* path, bool readOnly);
  ~CFileStream() override;
  CFileStream(const CFileStream&) = delete;
  CFileStream& operator=(const CFileStream&) = delete;

  int Reset() override;
  void Reload() override;
  void Discard() override;
  int32_t GetSize() override;
  bool IsEof() override;
  int GetType() override { return 1; }
  int ReadByte(uint8_t* value) override;
  int PeekByte(uint8_t* value) override;
  int Read(void* buffer, int32_t length, int32_t* count) override;
  int WriteByte(uint8_t value) override;
  int Write(const void* data, int32_t length) override;
  int Flush() override;
  int32_t Tell() override;
  int Seek(int32_t offset, int origin) override;
  int Skip() override;

 private:
  bool Refill();
  void AfterWrite();
  void EmptyBuffer() { cursor_ = end_ = buffer_; }

  std::wstring path_;
  FILE* file_ = nullptr;
  int32_t size_ = 0;
  int32_t nextRead_ = 0;
  uint8_t buffer_[kBufferSize];
  uint8_t* cursor_ = buffer_;
  uint8_t* end_ = buffer_;
  int32_t base_ = 0;
  int32_t lastOperation_ = 0;  // 0 none or read, 1 write
  bool readOnly_;
};
