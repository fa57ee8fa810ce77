/*
 * Binds window handles to CWnd objects and routes their messages. Each bound window gets ThunkProc
 * as its window procedure, which finds the object in a handle-to-object map and calls its virtual
 * WindowProc. Binding happens either inside CreateEx, through a thread-local CBT hook that catches
 * the new handle before its first message, or later through SubclassWindow; both paths end in
 * Attach. WindowProc first offers a parent's notifications to the sending child's wrapper, then
 * hands the message to a handler, and anything left goes to the previous procedure. ThunkProc
 * counts nesting so PostNcDestroy runs only after the outermost message of a destroyed window
 * returns.
 */
#include "Wnd.h"

#include <map>
#include <string>

namespace {

// Every wrapper by its window; windows belong to the one UI thread.
std::map<HWND, CWnd*>& Bound() {
  // A function-local static exists before any window is bound, whatever the order of static
  // initialisation.
  static std::map<HWND, CWnd*> bound;
  return bound;
}

// The object waiting for the window CreateEx is making: bound by a CBT hook
// before the window sees its first message.
CWnd* g_creating = nullptr;
// Kept so the hook procedure can pass events on through CallNextHookEx.
HHOOK g_creationHook = nullptr;

}  // namespace

class CWndBinding {
 public:
  static LRESULT CALLBACK CreationHook(int code, WPARAM wParam, LPARAM lParam) {
    // HCBT_CREATEWND arrives before the window receives any message. g_creating is cleared first,
    // so only the first window created after CreateEx armed it is bound, not windows it creates
    // during its own creation.
    if (code == HCBT_CREATEWND && g_creating) {
      CWnd* object = g_creating;
      g_creating = nullptr;
      object->Attach(reinterpret_cast<HWND>(wParam));
    }
    return CallNextHookEx(g_creationHook, code, wParam, lParam);
  }
};

CWnd::~CWnd() {
  if (!m_hWnd) return;
  // An object that made its window destroys it; one that only subclassed a window gives back the
  // old procedure and leaves the window alive.
  if (created_) {
    ::DestroyWindow(m_hWnd);
  } else {
    UnsubclassWindow();
  }
}

CWnd* CWnd::FromHandle(HWND window) {
  auto found = Bound().find(window);
  return found == Bound().end() ? nullptr : found->second;
}

void CWnd::Attach(HWND window) {
  m_hWnd = window;
  // The map entry exists before the procedure is swapped, so ThunkProc finds the object from the
  // first message; SetWindowLongPtrW returns the old procedure, kept for CallPrevious.
  Bound()[window] = this;
  previous_ = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWnd::ThunkProc)));
}

bool CWnd::SubclassWindow(HWND window) {
  // Refuses a null handle, an object already bound, and a window another wrapper already holds.
  if (!window || m_hWnd || FromHandle(window)) return false;
  Attach(window);
  return true;
}

bool CWnd::SubclassDlgItem(UINT id, HWND parent) { return SubclassWindow(::GetDlgItem(parent, id)); }

HWND CWnd::UnsubclassWindow() {
  HWND window = m_hWnd;
  if (!window) return nullptr;
  // Restores the procedure saved by Attach and drops the map entry, so later messages go straight
  // to the old procedure.
  if (previous_) SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_));
  Bound().erase(window);
  previous_ = nullptr;
  m_hWnd = nullptr;
  return window;
}

bool CWnd::CreateEx(DWORD exStyle, const wchar_t* className, const wchar_t* title, DWORD style, const RECT& rect,
                    HWND parent, UINT id) {
  if (m_hWnd) return false;
  // The hook procedure receives no context, so the object to bind is handed over through
  // g_creating; the hook covers this thread and this one call only.
  g_creating = this;
  g_creationHook = SetWindowsHookExW(WH_CBT, &CWndBinding::CreationHook, nullptr, GetCurrentThreadId());
  // For a child window the menu argument carries the control id; for other windows it would be
  // read as a menu handle, so null is passed.
  HMENU menu = (style & WS_CHILD) ? reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)) : nullptr;
  HWND window = CreateWindowExW(exStyle, className, title, style, rect.left, rect.top, rect.right - rect.left,
                                rect.bottom - rect.top, parent, menu, GetModuleHandleW(nullptr), nullptr);
  // The hook is removed and g_creating cleared whether or not creation succeeded, so a failed call
  // leaves nothing armed.
  UnhookWindowsHookEx(g_creationHook);
  g_creationHook = nullptr;
  g_creating = nullptr;
  if (!window) return false;
  // Only now does the object own the window, so the destructor will destroy it.
  created_ = true;
  return true;
}

