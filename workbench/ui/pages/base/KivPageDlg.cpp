/*
 * The base that every page dialog derives from. The constructor turns the Enter-key table into
 * control-to-command pairs. CreatePage stores the main window's layout and then creates the window
 * from its template. OnMessage, OnCtlColor and PreTranslateMessage send drops, background erasing,
 * control colours and key presses to virtual handlers that a page overrides. F1, Enter and Escape
 * are settled here before OnPageKey sees any other key. The protected helpers bind controls,
 * refill the template combo while refreshing_ is raised, set drawn-button state, run context menus
 * and file dialogs, and paint the main window's picture under the page.
 */
#include "KivPageDlg.h"

#include "HandleOwners.h"
#include "Layout.h"
#include "MonitorPageHost.h"
#include "PageColour.h"
#include "PageHost.h"
#include "PageText.h"
#include "PictureRes.h"
#include "ResourceHandle.h"
#include "UiSeams.h"

namespace {

// The topic F1 opens when the page has no topic of its own, or when opening its own topic fails.
constexpr UINT kHelpContextDefault = 1;

}  // namespace

CKivPageDlg::CKivPageDlg(UINT templateId, UINT helpContext, const CEnterKeys& enterKeys)
    : templateId_(templateId), helpContext_(helpContext) {
  // Field entries come first and OnEnter takes the first match, so an id listed both as a field
  // and as a button clicks defaultButton.
  for (UINT field : enterKeys.fields) enterCommands_.push_back({field, enterKeys.defaultButton});
  // A button maps to itself, which lets OnEnter recognise a check box pressed directly.
  for (UINT button : enterKeys.buttons) enterCommands_.push_back({button, button});
}

bool CKivPageDlg::CreatePage(HWND parent, const CPageLayout& layout) {
  // The layout is stored before Create, so code that runs while the window is created already sees
  // these values.
  layout_ = layout;
  return Create(templateId_, parent);
}

void CKivPageDlg::ShowCoverPictures(CKivDynamicButton& cover, bool packaged) {
  if (packaged)
    cover.SetBitmaps(IDB_BUTTON_COVER_NORMAL, IDB_BUTTON_COVER_HOVER, IDB_BUTTON_COVER_PRESSED, 0);
  else
    cover.SetBitmaps(IDB_BUTTON_COVER_OLDER_NORMAL, IDB_BUTTON_COVER_OLDER_HOVER, IDB_BUTTON_COVER_OLDER_PRESSED, 0);
  // The button is invalidated without erasing, so the new bitmaps replace the old ones without a
  // background flash.
  cover.Invalidate(false);
}

void CKivPageDlg::BindControls(std::initializer_list<CControlBinding> controls) {
  // SubclassDlgItem attaches each object to the template control with that id, so this needs the
  // page's window to exist already.
  for (const CControlBinding& binding : controls) binding.control->SubclassDlgItem(binding.id, m_hWnd);
}

void CKivPageDlg::ShowPageFocusing(int show, UINT focusId) {
  // With lParam TRUE, WM_NEXTDLGCTL takes wParam as a window handle and moves focus the dialog's
  // way, which also updates the default button; this happens before the page is shown.
  if (show) SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(focusId)), TRUE);
  ::ShowWindow(m_hWnd, show ? SW_SHOW : SW_HIDE);
}

void CKivPageDlg::ShowTemplateNames(UINT comboId, const CStringArray& names, int selected) {
  HWND combo = GetDlgItem(comboId);
  // A counter rather than a flag, so a nested refresh keeps it nonzero until the outermost one
  // ends; the selection change below raises notifications that handlers can check against it.
  ++refreshing_;
  ::SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  for (int i = 0; i < names.GetSize(); ++i)
    ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(names[i].GetString()));
  ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
  --refreshing_;
}

