/*
 * Rasterises one page of a laid-out book into a 32-bit GDI DIB section and saves it as a PNG
 * through WritePng. Draw collects the page's items, sorts them into painting layers with LayerOf,
 * then sends each to PaintText, PaintImage or PaintPath; text and image positions pass through Px.
 * Font files named by the book's resources are registered privately, once per file, in addedFonts_
 * and removed by the destructor. GDI+ serves only to decode embedded images: if it fails to start,
 * gdiplusToken_ stays 0 and images fall back to grey boxes.
 */
#include "page_picture.h"

#include <windows.h>
#include <shlwapi.h>
#include <gdiplus.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "png_writer.h"

namespace {

COLORREF Rgb(const __BLCOLOR& c) {
  return RGB(static_cast<BYTE>(c.red), static_cast<BYTE>(c.green), static_cast<BYTE>(c.blue));
}

// A family name as the book's style sheet wrote it may keep its CSS
// quotes; the font lookup knows the family only by its bare name.
std::wstring BareFamily(const wchar_t* name) {
  // Trims CSS whitespace, then drops one pair of matching quotes and keeps mismatched ones.
  // Example: "  'DejaVu Sans' " becomes DejaVu Sans; a name made only of spaces gives an empty
  // string.
  std::wstring family = name;
  size_t first = family.find_first_not_of(L" \t\r\n\f");
  size_t last = family.find_last_not_of(L" \t\r\n\f");
  family = first == std::wstring::npos ? std::wstring() : family.substr(first, last - first + 1);
  if (family.size() >= 2 && (family[0] == L'"' || family[0] == L'\'') && family.back() == family[0])
    family = family.substr(1, family.size() - 2);
  return family;
}

}  // namespace

CPagePainter::CPagePainter(IBLBook* book, int width, int height, int dpi)
    : book_(book), width_(width), height_(height), dpi_(dpi > 0 ? dpi : 96) {
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  // The token is stored only on success; otherwise gdiplusToken_ stays 0, which PaintImage and the
  // destructor both test.
  if (Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok) gdiplusToken_ = token;
}

CPagePainter::~CPagePainter() {
  // Only fonts whose AddFontResourceExW call succeeded are removed.
  for (const auto& font : addedFonts_)
    if (font.second) RemoveFontResourceExW(font.first.c_str(), FR_PRIVATE, nullptr);
  if (gdiplusToken_) Gdiplus::GdiplusShutdown(static_cast<ULONG_PTR>(gdiplusToken_));
}

// Text and images get fixed layers, and a path without a fill is a stroke. A filled path whose
// points' bounding box comes within one pixel of every page edge counts as a page background and
// is painted under everything else. Unknown kinds give -1 and are skipped.
int CPagePainter::LayerOf(const __BLPAGEITEM* item) const {
  switch (item->kind) {
    case BL_PAGEITEM_TEXT:
      return kTextLayer;
    case BL_PAGEITEM_IMAGE:
      return kImageLayer;
    case BL_PAGEITEM_PATH: {
      const __BLPATHITEM* path = static_cast<const __BLPATHITEM*>(item->record);
      if (!path->fill) return kStrokeLayer;
      if (!path->elements) return kFillLayer;
      // With no points the box stays inverted, so the page-size test below fails and the path is
      // an ordinary fill.
      double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
      for (int32_t i = 0; i < path->elementCount; ++i) {
        const __BLPATHELEMENT& e = path->elements[i];
        if (e.command == BL_PATH_CLOSE) continue;  // its x is a flag, not a point
        x0 = std::min(x0, e.x), y0 = std::min(y0, e.y);
        x1 = std::max(x1, e.x), y1 = std::max(y1, e.y);
      }
      // A page background covers the page rectangle (pixels, rounded here).
      bool pageSized = x0 <= 1 && y0 <= 1 && x1 >= width_ - 1 && y1 >= height_ - 1;
      return pageSized ? kPageFillLayer : kFillLayer;
    }
    default:
      return -1;
  }
}

