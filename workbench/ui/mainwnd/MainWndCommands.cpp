// The main window's button menus and the commands they hold: job files,
// templates, the output flag, batch settings, Reset Font, the web page,
// About, the update check, the support mail, the Office add-in registration
// and the language switch.
#include "MainWndCommands.h"
#include "PageText.h"

#include "InputPagesRes.h"
#include "MainWndRes.h"
#include "MainMenusRes.h"

#include <tlhelp32.h>

#include <memory>

#include "BatchCvtCfgDlg.h"
#include "DataFolders.h"
#include "EngineCallbacks.h"
#include "HandleOwners.h"
#include "IniFile.h"
#include "JobDescriptionAnsi.h"
#include "ParamTemplates.h"
#include "ProfileRoot.h"
#include "RegKey.h"
#include "QueuedJob.h"
#include "ResourceHandle.h"
#include "SmallDialogs.h"
#include "StringIds.h"
#include "TextConvert.h"
#include "UiLanguage.h"
#include "UiSeams.h"
#include "UpdateCommand.h"
#include "ZelvoTavikApp.h"
#include "ZelvoTavikDlg.h"

namespace {

// The update command picked at run time. While it is null, OnMenuCommand falls back to
// RunUpdateCommand, so TavikSetUpdateCommand(nullptr) brings the default back.
UpdateCommandFunction g_updateCommand = nullptr;

// Fills time with the file's last write time. It returns false, leaving time untouched, when the
// path has no attributes, for example a missing file. SaveJobCommand compares two such readings
// taken around the job write.
bool LastWriteTime(const wchar_t* path, FILETIME* time) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(path, GetFileExInfoStandard, &data)) return false;
  *time = data.ftLastWriteTime;
  return true;
}

// True when ProfileMachineKey(path) opens for reading under HKEY_LOCAL_MACHINE. The opened key is
// not kept; only whether it opened matters.
bool KeyExists(const wchar_t* path) {
  CRegKey key;
  return key.Open(HKEY_LOCAL_MACHINE, ProfileMachineKey(path), KEY_READ);
}

// Ends every process whose executable name is exactly name.
void EndProcessesNamed(const wchar_t* name) {
  // The snapshot lists the processes of this moment, so a process started after it is not ended.
  CKernelHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot.IsValid()) return;
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof(entry);
  for (BOOL more = Process32FirstW(snapshot.Get(), &entry); more; more = Process32NextW(snapshot.Get(), &entry)) {
    // The comparison is case-sensitive and runs over at most MAX_PATH units, the size of
    // szExeFile, so only the exact spelling matches.
    if (wcsncmp(entry.szExeFile, name, MAX_PATH) != 0) continue;
    // A process that cannot be opened for termination is skipped, and the loop goes on with the
    // next entry.
    CKernelHandle process(OpenProcess(PROCESS_TERMINATE, FALSE, entry.th32ProcessID));
    if (process.IsValid()) TerminateProcess(process.Get(), 0);
  }
}

}  // namespace

// Worked example: "*.doc;*.docx *.mht *.rtf" adds "*.doc" and "*.docx", then stops at "*.mht",
// which is compared without regard to case, so "*.rtf" is never added. A null text, or one that
// does not convert, adds nothing.
void AppendMaskPieces(const char* text, std::vector<std::wstring>& masks) {
  if (!text) return;
  std::unique_ptr<wchar_t[]> wide(AnsiToWide(text));
  if (!wide) return;
  std::wstring all(wide.get());
  size_t start = 0;
  while (start < all.size()) {
    // Either separator ends a piece. When no separator is left, end becomes the text's length, so
    // start steps past it and the loop ends.
    size_t end = all.find_first_of(L" ;", start);
    if (end == std::wstring::npos) end = all.size();
    std::wstring piece = all.substr(start, end - start);
    // Trace of "a;;b": "a" sets start to 2, the empty piece between the semicolons is skipped with
    // start 3, then "b" is added.
    start = end + 1;
    if (piece.empty()) continue;
    if (lstrcmpiW(piece.c_str(), L"*.mht") == 0) return;
    masks.push_back(piece);
  }
}

void TavikSetUpdateCommand(UpdateCommandFunction function) { g_updateCommand = function; }

// GetModuleFileNameW with a null module names the running executable, and FolderOf keeps its
// folder part.
CString CZelvoTavikDlg::GetOwnFolder() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  return pageui::FolderOf(path);
}

