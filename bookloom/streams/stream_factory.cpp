/*
 * Builds a stream from a type number and a matching parameter record, and optionally opens it.
 * Construct casts the record to that type's parameter struct. CreateStream turns constructor
 * exceptions, allocation failure and open failure into result codes, and hands out the stream only
 * when every step succeeded.
 */
#include "stream_factory.h"

#include <new>

#include "deflate_stream.h"
#include "dynamic_memory_stream.h"
#include "file_stream.h"
#include "memory_stream.h"
#include "qmz_stream.h"
#include "read_only_sub_stream.h"
#include "wrp_stream.h"

namespace {
// Nothrow new yields null when memory runs out, while exceptions from the constructors still
// propagate to the caller's try.
IQorStream* Construct(const void* record, int type) {
  switch (type) {
    case QOR_TYPE_FILE: {
      auto* p = static_cast<const QorFileParams*>(record);
      return new (std::nothrow) CQorFileStream(p->path, p->sharedRead != 0);
    }
    case QOR_TYPE_MEMORY: {
      auto* p = static_cast<const QorMemoryParams*>(record);
      return new (std::nothrow) CQorMemoryStream(p->buffer, p->capacity, p->size);
    }
    case QOR_TYPE_DYNAMIC_MEMORY:
      return new (std::nothrow) CQorDynamicMemoryStream();
    case QOR_TYPE_QMZ: {
      auto* p = static_cast<const QorQMZParams*>(record);
      return new (std::nothrow) CQorQMZStream(p->inner, p->definitionPath, p->tempFolder);
    }
    case QOR_TYPE_DEFLATE: {
      auto* p = static_cast<const QorDeflateParams*>(record);
      return new (std::nothrow) CQorDeflateStream(p->inner, p->raw != 0);
    }
    case QOR_TYPE_WRP: {
      auto* p = static_cast<const QorWRPParams*>(record);
      return new (std::nothrow) CQorWRPStream(p->inner, p->key, p->keyLength, p->method, p->ivAtHead != 0);
    }
    case QOR_TYPE_SUBSTREAM: {
      auto* p = static_cast<const QorSubStreamParams*>(record);
      return new (std::nothrow) CQorReadOnlySubStream(p->inner, p->start, p->length);
    }
    default:
      return nullptr;
  }
}
}  // namespace

int CreateStream(const void* record, IQorStream** out, int type, int mode) {
  if (type < 1 || type > 7 || !out) return QOR_E_BADARG;
  // Only the dynamic memory stream takes no record.
  if (!record && type != QOR_TYPE_DYNAMIC_MEMORY) return QOR_E_BADARG;
  IQorStream* stream = nullptr;
  try {
    stream = Construct(record, type);
  } catch (...) {
    // A constructor that threw, for example over bad arguments, maps to 6005.
    return QOR_E_CREATE;
  }
  // Here a null result can only be a failed allocation.
  if (!stream) return QOR_E_FAIL;
  if (mode != QOR_MODE_CLOSE) {
    // Opening may allocate; the factory is the library's boundary for
    // stream creation, so nothing may unwind through it.
    int r = QOR_E_NOMEMORY;
    try {
      r = stream->Open(mode);
    } catch (...) {
      r = QOR_E_NOMEMORY;
    }
    if (r != QOR_OK) {
      // A stream that fails to open is destroyed, together with any inner stream it took over, and
      // *out is left untouched.
      stream->DeletingDestructor();
      return r;
    }
  }
  *out = stream;
  return QOR_OK;
}
