/*
 * Reads an image's pixel width and height from the first bytes of PNG, GIF, BMP or JPEG data, or
 * from the root start tag of an SVG document. ReadImageSize checks the fixed-offset header formats
 * by their signatures first, hands JPEG to a marker walk, and treats anything else as SVG text.
 * Every path passes its two numbers through Take, so the outputs are written only when both lie in
 * 1..INT32_MAX. The SVG path skips the prolog, checks the element name, collects width, height and
 * viewBox, and converts lengths to pixels before rounding.
 */
#include "image_size.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Big- and little-endian readers of unsigned 16- and 32-bit values; callers must make sure the
// bytes lie inside the buffer.
uint32_t Big16(const uint8_t* p) { return static_cast<uint32_t>(p[0]) << 8 | p[1]; }
uint32_t Big32(const uint8_t* p) { return Big16(p) << 16 | Big16(p + 2); }
uint32_t Little16(const uint8_t* p) { return static_cast<uint32_t>(p[1]) << 8 | p[0]; }
uint32_t Little32(const uint8_t* p) { return Little16(p + 2) << 16 | Little16(p); }

// Writes both outputs only when each value is in 1..INT32_MAX, so a failed read leaves them
// untouched; int64_t lets callers pass unsigned 32-bit header fields and negated BMP heights
// without wrapping.
bool Take(int64_t w, int64_t h, int32_t* width, int32_t* height) {
  if (w <= 0 || h <= 0 || w > INT32_MAX || h > INT32_MAX) return false;
  *width = static_cast<int32_t>(w);
  *height = static_cast<int32_t>(h);
  return true;
}

bool Jpeg(const uint8_t* data, size_t size, int32_t* width, int32_t* height) {
  // Starts past the two bytes ReadImageSize already matched; each pass needs four bytes for a
  // marker and its length.
  size_t i = 2;
  while (i + 4 <= size) {
    // Every segment must begin with the marker prefix; anything else, such as compressed data
    // reached before a frame header, ends the search.
    if (data[i] != 0xFF) return false;
    uint8_t marker = data[i + 1];
    if (marker == 0xFF) {  // fill byte
      ++i;
      continue;
    }
    // These markers stand alone with no length field, so only the two marker bytes are skipped.
    if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      i += 2;
      continue;
    }
    // The length counts its own two bytes but not the marker, hence the step of 2 + length below;
    // a value under 2 cannot be valid.
    size_t length = Big16(data + i + 2);
    if (length < 2) return false;
    // Start-of-frame markers: C4, C8 and CC share the range but hold no frame header. After the
    // marker, the length and one precision byte, the height sits at offset 5 and the width at 7,
    // which i + 9 covers.
    bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (i + 9 > size) return false;
      return Take(Big16(data + i + 7), Big16(data + i + 5), width, height);
    }
    i += 2 + length;
  }
  return false;
}

// ---- SVG: the root element's width and height, or its viewBox.

