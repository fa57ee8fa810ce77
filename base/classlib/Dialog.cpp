/*
 * Binds a dialog template's window to its CDialog object and runs it modeless or modal. CreateFrom
 * installs a thread CBT hook that subclasses the first window created, so messages from
 * WM_INITDIALOG on reach WindowProc. WindowProc reflects control notifications, maps OK and
 * Cancel, and passes the rest to the overridable handlers or the default procedure. DoModal
 * disables the owner and pumps messages through the pre-translate filters until EndDialog sets
 * ended_.
 */
#include "Dialog.h"

#include "ResourceHandle.h"
#include "UiSeams.h"

namespace {

// Application-wide message filter that DoModal uses when it is given no filter of its own.
PreTranslateHook g_appPreTranslate = nullptr;

// The dialog waiting to be bound by the creation hook. It is cleared on first use, so the child
// controls created afterwards are not bound too.
CDialog* g_pendingDialog = nullptr;
HHOOK g_dialogHook = nullptr;

LRESULT CALLBACK DialogCreationHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_CREATEWND && g_pendingDialog) {
    CDialog* dialog = g_pendingDialog;
    g_pendingDialog = nullptr;
    dialog->SubclassWindow(reinterpret_cast<HWND>(wParam));
  }
  return CallNextHookEx(g_dialogHook, code, wParam, lParam);
}

}  // namespace

void TavikSetAppPreTranslate(PreTranslateHook hook) { g_appPreTranslate = hook; }
PreTranslateHook TavikGetAppPreTranslate() { return g_appPreTranslate; }

void DDX_Text(CDataExchange* exchange, int id, CString& value, int maxChars) {
  HWND control = GetDlgItem(exchange->m_hDlg, id);
  // A control missing from the dialog is skipped in both directions.
  if (!control) return;
  if (exchange->m_bSaveAndValidate) {
    int length = GetWindowTextLengthW(control);
    // One extra character for the terminator GetWindowTextW writes; the string is then cut to the
    // count actually copied.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    length = GetWindowTextW(control, &text[0], length + 1);
    text.resize(static_cast<size_t>(length));
    // The edit's own limit keeps the text short; longer text set by code is cut.
    if (maxChars > 0 && static_cast<int>(text.size()) > maxChars) text.resize(static_cast<size_t>(maxChars));
    value = text;
  } else {
    // The limit is set before the text, and maxChars 0 or below sets no limit. On save, maxChars 5
    // turns "abcdefg" into "abcde".
    if (maxChars > 0) SendMessageW(control, EM_LIMITTEXT, static_cast<WPARAM>(maxChars), 0);
    SetWindowTextW(control, value);
  }
}

void DDX_Check(CDataExchange* exchange, int id, int& value) {
  HWND control = GetDlgItem(exchange->m_hDlg, id);
  if (!control) return;
  // BM_GETCHECK gives 0, 1 or 2 (indeterminate), and the same values set the state.
  if (exchange->m_bSaveAndValidate)
    value = static_cast<int>(SendMessageW(control, BM_GETCHECK, 0, 0));
  else
    SendMessageW(control, BM_SETCHECK, static_cast<WPARAM>(value), 0);
}

void DDX_CBString(CDataExchange* exchange, int id, CString& value) {
  HWND control = GetDlgItem(exchange->m_hDlg, id);
  if (!control) return;
  if (exchange->m_bSaveAndValidate) {
    int length = GetWindowTextLengthW(control);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    length = GetWindowTextW(control, &text[0], length + 1);
    text.resize(static_cast<size_t>(length));
    value = text;
    return;
  }
  // A drop-down list has no edit part: select the entry that starts with the text.
  LRESULT found = SendMessageW(control, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                               reinterpret_cast<LPARAM>(value.GetString()));
  // With no matching entry the text is set directly.
  if (found == CB_ERR) SetWindowTextW(control, value);
}

