/*
 * Binds the convert page's controls to its CConvertPageModel and runs the page's file dialogs,
 * drag and drop and keys. Control text moves into the model with UpdateData(true) before a model
 * call that needs it, and back out through RefreshControls afterwards. refreshing_ is raised
 * around these writes so that the EN_CHANGE notices they cause are dropped in OnCommand. The model
 * is built with this page as its IConvertView and reaches the application object through
 * CAppConvertHost, which falls back to empty or default answers when there is no application
 * object.
 */
#include "KivConvertDlg.h"
#include "PageText.h"

#include <shellapi.h>

#include <vector>

#include "DirTplMap.h"
#include "FileDialog.h"
#include "Layout.h"
#include "LUMXCore.h"
#include "PageColour.h"
#include "ParamTemplates.h"
#include "UiSeams.h"
#include "ZelvoTavikApp.h"

namespace {

using pageui::Text;
using pageui::FolderOf;

// Resource ids of texts loaded through Text for dialog titles and filters.
constexpr UINT kIdsFiles = 174;
constexpr UINT kIdsOutputTitleOlder = 324;
constexpr UINT kIdsOutputTitle = 325;
constexpr UINT kIdsMergeTitle = 252;
constexpr UINT kIdsAttachmentsTitle = 253;
constexpr UINT kIdsAllFiles = 179;
constexpr UINT kIdsSourceTitle = 57651;
// F1 help contexts: the page's context is tried first, then the default one.
constexpr UINT kHelpContextPage = 2;
constexpr UINT kHelpContextDefault = 1;
// Size in characters of the buffer OnManageTemplates reads the template name into, terminator
// included, so at most 127 characters are read.
constexpr int kTemplateChars = 128;

}  // namespace

// The host methods that use the application object ask for it at each call. When there is none,
// they answer null, an empty value or a fallback, or do nothing.
CZelvoTavikOptions* CAppConvertHost::GetOptions() {
  CZelvoTavikApp* app = CZelvoTavikApp::Get();
  return app ? app->GetOptions() : nullptr;
}
CBatchSettings* CAppConvertHost::GetBatchSettings() {
  CZelvoTavikApp* app = CZelvoTavikApp::Get();
  return app ? app->GetBatchSettings() : nullptr;
}
CJobQueueManage* CAppConvertHost::GetJobQueueManage() {
  CZelvoTavikApp* app = CZelvoTavikApp::Get();
  return app ? app->GetJobQueueManage() : nullptr;
}
CConverterLibrary* CAppConvertHost::GetConverter() {
  CZelvoTavikApp* app = CZelvoTavikApp::Get();
  return app ? app->GetConverter() : nullptr;
}
CString CAppConvertHost::GetAppTitle() {
  CZelvoTavikApp* app = CZelvoTavikApp::Get();
  // Without an application object the title comes from string resource 261.
  return app ? app->GetAppTitle() : Text(261);
}
CString CAppConvertHost::GetProgramFolder() {
  CZelvoTavikApp* app = CZelvoTavikApp::Get();
  return app ? app->GetAppFolder() : CString();
}
bool CAppConvertHost::IsEnglishUi() {
  CZelvoTavikApp* app = CZelvoTavikApp::Get();
  return app && app->IsEnglishUi();
}
bool CAppConvertHost::IsNative64() {
  CZelvoTavikApp* app = CZelvoTavikApp::Get();
  // Without an application object the answer comes from UiSeams.
  return app ? app->IsNative64() : UiSeams()->IsNative64();
}
CString CAppConvertHost::GetPrintedTypeMasks() {
  CZelvoTavikApp* app = CZelvoTavikApp::Get();
  return app ? app->GetPrintedTypeMasks() : CString();
}
CString CAppConvertHost::GetInputTypeMasks() {
  CZelvoTavikApp* app = CZelvoTavikApp::Get();
  return app ? app->GetInputTypeMasks() : CString();
}
void CAppConvertHost::GetPrintedExtensions(CStringList& list) {
  if (CZelvoTavikApp* app = CZelvoTavikApp::Get()) app->GetPrintedExtensions(list);
}
void CAppConvertHost::GetOpenFilters(CStringList& list) {
  if (CZelvoTavikApp* app = CZelvoTavikApp::Get()) app->GetOpenFilters(list);
}
void CAppConvertHost::GetGroupOpenFilters(CStringList& list) {
  if (CZelvoTavikApp* app = CZelvoTavikApp::Get()) app->GetGroupOpenFilters(list);
}
// A nonzero packaged lists the packaged templates and zero lists the parameter templates; neither
// path needs the application object.
void CAppConvertHost::ListTemplates(int packaged, CStringArray& names) {
  if (packaged)
    ListLumxTemplates(names);
  else
    ListParamTemplates(names);
}
int CAppConvertHost::GetTemplateLumxType(const wchar_t* name) { return ::GetTemplateLumxType(name); }
int CAppConvertHost::GetLumxType(const wchar_t* path) { return ::GetLUMXType(path); }
void CAppConvertHost::EditTemplates(wchar_t* name, int packaged) {
  if (CZelvoTavikApp* app = CZelvoTavikApp::Get()) app->EditTemplates(name, packaged);
}
// Returns 0 when there is no application object or no queue; otherwise it returns what the queue's
// SubmitJob returns.
int CAppConvertHost::SubmitJob(const CJobDescription& description) {
  CZelvoTavikApp* app = CZelvoTavikApp::Get();
  CJobQueueManage* queue = app ? app->GetJobQueueManage() : nullptr;
  return queue ? queue->SubmitJob(description) : 0;
}
void CAppConvertHost::ShowJobMonitor() {
  if (CZelvoTavikApp* app = CZelvoTavikApp::Get()) app->ShowJobMonitor();
}
void CAppConvertHost::SaveFileHistory(const CZelvoTavikOptions* options) { ::SaveFileHistory(options); }