void CKivPageDlg::EnableButtons(std::initializer_list<CButtonState> buttons) {
  for (const CButtonState& b : buttons) {
    // A button not yet subclassed (no window) is skipped, so this may be called before
    // BindControls.
    if (!b.button->m_hWnd) continue;
    // RDW_UPDATENOW repaints the button at once rather than waiting for the next paint cycle.
    b.button->EnableButton(b.enabled ? TRUE : FALSE);
    ::RedrawWindow(*b.button, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  }
}

CString CKivPageDlg::EditTemplates(IPageHost* host, UINT comboId, int packaged) {
  // The buffer is zeroed, so an empty combo passes an empty name; the host may rewrite it in
  // place, and the returned string is what it left.
  wchar_t name[kTemplateChars] = {};
  GetDlgItemTextW(m_hWnd, comboId, name, kTemplateChars);
  // The previous cursor is restored once the manager returns.
  HCURSOR old = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  host->EditTemplates(name, packaged);
  SetCursor(old);
  return CString(name);
}

void CKivPageDlg::TrackListMenu(UINT menuId, std::initializer_list<CMenuItemState> items) {
  HMENU menu = LoadMenuW(TavikGetResourceHandle(), MAKEINTRESOURCEW(menuId));
  // If the menu cannot be loaded from the resource library, nothing is shown.
  if (!menu) return;
  HMENU popup = GetSubMenu(menu, 0);
  for (const CMenuItemState& item : items)
    EnableMenuItem(popup, item.id, MF_BYCOMMAND | (item.enabled ? MF_ENABLED : MF_GRAYED));
  POINT cursor;
  GetCursorPos(&cursor);
  // A result of 0 means the menu closed without a choice.
  UINT chosen = UiSeams()->TrackMenu(popup, TPM_LEFTALIGN | TPM_RIGHTBUTTON, cursor.x, cursor.y, m_hWnd);
  // Destroying the loaded menu also frees its popup, so this has to wait until tracking ends.
  DestroyMenu(menu);
  // The command is posted, so it runs after this function returns and the menu is gone.
  if (chosen) ::PostMessageW(m_hWnd, WM_COMMAND, chosen, 0);
}

void CKivPageDlg::OnDropFiles(HDROP drop) {
  POINT point;
  // Index 0xFFFFFFFF asks for the file count. DragQueryPoint is nonzero only for a drop inside the
  // client area, so drops elsewhere are ignored.
  if (DragQueryPoint(drop, &point) && DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) > 0) {
    // The length excludes the terminator, hence the +1 buffer; only the first file is read.
    UINT length = DragQueryFileW(drop, 0, nullptr, 0);
    std::vector<wchar_t> path(length + 1);
    DragQueryFileW(drop, 0, path.data(), length + 1);
    DropAt(point, path.data());
  }
  // The drop handle is released on every path, including ignored drops.
  DragFinish(drop);
}

void CKivPageDlg::FitToDpi() { FitChildrenTo96Dpi(m_hWnd); }

void CKivPageDlg::ShrinkToLayout() {
  RECT rect;
  GetWindowRect(&rect);
  // Example: width 800 with factorX 0.25 makes right -= 200, leaving width 600; a factor of 0
  // leaves the size unchanged.
  rect.right -= static_cast<int>((rect.right - rect.left) * layout_.factorX);
  rect.bottom -= static_cast<int>((rect.bottom - rect.top) * layout_.factorY);
  // GetWindowRect gives screen coordinates, but MoveWindow on a child needs the parent's client
  // coordinates; the two points are the rect's corners.
  if (HWND parent = GetParent()) MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
  ::MoveWindow(m_hWnd, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, FALSE);
}

// Only the loading direction is filtered: it reads the control's current text through a temporary
// save-mode exchange and compares. Saving always reads through DDX_Text.
void CKivPageDlg::DdxEdit(CDataExchange* exchange, int id, CString& value, int maxChars) {
  if (!exchange->m_bSaveAndValidate) {
    CString shown;
    CDataExchange read(exchange->m_hDlg, true);
    DDX_Text(&read, id, shown);
    if (shown == value) {
      // Even when the write is skipped, the length limit is still applied; a maxChars of 0 sets
      // none.
      if (maxChars > 0) SendDlgItemMessageW(exchange->m_hDlg, id, EM_LIMITTEXT, static_cast<WPARAM>(maxChars), 0);
      return;
    }
  }
  DDX_Text(exchange, id, value, maxChars);
}

// A drop-down combo's edit is a child of the combo, so a focused edit whose parent is a direct
// child of the page and of class ComboBox reports the combo's id. A null focus gives 0.
UINT CKivPageDlg::FocusedId(HWND focus) {
  if (!focus) return 0;
  HWND parent = ::GetParent(focus);
  if (parent && parent != m_hWnd && ::GetParent(parent) == m_hWnd) {
    wchar_t kind[16] = {};
    ::GetClassNameW(parent, kind, 16);
    if (lstrcmpiW(kind, L"ComboBox") == 0) return static_cast<UINT>(::GetDlgCtrlID(parent));
  }
  return static_cast<UINT>(::GetDlgCtrlID(focus));
}

bool CKivPageDlg::OpenOneFile(const CString& filter, const CString& title, const wchar_t* folder,
                              std::vector<wchar_t>& file) {
  // The buffer is reset to MAX_PATH zeros, so the dialog opens with no file name.
  file.assign(MAX_PATH, 0);
  return OpenFiles(filter, title, folder, file.data(), MAX_PATH, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY);
}

bool CKivPageDlg::OpenFiles(const CString& filter, const CString& title, const wchar_t* folder, wchar_t* files,
                            DWORD room, DWORD flags) {
  // The request points into filterBuffer, which must stay alive until the dialog returns; it does,
  // since both are locals here.
  std::vector<wchar_t> filterBuffer = pageui::FilterBuffer(filter);
  OPENFILENAMEW request = pageui::FileRequest(m_hWnd, filterBuffer, title, folder, files, room, flags);
  return UiSeams()->OpenFileDialog(&request) != 0;
}