bool IsSpace(uint8_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool StartsWith(const uint8_t* data, size_t size, size_t at, const char* text) {
  size_t n = std::strlen(text);
  return at + n <= size && std::memcmp(data + at, text, n) == 0;
}

// Index just past `text` from `at` on, or `size` when it never comes.
size_t After(const uint8_t* data, size_t size, size_t at, const char* text) {
  size_t n = std::strlen(text);
  for (; at + n <= size; ++at)
    if (std::memcmp(data + at, text, n) == 0) return at + n;
  return size;
}

// Past a declaration such as the document type, internal subset and
// quoted texts included.
size_t AfterDeclaration(const uint8_t* data, size_t size, size_t at) {
  // brackets counts an internal subset so that a '>' inside it does not end the declaration, and
  // quoted text is jumped over whole so its brackets and '>' are ignored. An unclosed quote or
  // declaration yields size, which makes Svg fail.
  int brackets = 0;
  for (; at < size; ++at) {
    uint8_t c = data[at];
    if (c == '"' || c == '\'') {
      const void* end = std::memchr(data + at + 1, c, size - at - 1);
      if (!end) return size;
      at = static_cast<size_t>(static_cast<const uint8_t*>(end) - data);
    } else if (c == '[') {
      ++brackets;
    } else if (c == ']') {
      --brackets;
    } else if (c == '>' && brackets <= 0) {
      return at + 1;
    }
  }
  return size;
}

// A number with an optional unit, in CSS pixels; false for percentages,
// unknown units and values that are not above 0.
bool SvgLength(const std::string& text, double* pixels) {
  // strtod takes the leading number, and the rest, once trailing spaces are trimmed, must match a
  // unit exactly and case-sensitively. Example: "12pt" gives 12 * 96 / 72 = 16 pixels, while "50%"
  // leaves "%", which matches nothing.
  const char* start = text.c_str();
  while (IsSpace(static_cast<uint8_t>(*start))) ++start;
  char* end = nullptr;
  double value = std::strtod(start, &end);
  if (end == start || !std::isfinite(value) || value <= 0) return false;
  std::string unit(end);
  while (!unit.empty() && IsSpace(static_cast<uint8_t>(unit.back()))) unit.pop_back();
  // em and ex use a fixed 16 and 8 pixels, not any font in effect; the empty name makes a bare
  // number count as pixels.
  static const struct {
    const char* name;
    double pixels;
  } kUnits[] = {{"", 1}, {"px", 1}, {"pt", 96.0 / 72}, {"pc", 16}, {"in", 96}, {"cm", 96 / 2.54},
                {"mm", 96 / 25.4}, {"em", 16}, {"ex", 8}};
  for (const auto& u : kUnits)
    if (unit == u.name) {
      *pixels = value * u.pixels;
      // A huge finite value times a unit factor can overflow to infinity, so the product is
      // checked again.
      return std::isfinite(*pixels);
    }
  return false;
}

// The width and height of "min-x min-y width height", both above 0.
bool SvgViewBox(const std::string& text, double* width, double* height) {
  // Separators may be any mix of spaces and commas; only the first four numbers are read, and
  // min-x and min-y may be any finite value.
  double values[4];
  const char* p = text.c_str();
  for (double& v : values) {
    while (IsSpace(static_cast<uint8_t>(*p)) || *p == ',') ++p;
    char* end = nullptr;
    v = std::strtod(p, &end);
    if (end == p || !std::isfinite(v)) return false;
    p = end;
  }
  *width = values[2];
  *height = values[3];
  return *width > 0 && *height > 0;
}

// Sizes below one pixel round up to 1 rather than down to 0; NaN, values that are not positive and
// values at or above INT32_MAX fail. Example: 0.4 by 10.6 gives 1 by 11.
bool TakeRounded(double w, double h, int32_t* width, int32_t* height) {
  if (!(w > 0) || !(h > 0) || w >= INT32_MAX || h >= INT32_MAX) return false;
  return Take(w < 1 ? 1 : std::llround(w), h < 1 ? 1 : std::llround(h), width, height);
}

// The bytes are an XML document whose first element is `svg` (any
// prefix). Absolute width and height win; a viewBox gives the missing one
// by its proportions, or both.
bool Svg(const uint8_t* data, size_t size, int32_t* width, int32_t* height) {
  // Skips these three leading bytes when present, then passes over processing instructions,
  // comments and declarations up to the first element's '<'; any other text before it means the
  // data is not SVG.
  size_t at = StartsWith(data, size, 0, "\xEF\xBB\xBF") ? 3 : 0;
  for (;;) {
    while (at < size && IsSpace(data[at])) ++at;
    if (at >= size || data[at] != '<') return false;
    if (StartsWith(data, size, at, "<?")) at = After(data, size, at + 2, "?>");
    else if (StartsWith(data, size, at, "<!--")) at = After(data, size, at + 4, "-->");
    else if (StartsWith(data, size, at, "<!")) at = AfterDeclaration(data, size, at + 2);
    else break;
  }
  // The name runs up to whitespace, '>' or '/'; only its local part after the last colon must be
  // svg, so "svg:svg" also passes.
  size_t name = ++at;
  while (at < size && !IsSpace(data[at]) && data[at] != '>' && data[at] != '/') ++at;
  std::string element(reinterpret_cast<const char*>(data + name), at - name);
  size_t colon = element.rfind(':');
  if ((colon == std::string::npos ? element : element.substr(colon + 1)) != "svg") return false;

  std::string w, h, box;
  bool hasW = false, hasH = false, hasBox = false;
  // Reads only the root start tag, as name = quoted value pairs; an unquoted value, a missing '='
  // or an unclosed quote rejects the document. A later duplicate overwrites an earlier one, other
  // attributes are ignored, and entity references are not expanded.
  for (;;) {
    while (at < size && IsSpace(data[at])) ++at;
    if (at >= size) return false;  // the start tag never ends
    // '/' ends the tag whether or not a '>' follows it.
    if (data[at] == '>' || data[at] == '/') break;
    size_t nameStart = at;
    while (at < size && !IsSpace(data[at]) && data[at] != '=' && data[at] != '>' && data[at] != '/') ++at;
    std::string attribute(reinterpret_cast<const char*>(data + nameStart), at - nameStart);
    while (at < size && IsSpace(data[at])) ++at;
    if (at >= size || data[at] != '=') return false;
    ++at;
    while (at < size && IsSpace(data[at])) ++at;
    if (at >= size || (data[at] != '"' && data[at] != '\'')) return false;
    const void* close = std::memchr(data + at + 1, data[at], size - at - 1);
    if (!close) return false;
    size_t end = static_cast<size_t>(static_cast<const uint8_t*>(close) - data);
    std::string value(reinterpret_cast<const char*>(data + at + 1), end - at - 1);
    at = end + 1;
    if (attribute == "width") w = value, hasW = true;
    else if (attribute == "height") h = value, hasH = true;
    else if (attribute == "viewBox") box = value, hasBox = true;
  }
  double pw = 0, ph = 0, bw = 0, bh = 0;
  // An attribute that is present but is not an absolute length, such as a percentage, counts as
  // missing.
  bool knowW = hasW && SvgLength(w, &pw), knowH = hasH && SvgLength(h, &ph);
  bool knowBox = hasBox && SvgViewBox(box, &bw, &bh);
  if (knowW && knowH) return TakeRounded(pw, ph, width, height);
  if (!knowBox) return false;
  // With only one side known, the other follows the viewBox proportions. Example: width 200 with
  // viewBox "0 0 400 300" gives height 200 * 300 / 400 = 150.
  if (knowW) return TakeRounded(pw, pw * bh / bw, width, height);
  if (knowH) return TakeRounded(ph * bw / bh, ph, width, height);
  // With neither side usable, the viewBox size itself is taken as pixels.
  return TakeRounded(bw, bh, width, height);
}

}  // namespace

