/*
 * Implements the bitmap, button, list-view and image-list wrappers, each method mostly one GDI
 * call or control message on the wrapped handle. CGdiBitmap and CImageList own their handles and
 * free the earlier one before taking a new one. CBitmapButton only borrows its bitmap and draws it
 * through DrawBitmapInRect.
 */
#include "Controls.h"

#include "HandleOwners.h"
#include "ResourceHandle.h"

bool CGdiBitmap::LoadBitmap(UINT id) {
  HBITMAP bitmap = static_cast<HBITMAP>(
      LoadImageW(TavikGetResourceHandle(), MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
  // On a failed load the earlier bitmap is kept, not deleted.
  if (!bitmap) return false;
  Attach(bitmap);
  return true;
}

void CGdiBitmap::DeleteObject() {
  if (handle_) ::DeleteObject(handle_);
  handle_ = nullptr;
}

SIZE CGdiBitmap::GetSize() const {
  BITMAP info = {};
  // With no handle the size is 0 by 0.
  if (handle_) GetObjectW(handle_, sizeof(info), &info);
  return SIZE{info.bmWidth, info.bmHeight};
}

void DrawBitmapInRect(HDC dc, const RECT& rect, HBITMAP bitmap) {
  if (!bitmap) return;
  CMemoryDC memory(dc);
  CSelection selected(memory, bitmap);
  // The copy fills the whole rectangle from the bitmap's top-left: rect {10,20,42,36} copies 32 by
  // 16 pixels.
  BitBlt(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, memory, 0, 0, SRCCOPY);
}

void CBitmapButton::SizeToBitmap() {
  if (!bitmap_ || !m_hWnd) return;
  BITMAP info = {};
  GetObjectW(bitmap_, sizeof(info), &info);
  // Only the size changes; position, z-order and activation stay as they are.
  SetWindowPos(m_hWnd, nullptr, 0, 0, info.bmWidth, info.bmHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CBitmapButton::DrawItem(DRAWITEMSTRUCT* item) { DrawOver(item, bitmap_); }

void CBitmapButton::DrawOver(DRAWITEMSTRUCT* item, HBITMAP bitmap) {
  // A null bitmap draws nothing and leaves shown_ at what was drawn before.
  if (!bitmap) return;
  DrawBitmapInRect(item->hDC, item->rcItem, bitmap);
  shown_ = bitmap;
}

CString CListCtrl::GetItemText(int row, int column) const {
  // Text longer than 1023 characters comes back cut. LVM_GETITEMTEXTW takes the row from wParam,
  // not from the item.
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
  // The column count is the header control's item count, or 0 when the list returns no header.
  return header ? static_cast<int>(::SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
}

int CListCtrl::InsertItem(int row, const wchar_t* text, int image) {
  LVITEMW item = {};
  item.mask = LVIF_TEXT | LVIF_IMAGE;
  item.iItem = row;
  item.pszText = const_cast<wchar_t*>(text);
  item.iImage = image;
  return static_cast<int>(::SendMessageW(m_hWnd, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
}

int CListCtrl::InsertColumn(int column, const wchar_t* heading, int width) {
  LVCOLUMNW info = {};
  info.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
  info.fmt = LVCFMT_LEFT;
  info.cx = width;
  info.pszText = const_cast<wchar_t*>(heading);
  info.iSubItem = column;
  return static_cast<int>(
      ::SendMessageW(m_hWnd, LVM_INSERTCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&info)));
}

LPARAM CListCtrl::GetItemData(int row) const {
  LVITEMW item = {};
  item.mask = LVIF_PARAM;
  item.iItem = row;
  // A missing row reads as 0, the same as a row whose data is 0.
  if (!::SendMessageW(m_hWnd, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item))) return 0;
  return item.lParam;
}

bool CListCtrl::SetItemData(int row, LPARAM data) {
  LVITEMW item = {};
  item.mask = LVIF_PARAM;
  item.iItem = row;
  item.lParam = data;
  return ::SendMessageW(m_hWnd, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item)) != 0;
}

int CListCtrl::GetItemImage(int row) const {
  LVITEMW item = {};
  item.mask = LVIF_IMAGE;
  item.iItem = row;
  if (!::SendMessageW(m_hWnd, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item))) return -1;
  return item.iImage;
}

bool CListCtrl::SetItemImage(int row, int image) {
  LVITEMW item = {};
  item.mask = LVIF_IMAGE;
  item.iItem = row;
  item.iImage = image;
  return ::SendMessageW(m_hWnd, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item)) != 0;
}

bool CListCtrl::SetItemState(int row, UINT state, UINT mask) {
  LVITEMW item = {};
  // Only the bits in mask change; row -1 applies the state to every item.
  item.state = state;
  item.stateMask = mask;
  return ::SendMessageW(m_hWnd, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item)) != 0;
}

int CListCtrl::SubItemHitTest(POINT point, int* column) const {
  LVHITTESTINFO hit = {};
  hit.pt = point;
  ::SendMessageW(m_hWnd, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit));
  // The column is written even when the point hits no row.
  if (column) *column = hit.iSubItem;
  return (hit.flags & LVHT_ONITEM) ? hit.iItem : -1;
}

bool CListCtrl::GetSubItemRect(int row, int column, UINT area, RECT* rect) const {
  // On input LVM_GETSUBITEMRECT reads the subitem from top and the LVIR_* area from left. The
  // control then overwrites rect with the result.
  rect->top = column;
  rect->left = static_cast<LONG>(area);
  return ::SendMessageW(m_hWnd, LVM_GETSUBITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(rect)) != 0;
}

bool CImageList::Create(int width, int height, UINT flags, int initial, int grow) {
  // A list made earlier is destroyed first; on failure the wrapper holds none.
  DeleteImageList();
  handle_ = ImageList_Create(width, height, flags, initial, grow);
  return handle_ != nullptr;
}

void CImageList::DeleteImageList() {
  if (handle_) ImageList_Destroy(handle_);
  handle_ = nullptr;
}