// appHost_ is made only when no host is given. It is declared before model_, so appHost_.get() is
// already set when model_ is built, and reordering these members would hand the model a null host.
// defaultProbe_ also comes before model_ and serves when probe is null.
CKivConvertDlg::CKivConvertDlg(IConvertHost* host, IFileProbe* probe)
    : appHost_(host ? nullptr : new CAppConvertHost),
      model_(host ? host : appHost_.get(), probe ? probe : &defaultProbe_, this) {}

CKivConvertDlg::~CKivConvertDlg() = default;

namespace {

// An edit is written only when its text differs, so that refreshing the page
// while the user types keeps the caret where it is.
void DdxEdit(CDataExchange* exchange, int id, CString& value, int maxChars = 0) {
  // Only when writing to the controls: the edit's current text is read through a separate saving
  // exchange and compared with the model's value.
  if (!exchange->m_bSaveAndValidate) {
    CString shown;
    CDataExchange read(exchange->m_hDlg, true);
    DDX_Text(&read, id, shown);
    if (shown == value) {
      // The limit is still applied on this path, so the edit gets its length limit whether or not
      // its text is rewritten.
      if (maxChars > 0) SendDlgItemMessageW(exchange->m_hDlg, id, EM_LIMITTEXT, static_cast<WPARAM>(maxChars), 0);
      return;
    }
  }
  DDX_Text(exchange, id, value, maxChars);
}

}  // namespace

void CKivConvertDlg::DoDataExchange(CDataExchange* exchange) {
  // Source and output are limited to 255 characters; the cover, merge document and attachment
  // edits get no limit here.
  DdxEdit(exchange, 1004, model_.m_source, 255);
  DdxEdit(exchange, 1006, model_.m_output, 255);
  DdxEdit(exchange, 1008, model_.m_cover);
  // The template combo text and the two format check boxes use the plain exchanges, so they are
  // rewritten on every refresh.
  DDX_CBString(exchange, 1039, model_.m_templateName);
  DDX_Check(exchange, 1081, model_.m_lumOutput);
  DDX_Check(exchange, 1082, model_.m_lumxOutput);
  DdxEdit(exchange, 1012, model_.m_mergeDocument);
  DdxEdit(exchange, 1011, model_.m_attachmentText);
}

// A counter rather than a flag, so a refresh inside a handler that already raised it keeps it
// raised until the outermost one ends.
void CKivConvertDlg::RefreshControls() {
  ++refreshing_;
  UpdateData(false);
  --refreshing_;
}

// layout_ is stored before Create because OnInitDialog reads it while the page is being created.
bool CKivConvertDlg::CreatePage(HWND parent, const CPageLayout& layout) {
  layout_ = layout;
  return Create(kConvertPageTemplate, parent);
}