// Falls back to the resource string kIdsAppTitle while title_ is empty, which is the case before
// OnInitDialog reads it or when there is no application.
CString CZelvoTavikDlg::MessageTitle() { return title_.IsEmpty() ? pageui::Text(kIdsAppTitle) : title_; }

// One entry point for the three header buttons, which open menus, and for the menu items, whether
// chosen, reached through shortcuts or sent on by OnCommand. Unlisted ids do nothing.
void CZelvoTavikDlg::OnMenuCommand(UINT id) {
  switch (id) {
    case IDC_MAIN_JOBS:
    case IDC_MAIN_SETTINGS:
    case IDC_MAIN_HELP:
      ShowButtonMenu(id);
      break;
    case IDM_OPEN_JOB:
      OpenJobCommand();
      break;
    // Opens LastJob.job under ParamTPL of the user data folder. When the file is absent nothing
    // happens, and that includes the Ctrl+L shortcut.
    case IDM_OPEN_LAST_JOB: {
      wchar_t folder[MAX_PATH] = {};
      GetUserDataFolder(folder);
      CString path = CString(folder) + L"ParamTPL\\LastJob.job";
      if (GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES) OpenJobFile(path);
      break;
    }
    case IDM_SAVE_JOB:
      SaveJobCommand();
      break;
    case IDM_TEMPLATES:
      TemplatesCommand();
      break;
    case IDM_OUTPUT_FLAG:
      OutputFlagCommand();
      break;
    case IDM_BATCH_SETTINGS:
      BatchSettingsCommand();
      break;
    case IDM_RESET_FONT:
      ResetFontCommand();
      break;
    case IDM_WEB_PAGE:
      WebPageCommand();
      break;
    case IDM_ABOUT:
      AboutCommand();
      break;
    // A hook set through TavikSetUpdateCommand wins over RunUpdateCommand. Either way, the
    // returned bool is ignored.
    case IDM_UPDATE:
      (g_updateCommand ? g_updateCommand : &RunUpdateCommand)();
      break;
    case IDM_SUPPORT_MAIL:
      SupportMailCommand();
      break;
    case IDM_OFFICE_ADDIN:
      OfficeAddinCommand();
      break;
    case IDM_CHINESE:
      LanguageCommand(false);
      break;
    case IDM_ENGLISH:
      LanguageCommand(true);
      break;
    default:
      break;
  }
}

// Any button other than the jobs or settings button gets the help menu. Only the first popup of
// the loaded menu is adjusted and shown.
void CZelvoTavikDlg::ShowButtonMenu(UINT button) {
  const UINT menuId = button == IDC_MAIN_JOBS       ? IDR_JOBS_MENU
                      : button == IDC_MAIN_SETTINGS ? IDR_SETTINGS_MENU
                                                    : IDR_HELP_MENU;
  HMENU menu = LoadMenuW(TavikGetResourceHandle(), MAKEINTRESOURCEW(menuId));
  if (!menu) return;
  HMENU popup = GetSubMenu(menu, 0);
  if (!popup) {
    DestroyMenu(menu);
    return;
  }
  // Open Last Job is greyed while the file is missing. Save Job is greyed on the monitor page,
  // where SaveJobCommand has no page description to build.
  if (button == IDC_MAIN_JOBS) {
    wchar_t folder[MAX_PATH] = {};
    GetUserDataFolder(folder);
    CString lastJob = CString(folder) + L"ParamTPL\\LastJob.job";
    if (GetFileAttributesW(lastJob) == INVALID_FILE_ATTRIBUTES)
      EnableMenuItem(popup, IDM_OPEN_LAST_JOB, MF_BYCOMMAND | MF_GRAYED);
    if (currentPage_ == kPageMonitor) EnableMenuItem(popup, IDM_SAVE_JOB, MF_BYCOMMAND | MF_GRAYED);
  } else if (button == IDC_MAIN_SETTINGS) {
    // Exactly one of the two language items is checked, following UiIsEnglish.
    bool english = UiIsEnglish();
    CheckMenuItem(popup, IDM_CHINESE, MF_BYCOMMAND | (english ? MF_UNCHECKED : MF_CHECKED));
    CheckMenuItem(popup, IDM_ENGLISH, MF_BYCOMMAND | (english ? MF_CHECKED : MF_UNCHECKED));
    DeleteMenu(popup, IDM_UNUSED1, MF_BYCOMMAND);
    DeleteMenu(popup, IDM_UNUSED2, MF_BYCOMMAND);
    // This position counts items after the two removals above, so moving these lines would change
    // which item goes.
    DeleteMenu(popup, 5, MF_BYPOSITION);
    // The add-in item is greyed whenever UiSeams reports a native 64-bit system.
    if (UiSeams()->IsNative64()) EnableMenuItem(popup, IDM_OFFICE_ADDIN, MF_BYCOMMAND | MF_GRAYED);
  }
  RECT rect = {};
  ::GetWindowRect(::GetDlgItem(m_hWnd, static_cast<int>(button)), &rect);
  // A non-zero result is taken as the chosen command id. The menu is destroyed before that command
  // runs, so the command never works on a live menu.
  UINT chosen = UiSeams()->TrackMenu(popup, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_LEFTBUTTON, rect.left,
                                     rect.top + kMenuOffsetY, m_hWnd);
  DestroyMenu(menu);
  if (chosen) OnMenuCommand(chosen);
}

