// Reading the host's chunks and decoding them to the ANSI code page.
#include <cstring>

#include "typesetter.h"

namespace plainprint {
namespace {

// Converts UTF-16 units to the ANSI code page into the input buffer,
// followed by a terminating zero byte; returns the length with that zero.
int WideToInput(CTypesetter* t, const wchar_t* units, int count) {
  int n = 0;
  if (count > 0) {
    n = WideCharToMultiByte(CP_ACP, 0, units, count, t->input, kInputBufferSize - 1, nullptr, nullptr);
    if (n < 0) n = 0;
  }
  t->input[n] = '\0';
  return n + 1;
}

// Puts the carried bytes in front of data[0..length) in the scratch buffer.
const unsigned char* JoinCarried(CTypesetter* t, const char* data, int length, int* total) {
  t->scratch.resize(static_cast<size_t>(t->carriedCount + length) + 1);
  memcpy(t->scratch.data(), t->carried, t->carriedCount);
  memcpy(t->scratch.data() + t->carriedCount, data, length);
  *total = t->carriedCount + length;
  t->carriedCount = 0;
  return reinterpret_cast<const unsigned char*>(t->scratch.data());
}

// Keeps a UTF-8 character of two or three bytes cut by the chunk's end for
// the next chunk; returns the length without it.
int CarryPartialCharacter(CTypesetter* t, const unsigned char* bytes, int length) {
  int cut = 0;
  if (length >= 1 && bytes[length - 1] >= 0xC0 && bytes[length - 1] <= 0xEF) {
    cut = 1;
  } else if (length >= 2 && bytes[length - 1] >= 0x80 && bytes[length - 1] <= 0xBF &&
             bytes[length - 2] >= 0xE0 && bytes[length - 2] <= 0xEF) {
    cut = 2;
  }
  memcpy(t->carried, bytes + length - cut, cut);
  t->carriedCount = cut;
  return length - cut;
}

int DecodeUtf8(CTypesetter* t, const char* data, int length) {
  int total = 0;
  const unsigned char* bytes = JoinCarried(t, data, length, &total);
  total = CarryPartialCharacter(t, bytes, total);
  int units = 0;
  if (total > 0) {
    t->wide.resize(static_cast<size_t>(total));
    units = MultiByteToWideChar(CP_UTF8, 0, reinterpret_cast<const char*>(bytes), total, t->wide.data(), total);
  }
  return WideToInput(t, t->wide.data(), units);
}

// UTF-16 may arrive in any byte count: an odd last byte, and a high
// surrogate whose partner is still to come, wait for the next chunk.
int DecodeUtf16(CTypesetter* t, const char* data, int length) {
  int total = 0;
  const unsigned char* bytes = JoinCarried(t, data, length, &total);
  int units = total / 2;
  t->wide.resize(static_cast<size_t>(units) + 1);
  for (int i = 0; i < units; ++i) {
    unsigned a = bytes[2 * i], b = bytes[2 * i + 1];
    t->wide[i] = static_cast<wchar_t>(t->utf16BigEndian ? (a << 8 | b) : (b << 8 | a));
  }
  int keepFrom = units * 2;
  if (units > 0 && t->wide[units - 1] >= 0xD800 && t->wide[units - 1] <= 0xDBFF) {
    --units;
    keepFrom -= 2;
  }
  t->carriedCount = total - keepFrom;
  memcpy(t->carried, bytes + keepFrom, t->carriedCount);
  return WideToInput(t, t->wide.data(), units);
}

// The first chunk decides the encoding: a byte-order mark, else UTF-8 when
// the bytes are well-formed UTF-8 with at least one non-ASCII byte, else the
// ANSI code page.
int DecodeFirstChunk(CTypesetter* t, int length) {
  const unsigned char* b = reinterpret_cast<const unsigned char*>(t->input);
  if (length >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
    t->utf8 = 1;
    return DecodeUtf8(t, t->input + 3, length - 3);
  }
  if (length >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
    t->markSeen = t->utf16LittleEndian = 1;
    return DecodeUtf16(t, t->input + 2, length - 2);
  }
  if (length >= 2 && b[0] == 0xFE && b[1] == 0xFF) {
    t->markSeen = t->utf16BigEndian = 1;
    return DecodeUtf16(t, t->input + 2, length - 2);
  }
  if (IsUtf8Text(t->input, length)) {
    t->utf8 = 1;
    return DecodeUtf8(t, t->input, length);
  }
  t->ansi = 1;
  return length;
}

void ReportBytesRead(CTypesetter* t, int bytes) {
  if (t->estimate) t->estimate->AddBytesRead(bytes);
}

// Reads until `room` bytes are in `buffer` or the input ends; the count read.
// A host may hand over any number of bytes per read, but a chunk's end also
// ends a run, and a line is wrapped only within its run: chunks are filled
// whole so that they end where whole reads end them, and neither the layout
// nor the encoding decided on the first chunk depends on the host's read size.
int ReadWhole(CTypesetter* t, char* buffer, int room) {
  int size = 0;
  while (size < room) {
    int got = room - size;
    int result = t->reader(t, buffer + size, &got);
    if (got < 0) got = 0;
    if (got > room - size) got = room - size;
    ReportBytesRead(t, got);
    if (result == 1 && got == 0) {
      t->inputEnded = true;
      break;
    }
    size += got;
  }
  return size;
}

}  // namespace

int IsUtf8Text(const char* data, int length) {
  if (length <= 0) return 0;
  int pending = 0;
  bool high = false;
  for (int i = 0; i < length; ++i) {
    unsigned char c = static_cast<unsigned char>(data[i]);
    if (pending > 0) {
      if ((c & 0xC0) != 0x80) return 0;
      --pending;
      continue;
    }
    if (c < 0x80) continue;
    high = true;
    if ((c & 0x40) == 0) return 0;  // a continuation byte outside a sequence
    for (unsigned mask = 0x40; mask && (c & mask); mask >>= 1) ++pending;
  }
  return high ? 1 : 0;
}

bool ReadChunk(CTypesetter* t) {
  if (t->inputEnded) return false;
  // The raw chunk goes where decoding will not overwrite it before use: the
  // conversions read it from the scratch copy.
  const int size = ReadWhole(t, t->input, kChunkSize);
  if (t->inputEnded && size == 0) return false;

  int length = size;
  if (t->markSeen) {
    length = DecodeUtf16(t, t->input, size);
  } else if (t->utf8) {
    length = DecodeUtf8(t, t->input, size);
  } else if (!t->ansi && size > 0) {
    length = DecodeFirstChunk(t, size);
  }
  t->readPos = t->input;
  t->dataEnd = t->input + length;
  return true;
}

bool ReadChunkAfterByte(CTypesetter* t) {
  if (t->inputEnded) return false;
  t->input[0] = *t->readPos;
  const int size = ReadWhole(t, t->input + 1, kChunkSize - 1);
  if (t->inputEnded && size == 0) return false;
  t->readPos = t->input;
  t->dataEnd = t->input + 1 + size;
  return true;
}

}  // namespace plainprint
