#include "KivListCtrl.h"

#include "HandleOwners.h"
#include "UiLanguage.h"

void PaintListRow(HWND list, const DRAWITEMSTRUCT* item, bool withIcons) {
  int row = static_cast<int>(item->itemID);
  if (row < 0) return;
  // A row above the first one shown lies under the header, all but a strip
  // between the header and that first row: it is not drawn at all.
  if (row < static_cast<int>(SendMessageW(list, LVM_GETTOPINDEX, 0, 0))) return;
  HDC dc = item->hDC;
  int saved = SaveDC(dc);

  LVITEMW state = {};
  state.mask = LVIF_STATE | LVIF_IMAGE;
  state.iItem = row;
  state.stateMask = LVIS_SELECTED;
  SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&state));
  bool selected = (state.state & LVIS_SELECTED) != 0;
  COLORREF background = GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
  COLORREF foreground = GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);

  bool english = UiIsEnglish();
  // The Chinese face at a character height of 12, the headings' own: a cell
  // height of 12 left its glyphs smaller wherever the face has leading.
  CGdiObject<HFONT> font(CreateFontW(english ? 14 : -12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH,
                                     english ? L"Arial" : L"\x5B8B\x4F53"));
  CGdiObject<HPEN> pen(CreatePen(PS_SOLID, 1, RGB(192, 192, 192)));
  CGdiObject<HBRUSH> brush(CreateSolidBrush(background));
  SelectObject(dc, font);
  SelectObject(dc, pen);
  SelectObject(dc, brush);
  SetTextColor(dc, foreground);
  SetBkMode(dc, TRANSPARENT);

  HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
  int columns = header ? static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 1;
  RECT cell = item->rcItem;
  cell.right = cell.left;
  for (int column = 0; column < columns; ++column) {
    cell.left = cell.right;
    cell.right = cell.left + static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0));
    // The outline lies one pixel left of and above the cell.
    Rectangle(dc, cell.left - 1, cell.top - 1, cell.right, cell.bottom);
    wchar_t text[1024] = {};
    LVITEMW textItem = {};
    textItem.iSubItem = column;
    textItem.pszText = text;
    textItem.cchTextMax = 1024;
    SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&textItem));
    RECT textRect = {cell.left + 4, cell.top + 1, cell.right, cell.bottom - 1};
    DrawTextW(dc, text, -1, &textRect, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }

  if (withIcons && state.iImage >= 0) {
    HIMAGELIST icons = reinterpret_cast<HIMAGELIST>(SendMessageW(list, LVM_GETIMAGELIST, LVSIL_SMALL, 0));
    if (icons) {
      RECT iconRect = {LVIR_ICON, 0, 0, 0};
      SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&iconRect));
      ImageList_Draw(icons, state.iImage, dc, (iconRect.left + iconRect.right) / 2, iconRect.top, ILD_TRANSPARENT);
    }
  }

  // The DC lets go of the three before they are deleted.
  RestoreDC(dc, saved);
}

void CKivListCtrl::SetRowHeight(int height) {
  rowHeight_ = height;
  RECT rect;
  GetWindowRect(&rect);
  // A size change that is none makes the list measure its rows again.
  WINDOWPOS position = {};
  position.hwnd = m_hWnd;
  position.cx = rect.right - rect.left;
  position.cy = rect.bottom - rect.top;
  position.flags = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER;
  SendMessage(WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&position));
}

void CKivListCtrl::DrawItem(DRAWITEMSTRUCT* item) { PaintListRow(m_hWnd, item, false); }

void CKivListCtrl::MeasureItem(MEASUREITEMSTRUCT* item) {
  if (rowHeight_ > 0) item->itemHeight = static_cast<UINT>(rowHeight_);
}

bool CKivListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == LVN_BEGINLABELEDITW) {
    *result = 1;
    return true;
  }
  return CListCtrl::OnChildNotify(message, wParam, lParam, result);
}

void CKivListCtrl::OnHScroll(UINT code, UINT position, HWND scrollBar) {
  if (::GetFocus() != m_hWnd) SetFocus();
  Default();
}

void CKivListCtrl::OnVScroll(UINT code, UINT position, HWND scrollBar) {
  if (::GetFocus() != m_hWnd) SetFocus();
  Default();
}