BOOL CKivConvertDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  ::SetFocus(GetDlgItem(1004));
  // At 96 DPI nothing is scaled. Otherwise each listed control is scaled in this order. Entries
  // with resize 0 (the two format check boxes and 1071) pass false, and the two check boxes are
  // then narrowed.
  if (layout_.dpi != 96) {
    const struct {
      UINT id;
      int resize;
    } order[] = {{1011, 1}, {1008, 1}, {1012, 1}, {1006, 1}, {1004, 1}, {1016, 1}, {1014, 1}, {1013, 1}, {1010, 1},
                 {1015, 1}, {1007, 1}, {1005, 1}, {1053, 1}, {1081, 0}, {1082, 0}, {1039, 1}, {1071, 0}, {1087, 1}};
    for (const auto& control : order) {
      ::ScaleControl(m_hWnd, control.id, layout_.factorX, layout_.factorY, control.resize != 0);
      if (control.id == 1081 || control.id == 1082) ::NarrowCheckBox(m_hWnd, control.id, layout_.factorX);
    }
  }
  // The buttons are subclassed first because OnAdvancedToggle, EnableButton and SetBitmaps below
  // work through these objects.
  source_.SubclassDlgItem(1005, m_hWnd);
  output_.SubclassDlgItem(1007, m_hWnd);
  templates_.SubclassDlgItem(1010, m_hWnd);
  cover_.SubclassDlgItem(1013, m_hWnd);
  mergeDocument_.SubclassDlgItem(1015, m_hWnd);
  attachments_.SubclassDlgItem(1014, m_hWnd);
  convert_.SubclassDlgItem(1053, m_hWnd);
  advanced_.SubclassDlgItem(1016, m_hWnd);
  OnAdvancedToggle();
  convert_.EnableButton(FALSE);
  // Reads the template's initial control values into the model before Initialise works on them.
  UpdateData(true);
  DragAcceptFiles(m_hWnd, TRUE);
  // Takes the lists and settings and chooses the output format.
  model_.Initialise();
  // Initialise chose the format: pinned to the packaged one, boxes hidden.
  if (model_.FormatPinned()) {
    ShowControl(1082, false);
    ShowControl(1081, false);
  }
  // The template list is filled only after Initialise has settled the format.
  model_.FillTemplateList();
  source_.SetBitmaps(11054, 11057, 11055, 0);
  output_.SetBitmaps(11089, 11092, 11090, 0);
  templates_.SetBitmaps(11124, 11127, 11125, 0);
  // The cover button's images follow the chosen format; SetCoverImages repeats the same choice
  // when the format changes later.
  if (model_.IsPackaged())
    cover_.SetBitmaps(11120, 11123, 11121, 0);
  else
    cover_.SetBitmaps(11158, 11159, 11160, 0);
  mergeDocument_.SetBitmaps(11093, 11096, 11094, 0);
  attachments_.SetBitmaps(11154, 11155, 11156, 0);
  convert_.SetBitmaps(11062, 11065, 11063, 11064);
  advanced_.SetBitmaps(11150, 11150, 11151, 11151);
  // In the packaged format the attachment row is hidden, unless the advanced toggle is on, which
  // HideAttachmentRow checks.
  if (model_.IsPackaged()) HideAttachmentRow();
  ShowControl(1016, false);
  ShowControl(1071, false);
  ShowControl(1087, false);
  // Clears the model's command-line flag before the first refresh writes the model's values into
  // the controls.
  model_.m_commandLineRun = 0;
  RefreshControls();
  RECT rect;
  GetWindowRect(&rect);
  // The page shrinks by its own size times the layout factors and keeps its top-left corner. For
  // example, a 500 by 400 page with factors 0.1 and 0.05 loses 50 and 20 pixels, while the default
  // factors of 0 leave the size unchanged.
  rect.right -= static_cast<int>((rect.right - rect.left) * layout_.factorX);
  rect.bottom -= static_cast<int>((rect.bottom - rect.top) * layout_.factorY);
  // GetWindowRect gives screen coordinates, and moving a child window needs its parent's client
  // coordinates, hence the mapping.
  if (HWND parent = GetParent()) MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
  ::MoveWindow(m_hWnd, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, FALSE);
  return TRUE;
}

// When showing the page, WM_NEXTDLGCTL with lParam TRUE moves focus to the source edit through the
// dialog manager before the page becomes visible.
void CKivConvertDlg::ShowPage(int show) {
  if (show) ::SendMessageW(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(1004)), TRUE);
  ::ShowWindow(m_hWnd, show ? SW_SHOW : SW_HIDE);
}

