#include "UiThreadCall.h"

namespace {

UINT CallMessage() {
  static const UINT message = RegisterWindowMessageW(L"Tavik.UiThreadCall");
  return message;
}

// The message is registered system-wide; only senders of this process know
// the value in wParam, so no other process can have a pointer run here.
WPARAM Cookie() {
  static const WPARAM cookie = [] {
    LARGE_INTEGER now = {};
    QueryPerformanceCounter(&now);
    static int anchor;
    return static_cast<WPARAM>(now.QuadPart) ^ reinterpret_cast<WPARAM>(&anchor) ^ GetCurrentProcessId();
  }();
  return cookie;
}

}  // namespace

bool CallOnWindowThread(HWND window, const std::function<void()>& call) {
  if (!window || !IsWindow(window)) return false;
  DWORD owner = GetWindowThreadProcessId(window, nullptr);
  if (owner == GetCurrentThreadId()) {
    call();
    return true;
  }
  // A window that goes meanwhile answers 0: nothing ran.
  return SendMessageW(window, CallMessage(), Cookie(), reinterpret_cast<LPARAM>(&call)) == 1;
}

bool HandleUiThreadCall(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message != CallMessage() || wParam != Cookie() || !lParam) return false;
  (*reinterpret_cast<const std::function<void()>*>(lParam))();
  *result = 1;
  return true;
}
