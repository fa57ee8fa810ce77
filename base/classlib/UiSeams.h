// The places where the workbench's windows meet the user or the system
// outside its own windows: message boxes, the common dialogs, menu tracking,
// starting programs and documents, HTML Help and a few platform facts.
// Every window of the workbench calls them through UiSeams(); by default they
// are the real calls. A test installs its own IUiSeams to answer them, and a
// modal hook to script its own modal dialogs once they are up.
#pragma once

#include <windows.h>
#include <commdlg.h>
#include <mapi.h>
#include <shellapi.h>
#include <shlobj.h>

class CDialog;

class IUiSeams {
 public:
  virtual ~IUiSeams() = default;
  // The one seam of every message box (TavikMessageBox calls it too); the
  // real one is described in MessageBoxHelper.h.
  virtual int ShowMessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT flags);
  virtual BOOL OpenFileDialog(OPENFILENAMEW* request);
  virtual BOOL SaveFileDialog(OPENFILENAMEW* request);
  // The shell's folder dialog; true with the chosen folder's path (260
  // characters) when one was chosen.
  virtual bool BrowseForFolder(BROWSEINFOW* request, wchar_t* path);
  // TrackPopupMenu with TPM_RETURNCMD added: the chosen command, 0 for none.
  virtual UINT TrackMenu(HMENU menu, UINT flags, int x, int y, HWND owner);
  virtual HINSTANCE Execute(HWND owner, const wchar_t* verb, const wchar_t* file, const wchar_t* parameters,
                                 const wchar_t* directory, int show);
  virtual BOOL StartProcess(const wchar_t* application, wchar_t* commandLine, const wchar_t* directory,
                             STARTUPINFOW* startup, PROCESS_INFORMATION* process);
  // HtmlHelpW of hhctrl.ocx, loaded by name on first use; null when it failed.
  virtual HWND OpenHelp(HWND caller, const wchar_t* file, UINT command, DWORD_PTR data);
  // True on 64-bit Windows (by the native processor architecture).
  virtual bool IsNative64();
  // Logical pixels per inch of the screen, horizontally.
  virtual int GetDpi();
  // MAPISendMail of MAPI32.dll (loaded for the call and freed after it),
  // without a session or a parent window; false when the library or the
  // function is missing (nothing is sent then).
  virtual bool SendMail(MapiMessage* message, ULONG flags);
};

// The seams in use: the installed ones, else the real calls.
IUiSeams* UiSeams();
// Installs seams (not owned); null restores the real calls.
void TavikSetUiSeams(IUiSeams* seams);

// Called by every modal loop of the class layer once its dialog is up.
typedef void (*ModalHook)(CDialog* dialog);
void TavikSetModalHook(ModalHook hook);
void TavikRunModalHook(CDialog* dialog);

constexpr UINT kHtmlHelpContext = 0x000F;  // HH_HELP_CONTEXT
