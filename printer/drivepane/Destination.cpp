/*
 * Runs the destination step of a print job. PopDrivepane creates the user folders and settings,
 * then reads the remembered save folder and view flag from Converter.ini. It then runs either the
 * .lumx save-as loop (packaged jobs) or the Drivepane dialog, and copies the results into caller
 * buffers. CCommClass finds the install, user and data folders and writes each job's .ps/.Job pair
 * into the exchange folder, recording the save folder in the settings. CTPLManager lists built-in
 * and user templates. The template map is shared with the workbench and touched under its file
 * lock.
 */
#include "Destination.h"

#include <shlobj.h>

#include <cwchar>

#include "DataFolders.h"
#include "Drivepane.h"
#include "FileDialog.h"
#include "FolderOps.h"
#include "HandleOwners.h"
#include "ParameterXml.h"
#include "SettingsFileLock.h"
#include "TemplateManageDlg.h"
#include "UiSeams.h"
#include "exchange_folder.h"
#include "install_folder.h"
#include "resource.h"

namespace drivepane {

namespace {

// Version passed to the user and data folder lookups and to EnsureSettingsFile.
constexpr wchar_t kVersion[] = L"4.0";
constexpr wchar_t kLumSection[] = L"LUM Converter";
constexpr wchar_t kJobCaption[] = L"Orvent LUM Converter";
constexpr wchar_t kSaveCaption[] = L"Orvent LUMX Converter";
constexpr size_t kPath = MAX_PATH;  // 260 code units with the terminator
// EditTemplates copies at most this many code units, terminator included, back into the caller's
// name buffer.
constexpr int kNameChars = 128;     // TavikUI's name buffer

// True for folders as well as files, so ConfirmOverwrite also asks about an existing folder of
// that name.
bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool IsFolder(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// "C:\Docs" becomes "C:\Docs\", and an empty path becomes "\".
std::wstring WithBackslash(std::wstring path) {
  if (path.empty() || path.back() != L'\\') path += L'\\';
  return path;
}

// "“path”text": the path is an argument, never a format.
std::wstring Quoted(const wchar_t* path, UINT textId) {
  // For a null path the quotes enclose nothing. The resource text follows the closing quote
  // directly, with no space.
  return std::wstring(L"\u201C") + (path ? path : L"") + L"\u201D" + LoadText(textId);
}

// Opens the destination for reading and writing without sharing. An earlier
// e-book stays as it is until the engine replaces it with the result; a
// missing destination is created empty.
bool OpenForWriting(const wchar_t* path, DWORD disposition) {
  // Share mode 0 makes the open fail while any other handle has the file open, so a destination
  // held elsewhere is reported as unwritable. OPEN_ALWAYS never truncates.
  CFileHandle file(CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                               nullptr));
  return file.Get() != INVALID_HANDLE_VALUE;
}

std::wstring ReadSetting(const std::wstring& file, const wchar_t* section, const wchar_t* key,
                         const wchar_t* fallback) {
  wchar_t value[kPath] = {};
  // Values longer than 259 characters are cut. The fallback is used when the key or file is
  // missing.
  GetPrivateProfileStringW(section, key, fallback, value, kPath, file.c_str());
  return value;
}

// The folder part of a path, up to and including its last backslash; the
// whole text when it has none.
std::wstring FolderOf(const std::wstring& path) {
  // "C:\Out\book.lumx" gives "C:\Out\". "book.lumx" is returned whole, and an empty path gives an
  // empty folder.
  size_t slash = path.find_last_of(L'\\');
  return slash == std::wstring::npos ? path : path.substr(0, slash + 1);
}

// A default extension of the resources ("*.lum") as the system dialog takes it.
std::wstring BareExtension(UINT id) {
  std::wstring text = LoadText(id);
  // "*.lumx" gives "lumx". Text without the "*." prefix is returned unchanged.
  return text.rfind(L"*.", 0) == 0 ? text.substr(2) : text;
}

}  // namespace

// Resolves the module that contains this code, which need not be the process's executable, without
// raising its reference count, so nothing must free it.
HINSTANCE ResourceModule() {
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&ResourceModule), &module);
  return module;
}

std::wstring LoadText(UINT id) {
  const wchar_t* text = nullptr;
  // With a buffer length of 0, LoadStringW hands back a pointer into the resource itself, which is
  // not null-terminated. Hence the copy by length.
  int length = LoadStringW(ResourceModule(), id, reinterpret_cast<LPWSTR>(&text), 0);
  return length > 0 && text ? std::wstring(text, length) : std::wstring();
}

