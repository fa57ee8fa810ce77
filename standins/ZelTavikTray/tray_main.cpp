// Stand-in for the suite's tray program ZelTavikTray.exe.
//
// It opens a top-level window titled exactly "ZelTavikTray" and appends to its
// call log "ZelTavikTray.log": "start <command line>", "window created", one
// line per WM_COPYDATA ("WM_COPYDATA dwData=0x<hex> size=<bytes>", followed for
// a 2096-byte PrintStatusRecord by " jobId=<n> value=<percent> status=<n>
// text=<fourth text>"), "WM_CLOSE", and "exit" when it ends. WM_COPYDATA is
// answered with TRUE. The window closes on WM_CLOSE, which ends the program
// with exit code 0. Control keys of "ZelTavikTray.ctl": "nowindow=1" (or the
// command-line switch "/nowindow") makes a variant that never creates a window:
// it logs "no window" and ends after "nowindow.lifetimeMs" milliseconds
// (default 30000) or on a WM_QUIT posted to its thread; "windowDelayMs" waits
// that long before the window is created (default 0); "answerDelayMs" makes
// every WM_COPYDATA answer that late. Each 2096-byte record also gets a line
// "record jobId=.. percent=.. wholeChain=.. status=.. documentText=..
// resultText=.. statusText=.. detailText=..".
// One instance at a time, like the tray program: a start while another
// instance runs logs "start ..." and "already running" and ends at once with
// exit code 0, leaving the first one's window.
#include <windows.h>

#include <cwchar>
#include <string>

#include "PrintStatusRecord.h"
#include "standin.h"

namespace {

const wchar_t kComponent[] = L"ZelTavikTray";
const wchar_t kTitle[] = L"ZelTavikTray";
const wchar_t kClass[] = L"ZelTavikTrayStandin";

void LogCopyData(const COPYDATASTRUCT* cds) {
  if (cds->cbData == sizeof(PrintStatusRecord) && cds->lpData) {
    const auto* record = static_cast<const PrintStatusRecord*>(cds->lpData);
    // The sender promises a terminated text; a bad record must not run past it.
    std::wstring text(record->detailText, wcsnlen(record->detailText, 260));
    standin::Logf(kComponent, L"WM_COPYDATA dwData=0x%lx size=%lu jobId=%d value=%d status=%d text=%ls",
                  (unsigned long)cds->dwData, (unsigned long)cds->cbData, record->jobId, record->percent,
                  record->status, text.c_str());
    auto field = [](const wchar_t* f) { return std::wstring(f, wcsnlen(f, 260)); };
    standin::Logf(kComponent, L"record jobId=%d percent=%d wholeChain=%d status=%d documentText=%ls resultText=%ls "
                  L"statusText=%ls detailText=%ls",
                  record->jobId, record->percent, record->wholeChain, record->status,
                  field(record->documentText).c_str(), field(record->resultText).c_str(),
                  field(record->statusText).c_str(), text.c_str());
  } else {
    standin::Logf(kComponent, L"WM_COPYDATA dwData=0x%lx size=%lu", (unsigned long)cds->dwData,
                  (unsigned long)cds->cbData);
  }
}

LRESULT CALLBACK TrayProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COPYDATA: {
      LogCopyData(reinterpret_cast<const COPYDATASTRUCT*>(lp));
      long delay = standin::ControlInt(kComponent, L"answerDelayMs", 0);
      if (delay > 0) Sleep((DWORD)delay);
      return TRUE;
    }
    case WM_CLOSE:
      standin::Log(kComponent, L"WM_CLOSE");
      DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

int RunWithoutWindow() {
  standin::Log(kComponent, L"no window");
  UINT_PTR timer = SetTimer(nullptr, 0, (UINT)standin::ControlInt(kComponent, L"nowindow.lifetimeMs", 30000), nullptr);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (msg.message == WM_TIMER && msg.wParam == timer) break;
  }
  KillTimer(nullptr, timer);
  return 0;
}

int RunWithWindow(HINSTANCE instance) {
  long delay = standin::ControlInt(kComponent, L"windowDelayMs", 0);
  if (delay > 0) Sleep((DWORD)delay);
  WNDCLASSW wc = {};
  wc.lpfnWndProc = TrayProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = kClass;
  if (!RegisterClassW(&wc)) return 1;
  HWND hwnd = CreateWindowExW(0, kClass, kTitle, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 240, 120,
                              nullptr, nullptr, instance, nullptr);
  if (!hwnd) return 1;
  ShowWindow(hwnd, SW_SHOWNOACTIVATE);
  standin::Log(kComponent, L"window created");
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return (int)msg.wParam;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int) {
  std::wstring args = commandLine ? commandLine : L"";
  standin::Logf(kComponent, L"start %ls", args.c_str());
  HANDLE single = CreateMutexW(nullptr, FALSE, L"Local\\ZelTavikTrayStandin");
  if (single && GetLastError() == ERROR_ALREADY_EXISTS) {
    standin::Log(kComponent, L"already running");
    CloseHandle(single);
    return 0;
  }
  bool noWindow = args.find(L"/nowindow") != std::wstring::npos || standin::ControlInt(kComponent, L"nowindow", 0);
  int code = noWindow ? RunWithoutWindow() : RunWithWindow(instance);
  standin::Log(kComponent, L"exit");
  if (single) CloseHandle(single);
  return code;
}