// Reads the controls into the model, lets the model collect, then writes the model back; the
// model's result is returned unchanged.
int CKivConvertDlg::CollectAttachments(int checkDuplicates) {
  UpdateData(true);
  int result = model_.CollectAttachments(checkDuplicates);
  RefreshControls();
  return result;
}

// Reads the controls into the model and returns the model's answer; no refresh follows the check.
int CKivConvertDlg::CheckInputs(int quiet) {
  UpdateData(true);
  return model_.CheckInputs(quiet);
}

void CKivConvertDlg::SetConvertEnabled(bool enabled) {
  // RDW_UPDATENOW repaints the button at once instead of waiting for the next paint.
  convert_.EnableButton(enabled ? TRUE : FALSE);
  ::RedrawWindow(convert_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void CKivConvertDlg::SetCoverImages(int packaged) {
  if (packaged)
    cover_.SetBitmaps(11120, 11123, 11121, 0);
  else
    cover_.SetBitmaps(11158, 11159, 11160, 0);
  // Invalidates the button so that the new images are drawn.
  cover_.Invalidate(false);
}

void CKivConvertDlg::HideAttachmentRow() {
  // With the advanced toggle on, the attachment row is left as it is.
  if (advanced_.GetToggle()) return;
  ShowControl(1014, false);
  ShowControl(1011, false);
}

void CKivConvertDlg::OnAdvancedToggle() {
  // Acts only when the toggle reads set: then the attachment and merge document buttons (1014,
  // 1015) and edits (1011, 1012) are hidden.
  if (!advanced_.GetToggle()) return;
  for (UINT id : {1014u, 1015u, 1011u, 1012u}) ShowControl(id, false);
}

void CKivConvertDlg::ClickAdvancedToggle() {
  // Flips the toggle state, then applies it.
  advanced_.SetToggle(advanced_.GetToggle() ? 0 : 1);
  OnAdvancedToggle();
}

void CKivConvertDlg::ShowTemplates(int selected) {
  HWND combo = GetDlgItem(1039);
  // refreshing_ stays raised while the combo is rebuilt. selected goes to CB_SETCURSEL unchanged,
  // and -1 leaves no item selected.
  ++refreshing_;
  ::SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  for (int i = 0; i < model_.m_templateNames.GetSize(); ++i)
    ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(model_.m_templateNames[i].GetString()));
  ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
  --refreshing_;
}

// Returns true when the command is handled here and false to leave it to the caller.
bool CKivConvertDlg::OnCommand(WPARAM wParam, LPARAM /*lParam*/) {
  UINT id = LOWORD(wParam), code = HIWORD(wParam);
  if (code == EN_CHANGE) {
    // Change notices caused by the page's own writes stop here.
    if (refreshing_) return true;
    switch (id) {
      case 1004:
        ++refreshing_;
        model_.OnSourceChanged();
        --refreshing_;
        return true;
      case 1006:
        ++refreshing_;
        // An output edit change reads all the controls into the model before the convert button is
        // updated; source and attachment changes call the model directly.
        UpdateData(true);
        model_.UpdateConvertButton();
        --refreshing_;
        return true;
      case 1011:
        ++refreshing_;
        model_.OnAttachmentsChanged();
        --refreshing_;
        return true;
      default:
        return false;
    }
  }
  if (code != BN_CLICKED) return false;
  switch (id) {
    case 1005: OnBrowseSource(); return true;
    // A click on 1016 applies the toggle state as it stands; unlike ClickAdvancedToggle, it does
    // not flip the state.
    case 1016: OnAdvancedToggle(); return true;
    case 1013: OnBrowseCover(); return true;
    case 1015: OnBrowseMergeDocument(); return true;
    case 1014: OnBrowseAttachments(); return true;
    case 1010: OnManageTemplates(); return true;
    case 1007: OnBrowseOutput(); return true;
    case 1053: model_.OnConvert(); return true;
    case 1081: model_.OnLumOutput(); return true;
    case 1082: model_.OnLumxOutput(); return true;
    default: return false;
  }
}

void CKivConvertDlg::OnBrowseSource() {
  UpdateData(true);
  // Starts in the options' Directory when there are options. Cancelling still has the model update
  // the convert button.
  CFileDialog open(true, nullptr, L"", OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, model_.SourceFilter(), m_hWnd);
  CZelvoTavikOptions* options = model_.Options();
  if (options) open.m_ofn.lpstrInitialDir = options->Directory;
  CString title = Text(kIdsSourceTitle);
  // title must live until DoModal returns, because lpstrTitle only points into it.
  open.m_ofn.lpstrTitle = title;
  if (open.DoModal() == IDOK) model_.SourceChosen(open.GetPathName());
  else model_.UpdateConvertButton();
}

void CKivConvertDlg::OnBrowseOutput() {
  UpdateData(true);
  bool packaged = model_.IsPackaged();
  // The default extension and the title follow the format: packaged gives .lumx and title 325,
  // otherwise .lum and title 324.
  CFileDialog save(false, packaged ? L"*.lumx" : L"*.lum", model_.OutputDialogName(), OFN_HIDEREADONLY,
                   model_.OutputFilter(), m_hWnd);
  CString title = Text(packaged ? kIdsOutputTitle : kIdsOutputTitleOlder);
  save.m_ofn.lpstrTitle = title;
  if (save.DoModal() == IDOK)
    model_.OutputChosen(save.GetPathName());
  else
    model_.UpdateConvertButton();
}

void CKivConvertDlg::OnBrowseCover() {
  UpdateData(true);
  CZelvoTavikOptions* options = model_.Options();
  // The cover, merge document and attachment dialogs start in the folder of the options' FileName,
  // or in an empty folder without options; cancelling them changes nothing.
  CString folder = options ? FolderOf(options->FileName) : CString();
  CFileDialog open(true, nullptr, L"", OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, model_.CoverFilter(), m_hWnd);
  open.m_ofn.lpstrInitialDir = folder;
  CString title = model_.CoverTitle();
  open.m_ofn.lpstrTitle = title;
  if (open.DoModal() == IDOK) model_.CoverChosen(open.GetPathName());
}

void CKivConvertDlg::OnBrowseMergeDocument() {
  UpdateData(true);
  CZelvoTavikOptions* options = model_.Options();
  CString folder = options ? FolderOf(options->FileName) : CString();
  CFileDialog open(true, nullptr, L"", OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, model_.MergeDocumentFilter(), m_hWnd);
  open.m_ofn.lpstrInitialDir = folder;
  CString title = Text(kIdsMergeTitle);
  open.m_ofn.lpstrTitle = title;
  if (open.DoModal() == IDOK) model_.MergeDocumentChosen(open.GetPathName());
}

void CKivConvertDlg::OnBrowseAttachments() {
  UpdateData(true);
  CZelvoTavikOptions* options = model_.Options();
  CString folder = options ? FolderOf(options->FileName) : CString();
  CString filter = Text(kIdsAllFiles) + L"(*.*)|*.*||";
  // Several files may be picked, and GetPathNames hands them all to the model.
  CFileDialog open(true, nullptr, L"", OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, filter, m_hWnd);
  open.m_ofn.lpstrInitialDir = folder;
  CString title = Text(kIdsAttachmentsTitle);
  open.m_ofn.lpstrTitle = title;
  if (open.DoModal() == IDOK) model_.AttachmentsChosen(open.GetPathNames());
}

void CKivConvertDlg::OnManageTemplates() {
  // The combo text is read into a writable buffer because EditTemplates takes wchar_t*; the same
  // buffer then goes to TemplatesEdited.
  wchar_t name[kTemplateChars] = {};
  GetDlgItemTextW(m_hWnd, 1039, name, kTemplateChars);
  // The wait cursor shows while the template editor runs, and the previous cursor is restored
  // afterwards.
  HCURSOR old = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  model_.Host()->EditTemplates(name, model_.IsPackaged() ? 1 : 0);
  SetCursor(old);
  model_.TemplatesEdited(name);
  RefreshControls();
}

void CKivConvertDlg::DropAt(POINT point, const wchar_t* path) {
  const struct {
    UINT id;
    DropTarget target;
  } targets[] = {{1004, DropTarget::Source},
                 {1008, DropTarget::Cover},
                 {1012, DropTarget::MergeDocument},
                 {1011, DropTarget::Attachments}};
  // Uses the first target whose window rectangle, mapped into page client coordinates, strictly
  // contains the point. A point on a border or outside every target drops nothing.
  for (const auto& target : targets) {
    RECT rect;
    ::GetWindowRect(GetDlgItem(target.id), &rect);
    MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&rect), 2);
    if (point.x > rect.left && point.x < rect.right && point.y > rect.top && point.y < rect.bottom) {
      // The controls are read into the model first, and refreshing_ is raised so the model's
      // writes to the edits do not start the change handlers.
      UpdateData(true);
      ++refreshing_;
      model_.DropFile(target.target, path);
      --refreshing_;
      return;
    }
  }
}

