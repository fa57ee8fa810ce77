// CDialog: a dialog from a template of the resource library, bound to its
// object from its first message (see CWnd).
//
// Modal dialogs (DoModal) run a message loop of their own. Every message of
// that loop goes first to the application's pre-translation
// (TavikSetAppPreTranslate), then to the wrapped windows from the message's
// window up its parents (TavikWalkPreTranslate), then to IsDialogMessage, and is only
// then dispatched. Once the dialog is up, the modal hook (UiSeams.h) is called
// so that a test can script the dialog. The owner is disabled while the
// dialog runs; dialogs nest.
//
// Child pages: Create() makes a modeless dialog from a child template inside
// a parent window; the window goes with the object.
//
// Data exchange: DoDataExchange binds members to controls through the DDX_
// functions; UpdateData(true) takes the controls' data, UpdateData(false)
// puts it back.
#pragma once

#include <windows.h>

#include "TavikString.h"
#include "Wnd.h"

// The application's look at every message of a modal loop before anything
// else; true when consumed. What it leaves goes to TavikWalkPreTranslate.
typedef bool (*PreTranslateHook)(MSG* message);
void TavikSetAppPreTranslate(PreTranslateHook hook);
PreTranslateHook TavikGetAppPreTranslate();

class CDataExchange {
 public:
  CDataExchange(HWND dialog, bool save) : m_hDlg(dialog), m_bSaveAndValidate(save) {}
  HWND m_hDlg;
  bool m_bSaveAndValidate;
};

// Text of an edit or static control; maxChars > 0 also limits the edit.
void DDX_Text(CDataExchange* exchange, int id, CString& value, int maxChars = 0);
// Check state of a check box (0, 1 or 2 for indeterminate).
void DDX_Check(CDataExchange* exchange, int id, int& value);
// Text of a combo box's edit part (or of its selected entry).
void DDX_CBString(CDataExchange* exchange, int id, CString& value);
// Index of a combo box's selection, -1 for none.
void DDX_CBIndex(CDataExchange* exchange, int id, int& index);

class CDialog : public CWnd {
 public:
  CDialog() = default;
  CDialog(UINT templateId, HWND parent) : templateId_(templateId), parent_(parent) {}

  // Runs the dialog of the constructor's template from the resource library
  // until EndDialog; returns the result given there, or -1 when it could not
  // be created. The window is gone when the call returns.
  virtual INT_PTR DoModal();
  // The same with an explicit module, template and pre-translation (null:
  // the application's).
  INT_PTR DoModal(HINSTANCE module, UINT templateId, HWND parent, PreTranslateHook hook);
  // Creates a modeless dialog or child page from template id of the
  // resource library (or of module).
  bool Create(UINT templateId, HWND parent);
  bool Create(HINSTANCE module, UINT templateId, HWND parent) { return CreateFrom(module, templateId, parent); }
  void EndDialog(INT_PTR result);
  HWND GetHwnd() const { return m_hWnd; }
  bool IsModalRunning() const { return running_; }

  bool UpdateData(bool save = true);

 protected:
  virtual BOOL OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel() { EndDialog(IDCANCEL); }
  virtual void DoDataExchange(CDataExchange* exchange) {}
  // Messages without a handler of their own: true when handled, with result
  // what the message answers (0 included); false for the default processing.
  virtual bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) { return false; }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  bool CreateFrom(HINSTANCE module, UINT templateId, HWND parent);
  static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  UINT templateId_ = 0;
  HWND parent_ = nullptr;
  bool running_ = false;
  bool ended_ = false;
  INT_PTR result_ = 0;
};
