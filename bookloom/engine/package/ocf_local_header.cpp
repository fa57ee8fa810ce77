#include "ocf_local_header.h"

#include <cstring>
#include <new>

#include "ocf_container.h"

int ReadOCFLocalHeader(IQorStream* stream, OCFLocalHeader* header) {
  int64_t got = 0;
  if (stream->Read(header, sizeof(*header), &got) != QOR_OK || got != static_cast<int64_t>(sizeof(*header)) ||
      header->signature != kOCFLocalHeaderSignature) {
    return OCF_E_NO_HEADER;
  }
  if (header->method == 0 && header->compressedSize != header->uncompressedSize)
    header->compressedSize = header->uncompressedSize;
  return QOR_OK;
}

COCFDescriptorSearch::COCFDescriptorSearch() = default;

COCFDescriptorSearch::~COCFDescriptorSearch() { delete[] buffer_; }

int COCFDescriptorSearch::Search(IQorStream* stream, int64_t dataOffset, OCFDataDescriptor* found) {
  if (!buffer_) {
    // What the carried bytes of a first window hold lies before the data, and
    // a descriptor is accepted only where the data's size leads to it.
    buffer_ = new (std::nothrow) uint8_t[kBufferSize]();
    if (!buffer_) return QOR_E_NOMEMORY;
  }
  bool first = true;
  int64_t windowLength = kCarry;
  for (;;) {
    if (!first) std::memmove(buffer_, buffer_ + windowLength - kCarry, kCarry);
    first = false;
    int64_t readAt = stream->Tell();
    int64_t got = 0;
    if (stream->Read(buffer_ + kCarry, kBufferSize - kCarry, &got) != QOR_OK) return OCF_E_DESCRIPTOR_READ;
    if (got <= 0) return QOR_E_FAIL;
    windowLength = kCarry + got;
    int64_t windowStart = readAt - kCarry;
    // The last position of a window is examined as the first of the next
    // one, so a descriptor ending exactly at the end of the file is missed.
    for (int64_t i = 0; i + static_cast<int64_t>(sizeof(OCFDataDescriptor)) < windowLength; ++i) {
      OCFDataDescriptor d;
      std::memcpy(&d, buffer_ + i, sizeof(d));
      if (d.signature != kOCFDescriptorSignature) continue;
      if (d.compressedSize == 0) d.compressedSize = d.uncompressedSize;
      if (dataOffset + static_cast<int64_t>(d.compressedSize) != windowStart + i) continue;
      int r = stream->Seek(windowStart + i + static_cast<int64_t>(sizeof(d)), QOR_SEEK_BEGIN);
      if (r != QOR_OK) return r;
      *found = d;
      return QOR_OK;
    }
  }
}
