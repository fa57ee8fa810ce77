// Pixel sizes from the headers of PNG, JPEG, GIF and BMP bytes, and from
// the root element of SVG documents (CSS pixels, 96 to the inch).
#pragma once

#include <cstddef>
#include <cstdint>

// True with both sizes above 0 when the bytes start like one of these
// formats and hold its size (for SVG: absolute width and height, or a
// viewBox giving what is missing); otherwise the outputs are left alone.
bool ReadImageSize(const uint8_t* data, size_t size, int32_t* width, int32_t* height);
