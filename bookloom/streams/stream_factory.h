// CreateStream: the one factory of streams, by type number, and the
// parameter records of each type. Records are laid out with 32-bit pointers
// and integers and 64-bit sizes on their natural alignment in the 32-bit
// library.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qor_stream.h"

struct QorFileParams {  // type 1
  const wchar_t* path;
  uint8_t sharedRead;
};

struct QorMemoryParams {  // type 2: the caller keeps the buffer alive
  void* buffer;
  int64_t capacity;
  int64_t size;
};

struct QorQMZParams {  // type 4
  IQorStream* inner;
  const wchar_t* definitionPath;
  const wchar_t* tempFolder;  // empty: the system's temporary folder
};

struct QorDeflateParams {  // type 5
  IQorStream* inner;
  uint8_t raw;  // 1: bare deflate; 0: zlib-wrapped
};

struct QorWRPParams {  // type 6
  IQorStream* inner;
  const uint8_t* key;
  int32_t keyLength;
  const wchar_t* method;
  uint8_t ivAtHead;
};

struct QorSubStreamParams {  // type 7
  IQorStream* inner;
  int64_t start;
  int64_t length;
};

#if !defined(_WIN64)
static_assert(sizeof(QorFileParams) == 8, "QorFileParams layout");
static_assert(sizeof(QorMemoryParams) == 24 && offsetof(QorMemoryParams, capacity) == 8 &&
                  offsetof(QorMemoryParams, size) == 16,
              "QorMemoryParams layout");
static_assert(sizeof(QorQMZParams) == 12, "QorQMZParams layout");
static_assert(sizeof(QorDeflateParams) == 8, "QorDeflateParams layout");
static_assert(sizeof(QorWRPParams) == 20 && offsetof(QorWRPParams, keyLength) == 8 &&
                  offsetof(QorWRPParams, ivAtHead) == 16,
              "QorWRPParams layout");
static_assert(sizeof(QorSubStreamParams) == 24 && offsetof(QorSubStreamParams, start) == 8 &&
                  offsetof(QorSubStreamParams, length) == 16,
              "QorSubStreamParams layout");
#endif

// Creates a stream of `type` (1..7) from its record (may be null for type
// 3) and, when `mode` is not 0, opens it. On success *out receives the
// stream (the caller destroys it) and 0 is returned; on failure *out is left
// untouched and the result is:
//   5     type outside 1..7, a null record (not type 3), a null out pointer,
//         or an unknown type
//   1     no memory for the stream object (a decorator's inner stream then
//         stays with the caller)
//   6005  the class refused to be created (a decorator's inner stream is
//         then destroyed)
//   other the failed Open's result (the new stream, with any inner stream,
//         is destroyed)
// A decorator (types 4 to 7) takes its record's inner stream over.
int CreateStream(const void* record, IQorStream** out, int type, int mode);

