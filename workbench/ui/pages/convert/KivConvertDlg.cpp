/*
 * Window half of the convert page: it owns a CConvertPageModel and answers that model's
 * IConvertView calls. DoDataExchange moves values between the controls and the model's fields.
 * Edit notifications, button clicks, browse dialogs and drops become model calls. The refreshing_
 * counter marks the dialog's own control writes, so the EN_CHANGE they raise does not call back
 * into the model. With no host given, the dialog creates and owns a CAppPageHost, and with no
 * probe it uses its own default probe.
 */
#include "KivConvertDlg.h"

#include "ConvertPageRes.h"
#include "InputPagesRes.h"
#include "PictureRes.h"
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

using namespace pageui;

// A test can pass its own host and probe; passing null for either uses the dialog's own.
CKivConvertDlg::CKivConvertDlg(IPageHost* host, IFileProbe* probe)
    : CKivPageDlg(IDD_CONVERT_PAGE, IDH_CONVERT_PAGE,
                  {IDC_CONVERT_SUBMIT,
                   {IDC_CONVERT_SOURCE, IDC_CONVERT_OUTPUT, IDC_CONVERT_TEMPLATE, IDC_CONVERT_COVER,
                    IDC_CONVERT_MERGE_DOC, IDC_CONVERT_ATTACHMENTS, IDC_CONVERT_LUM, IDC_CONVERT_LUMX,
                    IDC_CONVERT_SUBMIT},
                   {IDC_CONVERT_BROWSE_SOURCE, IDC_CONVERT_BROWSE_OUTPUT, IDC_CONVERT_BROWSE_COVER,
                    IDC_CONVERT_MANAGE_TEMPLATES, IDC_CONVERT_BROWSE_MERGE_DOC, IDC_CONVERT_BROWSE_ATTACHMENTS}}),
      appHost_(host ? nullptr : new CAppPageHost),
      model_(host ? host : appHost_.get(), probe ? probe : &defaultProbe_, this) {}

CKivConvertDlg::~CKivConvertDlg() = default;

void CKivConvertDlg::DoDataExchange(CDataExchange* exchange) {
  DdxEdit(exchange, IDC_CONVERT_SOURCE, model_.m_source, 255);
  DdxEdit(exchange, IDC_CONVERT_OUTPUT, model_.m_output, 255);
  DdxEdit(exchange, IDC_CONVERT_COVER, model_.m_cover);
  DDX_CBString(exchange, IDC_CONVERT_TEMPLATE, model_.m_templateName);
  DDX_Check(exchange, IDC_CONVERT_LUM, model_.m_lumOutput);
  DDX_Check(exchange, IDC_CONVERT_LUMX, model_.m_lumxOutput);
  DdxEdit(exchange, IDC_CONVERT_MERGE_DOC, model_.m_mergeDocument);
  DdxEdit(exchange, IDC_CONVERT_ATTACHMENTS, model_.m_attachmentText);
}

// Raising refreshing_ makes OnCommand ignore the EN_CHANGE that writing the edits raises.
void CKivConvertDlg::RefreshControls() {
  ++refreshing_;
  UpdateData(false);
  --refreshing_;
}

BOOL CKivConvertDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  ::SetFocus(GetDlgItem(IDC_CONVERT_SOURCE));
  FitToDpi();
  BindControls({{&source_, IDC_CONVERT_BROWSE_SOURCE}, {&output_, IDC_CONVERT_BROWSE_OUTPUT},
                {&templates_, IDC_CONVERT_MANAGE_TEMPLATES}, {&cover_, IDC_CONVERT_BROWSE_COVER},
                {&mergeDocument_, IDC_CONVERT_BROWSE_MERGE_DOC}, {&attachments_, IDC_CONVERT_BROWSE_ATTACHMENTS},
                {&convert_, IDC_CONVERT_SUBMIT}, {&advanced_, IDC_CONVERT_ADVANCED}});
  // Applies the toggle's starting state before the buttons get their pictures.
  OnAdvancedToggle();
  convert_.EnableButton(FALSE);
  // Pulls the controls' starting values into the model before Initialise chooses the format.
  UpdateData(true);
  DragAcceptFiles(m_hWnd, TRUE);
  // Takes the lists and settings and chooses the output format.
  model_.Initialise();
  // Initialise chose the format: pinned to the packaged one, boxes hidden.
  if (model_.FormatPinned()) {
    ShowControl(IDC_CONVERT_LUMX, false);
    ShowControl(IDC_CONVERT_LUM, false);
  }
  // Filled after Initialise, because the list depends on the chosen format and the stored template
  // option.
  model_.FillTemplateList();
  source_.SetBitmaps(IDB_BUTTON_ADD_NORMAL, IDB_BUTTON_ADD_HOVER, IDB_BUTTON_ADD_PRESSED, 0);
  output_.SetBitmaps(IDB_BUTTON_SAVE_AS_NORMAL, IDB_BUTTON_SAVE_AS_HOVER, IDB_BUTTON_SAVE_AS_PRESSED, 0);
  templates_.SetBitmaps(IDB_BUTTON_TEMPLATES_NORMAL, IDB_BUTTON_TEMPLATES_HOVER, IDB_BUTTON_TEMPLATES_PRESSED, 0);
  ShowCoverPictures(cover_, model_.IsPackaged());
  mergeDocument_.SetBitmaps(IDB_BUTTON_CHOOSE_NORMAL, IDB_BUTTON_CHOOSE_HOVER, IDB_BUTTON_CHOOSE_PRESSED, 0);
  attachments_.SetBitmaps(IDB_BUTTON_ATTACH_NORMAL, IDB_BUTTON_ATTACH_HOVER, IDB_BUTTON_ATTACH_PRESSED, 0);
  convert_.SetBitmaps(IDB_PRIMARY_CONVERT_NORMAL, IDB_PRIMARY_CONVERT_HOVER, IDB_PRIMARY_CONVERT_PRESSED, IDB_PRIMARY_CONVERT_DISABLED);
  advanced_.SetBitmaps(IDB_TOGGLE_LESS, IDB_TOGGLE_LESS, IDB_TOGGLE_MORE, IDB_TOGGLE_MORE);
  if (model_.IsPackaged()) HideAttachmentRow();
  ShowControl(IDC_CONVERT_ADVANCED, false);
  ShowControl(IDC_CONVERT_MERGE_DOC_LABEL, false);
  ShowControl(IDC_CONVERT_ATTACHMENTS_LABEL, false);
  // Clears the command-line flag so that later checks from the window treat the source normally.
  model_.m_commandLineRun = 0;
  RefreshControls();
  ShrinkToLayout();
  return TRUE;
}

