/*
 * Binds a CDialog object to a modeless dialog window and runs it modally in its own loop.
 * DialogProc attaches the object at WM_INITDIALOG and routes OK, Cancel and all other messages to
 * its virtual handlers. EndDialog records the result and sets ended_. DoModal's loop checks ended_
 * after each message and then destroys the window.
 */
#include "Dialog.h"

INT_PTR CDialog::OnMessage(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/) { return FALSE; }

INT_PTR CALLBACK CDialog::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  CDialog* self;
  // CreateDialogParamW delivers this message before it returns, so hwnd_ is already set when
  // DoModal enters its loop.
  if (message == WM_INITDIALOG) {
    self = reinterpret_cast<CDialog*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    self->hwnd_ = window;
    return self->OnInitDialog();
  }
  self = reinterpret_cast<CDialog*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self) return FALSE;
  // Only notification code 0 counts, so other notifications from controls with the ids IDOK or
  // IDCANCEL fall through to OnMessage.
  if (message == WM_COMMAND && HIWORD(wParam) == 0) {
    if (LOWORD(wParam) == IDOK) {
      self->OnOK();
      return TRUE;
    }
    if (LOWORD(wParam) == IDCANCEL) {
      self->OnCancel();
      return TRUE;
    }
  }
  // A window destroyed by any other means also ends DoModal's loop.
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    self->hwnd_ = nullptr;
    self->ended_ = true;
    return FALSE;
  }
  return self->OnMessage(message, wParam, lParam);
}

INT_PTR CDialog::DoModal(HINSTANCE module, UINT templateId, HWND parent, PreTranslateHook hook) {
  ended_ = false;
  result_ = -1;
  HWND window = CreateDialogParamW(module, MAKEINTRESOURCEW(templateId), parent, &DialogProc,
                                   reinterpret_cast<LPARAM>(this));
  if (!window) return -1;
  if (parent) EnableWindow(parent, FALSE);
  ShowWindow(window, SW_SHOW);
  MSG message;
  while (!ended_) {
    BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got <= 0) {
      // A WM_QUIT is posted again, so that an outer message loop also ends.
      if (got == 0) PostQuitMessage(static_cast<int>(message.wParam));
      break;
    }
    if (hook && hook(&message)) continue;
    if (hwnd_ && IsDialogMessageW(hwnd_, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  if (parent) EnableWindow(parent, TRUE);
  if (hwnd_) DestroyWindow(hwnd_);
  return result_;
}

void CDialog::EndDialog(INT_PTR result) {
  result_ = result;
  ended_ = true;
  // Wake the loop in case the call came from outside a message.
  if (hwnd_) PostMessageW(hwnd_, WM_NULL, 0, 0);
}
