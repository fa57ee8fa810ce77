/*
 * Three small modal dialogs. CPromptDialog asks what to do about a target that already exists:
 * overwrite, skip, or rename through a save dialog. Each ends through OnCancel with one flag set,
 * and a same-for-all check is offered. CResetFontDialog takes a font folder, checks it on OK, and
 * can browse or open help. CKivSaveJobDlg asks whether to keep the jobs and records the remember
 * check on both answers.
 */
#include "SmallDialogs.h"

#include "CommonRes.h"

#include "FileDialog.h"
#include "FolderOps.h"
#include "GdiPlusBitmap.h"
#include "HandleOwners.h"
#include "PlatformProbe.h"
#include "UiSeams.h"
#include "ZelvoTavikApp.h"

namespace {
// Help contexts for OpenHelp: the font topic, then the default topic when that fails.
constexpr UINT kHelpContextFont = 12;
constexpr UINT kHelpContextDefault = 1;

CString LoadText(UINT id) {
  CString text;
  text.LoadString(id);
  return text;
}

}  // namespace

CPromptDialog::CPromptDialog(const wchar_t* target) : CDialog(IDD_PROMPT, nullptr), m_target(target) {
  // The message shows the target in quotes, followed by the resource's already-exists text.
  m_message = L"\"" + m_target + L"\"" + LoadText(IDS_ALREADY_EXISTS);
}

void CPromptDialog::DoDataExchange(CDataExchange* exchange) {
  DDX_Check(exchange, IDC_PROMPT_SAME_FOR_ALL, m_remember);
  DDX_Text(exchange, IDC_PROMPT_TEXT, m_message);
}

bool CPromptDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) != BN_CLICKED) return false;
  switch (LOWORD(wParam)) {
    case IDC_PROMPT_OVERWRITE:
      m_overwrite = 1;
      // All three choices end through OnCancel, so the answer lies in which flag is set, not in
      // the dialog's return value.
      OnCancel();
      return true;
    case IDC_PROMPT_SKIP:
      m_skip = 1;
      OnCancel();
      return true;
    case IDC_PROMPT_RENAME:
      OnRename();
      return true;
    case IDC_PROMPT_SAME_FOR_ALL:
      // Reads the check into m_remember, then writes the controls back from the members, including
      // the message text from m_message.
      UpdateData(true);
      UpdateData(false);
      return true;
    default:
      return false;
  }
}

void CPromptDialog::OnRename() {
  // Command-line conversions write packaged e-books: those are the names to
  // see, named in the interface's language as the pages' own dialogs do.
  CString filter = L"LUMX " + LoadText(IDS_FILES) + L"(*.lumx)|*.lumx|";
  // Starts at the current target; a confirmed choice replaces m_target with the full chosen path.
  CFileDialog save(false, L"*.lumx", m_target, OFN_HIDEREADONLY, filter, m_hWnd);
  if (save.DoModal() != IDOK) return;
  m_target = save.GetPathName();
  m_rename = 1;
  OnCancel();
}

BOOL CResetFontDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  // The title and program folder come from the running application, else from the resources and
  // FindProgramFolder.
  if (CZelvoTavikApp* app = CZelvoTavikApp::Get()) {
    title_ = app->GetAppTitle();
    programFolder_ = app->GetAppFolder();
  } else {
    title_ = LoadText(IDS_APP_TITLE);
    wchar_t folder[MAX_PATH] = {};
    FindProgramFolder(folder);
    programFolder_ = folder;
  }
  // The folder shown at start is the program folder's Font subfolder, joined with no separator
  // added, so programFolder_ has to end with one.
  SetDlgItemTextW(m_hWnd, IDC_RESET_FONT_FOLDER, programFolder_ + L"Font\\");
  return TRUE;
}

void CResetFontDialog::DoDataExchange(CDataExchange* exchange) { DDX_Text(exchange, IDC_RESET_FONT_FOLDER, m_folder); }

