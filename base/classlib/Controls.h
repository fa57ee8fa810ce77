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
  // Report-view rows: the new row's index, or -1.
  int InsertItem(int row, const wchar_t* text, int image);
  bool DeleteItem(int row) { return ::SendMessageW(m_hWnd, LVM_DELETEITEM, static_cast<WPARAM>(row), 0) != 0; }
  int InsertColumn(int column, const wchar_t* heading, int width);
  LPARAM GetItemData(int row) const;
  bool SetItemData(int row, LPARAM data);
  int GetItemImage(int row) const;  // -1 for no row
  bool SetItemImage(int row, int image);
  UINT GetItemState(int row, UINT mask) const {
    return static_cast<UINT>(::SendMessageW(m_hWnd, LVM_GETITEMSTATE, static_cast<WPARAM>(row), mask));
  }
  bool SetItemState(int row, UINT state, UINT mask);
  // The next row after `after` (-1: from the start) with all of flags (LVNI_*), or -1.
  int GetNextItem(int after, UINT flags) const {
    return static_cast<int>(::SendMessageW(m_hWnd, LVM_GETNEXTITEM, static_cast<WPARAM>(after), MAKELPARAM(flags, 0)));
  }
  bool EnsureVisible(int row, bool partialOk) {
    return ::SendMessageW(m_hWnd, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), partialOk) != 0;
  }
  bool RedrawItems(int first, int last) {
    return ::SendMessageW(m_hWnd, LVM_REDRAWITEMS, static_cast<WPARAM>(first), last) != 0;
  }
  void AddExtendedStyle(DWORD styles) { ::SendMessageW(m_hWnd, LVM_SETEXTENDEDLISTVIEWSTYLE, styles, styles); }
  HIMAGELIST SetImageList(HIMAGELIST list, int which) {
    return reinterpret_cast<HIMAGELIST>(
        ::SendMessageW(m_hWnd, LVM_SETIMAGELIST, static_cast<WPARAM>(which), reinterpret_cast<LPARAM>(list)));
  }
  HIMAGELIST GetImageList(int which) const {
    return reinterpret_cast<HIMAGELIST>(::SendMessageW(m_hWnd, LVM_GETIMAGELIST, static_cast<WPARAM>(which), 0));
  }
  // The cell under a point of the client area: the row (-1 for none) and its column.
  int SubItemHitTest(POINT point, int* column) const;
  bool GetSubItemRect(int row, int column, UINT area, RECT* rect) const;
};

// Progress bar.
class CProgressCtrl : public CWnd {
 public:
  void SetRange(int low, int high) { SendMessage(PBM_SETRANGE32, static_cast<WPARAM>(low), high); }
  void SetStep(int step) { SendMessage(PBM_SETSTEP, static_cast<WPARAM>(step)); }
  void SetPos(int position) { SendMessage(PBM_SETPOS, static_cast<WPARAM>(position)); }
  int GetPos() { return static_cast<int>(SendMessage(PBM_GETPOS)); }
};

// An owned image list, destroyed with the object.
class CImageList {
 public:
  CImageList() = default;
  ~CImageList() { DeleteImageList(); }
  CImageList(const CImageList&) = delete;
  CImageList& operator=(const CImageList&) = delete;

  // ILC_* flags; initial and grow as ImageList_Create takes them.
  bool Create(int width, int height, UINT flags, int initial, int grow);
  // Adds a copy of bitmap (the caller keeps it); the new index, or -1.
  int Add(HBITMAP bitmap) { return handle_ ? ImageList_Add(handle_, bitmap, nullptr) : -1; }
  int GetImageCount() const { return handle_ ? ImageList_GetImageCount(handle_) : 0; }
  void DeleteImageList();
  HIMAGELIST GetSafeHandle() const { return handle_; }

 private:
  HIMAGELIST handle_ = nullptr;
};
