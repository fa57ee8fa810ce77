// Thin wrappers of the GDI objects and system controls that the workbench's
// windows use.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include "TavikString.h"
#include "Wnd.h"

// An owned bitmap handle, deleted with the object.
class CGdiBitmap {
 public:
  CGdiBitmap() = default;
  ~CGdiBitmap() { DeleteObject(); }
  CGdiBitmap(const CGdiBitmap&) = delete;
  CGdiBitmap& operator=(const CGdiBitmap&) = delete;

  // Loads bitmap id of the resource library; the earlier one is deleted.
  bool LoadBitmap(UINT id);
  void Attach(HBITMAP bitmap) {
    DeleteObject();
    handle_ = bitmap;
  }
  void DeleteObject();
  HBITMAP GetSafeHandle() const { return handle_; }
  SIZE GetSize() const;

 private:
  HBITMAP handle_ = nullptr;
};

// Copies bitmap (unowned) over rect at its top-left corner, at the
// rectangle's width and height (copy mode).
void DrawBitmapInRect(HDC dc, const RECT& rect, HBITMAP bitmap);

// Owner-drawn push button that shows one bitmap. Derived buttons draw over
// it by state.
class CBitmapButton : public CWnd {
 public:
  // Bitmap shown by the base drawing (not owned).
  void SetBitmap(HBITMAP bitmap) { bitmap_ = bitmap; }
  HBITMAP GetBitmap() const { return bitmap_; }
  // Sizes the button to the bitmap.
  void SizeToBitmap();
  // What the last drawing put on the button, for tests and screenshots.
  HBITMAP GetShownBitmap() const { return shown_; }

 protected:
  void DrawItem(DRAWITEMSTRUCT* item) override;
  void DrawOver(DRAWITEMSTRUCT* item, HBITMAP bitmap);

 private:
  HBITMAP bitmap_ = nullptr;
  HBITMAP shown_ = nullptr;
};

class CStatic : public CWnd {};
class CEdit : public CWnd {};
class CComboBox : public CWnd {};

// List-view control with the few operations the lists use.
class CListCtrl : public CWnd {
 public:
  int GetItemCount() const { return static_cast<int>(::SendMessageW(m_hWnd, LVM_GETITEMCOUNT, 0, 0)); }
  CString GetItemText(int row, int column) const;
  bool SetItemText(int row, int column, const wchar_t* text);
  int GetColumnCount() const;
  int GetColumnWidth(int column) const {
    return static_cast<int>(::SendMessageW(m_hWnd, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0));
  }
};
