// CDialog: a dialog window bound to its object. The object is attached to the
// HWND at WM_INITDIALOG (GWLP_USERDATA) and receives the messages through
// virtual handlers. DoModal runs the dialog with a message loop of its own,
// so that the application can look at every message first.
#pragma once

#include <windows.h>

// Sees every message of the modal loop before it is dispatched; true when
// consumed.
typedef bool (*PreTranslateHook)(MSG* message);

class CDialog {
 public:
  CDialog() = default;
  virtual ~CDialog() = default;
  CDialog(const CDialog&) = delete;
  CDialog& operator=(const CDialog&) = delete;

  // Creates the dialog from template id of module and runs it until EndDialog;
  // returns the result given there, or -1 when it could not be created. The
  // window is destroyed when the call returns.
  INT_PTR DoModal(HINSTANCE module, UINT templateId, HWND parent, PreTranslateHook hook);
  void EndDialog(INT_PTR result);
  HWND GetHwnd() const { return hwnd_; }

 protected:
  virtual BOOL OnInitDialog() { return TRUE; }
  virtual void OnOK() { EndDialog(IDOK); }
  virtual void OnCancel() { EndDialog(IDCANCEL); }
  // Messages not handled above; return FALSE for the default processing.
  virtual INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

 private:
  static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  HWND hwnd_ = nullptr;
  bool ended_ = false;
  INT_PTR result_ = 0;
};
