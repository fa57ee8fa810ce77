#include "KivPageDlg.h"

#include "HandleOwners.h"
#include "Layout.h"
#include "PageColour.h"
#include "PageText.h"
#include "UiSeams.h"
#include "MonitorPageHost.h"

namespace {

constexpr UINT kHelpContextDefault = 1;

}  // namespace

bool CKivPageDlg::CreatePage(HWND parent, const CPageLayout& layout) {
  layout_ = layout;
  return Create(templateId_, parent);
}

void CKivPageDlg::FitToDpi() { FitChildrenTo96Dpi(m_hWnd); }

void CKivPageDlg::ShrinkToLayout() {
  RECT rect;
  GetWindowRect(&rect);
  rect.right -= static_cast<int>((rect.right - rect.left) * layout_.factorX);
  rect.bottom -= static_cast<int>((rect.bottom - rect.top) * layout_.factorY);
  if (HWND parent = GetParent()) MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
  ::MoveWindow(m_hWnd, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, FALSE);
}

void CKivPageDlg::DdxEdit(CDataExchange* exchange, int id, CString& value, int maxChars) {
  if (!exchange->m_bSaveAndValidate) {
    CString shown;
    CDataExchange read(exchange->m_hDlg, true);
    DDX_Text(&read, id, shown);
    if (shown == value) {
      if (maxChars > 0) SendDlgItemMessageW(exchange->m_hDlg, id, EM_LIMITTEXT, static_cast<WPARAM>(maxChars), 0);
      return;
    }
  }
  DDX_Text(exchange, id, value, maxChars);
}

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
  std::vector<wchar_t> filterBuffer = pageui::FilterBuffer(filter);
  file.assign(MAX_PATH, 0);
  OPENFILENAMEW request = {};
  request.lStructSize = sizeof(request);
  request.hwndOwner = m_hWnd;
  request.lpstrFilter = filterBuffer.data();
  request.nFilterIndex = 1;
  request.lpstrFile = file.data();
  request.nMaxFile = MAX_PATH;
  request.lpstrTitle = title;
  request.lpstrInitialDir = folder;
  request.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
  return UiSeams()->OpenFileDialog(&request) != 0;
}

BOOL CKivPageDlg::PaintBackground(HWND page, HDC dc, COLORREF fill) {
  auto* main = dynamic_cast<IMonitorPageHost*>(CWnd::FromHandle(::GetParent(page)));
  return PaintBackground(page, dc, fill, main ? main->GetBackgroundBitmap() : nullptr);
}

BOOL CKivPageDlg::PaintBackground(HWND page, HDC dc, COLORREF fill, HBITMAP picture) {
  RECT client;
  ::GetClientRect(page, &client);
  CGdiObject<HBRUSH> brush(CreateSolidBrush(fill));
  FillRect(dc, &client, brush);
  if (!picture) return FALSE;
  POINT origin = {0, 0};
  ::MapWindowPoints(page, ::GetParent(page), &origin, 1);
  CMemoryDC memory(dc);
  CSelection chosen(memory, picture);
  BitBlt(dc, 0, 0, client.right, client.bottom, memory, origin.x, origin.y, SRCCOPY);
  return TRUE;
}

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
  if (HBRUSH brush = PageCtlColor(dc, child, kind)) return brush;
  return CDialog::OnCtlColor(dc, child, kind);
}

bool CKivPageDlg::PreTranslateMessage(MSG* message) {
  if (message->message != WM_KEYDOWN) return false;
  if (message->wParam == VK_F1 && helpContext_) {
    // Consumed: the main window's F1 (the product web page) is not the
    // help a page asks for.
    OpenHelp();
    return true;
  }
  HWND focus = GetFocus();
  const UINT id = FocusedId(focus);
  switch (message->wParam) {
    case VK_RETURN:
      return !EditsInPlace(focus) && OnEnter(id);
    case VK_ESCAPE:
      // A page is no dialog to cancel.
      return !EditsInPlace(focus);
    default:
      return OnPageKey(message->wParam, focus, id);
  }
}

bool CKivPageDlg::OnEnter(UINT id) {
  for (const CEnterCommand& entry : enterCommands_) {
    if (entry.control != id) continue;
    HWND control = GetDlgItem(id);
    // An open drop-down list takes Enter as its choice.
    wchar_t kind[16] = {};
    ::GetClassNameW(control, kind, 16);
    if (lstrcmpiW(kind, L"ComboBox") == 0 && ::SendMessageW(control, CB_GETDROPPEDSTATE, 0, 0)) return false;
    HWND button = GetDlgItem(entry.command);
    if (!button || !::IsWindowEnabled(button)) return true;
    // Enter on a check box ticks or clears it, as its click does.
    const LONG type = ::GetWindowLongW(button, GWL_STYLE) & BS_TYPEMASK;
    if (entry.command == id && (type == BS_AUTOCHECKBOX || type == BS_CHECKBOX))
      ::SendMessageW(button, BM_SETCHECK,
                     ::SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
    SendMessage(WM_COMMAND, MAKEWPARAM(entry.command, BN_CLICKED), reinterpret_cast<LPARAM>(button));
    return true;
  }
  return true;
}

void CKivPageDlg::OpenHelp() {
  CString help = HelpFolder() + L"HELP\\ZelTavikHelp.chm";
  if (!UiSeams()->OpenHelp(nullptr, help, kHtmlHelpContext, helpContext_))
    UiSeams()->OpenHelp(nullptr, help, kHtmlHelpContext, kHelpContextDefault);
}
