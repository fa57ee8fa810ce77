// The small modal dialogs of the workbench, each from a template of the
// resource library, run once by their caller with DoModal and read back
// through their public fields.
//
// CPromptDialog (288): a target file exists. Overwrite (1075), skip (1076)
//   or rename (1077, a save dialog) end the prompt through the cancel path
//   with the matching choice set; any other close leaves all three at 0 and
//   the caller skips the source. m_remember follows box 1078.
// CResetFontDialog (250): the font folder for Reset Font; DoModal is IDOK
//   when an existing folder (or drive, or path that opens) was accepted.
// CKivSaveJobDlg (11049): the question about waiting jobs, in closing mode
//   (0) or start mode (1); DoModal is IDOK for Yes, IDCANCEL for No or any
//   other close; m_remember is the box for Yes and No, 0 otherwise.
#pragma once

#include "Dialog.h"
#include "TavikString.h"
#include "CommonRes.h"

class CPromptDialog : public CDialog {
 public:
  explicit CPromptDialog(const wchar_t* target);

  int m_overwrite = 0;
  int m_skip = 0;
  int m_rename = 0;
  int m_remember = 0;
  CString m_message;
  CString m_target;

 protected:
  void DoDataExchange(CDataExchange* exchange) override;
  bool OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void OnRename();
};

class CResetFontDialog : public CDialog {
 public:
  explicit CResetFontDialog(HWND parent) : CDialog(IDD_RESET_FONT, parent) {}

  CString m_folder;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* exchange) override;
  bool OnCommand(WPARAM wParam, LPARAM lParam) override;
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

 private:
  void OnAccept();
  void OnBrowse();
  // Opens the help at context 12, else at 1; true when the first call opened it.
  bool OpenHelp();

  CString title_;
  CString programFolder_;
};

// The font-folder test: a folder that a search finds, a drive root, or a
// path that opens or fails with an error other than "not found" kinds.
bool IsUsableFontFolder(const wchar_t* path);

class CKivSaveJobDlg : public CDialog {
 public:
  CKivSaveJobDlg(HWND parent, int mode) : CDialog(IDD_SAVE_JOB, parent), m_mode(mode) {}

  int m_mode;
  int m_remember = 0;

 protected:
  void DoDataExchange(CDataExchange* exchange) override;
  bool OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnPaint() override;
};
