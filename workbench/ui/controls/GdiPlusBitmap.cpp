/*
 * Wraps one GDI+ bitmap through the flat DllExports calls. The size, draw and conversion methods
 * return zero, false or null when no bitmap is held. The resource subclass copies an image
 * resource's bytes into a movable global block, opens a stream on that block, and has GDI+ build
 * the bitmap from the stream. The block is kept in buffer_ and freed only in Release, after the
 * bitmap has been disposed.
 */
#include "GdiPlusBitmap.h"

#include <objidl.h>
#include <gdiplus.h>

#include "ResourceHandle.h"

using namespace Gdiplus;

void CGdiPlusBitmap::Empty() {
  if (bitmap_) DllExports::GdipDisposeImage(bitmap_);
  bitmap_ = nullptr;
}

UINT CGdiPlusBitmap::GetWidth() const {
  UINT width = 0;
  if (bitmap_) DllExports::GdipGetImageWidth(bitmap_, &width);
  return width;
}

UINT CGdiPlusBitmap::GetHeight() const {
  UINT height = 0;
  if (bitmap_) DllExports::GdipGetImageHeight(bitmap_, &height);
  return height;
}

bool CGdiPlusBitmap::Draw(HDC dc, int x, int y) const {
  if (!bitmap_) return false;
  GpGraphics* graphics = nullptr;
  if (DllExports::GdipCreateFromHDC(dc, &graphics) != Ok) return false;
  // The image is drawn at the bitmap's own width and height, so it is never stretched; the
  // graphics object is deleted whether or not the draw succeeded.
  bool drawn = DllExports::GdipDrawImageRectI(graphics, bitmap_, x, y, static_cast<INT>(GetWidth()),
                                              static_cast<INT>(GetHeight())) == Ok;
  DllExports::GdipDeleteGraphics(graphics);
  return drawn;
}

HBITMAP CGdiPlusBitmap::CreateHBitmap() const {
  HBITMAP bitmap = nullptr;
  if (!bitmap_ || DllExports::GdipCreateHBITMAPFromBitmap(bitmap_, &bitmap, 0) != Ok) return nullptr;
  return bitmap;
}

void CGdiPlusBitmapResource::Release() {
  Empty();
  // Load leaves the block locked, so it is unlocked once here before it is freed.
  if (buffer_) {
    GlobalUnlock(buffer_);
    GlobalFree(buffer_);
  }
  buffer_ = nullptr;
}

bool CGdiPlusBitmapResource::Load(const wchar_t* name, const wchar_t* type) {
  // Releasing first means a failed load leaves nothing behind from the previous one.
  Release();
  HINSTANCE module = TavikGetResourceHandle();
  HRSRC resource = FindResourceW(module, name, type);
  if (!resource) return false;
  DWORD size = SizeofResource(module, resource);
  if (size == 0) return false;
  HGLOBAL loaded = LoadResource(module, resource);
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  if (!bytes) return false;
  buffer_ = GlobalAlloc(GMEM_MOVEABLE, size);
  if (!buffer_) return false;
  void* copy = GlobalLock(buffer_);
  if (!copy) {
    GlobalFree(buffer_);
    buffer_ = nullptr;
    return false;
  }
  CopyMemory(copy, bytes, size);
  // The stream does not own the block: the bitmap reads from it for its
  // whole life, so the block stays until the bitmap goes.
  IStream* stream = nullptr;
  if (CreateStreamOnHGlobal(buffer_, FALSE, &stream) == S_OK) {
    GpBitmap* bitmap = nullptr;
    if (DllExports::GdipCreateBitmapFromStream(stream, &bitmap) == Ok) bitmap_ = bitmap;
    stream->Release();
  }
  if (bitmap_) return true;
  // When no bitmap could be built, the block is freed too, leaving the object empty.
  Release();
  return false;
}
