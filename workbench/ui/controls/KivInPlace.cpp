/*
 * Implements the two cell editors. In OnCreate each copies the list's font, fills itself (the text
 * all selected, or the choices with one chosen) and takes the focus. PreTranslateMessage keeps
 * Return and Escape out of the usual translation, and OnChar then moves the focus back to the
 * list, with Escape marking the edit cancelled. Losing the focus reports the result through
 * SendEndLabelEdit and ends the window, which deletes the object.
 */
#include "KivInPlace.h"

#include <commctrl.h>

#include "HandleOwners.h"

// Builds the notification by hand in the shape of a built-in label edit; cchTextMax carries the
// text's length, or 0 for a cancelled edit.
void SendEndLabelEdit(HWND list, int editorId, int row, int column, const wchar_t* text) {
  NMLVDISPINFOW info = {};
  info.hdr.hwndFrom = list;
  info.hdr.idFrom = static_cast<UINT_PTR>(editorId);
  info.hdr.code = LVN_ENDLABELEDITW;
  info.item.mask = LVIF_TEXT;
  info.item.iItem = row;
  info.item.iSubItem = column;
  info.item.pszText = const_cast<wchar_t*>(text);
  info.item.cchTextMax = text ? lstrlenW(text) : 0;
  // wParam is the list's own control id, while hdr.idFrom holds the editor's id.
  SendMessageW(GetParent(list), WM_NOTIFY, static_cast<WPARAM>(GetDlgCtrlID(list)), reinterpret_cast<LPARAM>(&info));
}

namespace {

CString WindowText(HWND window) {
  int length = GetWindowTextLengthW(window);
  // One extra slot for the terminator GetWindowText writes; the string is then cut to the count
  // actually copied.
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  length = GetWindowTextW(window, &text[0], length + 1);
  text.resize(static_cast<size_t>(length));
  return CString(text);
}

// Keys the editor handles itself before the dialog could take them.
bool DispatchToSelf(MSG* message) {
  TranslateMessage(message);
  DispatchMessageW(message);
  return true;
}

}  // namespace

int CKivInPlaceEdit::OnCreate(CREATESTRUCTW* create) {
  int result = static_cast<int>(Default());
  if (result == -1) return -1;
  HWND list = GetParent();
  SendMessage(WM_SETFONT, static_cast<WPARAM>(::SendMessageW(list, WM_GETFONT, 0, 0)), FALSE);
  SetWindowText(initial_);
  SetFocus();
  SendMessage(EM_SETSEL, 0, -1);
  return 0;
}

bool CKivInPlaceEdit::PreTranslateMessage(MSG* message) {
  if (message->message == WM_KEYDOWN && message->hwnd == m_hWnd) {
    // Return, Delete, Escape and any key while GetKeyState reports Control go straight to the edit
    // instead of through the usual translation.
    if (message->wParam == VK_RETURN || message->wParam == VK_DELETE || message->wParam == VK_ESCAPE ||
        GetKeyState(VK_CONTROL) != 0)
      return DispatchToSelf(message);
  }
  return false;
}

void CKivInPlaceEdit::OnChar(UINT ch, UINT repeat, UINT flags) {
  if (ch == VK_ESCAPE || ch == VK_RETURN) {
    if (ch == VK_ESCAPE) cancelled_ = 1;
    ::SetFocus(GetParent());
    return;
  }
  Default();
  GrowToText();
}

void CKivInPlaceEdit::GrowToText() {
  HWND list = GetParent();
  CString text = WindowText(m_hWnd);
  SIZE extent = {};
  {
    CClientDC dc(m_hWnd);
    CSelection chosen(dc, reinterpret_cast<HFONT>(::SendMessageW(list, WM_GETFONT, 0, 0)));
    GetTextExtentPoint32W(dc, text, text.GetLength(), &extent);
  }
  // Five pixels of margin beyond the text's width. The edit only widens, and never past the list's
  // client right edge. For example, with text 120 wide, client 100 and left at 300 in a list 400
  // wide, the right edge becomes 400 rather than 425.
  int needed = extent.cx + 5;
  RECT client;
  GetClientRect(&client);
  if (client.right >= needed) return;
  RECT listClient;
  ::GetClientRect(list, &listClient);
  RECT rect;
  GetWindowRect(&rect);
  // Screen to list coordinates, because MoveWindow places a child in its parent's client
  // coordinates.
  MapWindowPoints(nullptr, list, reinterpret_cast<POINT*>(&rect), 2);
  rect.right = rect.left + needed < listClient.right ? rect.left + needed : listClient.right;
  MoveWindow(m_hWnd, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
}

void CKivInPlaceEdit::OnKillFocus(HWND next) {
  Default();
  CString text = WindowText(m_hWnd);
  SendEndLabelEdit(GetParent(), GetDlgCtrlID(), row_, column_, cancelled_ ? nullptr : text.GetString());
  DestroyWindow();
}

int CKivInPlaceList::OnCreate(CREATESTRUCTW* create) {
  int result = static_cast<int>(Default());
  if (result == -1) return -1;
  SendMessage(WM_SETFONT, static_cast<WPARAM>(::SendMessageW(GetParent(), WM_GETFONT, 0, 0)), FALSE);
  for (const CString& choice : choices_) SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(choice.GetString()));
  SendMessage(CB_SETCURSEL, static_cast<WPARAM>(selected_), 0);
  SetFocus();
  return 0;
}

bool CKivInPlaceList::PreTranslateMessage(MSG* message) {
  // Keys in the combo box's own child windows, such as its edit part, count as well.
  if (message->message == WM_KEYDOWN && (message->wParam == VK_RETURN || message->wParam == VK_ESCAPE) &&
      (message->hwnd == m_hWnd || ::GetParent(message->hwnd) == m_hWnd))
    return DispatchToSelf(message);
  return false;
}

void CKivInPlaceList::OnChar(UINT ch, UINT repeat, UINT flags) {
  if (ch == VK_ESCAPE || ch == VK_RETURN) {
    if (ch == VK_ESCAPE) cancelled_ = 1;
    ::SetFocus(GetParent());
    return;
  }
  Default();
}

bool CKivInPlaceList::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message != WM_COMMAND) return false;
  // Closing the drop-down ends the edit by handing the focus back to the list. A confirmed
  // selection stores its index in selected_, which GetSelected returns.
  if (HIWORD(wParam) == CBN_CLOSEUP) {
    ::SetFocus(GetParent());
    *result = 0;
    return true;
  }
  if (HIWORD(wParam) == CBN_SELENDOK) {
    selected_ = static_cast<int>(SendMessage(CB_GETCURSEL));
    *result = 0;
    return true;
  }
  return false;
}

void CKivInPlaceList::OnKillFocus(HWND next) {
  Default();
  // Focus moving into the combo box's own parts is not the end.
  if (next && ::GetParent(next) == m_hWnd) return;
  CString text = WindowText(m_hWnd);
  SendEndLabelEdit(GetParent(), GetDlgCtrlID(), row_, column_, cancelled_ ? nullptr : text.GetString());
  // Posted so that destruction happens after this handler returns; WM_CLOSE then destroys the
  // window and PostNcDestroy deletes the object.
  PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
}