const wchar_t* CWnd::RegisterWndClass(UINT classStyle, HCURSOR cursor, HBRUSH background) {
  static std::map<std::wstring, bool> registered;
  static wchar_t name[64];
  // The name encodes all three arguments, so equal arguments give the same name; the buffer is
  // static, so each call overwrites the text a previous call returned.
  wsprintfW(name, L"TavikWnd:%x:%p:%p", classStyle, static_cast<void*>(cursor), static_cast<void*>(background));
  if (!registered[name]) {
    WNDCLASSW windowClass = {};
    windowClass.style = classStyle;
    windowClass.lpfnWndProc = &DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = cursor;
    windowClass.hbrBackground = background;
    windowClass.lpszClassName = name;
    // A name already registered in the process counts as success too.
    if (!RegisterClassW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return nullptr;
    registered[name] = true;
  }
  return name;
}

bool CWnd::DestroyWindow() { return m_hWnd && ::DestroyWindow(m_hWnd); }

LRESULT CWnd::CallPrevious(UINT message, WPARAM wParam, LPARAM lParam) {
  // Without a saved procedure the message goes to DefWindowProcW.
  if (!previous_) return DefWindowProcW(m_hWnd, message, wParam, lParam);
  return CallWindowProcW(previous_, m_hWnd, message, wParam, lParam);
}

// current_ is the message ThunkProc is dispatching; outside a dispatch there is none and 0 is
// returned.
LRESULT CWnd::Default() { return current_ ? CallPrevious(current_->message, current_->wParam, current_->lParam) : 0; }

bool CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // Owner-draw requests reach the control's own DrawItem and MeasureItem; the base handlers draw
  // nothing but still report the message handled with TRUE.
  if (message == WM_DRAWITEM) {
    DrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
    *result = TRUE;
    return true;
  }
  if (message == WM_MEASUREITEM) {
    MeasureItem(reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
    *result = TRUE;
    return true;
  }
  return false;
}

bool CWnd::ReflectToChild(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  HWND sender = nullptr;
  switch (message) {
    case WM_NOTIFY:
      // Each message keeps its sender in a different place: the NMHDR header, the draw item, the
      // control id, or lParam for WM_COMMAND.
      sender = reinterpret_cast<NMHDR*>(lParam)->hwndFrom;
      break;
    case WM_DRAWITEM:
      sender = reinterpret_cast<DRAWITEMSTRUCT*>(lParam)->hwndItem;
      break;
    case WM_MEASUREITEM: {
      // Menus measure with control id 0; only controls are reflected.
      auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      if (item->CtlType != ODT_MENU) sender = ::GetDlgItem(m_hWnd, item->CtlID);
      break;
    }
    case WM_COMMAND: {
      // Notifications of combo boxes only: buttons and edits stay with the parent.
      wchar_t className[16] = {};
      // A class name too long for the 16-unit buffer is cut and so cannot equal "ComboBox"; a zero
      // lParam carries no control and is skipped.
      if (lParam && GetClassNameW(reinterpret_cast<HWND>(lParam), className, 16) &&
          lstrcmpiW(className, L"ComboBox") == 0)
        sender = reinterpret_cast<HWND>(lParam);
      break;
    }
    default:
      return false;
  }
  CWnd* child = sender ? FromHandle(sender) : nullptr;
  // A message naming this very window as sender is not reflected, so the window's own handler
  // takes it instead.
  if (!child || child == this) return false;
  return child->OnChildNotify(message, wParam, lParam, result);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  // Reflection comes before every handler; when a child takes the message, its result is returned
  // and the parent's handlers never run.
  if (ReflectToChild(message, wParam, lParam, &result)) return result;
  // Mouse coordinates are signed 16-bit values; casting through short keeps positions left of or
  // above the client area negative.
  POINT point = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  switch (message) {
    case WM_CREATE:
      return OnCreate(reinterpret_cast<CREATESTRUCTW*>(lParam));
    case WM_PAINT:
      OnPaint();
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMove(static_cast<UINT>(wParam), point);
      return 0;
    case WM_LBUTTONDOWN:
      OnLButtonDown(static_cast<UINT>(wParam), point);
      return 0;
    case WM_LBUTTONUP:
      OnLButtonUp(static_cast<UINT>(wParam), point);
      return 0;
    case WM_LBUTTONDBLCLK:
      OnLButtonDblClk(static_cast<UINT>(wParam), point);
      return 0;
    case WM_SETFOCUS:
      OnSetFocus(reinterpret_cast<HWND>(wParam));
      return 0;
    case WM_KILLFOCUS:
      OnKillFocus(reinterpret_cast<HWND>(wParam));
      return 0;
    case WM_CHAR:
      OnChar(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
      return 0;
    case WM_TIMER:
      OnTimer(wParam);
      return 0;
    case WM_HSCROLL:
      OnHScroll(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
      return 0;
    case WM_VSCROLL:
      OnVScroll(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
      return 0;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
      return reinterpret_cast<LRESULT>(
          OnCtlColor(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam), message - WM_CTLCOLORMSGBOX));
    case WM_COMMAND:
      // Commands and notifications no handler took fall through to Default(), the previous
      // procedure.
      if (OnCommand(wParam, lParam)) return 0;
      break;
    case WM_NOTIFY:
      if (OnNotify(wParam, lParam, &result)) return result;
      break;
    case WM_NCDESTROY:
      OnNcDestroy();
      return 0;
    default:
      break;
  }
  return Default();
}

LRESULT CALLBACK CWnd::ThunkProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd* self = FromHandle(window);
  // A window with no object in the map gets the default procedure, since there is no object to
  // forward to.
  if (!self) return DefWindowProcW(window, message, wParam, lParam);
  // current_ is saved and restored around the call, so after a message sent from inside a handler,
  // Default() again refers to the outer message.
  MSG current = {window, message, wParam, lParam};
  const MSG* outer = self->current_;
  self->current_ = &current;
  ++self->depth_;
  LRESULT result = self->WindowProc(message, wParam, lParam);
  self->current_ = outer;
  // After WM_NCDESTROY the handle is dead: the object is unbound, and created_ is cleared so the
  // destructor will not destroy the window again.
  if (message == WM_NCDESTROY) {
    Bound().erase(window);
    self->m_hWnd = nullptr;
    self->previous_ = nullptr;
    self->created_ = false;
    self->ncDestroyed_ = true;
  }
  // A window destroyed from inside one of its own handlers: the object may
  // delete itself only once the outermost of its messages has returned.
  if (--self->depth_ == 0 && self->ncDestroyed_) {
    self->ncDestroyed_ = false;
    // ncDestroyed_ is reset before the call and nothing of self is touched after it, because
    // PostNcDestroy may delete the object.
    self->PostNcDestroy();
  }
  return result;
}

bool TavikWalkPreTranslate(MSG* message) {
  // Walks from the target window up through its parents, offering the message to each bound
  // wrapper; unbound windows are passed over without ending the walk.
  for (HWND window = message->hwnd; window; window = GetParent(window)) {
    CWnd* wrapper = CWnd::FromHandle(window);
    if (wrapper && wrapper->PreTranslateMessage(message)) return true;
    // A top-level window ends the walk: its owner is not its container.
    if (!(GetWindowLongW(window, GWL_STYLE) & WS_CHILD)) break;
  }
  return false;
}
