/*
 * Implements the log test doubles. A suite fixture loads the English resource library from the
 * program folder and makes it the resource module. A message-only window records each info or
 * splash line it is sent. The window class is registered once per process, and each window stores
 * its object in GWLP_USERDATA so the static procedure can find it.
 */
#include "LogTestDoubles.h"

#include "InfoMessages.h"
#include "ResourceHandle.h"
#include "test_support.h"

namespace logtest {

HMODULE CEnglishTextsTest::texts_ = nullptr;

void CEnglishTextsTest::SetUpTestSuite() {
  // If loading fails, texts_ stays null and SetUp's assert fails every test of the suite.
  texts_ = LoadLibraryW((testsupport::ProgramDir() + L"LexpackEN.dll").c_str());
  TavikSetResourceHandle(texts_);
}

void CEnglishTextsTest::TearDownTestSuite() {
  // The handle is reset before the library is freed, so no lookup uses an unloaded module.
  TavikSetResourceHandle(nullptr);
  FreeLibrary(texts_);
  texts_ = nullptr;
}

CRecordingWindow::CRecordingWindow() {
  static ATOM atom = [] {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = &CRecordingWindow::Proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"LogTestRecorder";
    return RegisterClassW(&wc);
  }();
  // HWND_MESSAGE makes a window that is never shown but still receives sent messages.
  hwnd_ = CreateWindowW(reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(atom)), L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                        nullptr, GetModuleHandleW(nullptr), nullptr);
  // Set after creation, so messages during creation find a null self and go to DefWindowProcW.
  SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

CRecordingWindow::~CRecordingWindow() { DestroyWindow(hwnd_); }

LRESULT CALLBACK CRecordingWindow::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<CRecordingWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self && (message == kMsgInfoLine || message == kMsgSplashLine)) {
    // The text is copied at once, because the sender's buffer lives only during the send.
    CSentLine line{message, wParam, reinterpret_cast<const wchar_t*>(lParam)};
    self->lines.push_back(line);
    // onLine runs inside the handler, while the sender is still waiting for the send to return.
    if (self->onLine) self->onLine(self, line);
    return 1;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace logtest