// ---------------------------------------------------------------- CCommClass

CCommClass::~CCommClass() {
  if (tavikUi_) FreeLibrary(tavikUi_);
}

std::wstring CCommClass::InstallFolder() {
  std::wstring folder;
  // Yields an empty string when no install folder is found; every caller checks for that.
  FindDrivepaneInstallFolder(&folder);
  return folder;
}

std::wstring CCommClass::UserFolder() {
  wchar_t folder[kPath] = {};
  // SettingsPath and TemplateMapPath append names straight onto this folder, so they take it to
  // end with a separator.
  GetUserDataFolder(folder, kVersion);
  return folder;
}

std::wstring CCommClass::DataFolder() {
  wchar_t folder[kPath] = {};
  GetDataFolder(folder, kVersion, KEY_WOW64_64KEY);
  return folder;
}

std::wstring CCommClass::SettingsPath() { return UserFolder() + L"sysdata\\Converter.ini"; }

std::wstring CCommClass::TemplateMapPath() { return UserFolder() + L"ParamTpl\\dirtpl.map"; }

void CCommClass::EnsureSettings() {
  // Creates the file only when it is missing, so existing user settings are never replaced.
  if (!Exists(SettingsPath())) EnsureSettingsFile(L"sysdata\\Converter.ini", nullptr, kVersion, KEY_WOW64_64KEY);
}

