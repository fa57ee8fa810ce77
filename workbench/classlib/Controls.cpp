/*
 * Wraps GDI bitmaps and common controls. CGdiBitmap loads a bitmap from the module given by
 * TavikGetResourceHandle and holds its handle until DeleteObject. DrawBitmapInRect copies a bitmap
 * onto a device context, and CBitmapButton uses it to paint in owner draw and sizes its window to
 * its bitmap. CListCtrl reads and writes list-view cell text through messages.
 */
#include "Controls.h"

#include "ResourceHandle.h"

bool CGdiBitmap::LoadBitmap(UINT id) {
  HBITMAP bitmap = static_cast<HBITMAP>(
      LoadImageW(TavikGetResourceHandle(), MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
  if (!bitmap) return false;
  Attach(bitmap);
  return true;
}

void CGdiBitmap::DeleteObject() {
  // Clearing handle_ makes a second call do nothing.
  if (handle_) ::DeleteObject(handle_);
  handle_ = nullptr;
}

SIZE CGdiBitmap::GetSize() const {
  BITMAP info = {};
  if (handle_) GetObjectW(handle_, sizeof(info), &info);
  // With no handle, info stays zeroed, so the size comes back as 0 by 0.
  return SIZE{info.bmWidth, info.bmHeight};
}

void DrawBitmapInRect(HDC dc, const RECT& rect, HBITMAP bitmap) {
  if (!bitmap) return;
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(memory, bitmap);
  // Copies from the bitmap's top-left corner at the rectangle's size, without stretching.
  BitBlt(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, memory, 0, 0, SRCCOPY);
  // The previous object is put back before DeleteDC, so the bitmap is not left selected in a DC
  // that is being deleted.
  SelectObject(memory, old);
  DeleteDC(memory);
}

void CBitmapButton::SizeToBitmap() {
  if (!bitmap_ || !m_hWnd) return;
  BITMAP info = {};
  GetObjectW(bitmap_, sizeof(info), &info);
  SetWindowPos(m_hWnd, nullptr, 0, 0, info.bmWidth, info.bmHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CBitmapButton::DrawItem(DRAWITEMSTRUCT* item) { DrawOver(item, bitmap_); }

void CBitmapButton::DrawOver(DRAWITEMSTRUCT* item, HBITMAP bitmap) {
  if (!bitmap) return;
  DrawBitmapInRect(item->hDC, item->rcItem, bitmap);
  // shown_ records the last bitmap that was actually drawn; a null bitmap leaves it unchanged.
  shown_ = bitmap;
}

CString CListCtrl::GetItemText(int row, int column) const {
  wchar_t text[1024] = {};
  LVITEMW item = {};
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = 1024;
  ::SendMessageW(m_hWnd, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  return CString(text);
}

bool CListCtrl::SetItemText(int row, int column, const wchar_t* text) {
  LVITEMW item = {};
  item.iSubItem = column;
  item.pszText = const_cast<wchar_t*>(text);
  return ::SendMessageW(m_hWnd, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item)) != 0;
}

int CListCtrl::GetColumnCount() const {
  HWND header = reinterpret_cast<HWND>(::SendMessageW(m_hWnd, LVM_GETHEADER, 0, 0));
  // A list without a header control counts as having no columns.
  return header ? static_cast<int>(::SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
}