void CKivConvertDlg::OnDropFiles(HDROP drop) {
  POINT point;
  // DragQueryFileW with index 0xFFFFFFFF returns the number of files. With no point or no file,
  // nothing is dropped.
  if (DragQueryPoint(drop, &point) && DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) > 0) {
    // Only the first file counts; its full length decides the refusal.
    UINT length = DragQueryFileW(drop, 0, nullptr, 0);
    // The returned length excludes the terminator, so one more character is allocated and passed.
    std::vector<wchar_t> path(length + 1);
    DragQueryFileW(drop, 0, path.data(), length + 1);
    DropAt(point, path.data());
  }
  // DragFinish releases the drop handle on every path.
  DragFinish(drop);
}

BOOL CKivConvertDlg::OnEraseBkgnd(HDC dc) {
  SetBkMode(dc, TRANSPARENT);
  RECT client;
  GetClientRect(&client);
  FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  return FALSE;
}

INT_PTR CKivConvertDlg::OnMessage(UINT message, WPARAM wParam, LPARAM /*lParam*/) {
  switch (message) {
    case WM_DROPFILES:
      OnDropFiles(reinterpret_cast<HDROP>(wParam));
      return TRUE;
    case WM_ERASEBKGND:
      return OnEraseBkgnd(reinterpret_cast<HDC>(wParam));
    default:
      return FALSE;
  }
}

