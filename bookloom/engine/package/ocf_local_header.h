// ZIP records that the container reads (little-endian on disk, as here).
#pragma once

#include <cstddef>
#include <cstdint>

#include "qor_stream.h"

constexpr uint32_t kOCFLocalHeaderSignature = 0x04034B50;
constexpr uint32_t kOCFDescriptorSignature = 0x08074B50;
constexpr uint16_t kOCFFlagDescriptor = 0x0008;

#pragma pack(push, 1)
struct OCFLocalHeader {
  uint32_t signature;
  uint16_t versionNeeded;
  uint16_t flags;
  uint16_t method;
  uint16_t modTime;
  uint16_t modDate;
  uint32_t crc32;
  uint32_t compressedSize;
  uint32_t uncompressedSize;
  uint16_t nameLength;
  uint16_t extraLength;
};

struct OCFDataDescriptor {
  uint32_t signature;
  uint32_t crc32;
  uint32_t compressedSize;
  uint32_t uncompressedSize;
};
#pragma pack(pop)

static_assert(sizeof(OCFLocalHeader) == 30, "local file header is 30 bytes");
static_assert(offsetof(OCFLocalHeader, method) == 8 && offsetof(OCFLocalHeader, crc32) == 14 &&
                  offsetof(OCFLocalHeader, compressedSize) == 18 &&
                  offsetof(OCFLocalHeader, nameLength) == 26 && offsetof(OCFLocalHeader, extraLength) == 28,
              "local file header layout");
static_assert(sizeof(OCFDataDescriptor) == 16, "data descriptor is 16 bytes");

// Reads the next local header. 0 with *header filled; 7000 when no further
// header follows (a read error, a short read or another signature). For
// stored entries the compressed size is made equal to the uncompressed one.
int ReadOCFLocalHeader(IQorStream* stream, OCFLocalHeader* header);

// Sliding-window search of a signed data descriptor for data starting at
// `dataOffset`: 1024-byte buffer, the last 16 bytes of each window carried
// into the next. On success the stream stands behind the descriptor.
class COCFDescriptorSearch {
 public:
  static constexpr int kBufferSize = 1024;
  static constexpr int kCarry = 16;

  COCFDescriptorSearch();
  ~COCFDescriptorSearch();
  COCFDescriptorSearch(const COCFDescriptorSearch&) = delete;
  COCFDescriptorSearch& operator=(const COCFDescriptorSearch&) = delete;

  // 0 found; 1 the archive ended first; 7003 a read error; 8 no buffer; or
  // the failed seek's result.
  int Search(IQorStream* stream, int64_t dataOffset, OCFDataDescriptor* found);

 private:
  uint8_t* buffer_ = nullptr;
};