// The dialog starts in the folder of the options' FileName when an application exists. A cancelled
// dialog changes nothing.
void CZelvoTavikDlg::OpenJobCommand() {
  CZelvoTavikApp* app = CZelvoTavikApp::Get();
  std::vector<wchar_t> filter = pageui::FilterBuffer(pageui::Text(IDS_JOB_FILTER));
  CString title = pageui::Text(IDS_OPEN_JOB_TITLE);
  CString folder = app ? pageui::FolderOf(app->GetOptions()->FileName) : CString();
  wchar_t file[MAX_PATH] = {};
  OPENFILENAMEW request = pageui::FileRequest(m_hWnd, filter, title, folder.IsEmpty() ? nullptr : folder.GetString(),
                                              file, MAX_PATH, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY);
  if (!UiSeams()->OpenFileDialog(&request)) return;
  OpenJobFile(file);
}

// Without a converter, or when the path cannot be made ANSI, the method returns silently. The
// parsed kind picks the page: below 1 is reported as not a job, 1 goes to convert, 2 to merge, 3
// to split, and any other kind is only freed.
void CZelvoTavikDlg::OpenJobFile(const wchar_t* path) {
  CZelvoTavikApp* app = CZelvoTavikApp::Get();
  CConverterLibrary* converter = app ? app->GetConverter() : nullptr;
  if (!converter) return;
  std::unique_ptr<char[]> ansiPath(WideToAnsi(path));
  if (!ansiPath) return;
  CLumJob* jobs = nullptr;
  CPsJob* psJobs = nullptr;
  CPageMerge* merges = nullptr;
  int32_t reserved1 = 0, reserved2 = 0;
  CAttachmentFile* attachments = nullptr;
  int32_t kind = converter->ParseJobFile(ansiPath.get(), &jobs, &psJobs, &merges, &reserved1, &reserved2,
                                         &attachments);
  if (kind < 1) {
    UiSeams()->ShowMessageBox(m_hWnd, CString(path) + L" " + pageui::Text(IDS_NOT_A_JOB), MessageTitle(),
                              MB_ICONEXCLAMATION);
  } else if (kind == 1) {
    ShowConvertPage();
    SelectPage(kPageConvert);
    convert_.FillFromJob(jobs, psJobs, merges, attachments);
  } else if (kind == 2) {
    ShowMergePage();
    SelectPage(kPageMerge);
    meld_.FillFromJob(jobs, psJobs, merges, attachments);
  } else if (kind == 3) {
    ShowSplitPage();
    SelectPage(kPageSplit);
    split_.FillFromJob(jobs, psJobs, merges);
  }
  // Runs in every outcome, after FillFromJob has used the parsed chains, so the parser's
  // allocations are handed back whatever kind came out.
  converter->FreeParsedJob(jobs, psJobs, merges, reserved1, reserved2, attachments);
}

