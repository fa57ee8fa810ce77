/*
 * Plain helpers shared by the concrete streams, plus the IQorStream defaults built on the pure
 * virtual slots. QorSeekTarget resolves a seek to one absolute position. QorAccessOfMode maps an
 * open mode to its access kind. Rewind, ReadByte, WriteByte and SkipByte are expressed through
 * Seek, PeekByte and Write, so a subclass gets them by implementing those.
 */
#include "qor_stream.h"

int QorSeekTarget(int64_t offset, int origin, int64_t begin, int64_t current, int64_t end,
                  int64_t low, int64_t high, int64_t* target) {
  int64_t base;
  switch (origin) {
    case QOR_SEEK_BEGIN: base = begin; break;
    case QOR_SEEK_CURRENT: base = current; break;
    case QOR_SEEK_END: base = end; break;
    default: return QOR_E_BADARG;
  }
  // Example: origin END with end 500 and offset -20 gives 480, which must lie in [low, high].
  int64_t at = base + offset;
  if (at < low || at > high) return QOR_E_FAIL;
  *target = at;
  return QOR_OK;
}

int QorAccessOfMode(int mode) {
  switch (mode) {
    case QOR_MODE_WRITE:
    case QOR_MODE_APPEND:
      return QOR_ACCESS_WRITE;
    case QOR_MODE_READWRITE:
    case QOR_MODE_CREATE:
      return QOR_ACCESS_READWRITE;
    default:
      return QOR_ACCESS_READ;
  }
}

int IQorStream::Rewind() { return Seek(0, QOR_SEEK_BEGIN); }

int IQorStream::ReadByte(int* value) {
  int r = PeekByte(value);
  // At the end PeekByte gives -1; the position is then left alone.
  if (r == QOR_OK && value && *value >= 0) SkipByte();
  return r;
}

int IQorStream::WriteByte(int value) {
  unsigned char b = static_cast<unsigned char>(value);
  return Write(&b, 1);
}

int IQorStream::SkipByte() { return Seek(1, QOR_SEEK_CURRENT); }

bool IQorStream::IsAccessSupported(int kind) { return kind >= 0 && kind <= 2; }

int IQorStream::SetAccessCommon(int* access, int kind) {
  if (!IsOpen()) return QOR_E_FAIL;
  if (kind == *access) return QOR_OK;
  if (!IsAccessSupported(kind)) return QOR_E_FAIL;
  // Only a read-write stream may narrow; a read-only or write-only one refuses every other kind.
  if (*access != QOR_ACCESS_READWRITE) return QOR_E_FAIL;
  *access = kind;
  return QOR_OK;
}