bool CResetFontDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) != BN_CLICKED) return false;
  switch (LOWORD(wParam)) {
    case IDC_RESET_FONT_OK:
      OnAccept();
      return true;
    case IDC_RESET_FONT_BROWSE:
      OnBrowse();
      return true;
    case IDC_RESET_FONT_HELP:
      OpenHelp();
      return true;
    default:
      return false;
  }
}

bool CResetFontDialog::OnMessage(UINT message, WPARAM /*wParam*/, LPARAM /*lParam*/, LRESULT& result) {
  // WM_HELP counts as handled only when the font topic opened; otherwise it goes on to default
  // handling after the default topic was tried.
  if (message != WM_HELP || !OpenHelp()) return false;
  result = TRUE;
  return true;
}

bool IsUsableFontFolder(const wchar_t* path) { return PathNamesSomething(path); }

void CResetFontDialog::OnAccept() {
  UpdateData(true);
  // An unusable folder keeps the dialog open and shows a warning.
  if (IsUsableFontFolder(m_folder)) {
    OnOK();
    return;
  }
  UiSeams()->ShowMessageBox(m_hWnd, LoadText(IDS_FOLDER_MISSING), title_, MB_ICONEXCLAMATION);
}

void CResetFontDialog::OnBrowse() {
  wchar_t displayName[MAX_PATH] = {};
  CString title = LoadText(IDS_CHOOSE_FONT_FOLDER);
  BROWSEINFOW request = {};
  request.hwndOwner = m_hWnd;
  request.pszDisplayName = displayName;
  request.lpszTitle = title;
  request.ulFlags = BIF_NONEWFOLDERBUTTON;
  wchar_t path[MAX_PATH] = {};
  // A cancelled browse leaves the field unchanged.
  if (!UiSeams()->BrowseForFolder(&request, path)) return;
  m_folder = path;
  SetDlgItemTextW(m_hWnd, IDC_RESET_FONT_FOLDER, m_folder);
}

bool CResetFontDialog::OpenHelp() {
  CString file = programFolder_ + L"HELP\\ZelTavikHelp.chm";
  if (UiSeams()->OpenHelp(nullptr, file, kHtmlHelpContext, kHelpContextFont)) return true;
  UiSeams()->OpenHelp(nullptr, file, kHtmlHelpContext, kHelpContextDefault);
  return false;
}

void CKivSaveJobDlg::DoDataExchange(CDataExchange* exchange) { DDX_Check(exchange, IDC_SAVE_JOB_REMEMBER, m_remember); }

bool CKivSaveJobDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) != BN_CLICKED) return false;
  if (LOWORD(wParam) == IDYES) {
    UpdateData(true);
    EndDialog(IDOK);
    return true;
  }
  if (LOWORD(wParam) == IDNO) {
    // On No the check is read straight from the control, without UpdateData.
    m_remember = static_cast<int>(SendDlgItemMessageW(m_hWnd, IDC_SAVE_JOB_REMEMBER, BM_GETCHECK, 0, 0));
    EndDialog(IDCANCEL);
    return true;
  }
  return false;
}

void CKivSaveJobDlg::OnPaint() {
  // Mode 1 rewords the question and the answers for kept jobs, and does so on every paint.
  if (m_mode == 1) {
    SetDlgItemTextW(m_hWnd, IDC_SAVE_JOB_QUESTION, LoadText(IDS_KEPT_JOBS_QUESTION));
    SetDlgItemTextW(m_hWnd, IDC_SAVE_JOB_ANSWERS, LoadText(IDS_KEPT_JOBS_ANSWERS));
  }
  // The default painting erases the background: the picture goes on after it.
  Default();
  CGdiPlusBitmapResource* picture = new CGdiPlusBitmapResource;
  if (picture->Load(L"IDR_PNG_GUESTION", L"PNG")) {
    CClientDC dc(m_hWnd);
    // Drawn at 15, 18 in client coordinates on a fresh client DC, and only when the PNG resource
    // loads.
    picture->Draw(dc, 15, 18);
  }
  delete picture;
}