// Pages other than convert, merge and split return before any dialog opens, so a description is
// only built after the page's checks pass.
void CZelvoTavikDlg::SaveJobCommand() {
  CLumJob* jobs = nullptr;
  CPsJob* psJobs = nullptr;
  CPageMerge* merges = nullptr;
  CAttachmentFile* attachments = nullptr;
  int32_t kind = 0;
  if (currentPage_ == kPageConvert) {
    // A duplicate attachment stops the save with a message before the file dialog appears.
    if (!convert_.CollectAttachments(1)) {
      UiSeams()->ShowMessageBox(m_hWnd, pageui::Text(IDS_DUPLICATE_ATTACHMENT), MessageTitle(), MB_ICONEXCLAMATION);
      return;
    }
    // A failing second check has shown its own messages: a job file from the
    // inputs it refused is not written either.
    if (!convert_.CheckInputs(1)) return;
    convert_.BuildJobDescription(&jobs, &psJobs, &merges, &attachments, 0);
    kind = kJobKindConvert;
  } else if (currentPage_ == kPageMerge) {
    if (!meld_.CollectAttachments(1)) {
      UiSeams()->ShowMessageBox(m_hWnd, pageui::Text(IDS_DUPLICATE_ATTACHMENT), MessageTitle(), MB_ICONEXCLAMATION);
      return;
    }
    if (!meld_.CheckInputs(1)) return;
    CJobSourceItem* sources = nullptr;
    meld_.BuildJobDescription(&jobs, &psJobs, &merges, &attachments, &sources, 0);
    // The source chain is not written to the job file, so it is freed at once; the split page's
    // target chain is handled the same way below.
    FreeJobSourceItemChain(sources);
    kind = kJobKindMerge;
  } else if (currentPage_ == kPageSplit) {
    if (!split_.CheckInput(1)) return;
    CJobTargetItem* targets = nullptr;
    int coverFlag = 0;
    split_.BuildJobDescription(&jobs, &psJobs, &merges, &targets, &coverFlag, 0);
    FreeJobTargetItemChain(targets);
    kind = kJobKindSplit;
  } else {
    return;
  }

  CZelvoTavikApp* app = CZelvoTavikApp::Get();
  std::vector<wchar_t> filter = pageui::FilterBuffer(CString(L"工作单文件(*.job)|*.job|"));
  CString title = pageui::Text(IDS_SAVE_JOB_TITLE);
  CString folder = app ? pageui::FolderOf(app->GetOptions()->FileName) : CString();
  wchar_t file[MAX_PATH] = {};
  OPENFILENAMEW request = pageui::FileRequest(m_hWnd, filter, title, folder.IsEmpty() ? nullptr : folder.GetString(),
                                              file, MAX_PATH, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT);
  request.lpstrDefExt = L"*.job";
  if (UiSeams()->SaveFileDialog(&request)) {
    std::unique_ptr<char[]> ansiPath(WideToAnsi(file));
    CConverterLibrary* converter = app ? app->GetConverter() : nullptr;
    bool saved = false;
    if (ansiPath && converter) {
      // The ANSI conversion of the description happens only once a file has been chosen and a
      // converter exists.
      JobDescriptionToAnsi(jobs, psJobs, merges, attachments);
      // The converter's result says nothing dependable: the file itself
      // tells whether it was written (a replaced one by its new time).
      FILETIME before = {};
      bool existed = LastWriteTime(file, &before);
      converter->CreateJobFile(ansiPath.get(), jobs, psJobs, merges, kind, attachments);
      FILETIME after = {};
      // Worked case: a file that existed with time T and still has T afterwards counts as not
      // saved. A new file counts as saved whenever it exists after the call.
      saved = LastWriteTime(file, &after) && (!existed || CompareFileTime(&before, &after) != 0);
    }
    if (!saved)
      UiSeams()->ShowMessageBox(m_hWnd, pageui::Text(IDS_JOB_NOT_SAVED), pageui::Text(IDS_WARNING), MB_ICONEXCLAMATION);
  }
  // Also reached after a cancelled dialog, so the description built above is freed exactly once.
  FreeJobDescription(jobs, psJobs, merges, attachments);
}

void CZelvoTavikDlg::TemplatesCommand() {
  CZelvoTavikApp* app = CZelvoTavikApp::Get();
  if (!app) return;
  // The current page's output type chooses between the LUMX list and the parameter list, and
  // between the options' LUMXTpl and ParamTpl names.
  const int packaged = IsLumxOutput();
  CStringArray names;
  if (packaged)
    ListLumxTemplates(names);
  else
    ListParamTemplates(names);
  CZelvoTavikOptions* options = app->GetOptions();
  wchar_t name[CTemplateDialogs::kNameChars] = {};
  lstrcpynW(name, packaged ? options->LUMXTpl : options->ParamTpl, CTemplateDialogs::kNameChars);
  bool listed = false;
  // The comparison is exact, case included. A stored name that is not listed gets replaced by the
  // resource default, cut to kNameChars.
  for (int i = 0; i < names.GetSize() && !listed; ++i) listed = names[i] == name;
  if (!listed) lstrcpynW(name, pageui::Text(packaged ? kIdsLumxTemplate : kIdsStandardTemplate), CTemplateDialogs::kNameChars);
  app->EditTemplates(name, packaged);
  // After editing, all three pages reload their lists, so templates that were renamed or removed
  // stop showing.
  convert_.FillTemplateList();
  batch_.FillTemplateList();
  split_.RefreshTemplateList();
}