void DDX_CBIndex(CDataExchange* exchange, int id, int& index) {
  HWND control = GetDlgItem(exchange->m_hDlg, id);
  if (!control) return;
  // CB_GETCURSEL gives CB_ERR (-1) when nothing is selected, and setting -1 clears the selection.
  if (exchange->m_bSaveAndValidate)
    index = static_cast<int>(SendMessageW(control, CB_GETCURSEL, 0, 0));
  else
    SendMessageW(control, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

bool CDialog::UpdateData(bool save) {
  if (!m_hWnd) return false;
  CDataExchange exchange(m_hWnd, save);
  DoDataExchange(&exchange);
  return true;
}

BOOL CDialog::OnInitDialog() {
  UpdateData(false);
  return TRUE;
}

void CDialog::OnOK() {
  // Saving cannot fail here, so OK always ends the dialog with IDOK.
  UpdateData(true);
  EndDialog(IDOK);
}

INT_PTR CALLBACK CDialog::DialogProc(HWND /*window*/, UINT message, WPARAM /*wParam*/, LPARAM /*lParam*/) {
  // The dialog's messages reach CDialog::WindowProc through the subclass;
  // only the focus choice of WM_INITDIALOG is answered here.
  return message == WM_INITDIALOG;
}

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      BOOL setFocus = OnInitDialog();
      // A dialog that set the focus itself answers FALSE; the default
      // procedure then leaves the focus alone.
      if (!setFocus) return FALSE;
      return Default();
    }
    case WM_COMMAND: {
      LRESULT reflected = 0;
      if (ReflectToChild(message, wParam, lParam, &reflected)) return reflected;
      // OK and Cancel act on a button click or on a menu or accelerator command, whose lParam is
      // 0. Other notifications from those buttons go on to OnCommand.
      if (HIWORD(wParam) == BN_CLICKED || lParam == 0) {
        if (LOWORD(wParam) == IDOK) {
          OnOK();
          return 0;
        }
        if (LOWORD(wParam) == IDCANCEL) {
          OnCancel();
          return 0;
        }
      }
      if (OnCommand(wParam, lParam)) return 0;
      LRESULT result = 0;
      return OnMessage(message, wParam, lParam, result) ? result : Default();
    }
    case WM_NOTIFY:
    case WM_DRAWITEM:
    case WM_MEASUREITEM: {
      LRESULT result = 0;
      // A control that handles its own notification answers first. Otherwise WM_NOTIFY goes to
      // OnNotify, and all three fall through to OnMessage and the default procedure.
      if (ReflectToChild(message, wParam, lParam, &result)) return result;
      if (message == WM_NOTIFY && OnNotify(wParam, lParam, &result)) return result;
      break;
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_NCDESTROY:
    case WM_TIMER:
    case WM_PAINT:
    case WM_HSCROLL:
    case WM_VSCROLL:
      return CWnd::WindowProc(message, wParam, lParam);
    default:
      break;
  }
  LRESULT result = 0;
  if (OnMessage(message, wParam, lParam, result)) return result;
  return Default();
}

bool CDialog::CreateFrom(HINSTANCE module, UINT templateId, HWND parent) {
  if (m_hWnd) return false;
  // The dialog's own window is the first that the hook sees: bind it there
  // so that WM_INITDIALOG already reaches the object.
  CDialog* outerPending = g_pendingDialog;
  HHOOK outerHook = g_dialogHook;
  g_pendingDialog = this;
  g_dialogHook = SetWindowsHookExW(WH_CBT, &DialogCreationHook, nullptr, GetCurrentThreadId());
  HWND window = CreateDialogParamW(module, MAKEINTRESOURCEW(templateId), parent, &DialogProc, 0);
  // The hook is removed as soon as creation returns, so later windows of the thread are not bound.
  UnhookWindowsHookEx(g_dialogHook);
  g_pendingDialog = outerPending;
  g_dialogHook = outerHook;
  if (!window) {
    // Creation can fail after the hook bound the window; the subclass is then undone.
    if (m_hWnd) UnsubclassWindow();
    return false;
  }
  SetOwnsWindow();
  return true;
}


bool CDialog::Create(UINT templateId, HWND parent) { return CreateFrom(TavikGetResourceHandle(), templateId, parent); }

INT_PTR CDialog::DoModal() { return DoModal(TavikGetResourceHandle(), templateId_, parent_, nullptr); }

INT_PTR CDialog::DoModal(HINSTANCE module, UINT templateId, HWND parent, PreTranslateHook hook) {
  // result_ starts at -1, so a loop that ends without EndDialog returns -1.
  ended_ = false;
  result_ = -1;
  // The owner is the top-level window of the given one, as for a system dialog.
  HWND owner = parent ? GetAncestor(parent, GA_ROOT) : nullptr;
  // The owner is re-enabled afterwards only if it was enabled before, so an owner that was already
  // disabled stays disabled.
  bool ownerWasEnabled = owner && IsWindowEnabled(owner);
  if (!CreateFrom(module, templateId, owner)) return -1;
  if (ownerWasEnabled) ::EnableWindow(owner, FALSE);
  ShowWindow(m_hWnd, SW_SHOW);
  running_ = true;
  PreTranslateHook preTranslate = hook ? hook : g_appPreTranslate;
  // EndDialog called during WM_INITDIALOG ends the dialog before the loop, and the modal hook is
  // skipped.
  if (!ended_) TavikRunModalHook(this);
  MSG message;
  while (!ended_) {
    BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got <= 0) {
      // GetMessageW returns 0 for WM_QUIT, which is posted again so the outer loop ends too. A
      // return of -1 only ends this loop.
      if (got == 0) PostQuitMessage(static_cast<int>(message.wParam));
      break;
    }
    // Filters run in order: the given or application filter, the window-chain walk, then dialog
    // keyboard handling. The first to take a message stops it.
    if (preTranslate && preTranslate(&message)) continue;
    if (TavikWalkPreTranslate(&message)) continue;
    if (m_hWnd && IsDialogMessageW(m_hWnd, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  running_ = false;
  // Enable the owner first, so that the activation goes back to it.
  if (ownerWasEnabled) ::EnableWindow(owner, TRUE);
  if (m_hWnd) ::DestroyWindow(m_hWnd);
  return result_;
}

void CDialog::EndDialog(INT_PTR result) {
  // EndDialog only records the result and sets the flag; DoModal destroys the window once its loop
  // sees the flag.
  result_ = result;
  ended_ = true;
  // Wake the loop in case the call came from outside a message.
  if (m_hWnd) PostMessageW(m_hWnd, WM_NULL, 0, 0);
}
