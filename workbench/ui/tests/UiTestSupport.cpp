/*
 * Provides scripted UI seams and the UiTest fixture. Message boxes, file and folder dialogs, help
 * calls and popup menus are recorded, then answered from queues that tests fill, oldest first. An
 * empty queue fails the test, except for help. UiTest::SetUp loads the English resource library
 * and installs the seams and a modal hook. Each modal dialog then runs the next body queued by
 * OnModal. TearDown checks that every queued body and box answer was used, then restores the hooks
 * and resources.
 */
#include "UiTestSupport.h"

#include <gdiplus.h>

#include "ResourceHandle.h"
#include "UiLanguage.h"
#include "test_support.h"

namespace {

// Bodies run in the order queued, one for each modal dialog that comes up. A dialog that comes up
// with none queued runs no body.
std::deque<std::function<void(CDialog*)>> g_modalBodies;

void RunModalBody(CDialog* dialog) {
  if (g_modalBodies.empty()) return;
  auto body = std::move(g_modalBodies.front());
  g_modalBodies.pop_front();
  body(dialog);
}

}  // namespace

int ScriptedSeams::ShowMessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT flags) {
  // Each box is recorded before it is answered, so an unanswered box still shows up in boxes.
  boxes.push_back({text ? text : L"", caption ? caption : L"", flags, owner});
  if (boxAnswers.empty()) {
    ADD_FAILURE() << "unanswered message box: " << testsupport::Narrow(text ? text : L"");
    return IDCANCEL;
  }
  int answer = boxAnswers.front();
  boxAnswers.pop_front();
  // afterBox runs only for an answered box, after its answer has been taken off the queue.
  if (afterBox) afterBox(owner);
  return answer;
}

BOOL ScriptedSeams::FileDialog(OPENFILENAMEW* request) {
  std::wstring filter;
  // The filter is a series of zero-terminated pieces ending in an empty one. Each piece gets a '|'
  // after it, so "Text\0*.txt\0\0" becomes "Text|*.txt|".
  if (request->lpstrFilter) {
    const wchar_t* p = request->lpstrFilter;
    while (*p) {
      filter += p;
      filter += L'|';
      p += lstrlenW(p) + 1;
    }
  }
  fileRequests.push_back({request->lpstrDefExt ? request->lpstrDefExt : L"", filter, request->lpstrFile,
                          request->Flags, request->lpstrTitle ? request->lpstrTitle : L"",
                          request->lpstrInitialDir ? request->lpstrInitialDir : L""});
  if (fileAnswers.empty()) {
    ADD_FAILURE() << "unanswered file dialog";
    return FALSE;
  }
  std::wstring answer = fileAnswers.front();
  fileAnswers.pop_front();
  // An empty answer acts as a cancel: FALSE is returned and lpstrFile is left as it was.
  if (answer.empty()) return FALSE;
  // Answers longer than the buffer are cut to nMaxFile characters.
  lstrcpynW(request->lpstrFile, answer.c_str(), static_cast<int>(request->nMaxFile));
  return TRUE;
}

bool ScriptedSeams::BrowseForFolder(BROWSEINFOW* request, wchar_t* path) {
  folderRequests.push_back(*request);
  folderTitles.push_back(request->lpszTitle ? request->lpszTitle : L"");
  if (folderAnswers.empty()) {
    ADD_FAILURE() << "unanswered folder dialog";
    return false;
  }
  std::wstring answer = folderAnswers.front();
  folderAnswers.pop_front();
  // An empty answer cancels. Any other answer is cut to MAX_PATH characters.
  if (answer.empty()) return false;
  lstrcpynW(path, answer.c_str(), MAX_PATH);
  return true;
}

HWND ScriptedSeams::OpenHelp(HWND caller, const wchar_t* file, UINT command, DWORD_PTR data) {
  helpCalls.push_back({file ? file : L"", command, data});
  // Unlike the other seams, running out of help results is not a failure: the call just gets a
  // null window.
  if (helpResults.empty()) return nullptr;
  HWND result = helpResults.front();
  helpResults.pop_front();
  return result;
}