void CZelvoTavikDlg::OutputFlagCommand() {
  CZelvoTavikApp* app = CZelvoTavikApp::Get();
  CConverterLibrary* converter = app ? app->GetConverter() : nullptr;
  // The flag follows the current page, and on the monitor page IsLumxOutput gives 1.
  if (converter) converter->SetOutputFlag(IsLumxOutput());
}

void CZelvoTavikDlg::BatchSettingsCommand() {
  CZelvoTavikApp* app = CZelvoTavikApp::Get();
  if (!app) return;
  // The dialog comes from TAVIKUI_LIBRARY in the program folder. It is loaded for this call only
  // and freed on every path once it has loaded.
  HMODULE library = LoadLibraryW(GetOwnFolder() + TAVIKUI_LIBRARY);
  if (!library) {
    UiSeams()->ShowMessageBox(nullptr, pageui::Text(kIdsTavikUiMissing), MessageTitle(), MB_ICONWARNING);
    return;
  }
  auto create = reinterpret_cast<PFN_CreateBatchCvtCfgDLG>(
      reinterpret_cast<void*>(GetProcAddress(library, "CreateBatchCvtCfgDLG")));
  auto release = reinterpret_cast<PFN_ReleaseBatchCvtCfgDLG>(
      reinterpret_cast<void*>(GetProcAddress(library, "ReleaseBatchCvtCfgDLG")));
  if (!create || !release) {
    UiSeams()->ShowMessageBox(nullptr, pageui::Text(IDS_BATCH_DIALOG_MISSING), MessageTitle(), MB_ICONWARNING);
    FreeLibrary(library);
    return;
  }
  // With packaged output the masks come from the application's list. Otherwise they come from the
  // converter index by index, until more comes back zero; the text returned with that zero is not
  // used.
  const int packaged = app->GetOptions()->BatchToLumx;
  std::vector<std::wstring> masks;
  if (packaged) {
    CStringList list;
    app->GetInputMaskList(list);
    for (const CString& mask : list) masks.push_back(mask.GetString());
  } else if (CConverterLibrary* converter = app->GetConverter()) {
    // Trace: indices 0 and 1 return more 1 and index 2 returns 0, so two mask texts are split.
    for (int32_t i = 0;; ++i) {
      int32_t more = 0;
      const char* text = converter->GetInputMask(i, &more);
      if (!more) break;
      AppendMaskPieces(text, masks);
    }
  }
  // These three always come last, even after a text that stopped at "*.mht".
  for (const wchar_t* extra : {L"*.pdf", L"*.xml", L"*.job"}) masks.push_back(extra);
  // The array points into masks' strings, so masks must outlive the dialog. The final null marks
  // where the list ends for create.
  std::vector<const wchar_t*> array;
  for (const std::wstring& mask : masks) array.push_back(mask.c_str());
  array.push_back(nullptr);

  // A null dialog from create is skipped. Otherwise release follows DoModal for that same dialog.
  IBatchCvtCfgDlg* dialog = create(array.data(), packaged, batch_.IsWatchChecked());
  if (dialog) {
    dialog->DoModal();
    release(dialog);
  }
  FreeLibrary(library);
}

void CZelvoTavikDlg::ResetFontCommand() {
  CResetFontDialog dialog(m_hWnd);
  if (dialog.DoModal() != IDOK) return;
  CString folder = dialog.m_folder;
  CString withSlash = folder;
  // The stored folder stays as chosen, but the converter gets it with a trailing backslash:
  // "C:\Fonts" becomes "C:\Fonts\", and an empty folder becomes "\".
  if (withSlash.IsEmpty() || withSlash.GetString()[withSlash.GetLength() - 1] != L'\\') withSlash += L"\\";

  // The monitor page is shown and painted at once, under the wait cursor, so the "Reset Font" line
  // sent below lands on a visible page.
  ShowResultPage();
  HCURSOR old = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  SetCursor(old);

  CZelvoTavikApp* app = CZelvoTavikApp::Get();
  if (app) {
    // Both the options and the batch settings take the folder, truncated to MAX_PATH units.
    lstrcpynW(app->GetOptions()->ResetFontDir, folder, MAX_PATH);
    if (CBatchSettings* settings = app->GetBatchSettings()) lstrcpynW(settings->ResetFontDir, folder, MAX_PATH);
  }
  EngineMessageCallback("Reset Font", 0);
  CConverterLibrary* converter = app ? app->GetConverter() : nullptr;
  if (!converter) return;
  std::unique_ptr<char[]> ansi(WideToAnsi(withSlash));
  if (ansi) converter->SetFontFolder(ansi.get());
  // Called even when the ANSI conversion failed, in which case the converter was given no new
  // folder.
  converter->FontFolderChanged(1);
}