// Paints onto a white, top-down 32-bit DIB of width_ by height_, so row 0 is the top row and the
// PNG needs no row flipping.
bool CPagePainter::Draw(int32_t number, const std::wstring& pngPath) {
  IBLPage* page = book_ ? book_->GetPage(number) : nullptr;
  if (!page || width_ <= 0 || height_ <= 0) return false;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width_;
  info.bmiHeader.biHeight = -height_;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  // The memory DC only has to be compatible with the screen, so the screen DC is released at once.
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  ReleaseDC(nullptr, screen);
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!dc || !bitmap || !bits) {
    if (bitmap) DeleteObject(bitmap);
    if (dc) DeleteDC(dc);
    return false;
  }
  HGDIOBJ old = SelectObject(dc, bitmap);
  RECT all = {0, 0, width_, height_};
  // The white fill comes first; items then draw transparently over it, and baseline alignment
  // makes each glyph's y its baseline.
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SetBkMode(dc, TRANSPARENT);
  SetTextAlign(dc, TA_BASELINE | TA_LEFT);

  // The page lists its items as they were made, backgrounds after the
  // text they lie under: paint by layer, each layer in list order.
  std::vector<const __BLPAGEITEM*> layers[kLayers];
  page->Reset();
  while (page->MoveNext()) {
    const __BLPAGEITEM* item = page->GetCurrent();
    // Items without a record are skipped.
    if (!item || !item->record) continue;
    int layer = LayerOf(item);
    if (layer >= 0) layers[layer].push_back(item);
  }
  for (const auto& layer : layers)
    for (const __BLPAGEITEM* item : layer) {
      if (item->kind == BL_PAGEITEM_TEXT) PaintText(dc, static_cast<const __BLTEXTITEM*>(item->record));
      if (item->kind == BL_PAGEITEM_IMAGE) PaintImage(dc, static_cast<const __BLIMAGEITEM*>(item->record));
      if (item->kind == BL_PAGEITEM_PATH) PaintPath(dc, static_cast<const __BLPATHITEM*>(item->record));
    }
  // Pending GDI drawing must reach the DIB before its bits are read directly below.
  GdiFlush();

  // The DIB stores each pixel as blue, green, red and an unused byte; this reorders them to the
  // red, green, blue order WritePng expects and drops the fourth byte.
  std::vector<uint8_t> rgb(static_cast<size_t>(width_) * height_ * 3);
  const uint8_t* src = static_cast<const uint8_t*>(bits);
  for (size_t i = 0, n = static_cast<size_t>(width_) * height_; i < n; ++i) {
    rgb[i * 3] = src[i * 4 + 2];
    rgb[i * 3 + 1] = src[i * 4 + 1];
    rgb[i * 3 + 2] = src[i * 4];
  }
  // The pixels are already copied into rgb, so the GDI objects are freed before the PNG is
  // written.
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return WritePng(pngPath, width_, height_, rgb);
}

// Resolves the item's font node in the book's resources; a linked font data record's file path
// overrides the node's own path. Each file is registered privately at most once, and whether that
// succeeded is remembered.
void CPagePainter::PaintText(void* context, const __BLTEXTITEM* text) {
  HDC dc = static_cast<HDC>(context);
  const int32_t kind = BL_RESOURCE_FONT_NODE;
  IBLResource* resources = book_->GetResource();
  const __BLFONTNODE* node =
      resources && text->fontNodeId ? static_cast<const __BLFONTNODE*>(resources->Find(text->fontNodeId, &kind))
                                    : nullptr;
  const wchar_t* file = node ? node->filePath : nullptr;
  if (node && node->fontDataId && resources) {
    const int32_t dataKind = BL_RESOURCE_FONT_DATA;
    const __BLFONTDATA* data = static_cast<const __BLFONTDATA*>(resources->Find(node->fontDataId, &dataKind));
    if (data && data->filePath) file = data->filePath;
  }
  if (file && *file && addedFonts_.find(file) == addedFonts_.end())
    addedFonts_[file] = AddFontResourceExW(file, FR_PRIVATE, nullptr) > 0;
  // The face name is used first, then the family name, then a fixed fallback.
  const std::wstring face = BareFamily(node && node->faceName     ? node->faceName
                                      : node && node->familyName ? node->familyName
                                                                 : L"DejaVu Serif");
  // A negative height asks CreateFontW for the character height rather than the cell height, and
  // the size is at least 1; a node weight of 6 or more selects FW_BOLD, and styles 2 and 3 select
  // italic.
  int size = static_cast<int>(std::lround(Px(text->size)));
  HFONT font = CreateFontW(-(size > 0 ? size : 1), 0, 0, 0, node && node->weight >= 6 ? FW_BOLD : FW_NORMAL,
                           node && (node->style == 2 || node->style == 3), 0, 0, DEFAULT_CHARSET, OUT_TT_ONLY_PRECIS,
                           CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, face.c_str());
  HGDIOBJ old = SelectObject(dc, font);
  SetTextColor(dc, Rgb(text->colour));
  // Each glyph is drawn alone at its own position, which keeps the layout's spacing whatever GDI's
  // advance widths are; carriage returns and line feeds are not drawn.
  for (int32_t i = 0; i < text->glyphCount; ++i) {
    wchar_t c = static_cast<wchar_t>(text->glyphs[i].character);
    if (c == L'\r' || c == L'\n') continue;
    TextOutW(dc, static_cast<int>(std::lround(Px(text->glyphs[i].x))),
             static_cast<int>(std::lround(Px(text->glyphs[i].y))), &c, 1);
  }
  SelectObject(dc, old);
  DeleteObject(font);
}