bool CCommClass::HasOcrPlugin() {
  const std::wstring folder = InstallFolder();
  if (folder.empty()) return false;
  WIN32_FIND_DATAW found;
  // Used only as an existence test for the plugin library.
  HANDLE search = FindFirstFileW((folder + L"Plugins\\OCRLib\\Runeread.dll").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  return true;
}

// The map is the workbench's too: it is read and written under the lock the
// workbench takes, so that neither writes back what the other was changing.
std::wstring CCommClass::ReadLastTemplate() {
  const std::wstring map = TemplateMapPath();
  CSettingsFileLock lock(map.c_str());
  // The read goes ahead whether or not the lock was obtained. A missing map or key gives the
  // standard template's name.
  return ReadSetting(map, L"FileHistory", L"ParamTpl", LoadText(IDS_TPL_STANDARD).c_str());
}

void CCommClass::WriteJobFiles(int32_t jobId, const wchar_t* destination, const wchar_t* templateName, int32_t view,
                               bool rememberView) {
  // A negative job id means there is no job, and nothing is written.
  if (jobId < 0) return;
  std::wstring exchange;
  printer::GetExchangeFolder(printer::ExchangeFolderCreation::kLastFolderOnly, &exchange);
  WriteJobFilesTo(exchange, jobId, destination, templateName, view, rememberView);
}

void CCommClass::WriteJobFilesTo(const std::wstring& exchangeFolder, int32_t jobId, const wchar_t* destination,
                                 const wchar_t* templateName, int32_t view, bool rememberView) {
  if (jobId < 0) return;
  // For job 12, this gives "<exchange>12.ps" and "<exchange>12.Job".
  std::wstring ps = exchangeFolder + std::to_wstring(jobId) + L".ps";
  std::wstring job = exchangeFolder + std::to_wstring(jobId) + L".Job";
  // A job file that cannot be written is not reported: the driver's
  // conversion then fails on its own.
  WriteParameterXmlPrinter(ps.c_str(), destination, templateName, job.c_str());

  // A null destination stores an empty SaveDir, which PopDrivepane later replaces with Documents.
  std::wstring saveDir = FolderOf(destination ? destination : L"");
  // The settings can only be written into an existing folder.
  CreateFolderChain((UserFolder() + L"sysdata").c_str());
  EnsureSettings();
  std::wstring settings = SettingsPath();
  WritePrivateProfileStringW(kLumSection, L"SaveDir", saveDir.c_str(), settings.c_str());
  // ViewLUMFile changes only when asked. RunSaveAsFlow passes false, so a packaged save never
  // changes it.
  if (rememberView)
    WritePrivateProfileStringW(kLumSection, L"ViewLUMFile", std::to_wstring(view).c_str(), settings.c_str());
}

// name is in and out: the current template on entry, the chosen one on return. Returns -1 when the
// library or dialog is unavailable or any template changed, -2 when the exports are missing, and 1
// otherwise. The library is loaded on first use and kept until destruction.
int32_t CCommClass::EditTemplates(wchar_t* name) {
  if (!tavikUi_) {
    const std::wstring folder = InstallFolder();
    if (!folder.empty()) tavikUi_ = LoadLibraryW((folder + L"bin\\TavikUI.dll").c_str());
    if (!tavikUi_) {
      UiSeams()->ShowMessageBox(nullptr, LoadText(IDS_TAVIKUI_MISSING).c_str(), nullptr, MB_ICONWARNING);
      return -1;
    }
  }
  auto create = reinterpret_cast<PFN_CreateTemplateManageDLG>(
      reinterpret_cast<void*>(GetProcAddress(tavikUi_, "CreateTemplateManageDLG")));
  auto release = reinterpret_cast<PFN_ReleaseTemplateManageDLG>(
      reinterpret_cast<void*>(GetProcAddress(tavikUi_, "ReleaseTemplateManageDLG")));
  if (!create || !release) {
    // Unloading here makes the next call try the load again.
    FreeLibrary(tavikUi_);
    tavikUi_ = nullptr;
    return -2;
  }
  ITemplateManageDlg* dialog = create(name, parent_);
  if (!dialog) return -1;
  dialog->DoModal();
  int32_t result = (dialog->TemplatesChanged() || dialog->TemplateFilesChanged()) ? -1 : 1;
  if (const wchar_t* chosen = dialog->GetTemplateName()) lstrcpynW(name, chosen, kNameChars);
  release(dialog);
  const std::wstring map = TemplateMapPath();
  CSettingsFileLock lock(map.c_str());
  // The map keeps the previous name when the lock cannot be taken.
  if (lock.Held()) WritePrivateProfileStringW(L"FileHistory", L"ParamTpl", name, map.c_str());
  return result;
}

// --------------------------------------------------------------- CTPLManager

bool CTPLManager::IsTplFileName(const wchar_t* path) {
  size_t length = path ? wcslen(path) : 0;
  // The length check covers the whole path, so BuildTemplateList skips files whose full path
  // exceeds 260 characters. "a.tpl" is the shortest accepted name.
  if (length < 4 || length > kPath) return false;
  const wchar_t* dot = wcsrchr(path, L'.');
  // Only the text after the last dot counts, case-insensitively: "x.TPL" passes, but "x.tpl.bak"
  // fails.
  return dot && _wcsicmp(dot + 1, L"tpl") == 0;
}

void CTPLManager::BuildTemplateList() {
  // The order is fixed: built-in names first, then user templates in the order the search returns
  // them. OCR appears only when both the plugin and its data file exist.
  names_.clear();
  std::wstring data = CCommClass::DataFolder();
  names_.push_back(LoadText(IDS_TPL_STANDARD));
  names_.push_back(LoadText(IDS_TPL_BEST));
  names_.push_back(LoadText(IDS_TPL_SMALLEST));
  if (CCommClass::HasOcrPlugin() && Exists(data + L"ParamTPL\\OCR.tpd")) names_.push_back(LoadText(IDS_TPL_OCR));
  names_.push_back(LoadText(IDS_TPL_POD));
  for (UINT id : {IDS_TPL_PRINT, IDS_TPL_WEB, IDS_TPL_DISC}) {
    std::wstring name = LoadText(id);
    if (Exists(data + L"ParamTpl\\" + name + L".tpd")) names_.push_back(name);
  }
  std::wstring folder = CCommClass::UserFolder() + L"ParamTpl\\";
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"*.tpl").c_str(), &found);
  // With no user templates found, the list keeps only the built-in names.
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    std::wstring full = folder + found.cFileName;
    if (!IsTplFileName(full.c_str())) continue;
    std::wstring file = found.cFileName;
    // "Mine.tpl" is listed as "Mine".
    names_.push_back(file.substr(0, file.find_last_of(L'.')));
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

// ------------------------------------------------------------ file checks

bool TestCreateFile(const wchar_t* path) {
  // A missing destination is created empty, so it exists from here on.
  if (OpenForWriting(path, OPEN_ALWAYS)) return true;
  UiSeams()->ShowMessageBox(nullptr, Quoted(path, IDS_CANNOT_WRITE).c_str(), kSaveCaption, MB_OK);
  return false;
}