BOOL CKivConvertDlg::OnEraseBackground(HDC dc) {
  // The convert page lies on white, its texts drawn over it.
  SetBkMode(dc, TRANSPARENT);
  // PaintBackground fills the page white; the transparent mode lets texts drawn later keep that
  // background.
  return PaintBackground(m_hWnd, dc, RGB(255, 255, 255));
}

void CKivConvertDlg::ShowPage(int show) { ShowPageFocusing(show, IDC_CONVERT_SOURCE); }

int CKivConvertDlg::CollectAttachments(int checkDuplicates) {
  // UpdateData(true) pulls the typed list in, and RefreshControls writes the rebuilt list back.
  UpdateData(true);
  int result = model_.CollectAttachments(checkDuplicates);
  RefreshControls();
  return result;
}

int CKivConvertDlg::CheckInputs(int quiet) {
  UpdateData(true);
  return model_.CheckInputs(quiet);
}

void CKivConvertDlg::SetConvertEnabled(bool enabled) {
  convert_.EnableButton(enabled ? TRUE : FALSE);
  ::RedrawWindow(convert_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void CKivConvertDlg::SetCoverImages(int packaged) { ShowCoverPictures(cover_, packaged != 0); }

void CKivConvertDlg::HideAttachmentRow() {
  // Leaves the row untouched while the toggle is set.
  if (advanced_.GetToggle()) return;
  ShowControl(IDC_CONVERT_BROWSE_ATTACHMENTS, false);
  ShowControl(IDC_CONVERT_ATTACHMENTS, false);
}

void CKivConvertDlg::OnAdvancedToggle() {
  // Does nothing while the toggle reads zero.
  if (!advanced_.GetToggle()) return;
  for (UINT id : {1014u, 1015u, 1011u, 1012u}) ShowControl(id, false);
}

void CKivConvertDlg::ClickAdvancedToggle() {
  advanced_.SetToggle(advanced_.GetToggle() ? 0 : 1);
  OnAdvancedToggle();
}

void CKivConvertDlg::ShowTemplates(int selected) {
  ShowTemplateNames(IDC_CONVERT_TEMPLATE, model_.m_templateNames, selected);
}

bool CKivConvertDlg::OnCommand(WPARAM wParam, LPARAM /*lParam*/) {
  UINT id = LOWORD(wParam), code = HIWORD(wParam);
  if (code == EN_CHANGE) {
    // Notifications raised during the dialog's own writes are consumed without action. Each case
    // below raises refreshing_ so that the model's RefreshControls does not re-enter here.
    if (refreshing_) return true;
    switch (id) {
      case IDC_CONVERT_SOURCE:
        ++refreshing_;
        model_.OnSourceChanged();
        --refreshing_;
        return true;
      case IDC_CONVERT_OUTPUT:
        // An output edit only pulls the text and recomputes the Convert button.
        ++refreshing_;
        UpdateData(true);
        model_.UpdateConvertButton();
        --refreshing_;
        return true;
      case IDC_CONVERT_ATTACHMENTS:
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
    case IDC_CONVERT_BROWSE_SOURCE: OnBrowseSource(); return true;
    case IDC_CONVERT_ADVANCED: OnAdvancedToggle(); return true;
    case IDC_CONVERT_BROWSE_COVER: OnBrowseCover(); return true;
    case IDC_CONVERT_BROWSE_MERGE_DOC: OnBrowseMergeDocument(); return true;
    case IDC_CONVERT_BROWSE_ATTACHMENTS: OnBrowseAttachments(); return true;
    case IDC_CONVERT_MANAGE_TEMPLATES: OnManageTemplates(); return true;
    case IDC_CONVERT_BROWSE_OUTPUT: OnBrowseOutput(); return true;
    case IDC_CONVERT_SUBMIT: model_.OnConvert(); return true;
    case IDC_CONVERT_LUM: model_.OnLumOutput(); return true;
    case IDC_CONVERT_LUMX: model_.OnLumxOutput(); return true;
    default: return false;
  }
}

void CKivConvertDlg::OnBrowseSource() {
  UpdateData(true);
  CFileDialog open(true, nullptr, L"", OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, model_.SourceFilter(), m_hWnd);
  CZelvoTavikOptions* options = model_.Options();
  // Without options, the dialog opens in its default folder.
  if (options) open.m_ofn.lpstrInitialDir = options->Directory;
  // The title is kept in a local CString because lpstrTitle only points to it and must stay valid
  // through DoModal.
  CString title = Text(IDS_CHOOSE_SOURCE_TITLE);
  open.m_ofn.lpstrTitle = title;
  if (open.DoModal() == IDOK) model_.SourceChosen(open.GetPathName());
  else model_.UpdateConvertButton();
}

void CKivConvertDlg::OnBrowseOutput() {
  UpdateData(true);
  bool packaged = model_.IsPackaged();
  // The default extension and the initial name both follow the current format.
  CFileDialog save(false, packaged ? L"*.lumx" : L"*.lum", model_.OutputDialogName(), OFN_HIDEREADONLY,
                   model_.OutputFilter(), m_hWnd);
  CString title = Text(packaged ? IDS_SAVE_LUMX_TITLE : IDS_SAVE_LUM_TITLE);
  save.m_ofn.lpstrTitle = title;
  if (save.DoModal() == IDOK)
    model_.OutputChosen(save.GetPathName());
  else
    model_.UpdateConvertButton();
}

void CKivConvertDlg::OnBrowseCover() {
  UpdateData(true);
  CZelvoTavikOptions* options = model_.Options();
  // The cover, merge-document and attachment dialogs start in the folder of the remembered file
  // name.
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
  CString title = Text(IDS_MERGE_DOCUMENT);
  open.m_ofn.lpstrTitle = title;
  if (open.DoModal() == IDOK) model_.MergeDocumentChosen(open.GetPathName());
}

void CKivConvertDlg::OnBrowseAttachments() {
  UpdateData(true);
  CZelvoTavikOptions* options = model_.Options();
  CString folder = options ? FolderOf(options->FileName) : CString();
  CString filter = Text(IDS_ALL_FILES) + L"(*.*)|*.*||";
  CFileDialog open(true, nullptr, L"", OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, filter, m_hWnd);
  open.m_ofn.lpstrInitialDir = folder;
  CString title = Text(IDS_ATTACHMENTS_TITLE);
  open.m_ofn.lpstrTitle = title;
  if (open.DoModal() == IDOK) model_.AttachmentsChosen(open.GetPathNames());
}

void CKivConvertDlg::OnManageTemplates() {
  // EditTemplates returns the name to select, and the model rebuilds its list around that name.
  model_.TemplatesEdited(EditTemplates(model_.Host(), IDC_CONVERT_TEMPLATE, model_.IsPackaged() ? 1 : 0));
  RefreshControls();
}

// Tests the drop point against each target control in turn; the first control that contains it
// gets the file. Points on a border or outside all four controls are ignored.
void CKivConvertDlg::DropAt(POINT point, const wchar_t* path) {
  const struct {
    UINT id;
    DropTarget target;
  } targets[] = {{IDC_CONVERT_SOURCE, DropTarget::Source},
                 {IDC_CONVERT_COVER, DropTarget::Cover},
                 {IDC_CONVERT_MERGE_DOC, DropTarget::MergeDocument},
                 {IDC_CONVERT_ATTACHMENTS, DropTarget::Attachments}};
  for (const auto& target : targets) {
    RECT rect;
    ::GetWindowRect(GetDlgItem(target.id), &rect);
    // Converts the RECT, taken as two POINTs, from screen coordinates to the dialog's client
    // coordinates, the space the drop point is compared in.
    MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&rect), 2);
    if (point.x > rect.left && point.x < rect.right && point.y > rect.top && point.y < rect.bottom) {
      UpdateData(true);
      // Guards the model's refreshes so their EN_CHANGE notifications do not repeat the drop's
      // work.
      ++refreshing_;
      model_.DropFile(target.target, path);
      --refreshing_;
      return;
    }
  }
}