void CZelvoTavikDlg::WebPageCommand() {
  UiSeams()->Execute(m_hWnd, L"open", kWebPageAddress, nullptr, nullptr, SW_SHOWNORMAL);
}

// Any earlier splash is deleted first. If Display fails, the new one is deleted at once and the
// application never hears of it.
void CZelvoTavikDlg::AboutCommand() {
  ForgetSplash();
  splash_ = new CSplashWnd;
  splash_->SetEnabled(1);
  if (!splash_->Display(m_hWnd, 1)) {
    ForgetSplash();
    return;
  }
  // A key or click that the application's pre-translation offers it
  // dismisses it.
  if (CZelvoTavikApp* app = CZelvoTavikApp::Get()) app->SetSplashWnd(splash_);
}

void CZelvoTavikDlg::SupportMailCommand() {
  // There is a single recipient and no subject or body. MAPI_DIALOG lets the user write the mail,
  // and the result of SendMail is ignored.
  MapiRecipDesc recipient = {};
  recipient.ulRecipClass = MAPI_TO;
  recipient.lpszName = const_cast<char*>(kSupportName);
  recipient.lpszAddress = const_cast<char*>(kSupportAddress);
  MapiMessage message = {};
  message.nRecipCount = 1;
  message.lpRecips = &recipient;
  try {
    UiSeams()->SendMail(&message, MAPI_LOGON_UI | MAPI_NEW_SESSION | MAPI_DIALOG);
  } catch (...) {
    // A mail program that fails leaves the workbench as it was.
  }
}

void CZelvoTavikDlg::OfficeAddinCommand() {
  // Either vendor's Office key is enough to start Addinreg.exe from the program folder. A start
  // result of 32 or below counts as a failure, and the message otherwise names the vendors found.
  const bool microsoft = KeyExists(L"SOFTWARE\\Microsoft\\Office");
  const bool kingsoft = KeyExists(L"SOFTWARE\\Kingsoft\\Office");
  UINT text = IDS_NO_OFFICE;
  if (microsoft || kingsoft) {
    CString tool = GetOwnFolder() + L"Addinreg.exe";
    HINSTANCE started = UiSeams()->Execute(m_hWnd, L"Open", tool, nullptr, nullptr, SW_SHOW);
    if (reinterpret_cast<INT_PTR>(started) <= 32)
      text = IDS_ADDIN_FAILED;
    else
      text = microsoft && kingsoft ? IDS_ADDIN_BOTH : microsoft ? IDS_ADDIN_MICROSOFT : IDS_ADDIN_KINGSOFT;
  }
  // The title here is the fixed product name, not MessageTitle.
  UiSeams()->ShowMessageBox(m_hWnd, pageui::Text(text), L"Zelvo Tavik", MB_OK);
}

void CZelvoTavikDlg::LanguageCommand(bool english) {
  // Choosing the language already in use does nothing. The question defaults to Cancel through
  // MB_DEFBUTTON2, and anything but OK leaves the file untouched.
  if (UiIsEnglish() == english) return;
  if (UiSeams()->ShowMessageBox(m_hWnd, pageui::Text(IDS_LANGUAGE_QUESTION), MessageTitle(),
                                MB_OKCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDOK)
    return;
  wchar_t folder[MAX_PATH] = {};
  GetUserDataFolder(folder);
  CIniFile ini;
  ini.Open(CString(folder) + L"Sysdata\\SysParam.ini");
  ini.SetSection(L"LanguageVersion");
  // Writes ENU for English and CHS for Chinese to [LanguageVersion] of SysParam.ini in the user
  // data folder.
  ini.WriteString(L"Language", english ? L"ENU" : L"CHS");
  try {
    // The tray program speaks the old language: it comes back at the next start.
    EndProcessesNamed(L"ZelTavikTray.exe");
  } catch (...) {
  }
  // CloseCommand may return without closing, while a command line runs or a close is already under
  // way. In that case the language is written but the window stays open.
  CloseCommand();
}
