#include "stream_utils.h"

#include <cstdint>
#include <memory>
#include <new>

#include "dynamic_memory_stream.h"
#include "stream_decorator.h"

namespace {

// Reads `count` bytes (fewer when the stream ends first) into one new array
// of count + 1 bytes. Results: 0; 8 when the array cannot be allocated
// (nothing was read then); 6008 for damaged input; 1 for a failed read.
int ReadIntoNewArray(IQorStream* source, int64_t count, uint8_t** out, int64_t* size) {
  // A size whose array cannot even be expressed is memory we do not have.
  if (count < 0 || static_cast<uint64_t>(count) >= static_cast<uint64_t>(PTRDIFF_MAX))
    return QOR_E_NOMEMORY;
  uint8_t* bytes = new (std::nothrow) uint8_t[static_cast<size_t>(count) + 1];
  if (!bytes) return QOR_E_NOMEMORY;
  int64_t got = 0;
  int r = source->Read(bytes, count, &got);
  if (r == QOR_OK && QorStreamInputError(source) != 0) r = QOR_E_INPUT;
  if (r != QOR_OK) {
    delete[] bytes;
    return r == QOR_E_INPUT ? r : QOR_E_FAIL;
  }
  if (got < 0 || got > count) got = count;
  bytes[got] = 0;
  *out = bytes;
  *size = got;
  return QOR_OK;
}

}  // namespace

int ReadStreamToBuffer(IQorStream* stream, uint8_t** out, int64_t* size) {
  if (!out || !size) return QOR_E_BADARG;
  *out = nullptr;
  *size = 0;
  if (!stream) return QOR_E_BADARG;
  int r = stream->Rewind();
  if (r != QOR_OK) return r;
  int64_t total = stream->GetSize();
  if (total >= 0) return ReadIntoNewArray(stream, total, out, size);
  // A stream that knows in advance how much it can deliver at most (an
  // archive entry) is read once into one allocation of that size. When that
  // much memory is not there (a declared size can be a lie), the measured
  // copy below still reads what is really there.
  int64_t known = QorStreamKnownSize(stream);
  if (known >= 0) {
    r = ReadIntoNewArray(stream, known, out, size);
    if (r != QOR_E_NOMEMORY) return r;
    r = stream->Rewind();
    if (r != QOR_OK) return r;
  }
  QorStreamPtr copy(new (std::nothrow) CQorDynamicMemoryStream());
  if (!copy) return QOR_E_NOMEMORY;
  r = copy->Open(QOR_MODE_WRITE);
  if (r == QOR_OK) r = CopyStream(copy.get(), stream);
  if (r == QOR_OK) r = copy->Open(QOR_MODE_READ);
  if (r != QOR_OK) return r;
  return ReadIntoNewArray(copy.get(), copy->GetSize(), out, size);
}

int CopyStream(IQorStream* destination, IQorStream* source) {
  if (!destination || !source) return QOR_E_BADARG;
  if (!destination->IsOpen() || !source->IsOpen()) return QOR_E_NOTOPEN;
  if (destination->GetAccess() == QOR_ACCESS_READ) return QOR_E_NOTWRITABLE;
  if (source->GetAccess() == QOR_ACCESS_WRITE) return QOR_E_NOTREADABLE;
  int r = source->Seek(0, QOR_SEEK_BEGIN);
  if (r != QOR_OK) return r;
  r = destination->Seek(0, QOR_SEEK_BEGIN);
  if (r != QOR_OK) return r;
  constexpr int64_t kPiece = 65536;
  std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[kPiece]());
  if (!buffer) return QOR_E_NOMEMORY;
  try {
    while (!source->IsEof()) {
      int64_t got = 0;
      if (source->Read(buffer.get(), kPiece, &got) != QOR_OK) return QOR_E_COPY;
      if (got == 0) break;
      if (destination->Write(buffer.get(), got) != QOR_OK) return QOR_E_COPY;
    }
  } catch (...) {
    return QOR_E_COPY;
  }
  return QorStreamInputError(source) != 0 ? QOR_E_INPUT : QOR_OK;
}