namespace {

// Separators and popups go into entries as marker values. A submenu's items are added to items but
// not to entries, because the recursion passes no entries list.
void ReadMenuItems(HMENU menu, std::vector<ScriptedSeams::MenuItem>& items, std::vector<UINT>* entries) {
  int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    MENUITEMINFOW info = {};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_ID | MIIM_STATE | MIIM_FTYPE | MIIM_SUBMENU;
    if (!GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info)) continue;
    if (info.fType & MFT_SEPARATOR) {
      if (entries) entries->push_back(ScriptedSeams::kMenuSeparator);
    } else if (info.hSubMenu) {
      if (entries) entries->push_back(ScriptedSeams::kMenuPopup);
      ReadMenuItems(info.hSubMenu, items, nullptr);
    } else {
      if (entries) entries->push_back(info.wID);
      items.push_back({info.wID, !(info.fState & MFS_DISABLED), (info.fState & MFS_CHECKED) != 0});
    }
  }
}

}  // namespace

UINT ScriptedSeams::TrackMenu(HMENU menu, UINT flags, int x, int y, HWND owner) {
  MenuCall call = {{}, {}, POINT{x, y}};
  ReadMenuItems(menu, call.items, &call.entries);
  menuCalls.push_back(call);
  // A menu without a scripted answer returns 0, as if nothing was chosen.
  if (menuAnswers.empty()) {
    ADD_FAILURE() << "unanswered menu";
    return 0;
  }
  UINT answer = menuAnswers.front();
  menuAnswers.pop_front();
  return answer;
}

void UiTest::SetUp() {
  // GDI+ for the pictures, started once as the application does.
  static ULONG_PTR gdiplus = 0;
  if (!gdiplus) {
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&gdiplus, &input, nullptr);
  }
  resources_ = LoadLibraryW(L"LexpackEN.dll");
  // If the library fails to load, the assert ends SetUp here, before any seam or hook is
  // installed.
  ASSERT_NE(nullptr, resources_);
  TavikSetResourceHandle(resources_);
  TavikSetUiSeams(&seams_);
  TavikSetModalHook(&RunModalBody);
  TavikSetUiEnglish(1);
}

void UiTest::TearDown() {
  // A body still queued means the test expected a modal dialog that was never shown.
  EXPECT_TRUE(g_modalBodies.empty()) << "a scripted modal dialog never came up";
  g_modalBodies.clear();
  EXPECT_TRUE(seams_.boxAnswers.empty()) << "a message box answer was not used";
  seams_.afterBox = nullptr;
  TavikSetModalHook(nullptr);
  TavikSetAppPreTranslate(nullptr);
  TavikSetUiSeams(nullptr);
  TavikSetUiEnglish(-1);
  // The executable's handle is set back before the library is freed, so the resource handle never
  // points into an unloaded module.
  TavikSetResourceHandle(GetModuleHandleW(nullptr));
  if (resources_) FreeLibrary(resources_);
}

void UiTest::OnModal(std::function<void(CDialog*)> body) { g_modalBodies.push_back(std::move(body)); }

// Handles every message already queued and returns when none is left; it never waits.
void PumpMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

bool SaveScreenshot(HWND window, const wchar_t* name) {
  // The window is repainted and its messages pumped first, because the copy is taken from the
  // screen. Anything lying on top of the window is captured too.
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME | RDW_ERASE);
  PumpMessages();
  RECT rect;
  GetWindowRect(window, &rect);
  int width = rect.right - rect.left;
  int height = rect.bottom - rect.top;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
  // The bitmap is deselected before the memory DC is deleted, so it can still be handed to GDI+.
  SelectObject(memory, old);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);

  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  bool saved = false;
  // This GDI+ start is paired with its own shutdown, separate from the one SetUp keeps running.
  if (Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok) {
    Gdiplus::GpBitmap* image = nullptr;
    if (Gdiplus::DllExports::GdipCreateBitmapFromHBITMAP(bitmap, nullptr, &image) == Gdiplus::Ok) {
      // Images go to an artifacts folder one level above the program folder, named after the given
      // name.
      std::wstring folder = testsupport::ProgramDir() + L"..\\artifacts\\";
      CreateDirectoryW(folder.c_str(), nullptr);
      std::wstring path = folder + name + L".png";
      const CLSID png = {0x557CF406, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
      saved = Gdiplus::DllExports::GdipSaveImageToFile(image, path.c_str(), &png, nullptr) == Gdiplus::Ok;
      Gdiplus::DllExports::GdipDisposeImage(image);
    }
    Gdiplus::GdiplusShutdown(token);
  }
  // The GDI bitmap is deleted only after the GDI+ image made from it has been disposed.
  DeleteObject(bitmap);
  return saved;
}
