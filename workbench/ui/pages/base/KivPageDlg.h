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
#include "KivDynamicButton.h"
#include "TavikContainers.h"

class IPageHost;

// The layout values the main window computes once for every page.
struct CPageLayout {
  int dpi = 96;
  float factorX = 0.0f;
  float factorY = 0.0f;
};

// What Enter does on a page: on one of fields it clicks defaultButton, on
// one of buttons that button itself, while the button clicked is enabled;
// elsewhere nothing.
struct CEnterKeys {
  UINT defaultButton;
  std::vector<UINT> fields;
  std::vector<UINT> buttons;
};

class CKivPageDlg : public CDialog {
 public:
  // helpContext 0: the page has no help topic of its own; F1 opens the
  // help's general topic.
  CKivPageDlg(UINT templateId, UINT helpContext, const CEnterKeys& enterKeys);

  // A hidden child page of parent; the layout values are the main window's.
  bool CreatePage(HWND parent, const CPageLayout& layout);

  // The page background: fill, then the part of the main window's
  // background picture under the page. TRUE when the picture was drawn.
  static BOOL PaintBackground(HWND page, HDC dc, COLORREF fill);
  // The same with picture (unowned; null for none) in place of the main
  // window's.
  static BOOL PaintBackground(HWND page, HDC dc, COLORREF fill, HBITMAP picture);

 protected:
  struct CButtonState {
    CKivDynamicButton* button;
    bool enabled;
  };
  struct CControlBinding {
    CWnd* control;
    UINT id;
  };
  struct CMenuItemState {
    UINT id;
    bool enabled;
  };

  // The cover button's pictures, of the packaged or the older format.
  static void ShowCoverPictures(CKivDynamicButton& cover, bool packaged);
  // Binds the template's controls to their objects.
  void BindControls(std::initializer_list<CControlBinding> controls);
  // Shows (control focusId taking the dialog focus) or hides the page.
  void ShowPageFocusing(int show, UINT focusId);
  // The template drop-down: names, with selected chosen; its notifications
  // meanwhile find the page refreshing.
  void ShowTemplateNames(UINT comboId, const CStringArray& names, int selected);
  // Enables and redraws the page's drawn buttons (those bound to a control).
  static void EnableButtons(std::initializer_list<CButtonState> buttons);
  // The template manager over the page, opened on the name in comboId, with
  // the wait cursor while it opens; the name it returns.
  CString EditTemplates(IPageHost* host, UINT comboId, int packaged);
  // Menu menuId of the resource library at the cursor, its items enabled
  // as given; the chosen command is posted to the page.
  void TrackListMenu(UINT menuId, std::initializer_list<CMenuItemState> items);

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
  // The same with the dialog's flags: files (room characters) holds what
  // was chosen.
  bool OpenFiles(const CString& filter, const CString& title, const wchar_t* folder, wchar_t* files, DWORD room,
                 DWORD flags);

  // The focused control's id; the edit of a drop-down combo box counts as
  // the box.
  UINT FocusedId(HWND focus);

  // Keys the page handles itself (WM_KEYDOWN only; Enter, Escape and F1 are
  // the base's, and F1 never reaches the main window): true when consumed.
  virtual bool OnPageKey(WPARAM /*key*/, HWND /*focus*/, UINT /*id*/) { return false; }
  // The focus is in an editor that takes Enter and Escape itself.
  virtual bool EditsInPlace(HWND /*focus*/) { return false; }
  // A drop: only the first file counts, at the point it was dropped (page
  // coordinates); its full length decides a refusal.
  virtual void OnDropFiles(HDROP drop);
  virtual void DropAt(POINT /*point*/, const wchar_t* /*path*/) {}
  // The folder the help file lies under.
  virtual CString HelpFolder() { return CString(); }
  // F1: the page's help topic, else the general one.
  virtual void OpenHelp();
  // WM_ERASEBKGND's answer: the batch, merge and split pages' own fill,
  // RGB(244, 244, 244), under the picture.
  virtual BOOL OnEraseBackground(HDC dc) { return PaintBackground(m_hWnd, dc, RGB(244, 244, 244)); }

  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  HBRUSH OnCtlColor(HDC dc, HWND child, UINT kind) override;
  bool PreTranslateMessage(MSG* message) override;
  void OnOK() override {}

  CPageLayout layout_;
  // Set while the page writes its controls: their notifications are not
  // the user's.
  int refreshing_ = 0;

 private:
  // Enter on control id: true when consumed.
  bool OnEnter(UINT id);

  UINT templateId_;
  UINT helpContext_;
  // Enter on control clicks command's button.
  struct CEnterCommand {
    UINT control;
    UINT command;
  };
  std::vector<CEnterCommand> enterCommands_;
};
