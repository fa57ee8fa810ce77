// Draws one laid-out page with GDI and writes it as a PNG: each glyph in
// its font node's file at its size, images from the book's bytes, path
// items as strokes and fills; backgrounds under borders, images and text.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "bookloom_host.h"

class CPagePainter {
 public:
  // Page size in pixels at `dpi` (the book's resolution).
  CPagePainter(IBLBook* book, int width, int height, int dpi);
  ~CPagePainter();
  CPagePainter(const CPagePainter&) = delete;
  CPagePainter& operator=(const CPagePainter&) = delete;

  // False when the page does not exist or the picture cannot be written.
  bool Draw(int32_t page, const std::wstring& pngPath);

 private:
  // Painting layers, bottom first: page-sized fills, other fills, strokes,
  // images, text.
  enum { kPageFillLayer, kFillLayer, kStrokeLayer, kImageLayer, kTextLayer, kLayers };
  int LayerOf(const __BLPAGEITEM* item) const;  // -1: not painted
  void PaintText(void* dc, const __BLTEXTITEM* text);
  void PaintImage(void* dc, const __BLIMAGEITEM* image);
  void PaintPath(void* dc, const __BLPATHITEM* path);
  double Px(double mm) const { return mm * dpi_ / 25.4; }

  IBLBook* book_;
  int width_;
  int height_;
  int dpi_;
  std::map<std::wstring, bool> addedFonts_;
  unsigned long long gdiplusToken_ = 0;
};
