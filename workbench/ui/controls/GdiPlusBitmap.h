// CGdiPlusBitmap: one GDI+ bitmap, owned. CGdiPlusBitmapResource: a bitmap
// made from an image resource of the resource library (PNG and the like),
// together with the movable memory block that keeps the resource's bytes
// alive for the bitmap; both are released on reload and destruction.
// GDI+ must be started (the application starts it).
#pragma once

#include <windows.h>

namespace Gdiplus {
class GpBitmap;
}

class CGdiPlusBitmap {
 public:
  CGdiPlusBitmap() = default;
  virtual ~CGdiPlusBitmap() { Empty(); }
  CGdiPlusBitmap(const CGdiPlusBitmap&) = delete;
  CGdiPlusBitmap& operator=(const CGdiPlusBitmap&) = delete;

  bool IsLoaded() const { return bitmap_ != nullptr; }
  UINT GetWidth() const;
  UINT GetHeight() const;
  // Draws the bitmap at x, y at its own size; false when there is none.
  bool Draw(HDC dc, int x, int y) const;
  // A 32-bit GDI bitmap copy (alpha kept), owned by the caller; null when
  // there is no bitmap.
  HBITMAP CreateHBitmap() const;

 protected:
  void Empty();
  Gdiplus::GpBitmap* bitmap_ = nullptr;
};

class CGdiPlusBitmapResource : public CGdiPlusBitmap {
 public:
  ~CGdiPlusBitmapResource() override { Release(); }
  // Loads resource name of type from the resource library; true when the
  // bitmap was made. The earlier bitmap and block are released first.
  bool Load(const wchar_t* name, const wchar_t* type);
  // The memory block holding the bytes (null when nothing is loaded).
  HGLOBAL GetBuffer() const { return buffer_; }

 private:
  void Release();
  HGLOBAL buffer_ = nullptr;
};
