// TavikCapture: saves the running workbench's main window as a PNG file,
// with one of its pages in front, for runs on a display nobody looks at.
//
//   TavikCapture <png path> [convert|batch|merge|split|monitor]
//
// The window of class "Zelvo Tavik" is brought up, the tab of the page (by
// default the job monitor) clicked, and the window copied from the screen.
// Exit code 0 when the file was written, 1 without a window, 2 when saving
// failed or the page is unknown.
#include <windows.h>
#include <objidl.h>

#include <gdiplus.h>

#include <algorithm>
#include <iterator>
#include <vector>

namespace {

struct CTabs {
  HWND parent;
  std::vector<HWND> labels;
};

// The tab labels: the main window's own static children of id 0xFFFF.
BOOL CALLBACK CollectTab(HWND child, LPARAM context) {
  auto* tabs = reinterpret_cast<CTabs*>(context);
  wchar_t name[16] = {};
  GetClassNameW(child, name, 16);
  if (GetParent(child) == tabs->parent && GetDlgCtrlID(child) == 0xFFFF && lstrcmpiW(name, L"Static") == 0)
    tabs->labels.push_back(child);
  return TRUE;
}

int Top(HWND window) {
  RECT rect;
  GetWindowRect(window, &rect);
  return rect.top;
}

bool SavePng(HBITMAP bitmap, const wchar_t* path) {
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) return false;
  bool saved = false;
  Gdiplus::GpBitmap* image = nullptr;
  if (Gdiplus::DllExports::GdipCreateBitmapFromHBITMAP(bitmap, nullptr, &image) == Gdiplus::Ok) {
    const CLSID png = {0x557CF406, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
    saved = Gdiplus::DllExports::GdipSaveImageToFile(image, path, &png, nullptr) == Gdiplus::Ok;
    Gdiplus::DllExports::GdipDisposeImage(image);
  }
  Gdiplus::GdiplusShutdown(token);
  return saved;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  // The tabs from the top down.
  const wchar_t* const pages[] = {L"convert", L"batch", L"merge", L"split", L"monitor"};
  size_t page = 4;
  if (argc > 2) {
    page = std::find_if(std::begin(pages), std::end(pages), [&](const wchar_t* p) { return !lstrcmpiW(p, argv[2]); }) -
           std::begin(pages);
    if (page == 5) return 2;
  }
  HWND window = FindWindowW(L"Zelvo Tavik", nullptr);
  if (!window) return 1;
  SetForegroundWindow(window);
  SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  CTabs tabs = {window, {}};
  EnumChildWindows(window, &CollectTab, reinterpret_cast<LPARAM>(&tabs));
  std::sort(tabs.labels.begin(), tabs.labels.end(), [](HWND a, HWND b) { return Top(a) < Top(b); });
  if (page < tabs.labels.size()) {
    SendMessageW(tabs.labels[page], WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    SendMessageW(tabs.labels[page], WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
  }
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_ERASE);
  Sleep(500);

  RECT rect;
  GetWindowRect(window, &rect);
  int width = rect.right - rect.left, height = rect.bottom - rect.top;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
  SelectObject(memory, old);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  bool saved = SavePng(bitmap, argv[1]);
  DeleteObject(bitmap);
  return saved ? 0 : 2;
}
