// A window titled "ZelTavikTray" on the test's own thread that keeps every
// PrintStatusRecord sent to it, so the pre-Vista road can be watched in-process.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "PrintStatusRecord.h"

namespace dptest {

// The dwData tag and byte count are kept for every message; record is filled only when the size
// matched and stays zeroed otherwise.
struct SeenRecord {
  ULONG_PTR dwData;
  DWORD size;
  PrintStatusRecord record;
};

class CFakeTray {
 public:
  CFakeTray() {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"DrivepaneTestTray";
    RegisterClassW(&wc);
    hwnd_ = CreateWindowExW(0, wc.lpszClassName, L"ZelTavikTray", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                            wc.hInstance, nullptr);
    // Proc reads this pointer back to find the instance; a message that arrives before it is set
    // finds null and is not recorded.
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~CFakeTray() { DestroyWindow(hwnd_); }
  CFakeTray(const CFakeTray&) = delete;
  CFakeTray& operator=(const CFakeTray&) = delete;

  HWND Window() const { return hwnd_; }
  std::vector<SeenRecord> seen;

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_COPYDATA) {
      auto* self = reinterpret_cast<CFakeTray*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
      auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lp);
      SeenRecord r = {cds->dwData, cds->cbData, {}};
      // Only an exact-size payload is copied, so a wrong-sized send still appears in seen by its
      // size alone.
      if (cds->cbData == sizeof(PrintStatusRecord)) r.record = *static_cast<const PrintStatusRecord*>(cds->lpData);
      if (self) self->seen.push_back(r);
      // TRUE tells the sender the data was taken.
      return TRUE;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
  }
  HWND hwnd_ = nullptr;
};

}  // namespace dptest