HBRUSH CKivConvertDlg::OnCtlColor(HDC dc, HWND child, UINT kind) {
  // A brush from PageCtlColor wins over the dialog's default.
  if (HBRUSH brush = PageCtlColor(dc, child, kind)) return brush;
  return CDialog::OnCtlColor(dc, child, kind);
}

// Returning true swallows the key, and false lets normal dispatch go on.
bool CKivConvertDlg::PreTranslateMessage(MSG* message) {
  if (message->message != WM_KEYDOWN) return false;
  HWND focus = GetFocus();
  UINT id = focus ? static_cast<UINT>(::GetDlgCtrlID(focus)) : 0;
  // The combo box's edit is a child of the combo box.
  HWND combo = GetDlgItem(1039);
  if (focus && ::GetParent(focus) == combo) id = 1039;
  switch (message->wParam) {
    case VK_RETURN:
      switch (id) {
        case 1039:
          // While the drop-down list is open, Enter goes on to the combo box.
          if (::SendMessageW(GetDlgItem(1039), CB_GETDROPPEDSTATE, 0, 0)) return false;
          [[fallthrough]];
        // Enter in an edit, the combo, the convert button or a format check box converts, but only
        // while the convert button is enabled; the key is swallowed either way.
        case 1004: case 1006: case 1008: case 1012: case 1011: case 1053: case 1081: case 1082:
          if (IsWindowEnabled(GetDlgItem(1053))) model_.OnConvert();
          return true;
        // Enter on a browse or template button opens its dialog directly.
        case 1005: OnBrowseSource(); return true;
        case 1007: OnBrowseOutput(); return true;
        case 1013: OnBrowseCover(); return true;
        case 1010: OnManageTemplates(); return true;
        case 1015: OnBrowseMergeDocument(); return true;
        case 1014: OnBrowseAttachments(); return true;
        // Enter anywhere else is swallowed with no action.
        default: return true;
      }
    case VK_ESCAPE:
      return true;
    case VK_F1: {
      // Opens the help file in the program folder at the page's context, then at the default
      // context if that fails. The F1 key still passes on.
      CString help = model_.ProgramFolder() + L"HELP\\ZelTavikHelp.chm";
      if (!UiSeams()->OpenHelp(nullptr, help, kHtmlHelpContext, kHelpContextPage))
        UiSeams()->OpenHelp(nullptr, help, kHtmlHelpContext, kHelpContextDefault);
      return false;
    }
    default:
      return false;
  }
}
