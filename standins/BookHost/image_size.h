// Pixel sizes from the headers of PNG, JPEG, GIF and BMP bytes.
#pragma once

#include <cstddef>
#include <cstdint>

// True with both sizes above 0 when the bytes start like one of the four
// formats and hold its size; otherwise the outputs are left alone.
bool ReadImageSize(const uint8_t* data, size_t size, int32_t* width, int32_t* height);
