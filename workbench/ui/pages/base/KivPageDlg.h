// CKivPageDlg: what the convert, batch, merge, split and job monitor pages
// share. Each is a hidden child of the main window made from its template,
// scaled by the main window's layout, painted over the main window's
// picture, and answers dropped files and keys; a page keeps only its own
// controls and keys.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <initializer_list>
#include <vector>

#include "Dialog.h"

// The layout values the main window computes once for every page.
struct CPageLayout {
  int dpi = 96;
  float factorX = 0.0f;
  float factorY = 0.0f;
};

// Enter on control clicks command's button, while that button is enabled.
struct CEnterCommand {
  UINT control;
  UINT command;
};

class CKivPageDlg : public CDialog {
 public:
  // helpContext 0: the page has no help of its own and leaves F1 alone.
  // enterCommands: what Enter does on each control; Enter elsewhere does
  // nothing.
  CKivPageDlg(UINT templateId, UINT helpContext, std::initializer_list<CEnterCommand> enterCommands)
      : templateId_(templateId), helpContext_(helpContext), enterCommands_(enterCommands) {}

  // A hidden child page of parent; the layout values are the main window's.
  bool CreatePage(HWND parent, const CPageLayout& layout);

  // The page background: fill, then the part of the main window's
  // background picture under the page. TRUE when the picture was drawn.
  static BOOL PaintBackground(HWND page, HDC dc, COLORREF fill);
  // The same with picture (unowned; null for none) in place of the main
  // window's.
  static BOOL PaintBackground(HWND page, HDC dc, COLORREF fill, HBITMAP picture);

 protected:
  // Off 96 DPI, every control (labels too) and its font take their 96-DPI
  // places and size: the page then fits the frame drawn for it.
  void FitToDpi();
  // Takes the layout's share off the page's size, as the main window's
  // frame leaves it.
  void ShrinkToLayout();

  // An edit is written only when its text differs, so that refreshing the
  // page while the user types keeps the caret where it is.
  static void DdxEdit(CDataExchange* exchange, int id, CString& value, int maxChars = 0);

  // The open dialog over the page for one existing file: the filter with
  // '|' between its parts, the dialog's title and its first folder (null for
  // the last one used). False when it closed without a choice.
  bool OpenOneFile(const CString& filter, const CString& title, const wchar_t* folder, std::vector<wchar_t>& file);

  // The focused control's id; the edit of a drop-down combo box counts as
  // the box.
  UINT FocusedId(HWND focus);

  // Keys the page handles itself (WM_KEYDOWN only; Enter and Escape are the
  // base's, and F1 where the page has help): true when consumed.
  virtual bool OnPageKey(WPARAM /*key*/, HWND /*focus*/, UINT /*id*/) { return false; }
  // The focus is in an editor that takes Enter and Escape itself.
  virtual bool EditsInPlace(HWND /*focus*/) { return false; }
  virtual void OnDropFiles(HDROP drop) { DragFinish(drop); }
  // The folder the help file lies under.
  virtual CString HelpFolder() { return CString(); }
  // WM_ERASEBKGND's answer: the batch, merge and split pages' own fill,
  // RGB(244, 244, 244), under the picture.
  virtual BOOL OnEraseBackground(HDC dc) { return PaintBackground(m_hWnd, dc, RGB(244, 244, 244)); }

  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  HBRUSH OnCtlColor(HDC dc, HWND child, UINT kind) override;
  bool PreTranslateMessage(MSG* message) override;
  void OnOK() override {}

  CPageLayout layout_;

 private:
  void OpenHelp();
  // Enter on control id: true when consumed.
  bool OnEnter(UINT id);

  UINT templateId_;
  UINT helpContext_;
  std::vector<CEnterCommand> enterCommands_;
};