// Null pointers fail before anything is read; each format test also checks that the buffer holds
// every field it reads.
bool ReadImageSize(const uint8_t* data, size_t size, int32_t* width, int32_t* height) {
  if (!data || !width || !height) return false;
  // The PNG signature must be followed by an IHDR chunk type at offset 12, whose first eight data
  // bytes are the width and height.
  if (size >= 24 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0 && std::memcmp(data + 12, "IHDR", 4) == 0)
    return Take(Big32(data + 16), Big32(data + 20), width, height);
  if (size >= 10 && (std::memcmp(data, "GIF87a", 6) == 0 || std::memcmp(data, "GIF89a", 6) == 0))
    return Take(Little16(data + 6), Little16(data + 8), width, height);
  // A negative BMP height marks a top-down image, so its magnitude is used; negating through
  // int64_t keeps INT32_MIN from overflowing, and Take then rejects it. The width is cast to
  // int32_t so that a negative width fails in Take.
  if (size >= 26 && data[0] == 'B' && data[1] == 'M') {
    int32_t h = static_cast<int32_t>(Little32(data + 22));
    return Take(static_cast<int32_t>(Little32(data + 18)), h < 0 ? -static_cast<int64_t>(h) : h, width, height);
  }
  if (size >= 4 && data[0] == 0xFF && data[1] == 0xD8) return Jpeg(data, size, width, height);
  // Anything unrecognised is tried as SVG, which fails at once unless the data begins with markup.
  return Svg(data, size, width, height);
}