BOOL CKivPageDlg::PaintBackground(HWND page, HDC dc, COLORREF fill) {
  // A parent that is not an IMonitorPageHost gets the plain fill only.
  auto* main = dynamic_cast<IMonitorPageHost*>(CWnd::FromHandle(::GetParent(page)));
  return PaintBackground(page, dc, fill, main ? main->GetBackgroundBitmap() : nullptr);
}

BOOL CKivPageDlg::PaintBackground(HWND page, HDC dc, COLORREF fill, HBITMAP picture) {
  RECT client;
  ::GetClientRect(page, &client);
  CGdiObject<HBRUSH> brush(CreateSolidBrush(fill));
  // The fill comes first, so any part the bitmap does not cover keeps the fill colour.
  FillRect(dc, &client, brush);
  // FALSE here still means the page was filled.
  if (!picture) return FALSE;
  POINT origin = {0, 0};
  ::MapWindowPoints(page, ::GetParent(page), &origin, 1);
  CMemoryDC memory(dc);
  CSelection chosen(memory, picture);
  BitBlt(dc, 0, 0, client.right, client.bottom, memory, origin.x, origin.y, SRCCOPY);
  return TRUE;
}

// True means the message is handled and result holds the answer; false leaves it to default
// processing.
bool CKivPageDlg::OnMessage(UINT message, WPARAM wParam, LPARAM /*lParam*/, LRESULT& result) {
  switch (message) {
    case WM_DROPFILES:
      OnDropFiles(reinterpret_cast<HDROP>(wParam));
      result = 0;
      return true;
    case WM_ERASEBKGND:
      // Answered here even without a picture: the dialog's own erasing
      // would paint over the page's fill.
      result = OnEraseBackground(reinterpret_cast<HDC>(wParam));
      return true;
    default:
      return false;
  }
}

HBRUSH CKivPageDlg::OnCtlColor(HDC dc, HWND child, UINT kind) {
  // Colour kinds that PageCtlColor leaves at null fall through to the dialog's own handling.
  if (HBRUSH brush = PageCtlColor(dc, child, kind)) return brush;
  return CDialog::OnCtlColor(dc, child, kind);
}

bool CKivPageDlg::PreTranslateMessage(MSG* message) {
  // Only WM_KEYDOWN is examined; returning true keeps the message from being dispatched.
  if (message->message != WM_KEYDOWN) return false;
  if (message->wParam == VK_F1) {
    // Consumed: the main window's F1 (the product web page) is not the
    // help a page asks for.
    OpenHelp();
    return true;
  }
  HWND focus = GetFocus();
  const UINT id = FocusedId(focus);
  switch (message->wParam) {
    case VK_RETURN:
      // An in-place editor keeps Enter for itself; otherwise OnEnter decides whether it is
      // consumed.
      return !EditsInPlace(focus) && OnEnter(id);
    case VK_ESCAPE:
      // A page is no dialog to cancel.
      return !EditsInPlace(focus);
    default:
      return OnPageKey(message->wParam, focus, id);
  }
}

// The first entry for id wins. Enter is consumed in every case except an open drop-down list, so
// it never falls through to the dialog's default handling.
bool CKivPageDlg::OnEnter(UINT id) {
  for (const CEnterCommand& entry : enterCommands_) {
    if (entry.control != id) continue;
    HWND control = GetDlgItem(id);
    // An open drop-down list takes Enter as its choice.
    wchar_t kind[16] = {};
    ::GetClassNameW(control, kind, 16);
    if (lstrcmpiW(kind, L"ComboBox") == 0 && ::SendMessageW(control, CB_GETDROPPEDSTATE, 0, 0)) return false;
    HWND button = GetDlgItem(entry.command);
    // A missing or disabled target swallows Enter without clicking anything.
    if (!button || !::IsWindowEnabled(button)) return true;
    // Enter on a check box ticks or clears it, as its click does.
    const LONG type = ::GetWindowLongW(button, GWL_STYLE) & BS_TYPEMASK;
    // This applies only to entries where the command is the control itself. Sending WM_COMMAND
    // does not toggle the box, so its state is flipped here first.
    if (entry.command == id && (type == BS_AUTOCHECKBOX || type == BS_CHECKBOX))
      ::SendMessageW(button, BM_SETCHECK,
                     ::SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
    // The page receives BN_CLICKED as if the button had notified it, so the page's ordinary click
    // handler runs.
    SendMessage(WM_COMMAND, MAKEWPARAM(entry.command, BN_CLICKED), reinterpret_cast<LPARAM>(button));
    return true;
  }
  // Enter on a control with no entry is consumed and does nothing.
  return true;
}

void CKivPageDlg::OpenHelp() {
  // The base HelpFolder is empty, which leaves the help file's path relative.
  CString help = HelpFolder() + L"HELP\\ZelTavikHelp.chm";
  // The page's own topic is tried first, and only when helpContext_ is nonzero; if it is 0 or
  // fails to open, the general topic follows.
  if (helpContext_ && UiSeams()->OpenHelp(nullptr, help, kHtmlHelpContext, helpContext_)) return;
  UiSeams()->OpenHelp(nullptr, help, kHtmlHelpContext, kHelpContextDefault);
}