void CPagePainter::PaintImage(void* context, const __BLIMAGEITEM* image) {
  HDC dc = static_cast<HDC>(context);
  const int x = static_cast<int>(std::lround(Px(image->x))), y = static_cast<int>(std::lround(Px(image->y)));
  const int w = static_cast<int>(std::lround(Px(image->width))), h = static_cast<int>(std::lround(Px(image->height)));
  const int32_t kind = BL_RESOURCE_IMAGE;
  IBLResource* resources = book_->GetResource();
  const __BLIMAGEDATA* data =
      resources ? static_cast<const __BLIMAGEDATA*>(resources->Find(image->imageId, &kind)) : nullptr;
  bool drawn = false;
  // Decoding needs GDI+ started and non-empty bytes; the memory stream wraps those bytes and is
  // released after use.
  if (gdiplusToken_ && data && data->bytes && data->bytes->data && data->bytes->size > 0) {
    IStream* stream = SHCreateMemStream(data->bytes->data, static_cast<UINT>(data->bytes->size));
    if (stream) {
      Gdiplus::Bitmap* bitmap = Gdiplus::Bitmap::FromStream(stream);
      // FromStream can return a bitmap with an error status, which counts as not drawn; the bitmap
      // is deleted either way.
      if (bitmap && bitmap->GetLastStatus() == Gdiplus::Ok) {
        Gdiplus::Graphics graphics(dc);
        drawn = graphics.DrawImage(bitmap, x, y, w, h) == Gdiplus::Ok;
      }
      delete bitmap;
      stream->Release();
    }
  }
  if (!drawn) {  // bytes no decoder takes: a framed grey box in its place
    HBRUSH grey = CreateSolidBrush(RGB(200, 200, 200));
    RECT box = {x, y, x + w, y + h};
    FillRect(dc, &box, grey);
    FrameRect(dc, &box, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    DeleteObject(grey);
  }
}

void CPagePainter::PaintPath(void* context, const __BLPATHITEM* path) {
  HDC dc = static_cast<HDC>(context);
  if (!path->elements || path->elementCount <= 0 || (!path->stroke && !path->fill)) return;
  // Sizes reach the painter as the book's style sheets wrote them, and GDI
  // does not survive widening a huge pen. What is drawn is clamped: a pen
  // reaching the page's half perimeter to either side covers the page from
  // any point on it, and a point moved in from farther than twice that
  // leaves the page's pixels as they were.
  const double reach = static_cast<double>(width_) + height_;
  // NaN maps to low, because the comparison against low fails for it.
  auto clamp = [](double v, double low, double high) { return v > low ? (v < high ? v : high) : low; };
  BeginPath(dc);
  for (int32_t i = 0; i < path->elementCount; ++i) {
    const __BLPATHELEMENT& e = path->elements[i];
    // Example: a 794 by 1123 pixel page gives reach 1917, so x is kept within -3834 to 4628.
    const int x = static_cast<int>(std::lround(clamp(e.x, -2 * reach, width_ + 2 * reach)));
    const int y = static_cast<int>(std::lround(clamp(e.y, -2 * reach, height_ + 2 * reach)));
    // Commands other than move, line and close are ignored.
    if (e.command == BL_PATH_MOVE) MoveToEx(dc, x, y, nullptr);
    else if (e.command == BL_PATH_LINE) LineTo(dc, x, y);
    else if (e.command == BL_PATH_CLOSE) CloseFigure(dc);
  }
  EndPath(dc);
  // Widths round to at least 1; dash 2 draws dots, 3 draws dashes and anything else a solid line,
  // and flat caps keep line ends from extending past their points.
  int width = static_cast<int>(std::lround(clamp(path->strokeWidth, 0, 2 * reach)));
  DWORD style = path->dash == 2 ? PS_DOT : path->dash == 3 ? PS_DASH : PS_SOLID;
  LOGBRUSH brushInfo = {BS_SOLID, Rgb(path->strokeColour), 0};
  HPEN pen = path->stroke ? ExtCreatePen(PS_GEOMETRIC | style | PS_ENDCAP_FLAT, width > 0 ? width : 1, &brushInfo, 0,
                                         nullptr)
                          : nullptr;
  HBRUSH brush = path->fill ? CreateSolidBrush(Rgb(path->fillColour)) : nullptr;
  // A stock null pen or brush stands in for a missing side, so the path operation draws only what
  // was asked for.
  HGDIOBJ oldPen = SelectObject(dc, pen ? static_cast<HGDIOBJ>(pen) : GetStockObject(NULL_PEN));
  HGDIOBJ oldBrush = SelectObject(dc, brush ? static_cast<HGDIOBJ>(brush) : GetStockObject(NULL_BRUSH));
  // StrokePath runs only when a pen exists, because a path with neither stroke nor fill returned
  // early.
  if (pen && brush) StrokeAndFillPath(dc);
  else if (brush) FillPath(dc);
  else StrokePath(dc);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  if (pen) DeleteObject(pen);
  if (brush) DeleteObject(brush);
}
