// The job monitor's lines, as the queue's own messages reach them: a message
// manager and a message-only window stand in for the program's while the
// object lives. Lines are sent, so the queue must report on the thread that
// owns the object.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "EngineCallbacks.h"
#include "InfoMessageHost.h"
#include "InfoMessages.h"
#include "InfoWindowManage.h"

class CMonitorLines : private IInfoMessageHost {
 public:
  struct Line {
    int type;
    std::wstring text;
  };

  CMonitorLines() {
    static ATOM atom = [] {
      WNDCLASSW wc = {};
      wc.lpfnWndProc = &CMonitorLines::Proc;
      wc.hInstance = GetModuleHandleW(nullptr);
      wc.lpszClassName = L"QueueTestMonitor";
      return RegisterClassW(&wc);
    }();
    window_ = CreateWindowW(reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(atom)), L"", 0, 0, 0, 0, 0,
                            HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetEngineMessageManager(&manager_);
    SetEngineJobMonitor(window_);
  }
  ~CMonitorLines() {
    SetEngineJobMonitor(nullptr);
    SetEngineMessageManager(nullptr);
    DestroyWindow(window_);
  }
  CMonitorLines(const CMonitorLines&) = delete;
  CMonitorLines& operator=(const CMonitorLines&) = delete;

  // Lines that contain `text`.
  std::vector<Line> With(const std::wstring& text) const {
    std::vector<Line> found;
    for (const Line& line : lines) {
      if (line.text.find(text) != std::wstring::npos) found.push_back(line);
    }
    return found;
  }

  std::vector<Line> lines;

 private:
  HWND GetSplashWindow() override { return nullptr; }
  CJobParameters* GetJobParameters() override { return nullptr; }
  void SetShowMessages(int) override {}

  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<CMonitorLines*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self && message == kMsgInfoLine) {
      self->lines.push_back({static_cast<int>(wParam), reinterpret_cast<const wchar_t*>(lParam)});
      return 1;
    }
    return DefWindowProcW(window, message, wParam, lParam);
  }

  HWND window_ = nullptr;
  CInfoWindowManage manager_{this};
};
