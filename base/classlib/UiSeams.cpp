/*
 * Keeps the seam switch in file-scope variables: a built-in IUiSeams whose methods make the real
 * system calls, an optional installed replacement and an optional modal hook. UiSeams() prefers
 * the replacement whenever one is set, so installing or clearing it affects every later call at
 * once. Most real methods pass straight through to one platform function, while help and mail load
 * their libraries at run time instead of linking them.
 */
#include "UiSeams.h"

#include <commdlg.h>

#include "HandleOwners.h"

namespace {

// The default object; g_seams stays null until a test installs its own seams.
IUiSeams g_real;
IUiSeams* g_seams = nullptr;
ModalHook g_modalHook = nullptr;

typedef HWND(WINAPI* HtmlHelpFunction)(HWND, const wchar_t*, UINT, DWORD_PTR);

}  // namespace

IUiSeams* UiSeams() { return g_seams ? g_seams : &g_real; }
void TavikSetUiSeams(IUiSeams* seams) { g_seams = seams; }
void TavikSetModalHook(ModalHook hook) { g_modalHook = hook; }
void TavikRunModalHook(CDialog* dialog) {
  // Without an installed hook a modal loop goes on untouched.
  if (g_modalHook) g_modalHook(dialog);
}

// IUiSeams::ShowMessageBox, the real message box, is in MessageBoxHelper.cpp.

BOOL IUiSeams::OpenFileDialog(OPENFILENAMEW* request) { return GetOpenFileNameW(request); }
BOOL IUiSeams::SaveFileDialog(OPENFILENAMEW* request) { return GetSaveFileNameW(request); }

bool IUiSeams::BrowseForFolder(BROWSEINFOW* request, wchar_t* path) {
  PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(request);
  // Null means the user cancelled. Otherwise the item list belongs to the caller and is freed with
  // CoTaskMemFree whether or not a path could be read from it.
  if (!chosen) return false;
  bool ok = SHGetPathFromIDListW(chosen, path) != FALSE;
  CoTaskMemFree(chosen);
  return ok;
}

UINT IUiSeams::TrackMenu(HMENU menu, UINT flags, int x, int y, HWND owner) {
  // TPM_RETURNCMD makes the call return the chosen command instead of posting WM_COMMAND to owner,
  // so the caller acts on the choice itself.
  return static_cast<UINT>(::TrackPopupMenu(menu, flags | TPM_RETURNCMD, x, y, 0, owner, nullptr));
}

HINSTANCE IUiSeams::Execute(HWND owner, const wchar_t* verb, const wchar_t* file, const wchar_t* parameters,
                                 const wchar_t* directory, int show) {
  return ShellExecuteW(owner, verb, file, parameters, directory, show);
}

BOOL IUiSeams::StartProcess(const wchar_t* application, wchar_t* commandLine, const wchar_t* directory,
                             STARTUPINFOW* startup, PROCESS_INFORMATION* process) {
  return CreateProcessW(application, commandLine, nullptr, nullptr, FALSE, 0, nullptr, directory, startup, process);
}

HWND IUiSeams::OpenHelp(HWND caller, const wchar_t* file, UINT command, DWORD_PTR data) {
  // The import library of HTML Help is not part of every tool chain.
  static HtmlHelpFunction function = nullptr;
  // looked makes the search happen once: a failed load is not retried, and every later call then
  // returns null.
  static bool looked = false;
  if (!looked) {
    looked = true;
    wchar_t system[MAX_PATH] = {};
    UINT length = GetSystemDirectoryW(system, MAX_PATH);
    // The length test leaves room in the buffer for the appended file name before lstrcatW runs.
    if (length > 0 && length < MAX_PATH - 16) {
      lstrcatW(system, L"\\hhctrl.ocx");
      // The module is never freed, because the stored function pointer must stay valid for later
      // calls.
      if (HMODULE module = LoadLibraryW(system))
        function = reinterpret_cast<HtmlHelpFunction>(reinterpret_cast<void*>(GetProcAddress(module, "HtmlHelpW")));
    }
  }
  return function ? function(caller, file, command, data) : nullptr;
}

bool IUiSeams::IsNative64() {
  SYSTEM_INFO info = {};
  GetNativeSystemInfo(&info);
  // GetNativeSystemInfo reports the machine's architecture even to a 32-bit process running under
  // WOW64; only AMD64 is compared here.
  return info.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64;
}

bool IUiSeams::SendMail(MapiMessage* message, ULONG flags) {
  HMODULE mapi = LoadLibraryW(L"MAPI32.dll");
  if (!mapi) return false;
  auto send = reinterpret_cast<LPMAPISENDMAIL>(reinterpret_cast<void*>(GetProcAddress(mapi, "MAPISendMail")));
  // MAPISendMail's own result is ignored; the return value only says whether the function was
  // found.
  if (send) send(0, 0, message, flags, 0);
  FreeLibrary(mapi);
  return send != nullptr;
}

int IUiSeams::GetDpi() {
  CClientDC screen(nullptr);
  // When no screen DC can be had, the standard 96 is returned.
  return screen ? GetDeviceCaps(screen, LOGPIXELSX) : 96;
}
