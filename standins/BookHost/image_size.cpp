#include "image_size.h"

#include <cstring>

namespace {

uint32_t Big16(const uint8_t* p) { return static_cast<uint32_t>(p[0]) << 8 | p[1]; }
uint32_t Big32(const uint8_t* p) { return Big16(p) << 16 | Big16(p + 2); }
uint32_t Little16(const uint8_t* p) { return static_cast<uint32_t>(p[1]) << 8 | p[0]; }
uint32_t Little32(const uint8_t* p) { return Little16(p + 2) << 16 | Little16(p); }

bool Take(int64_t w, int64_t h, int32_t* width, int32_t* height) {
  if (w <= 0 || h <= 0 || w > INT32_MAX || h > INT32_MAX) return false;
  *width = static_cast<int32_t>(w);
  *height = static_cast<int32_t>(h);
  return true;
}

bool Jpeg(const uint8_t* data, size_t size, int32_t* width, int32_t* height) {
  size_t i = 2;
  while (i + 4 <= size) {
    if (data[i] != 0xFF) return false;
    uint8_t marker = data[i + 1];
    if (marker == 0xFF) {  // fill byte
      ++i;
      continue;
    }
    if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      i += 2;
      continue;
    }
    size_t length = Big16(data + i + 2);
    if (length < 2) return false;
    bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (i + 9 > size) return false;
      return Take(Big16(data + i + 7), Big16(data + i + 5), width, height);
    }
    i += 2 + length;
  }
  return false;
}

}  // namespace

bool ReadImageSize(const uint8_t* data, size_t size, int32_t* width, int32_t* height) {
  if (!data || !width || !height) return false;
  if (size >= 24 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0 && std::memcmp(data + 12, "IHDR", 4) == 0)
    return Take(Big32(data + 16), Big32(data + 20), width, height);
  if (size >= 10 && (std::memcmp(data, "GIF87a", 6) == 0 || std::memcmp(data, "GIF89a", 6) == 0))
    return Take(Little16(data + 6), Little16(data + 8), width, height);
  if (size >= 26 && data[0] == 'B' && data[1] == 'M') {
    int32_t h = static_cast<int32_t>(Little32(data + 22));
    return Take(static_cast<int32_t>(Little32(data + 18)), h < 0 ? -static_cast<int64_t>(h) : h, width, height);
  }
  if (size >= 4 && data[0] == 0xFF && data[1] == 0xD8) return Jpeg(data, size, width, height);
  return false;
}