bool ConfirmOverwrite(HWND owner, const wchar_t* path) {
  if (Exists(path)) {
    int answer = UiSeams()->ShowMessageBox(owner, Quoted(path, IDS_ALREADY_EXISTS).c_str(), kJobCaption,
                                           MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    if (answer != IDYES) return false;
  }
  if (OpenForWriting(path, OPEN_ALWAYS)) return true;
  UiSeams()->ShowMessageBox(owner, Quoted(path, IDS_CANNOT_WRITE).c_str(), kJobCaption, MB_ICONWARNING);
  return false;
}

// ------------------------------------------------------------- save flow

int32_t RunSaveAsFlow(const wchar_t* title, const std::wstring& saveDir, const wchar_t* caption, int32_t jobId,
                      wchar_t* destination, int32_t* openAfter, int32_t* fileType) {
  // A packaged save always reports opening afterwards, whatever value PopDrivepane read from the
  // settings.
  if (openAfter) *openAfter = 1;
  std::wstring extension = BareExtension(IDS_LUMX_EXTENSION);
  std::wstring filter = LoadText(IDS_LUMX_FILTER);
  // Repeats the dialog until a path passes every check. Cancelling returns -1.
  for (;;) {
    CFileDialog dialog(false, extension.c_str(), title, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter.c_str(),
                       nullptr);
    dialog.m_ofn.lpstrInitialDir = saveDir.c_str();
    if (dialog.DoModal() != IDOK) return -1;
    std::wstring path = dialog.GetPathName().GetString();
    size_t dot = path.find_last_of(L'.');
    // "book" becomes "book.lumx", "book.txt" becomes "book.txt.lumx", and "BOOK.LUMX" is kept as
    // it is.
    if (dot == std::wstring::npos || _wcsicmp(path.c_str() + dot + 1, L"lumx") != 0) path += L".lumx";
    // At most 259 characters, so the copy into the kPath-sized destination is never cut.
    if (path.size() >= kPath) {
      UiSeams()->ShowMessageBox(nullptr, LoadText(IDS_PATH_TOO_LONG).c_str(), caption, MB_OK);
      continue;
    }
    lstrcpynW(destination, path.c_str(), kPath);
    // An unwritable choice reopens the dialog after the message.
    if (!TestCreateFile(destination)) continue;
    // nFilterIndex is the 1-based position of the chosen filter.
    if (fileType) *fileType = static_cast<int32_t>(dialog.m_ofn.nFilterIndex);
    CCommClass::WriteJobFiles(jobId, destination, LoadText(IDS_LUMX_TEMPLATE).c_str(), openAfter ? *openAfter : 0,
                              false);
    return 1;
  }
}

// -------------------------------------------------------------- entry

int32_t PopDrivepane(const wchar_t* title, const wchar_t* caption, int32_t jobId, wchar_t* destination,
                     int32_t* openAfter, int32_t packaged, wchar_t* secondName, wchar_t* templateName,
                     int32_t* fileType) {
  std::wstring user = CCommClass::UserFolder();
  // Both folders are created before EnsureSettings, which writes into Sysdata.
  CreateFolderChain((user + L"ParamTPL").c_str());
  CreateFolderChain((user + L"Sysdata").c_str());
  CCommClass::EnsureSettings();

  std::wstring settings = CCommClass::SettingsPath();
  std::wstring saveDir = ReadSetting(settings, kLumSection, L"SaveDir", L"");
  if (saveDir.empty()) {
    wchar_t documents[kPath] = {};
    SHGetSpecialFolderPathW(nullptr, documents, CSIDL_PERSONAL, FALSE);
    saveDir = documents;
  }
  saveDir = WithBackslash(saveDir);
  // Defaults to 0 when the key is missing.
  int32_t view = static_cast<int32_t>(GetPrivateProfileIntW(kLumSection, L"ViewLUMFile", 0, settings.c_str()));
  if (openAfter) *openAfter = view;

  // secondName and templateName are touched only on success. The template is always the LUMX one.
  if (packaged) {
    int32_t result = RunSaveAsFlow(title, saveDir, caption, jobId, destination, openAfter, fileType);
    if (result == 1) {
      if (secondName) secondName[0] = L'\0';
      if (templateName) lstrcpynW(templateName, LoadText(IDS_LUMX_TEMPLATE).c_str(), kPath);
    }
    return result;
  }

  CDlgDrivepane dialog(title, saveDir, jobId, view);
  if (dialog.DoModal() == IDOK) {
    // destination must hold kPath code units; longer dialog results are cut.
    lstrcpynW(destination, dialog.destination_.c_str(), kPath);
    if (openAfter) *openAfter = dialog.openAfter_;
    if (secondName) secondName[0] = L'\0';
    if (templateName) lstrcpynW(templateName, dialog.templateName_.c_str(), kPath);
    return 1;
  }
  // A cancelled dialog resets openAfter to 0 and returns -1.
  if (openAfter) *openAfter = 0;
  return -1;
}

}  // namespace drivepane
