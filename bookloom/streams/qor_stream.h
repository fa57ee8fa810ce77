// IQorStream: the one byte-stream abstraction of the EPUB library.
//
// Every stream is created closed (or opened at once by CreateStream), opened
// with a mode, used, closed and reopened at will, and destroyed by whoever
// created it, through DeletingDestructor() or Discard(). Positions, sizes and
// counts are signed 64-bit. Operations report failures by result codes; only
// constructors throw (std::runtime_error naming the class, or std::bad_alloc).
#pragma once

#include <cstdint>
#include <memory>

// Result codes of stream operations; 0 is success.
enum QorResult : int {
  QOR_OK = 0,
  QOR_E_FAIL = 1,            // negative count, target outside the data, short file write...
  QOR_E_BADARG = 5,          // null pointer, seek origin not 0..2, stream type not 1..7
  QOR_E_NOMEMORY = 8,
  QOR_E_NOTOPEN = 6001,
  QOR_E_NOTREADABLE = 6002,  // write-only
  QOR_E_NOTWRITABLE = 6003,  // read-only
  QOR_E_COPY = 6004,         // CopyStream failed to move bytes
  QOR_E_CREATE = 6005,       // a stream class refused to be created
  QOR_E_OPENFILE = 6006,
  QOR_E_OUTPUT = 6007,       // a decorator failed while producing its output
  QOR_E_INPUT = 6008,        // a decorator failed while taking in its input
  QOR_E_BADMODE = 6009,      // bad open mode, or its access kind is unsupported
};

// Open modes. Each implies an access kind (see QorAccessOfMode).
enum QorOpenMode : int {
  QOR_MODE_CLOSE = 0,      // close only
  QOR_MODE_READ = 1,       // "rb"
  QOR_MODE_WRITE = 2,      // "wb", emptied
  QOR_MODE_APPEND = 3,     // "ab", position 0 is the old end
  QOR_MODE_READWRITE = 4,  // "r+b"
  QOR_MODE_CREATE = 5,     // "w+b", emptied
};

// Access kinds.
enum QorAccess : int {
  QOR_ACCESS_READWRITE = 0,
  QOR_ACCESS_READ = 1,
  QOR_ACCESS_WRITE = 2,
};

// Seek origins.
enum QorSeekOrigin : int { QOR_SEEK_BEGIN = 0, QOR_SEEK_CURRENT = 1, QOR_SEEK_END = 2 };

// Stream type numbers, as CreateStream and IQorStream::GetType use them.
enum QorStreamType : int {
  QOR_TYPE_FILE = 1,
  QOR_TYPE_MEMORY = 2,
  QOR_TYPE_DYNAMIC_MEMORY = 3,
  QOR_TYPE_QMZ = 4,
  QOR_TYPE_DEFLATE = 5,
  QOR_TYPE_WRP = 6,
  QOR_TYPE_SUBSTREAM = 7,
};

// Access kind that opening with `mode` gives (modes 0..5; 1 for others).
int QorAccessOfMode(int mode);

// Where a seek lands: `offset` from the origin's base (begin, current or end),
// which must stay within [low, high]. QOR_OK with *target set, QOR_E_BADARG
// for an unknown origin, QOR_E_FAIL outside the range.
int QorSeekTarget(int64_t offset, int origin, int64_t begin, int64_t current, int64_t end,
                  int64_t low, int64_t high, int64_t* target);

// The abstract stream. Slot order is fixed; slot 0 is the deleting destructor
// (closes the stream if needed and frees it).
class IQorStream {
 public:
  virtual void DeletingDestructor() = 0;                       // 0
  virtual int Open(int mode) = 0;                              // 1
  virtual int Close() = 0;                                     // 2: the final flush's result or 0
  virtual bool IsOpen() = 0;                                   // 3
  virtual int Truncate() = 0;                                  // 4: 6001 closed, 6003 read-only
  virtual int Rewind();                                        // 5: Seek(0, begin)
  virtual void Discard() = 0;                                  // 6: ends the stream's life
  virtual int64_t GetSize() = 0;                               // 7: -1 when unknown
  virtual bool IsEof() = 0;                                    // 8: always true while closed
  virtual int GetType() = 0;                                   // 9: QorStreamType
  virtual int ReadByte(int* value);                            // 10: PeekByte then SkipByte
  virtual int PeekByte(int* value) = 0;                        // 11: 0..255, or -1 at the end
  virtual int Read(void* buffer, int64_t count, int64_t* countRead) = 0;  // 12
  virtual int WriteByte(int value);                            // 13: Write of the low byte
  virtual int Write(const void* buffer, int64_t count) = 0;    // 14
  virtual int Flush() = 0;                                     // 15
  virtual int64_t Tell() = 0;                                  // 16: -1 when closed
  virtual int Seek(int64_t offset, int origin) = 0;            // 17
  virtual bool SupportsRandomAccess() = 0;                     // 18
  virtual int SkipByte();                                      // 19: Seek(+1, current)
  virtual IQorStream* Clone() = 0;                             // 20: new closed stream or null
  virtual int GetAccess() = 0;                                 // 21
  virtual int SetAccess(int kind) = 0;                         // 22: 0 or 1
  virtual bool IsAccessSupported(int kind);                    // 23: kinds 0..2

 protected:
  IQorStream() = default;
  ~IQorStream() = default;
  IQorStream(const IQorStream&) = delete;
  IQorStream& operator=(const IQorStream&) = delete;

  // The common SetAccess rule of the concrete streams: 1 when closed, 0 for
  // the current kind, 1 when unsupported, a read-write stream takes any
  // supported kind and narrower streams refuse every other kind.
  int SetAccessCommon(int* access, int kind);
};

// Owner of a stream: destroys it with DeletingDestructor().
struct QorStreamDeleter {
  void operator()(IQorStream* s) const {
    if (s) s->DeletingDestructor();
  }
};
using QorStreamPtr = std::unique_ptr<IQorStream, QorStreamDeleter>;
