// CWnd: a window bound to its object. A window made through CWnd::CreateEx
// (or a dialog made by CDialog) is bound from its very first message; a
// template's control is bound later by subclassing it (SubclassDlgItem).
// The object then receives the window's messages through the virtual
// handlers below; anything a handler does not take goes to Default(), the
// window procedure the window had before.
//
// Reflection: WM_NOTIFY, WM_DRAWITEM, WM_MEASUREITEM and the notifications of
// combo boxes (WM_COMMAND with a CBN_ code) are offered first to the wrapper
// of the sending child, found by the sender's window handle (WM_MEASUREITEM:
// by control id), through OnChildNotify. Only when it declines does the
// parent's own handler run.
//
// Ownership: the object does not own its window unless it created it; a
// created window is destroyed with the object. Objects that delete themselves
// when their window goes do so in PostNcDestroy.
#pragma once

#include <windows.h>

class CWnd {
 public:
  CWnd() = default;
  virtual ~CWnd();
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  HWND GetSafeHwnd() const { return m_hWnd; }
  operator HWND() const { return m_hWnd; }
  // The wrapper bound to window, or null.
  static CWnd* FromHandle(HWND window);

  // Creates a window bound to this object from its first message. className
  // may be a system class ("EDIT", "COMBOBOX") or one from RegisterWndClass.
  bool CreateEx(DWORD exStyle, const wchar_t* className, const wchar_t* title, DWORD style, const RECT& rect,
                HWND parent, UINT id);
  // A window class of this process with the default window procedure;
  // the same arguments give the same class.
  static const wchar_t* RegisterWndClass(UINT classStyle, HCURSOR cursor, HBRUSH background);

  bool SubclassWindow(HWND window);
  bool SubclassDlgItem(UINT id, HWND parent);
  HWND UnsubclassWindow();
  bool DestroyWindow();

  // Offered every message of our message loops before it is dispatched, for
  // the window the message is for and each of its parents in turn (inner
  // first); true when consumed.
  virtual bool PreTranslateMessage(MSG* message) { return false; }

  // Thin conveniences over the window's handle.
  HWND GetParent() const { return ::GetParent(m_hWnd); }
  HWND GetDlgItem(UINT id) const { return ::GetDlgItem(m_hWnd, id); }
  int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
  void Invalidate(bool erase = true) { ::InvalidateRect(m_hWnd, nullptr, erase); }
  void UpdateWindow() { ::UpdateWindow(m_hWnd); }
  void GetClientRect(RECT* rect) const { ::GetClientRect(m_hWnd, rect); }
  void GetWindowRect(RECT* rect) const { ::GetWindowRect(m_hWnd, rect); }
  void SetFocus() { ::SetFocus(m_hWnd); }
  void SetWindowText(const wchar_t* text) { ::SetWindowTextW(m_hWnd, text); }
  bool EnableWindow(bool enable) { return ::EnableWindow(m_hWnd, enable) != FALSE; }
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return ::SendMessageW(m_hWnd, message, wParam, lParam);
  }

  HWND m_hWnd = nullptr;

 protected:
  // The dispatcher: reflection, then the handlers below. Override for
  // messages without a handler of their own and call the base for the rest.
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // The message being handled, passed to the previous window procedure.
  LRESULT Default();
  LRESULT CallPrevious(UINT message, WPARAM wParam, LPARAM lParam);

  virtual int OnCreate(CREATESTRUCTW* create) { return static_cast<int>(Default()); }
  virtual void OnPaint() { Default(); }
  virtual void OnMouseMove(UINT flags, POINT point) { Default(); }
  virtual void OnLButtonDown(UINT flags, POINT point) { Default(); }
  virtual void OnLButtonUp(UINT flags, POINT point) { Default(); }
  virtual void OnLButtonDblClk(UINT flags, POINT point) { Default(); }
  virtual void OnSetFocus(HWND previous) { Default(); }
  virtual void OnKillFocus(HWND next) { Default(); }
  virtual void OnChar(UINT ch, UINT repeat, UINT flags) { Default(); }
  virtual void OnTimer(UINT_PTR id) { Default(); }
  virtual void OnHScroll(UINT code, UINT position, HWND scrollBar) { Default(); }
  virtual void OnVScroll(UINT code, UINT position, HWND scrollBar) { Default(); }
  // Colour requests of the children, by kind: 0 message box, 1 edit,
  // 2 list box, 3 button, 4 dialog, 5 scroll bar, 6 static.
  virtual HBRUSH OnCtlColor(HDC dc, HWND child, UINT kind) { return reinterpret_cast<HBRUSH>(Default()); }
  // WM_COMMAND and WM_NOTIFY that no child took; true when handled.
  virtual bool OnCommand(WPARAM wParam, LPARAM lParam) { return false; }
  virtual bool OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) { return false; }
  // A notification of this window reflected by its parent; true when taken.
  virtual bool OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  virtual void DrawItem(DRAWITEMSTRUCT* item) {}
  virtual void MeasureItem(MEASUREITEMSTRUCT* item) {}
  virtual void OnNcDestroy() { Default(); }
  // Called once the window is gone and unbound; the object may delete itself.
  virtual void PostNcDestroy() {}

  // The window made for this object goes with it (set by creators other than CreateEx).
  void SetOwnsWindow() { created_ = true; }
  // Offers a parent's message to the wrapper of the sending child.
  bool ReflectToChild(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

 private:
  friend class CWndBinding;
  static LRESULT CALLBACK ThunkProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void Attach(HWND window);

  WNDPROC previous_ = nullptr;
  bool created_ = false;
  int depth_ = 0;
  bool ncDestroyed_ = false;
  const MSG* current_ = nullptr;
};

// Offers message to the wrappers of its window and that window's parents,
// inner first, up to the first top-level window; true when one consumed it.
bool TavikWalkPreTranslate(MSG* message);
