/*
 * Binds a CMeldPageModel to the merge page's controls, list, buttons and drag-and-drop. Most
 * handlers follow one order: copy the list's selection into the model (ReadSelection) and often
 * the edit fields (UpdateData(true)), let the model decide, then repaint with ShowRows,
 * UpdateButtons, UpdateMergeDocumentState and RefreshControls. The refreshing_ counter is raised
 * while the page writes its own controls, so OnCommand and OnNotify ignore the change notices
 * those writes cause. Rows are moved by a mouse-captured drag that ends in DropDraggedRow. Files
 * dropped from outside go to whichever of four controls holds the drop point.
 */
#include "KivMeldDlg.h"

#include "InputPagesRes.h"
#include "MergePageRes.h"
#include "PictureRes.h"
#include "PageText.h"

#include <vector>

#include "FileDialog.h"
#include "PageHost.h"
#include "Layout.h"
#include "PageColour.h"
#include "ResourceHandle.h"
#include "PathTests.h"
#include "UiSeams.h"

namespace {

using namespace pageui;
// Capacity in characters of the add dialog's multi-selection answer; the vector in OnAddSources is
// zero-filled to this size, so SelectedPaths always finds terminators.
constexpr int kAddBufferChars = 20800;
// Heap-allocated in OnBrowseAttachments with nothrow, so a failed allocation is reported instead
// of throwing.
constexpr int kAttachmentBufferChars = 65536;

// The paths of a multiple-selection answer: a folder and names, or one path.
std::vector<CString> SelectedPaths(const wchar_t* buffer) {
  // The buffer holds null-terminated strings and ends with an empty one. For
  // "C:\docs\0a.pdf\0b.pdf\0\0" the result is C:\docs\a.pdf and C:\docs\b.pdf.
  std::vector<CString> paths;
  CString first = buffer;
  // name points just past the first string's terminator; an empty string there means the dialog
  // returned one full path.
  const wchar_t* name = buffer + first.GetLength() + 1;
  if (!*name) {
    // An all-empty buffer (buffer[1] is also zero in the zero-filled buffers used here) yields no
    // paths.
    if (!first.IsEmpty()) paths.push_back(first);
    return paths;
  }
  CString folder = first;
  // A folder that already ends in a backslash, such as a drive root "C:\", gets no second one.
  if (folder.GetLength() > 0 && folder.GetAt(folder.GetLength() - 1) != L'\\') folder += L"\\";
  for (; *name; name += lstrlenW(name) + 1) paths.push_back(folder + name);
  return paths;
}

}  // namespace

// Members start in declaration order (appHost_, defaultTemplates_, defaultProbe_, model_), so
// appHost_ is already created when the later members take appHost_.get() as their host.
CKivMeldDlg::CKivMeldDlg(IPageHost* host, IMeldTemplates* templates, IFileProbe* probe)
    : CKivPageDlg(IDD_MERGE_PAGE, IDH_MERGE_PAGE,
                  {IDC_MERGE_SUBMIT,
                   {IDC_MERGE_OUTPUT, IDC_MERGE_TYPE, IDC_MERGE_COVER, IDC_MERGE_MERGE_DOC, IDC_MERGE_ATTACHMENTS,
                    IDC_MERGE_SUBMIT},
                   {IDC_MERGE_ADD, IDC_MERGE_REMOVE, IDC_MERGE_REMOVE_ALL, IDC_MERGE_BROWSE_OUTPUT,
                    IDC_MERGE_BROWSE_COVER, IDC_MERGE_MANAGE_TEMPLATES, IDC_MERGE_BROWSE_MERGE_DOC,
                    IDC_MERGE_BROWSE_ATTACHMENTS}}),
      appHost_(host ? nullptr : new CAppPageHost),
      defaultTemplates_(host ? host : appHost_.get()),
      model_(host ? host : appHost_.get(), templates ? templates : &defaultTemplates_,
             probe ? probe : &defaultProbe_) {
  // Makes the same choice as model_'s initializer, so the list's template choices and the model
  // read from one lister.
  IMeldTemplates* lister = templates ? templates : &defaultTemplates_;
  list_.SetTemplateLister([lister](int type, CStringArray& names) { lister->ListTemplatesOfType(type, names); });
  // Cell edits in the list go straight into the model's row; a row index outside the model's rows
  // is ignored.
  list_.SetCellChanged([this](int row, int column, const CString& text) {
    if (row >= 0 && row < static_cast<int>(model_.rows.size())) model_.rows[static_cast<size_t>(row)].cells[column] = text;
  });
}

CKivMeldDlg::~CKivMeldDlg() = default;

// UpdateData(true) copies these four fields into the model and UpdateData(false) writes them back;
// the output path is limited to 255 characters.
void CKivMeldDlg::DoDataExchange(CDataExchange* exchange) {
  DdxEdit(exchange, IDC_MERGE_OUTPUT, model_.output, 255);
  DdxEdit(exchange, IDC_MERGE_COVER, model_.cover);
  DdxEdit(exchange, IDC_MERGE_MERGE_DOC, model_.mergeDocument);
  DdxEdit(exchange, IDC_MERGE_ATTACHMENTS, model_.attachmentText);
}

// refreshing_ is a counter, not a flag, so a guarded write nested inside another guarded section
// leaves the guard up until the outermost one ends.
void CKivMeldDlg::RefreshControls() {
  ++refreshing_;
  UpdateData(false);
  --refreshing_;
}

// LoadAppData runs before the type combo is filled, because the model supplies its items.
BOOL CKivMeldDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  model_.LoadAppData();
  // The list must be subclassed before InitListColumns asks it for its width.
  list_.SubclassDlgItem(IDC_MERGE_LIST, m_hWnd);
  HWND types = GetDlgItem(IDC_MERGE_TYPE);
  for (const CString& item : model_.TypeItems())
    ::SendMessageW(types, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.GetString()));
  ::SendMessageW(types, CB_SETCURSEL, 0, 0);
  // Scaling happens before InitListColumns, so the column widths come from the scaled list width.
  FitToDpi();
  InitListColumns();
  BindControls({{&add_, IDC_MERGE_ADD}, {&remove_, IDC_MERGE_REMOVE}, {&clear_, IDC_MERGE_REMOVE_ALL},
                {&templates_, IDC_MERGE_MANAGE_TEMPLATES}, {&output_, IDC_MERGE_BROWSE_OUTPUT},
                {&cover_, IDC_MERGE_BROWSE_COVER}, {&mergeDocument_, IDC_MERGE_BROWSE_MERGE_DOC},
                {&attachments_, IDC_MERGE_BROWSE_ATTACHMENTS}, {&up_, IDC_MERGE_MOVE_UP}, {&down_, IDC_MERGE_MOVE_DOWN},
                {&submit_, IDC_MERGE_SUBMIT}, {&advanced_, IDC_MERGE_ADVANCED}});
  UpdateButtons();
  SelectTypeItem();
  DragAcceptFiles(m_hWnd, TRUE);
  add_.SetBitmaps(IDB_BUTTON_ADD_NORMAL, IDB_BUTTON_ADD_HOVER, IDB_BUTTON_ADD_PRESSED, 0);
  remove_.SetBitmaps(IDB_BUTTON_REMOVE_NORMAL, IDB_BUTTON_REMOVE_HOVER, IDB_BUTTON_REMOVE_PRESSED, IDB_BUTTON_REMOVE_DISABLED);
  clear_.SetBitmaps(IDB_BUTTON_CLEAR_NORMAL, IDB_BUTTON_CLEAR_HOVER, IDB_BUTTON_CLEAR_PRESSED, IDB_BUTTON_CLEAR_DISABLED);
  templates_.SetBitmaps(IDB_BUTTON_TEMPLATES_NORMAL, IDB_BUTTON_TEMPLATES_HOVER, IDB_BUTTON_TEMPLATES_PRESSED, IDB_BUTTON_TEMPLATES_DISABLED);
  output_.SetBitmaps(IDB_BUTTON_SAVE_AS_NORMAL, IDB_BUTTON_SAVE_AS_HOVER, IDB_BUTTON_SAVE_AS_PRESSED, 0);
  SetCoverImages();
  mergeDocument_.SetBitmaps(IDB_BUTTON_CHOOSE_NORMAL, IDB_BUTTON_CHOOSE_HOVER, IDB_BUTTON_CHOOSE_PRESSED, IDB_BUTTON_CHOOSE_DISABLED);
  attachments_.SetBitmaps(IDB_BUTTON_ATTACH_NORMAL, IDB_BUTTON_ATTACH_HOVER, IDB_BUTTON_ATTACH_PRESSED, 0);
  up_.SetBitmaps(IDB_ARROW_UP_NORMAL, IDB_ARROW_UP_HOVER, IDB_ARROW_UP_PRESSED, IDB_ARROW_UP_DISABLED);
  down_.SetBitmaps(IDB_ARROW_DOWN_NORMAL, IDB_ARROW_DOWN_HOVER, IDB_ARROW_DOWN_PRESSED, IDB_ARROW_DOWN_DISABLED);
  submit_.SetBitmaps(IDB_PRIMARY_MERGE_NORMAL, IDB_PRIMARY_MERGE_HOVER, IDB_PRIMARY_MERGE_PRESSED, IDB_PRIMARY_MERGE_DISABLED);
  advanced_.SetBitmaps(IDB_TOGGLE_LESS, IDB_TOGGLE_LESS, IDB_TOGGLE_MORE, IDB_TOGGLE_MORE);
  // With the toggle at 1, OnAdvancedToggle hides the advanced rows, so the page opens collapsed.
  advanced_.SetToggle(1);
  OnAdvancedToggle();
  if (model_.outputType > 1) HideAttachmentRow();
  list_.SetOutputType(model_.outputType);
  RefreshControls();
  // Runs after every show and hide above, so the final layout matches the visible rows.
  ShrinkToLayout();
  // FALSE tells the dialog manager not to move focus to its first control.
  return FALSE;
}

void CKivMeldDlg::InitListColumns() {
  int width = list_.GetWindowWidth();
  // The fractions 7/15, 26/105, 1/7 and 1/7 add up to the whole width. For a 420-pixel list the
  // columns are 196, 104, 59 and 59 pixels, 418 in all, because of the two -1 terms.
  list_.SetUpGrid(LVS_EX_UNDERLINEHOT, {{IDS_FILE_NAME, width * 7 / 15},
                                        {IDS_TEMPLATE_HEADING, width * 26 / 105},
                                        {IDS_FIRST_PAGE, width / 7 - 1},
                                        {IDS_LAST_PAGE, width / 7 - 1}});
  list_.SetRowHeight(16);
}

// Showing the page puts focus on the Add button.
void CKivMeldDlg::ShowPage(int show) { ShowPageFocusing(show, IDC_MERGE_ADD); }

void CKivMeldDlg::UpdateButtons() {
  const MeldFlags& f = model_.flags;
  // Each button is enabled only when its model flag is exactly 1; Submit follows SubmitEnabled.
  EnableButtons({{&up_, f.up == 1},
                 {&add_, f.add == 1},
                 {&remove_, f.remove == 1},
                 {&clear_, f.clear == 1},
                 {&down_, f.down == 1},
                 {&submit_, f.SubmitEnabled()}});
}

void CKivMeldDlg::UpdateMergeDocumentState() {
  // The merge-document edit and its browse button are enabled or disabled together from one model
  // decision.
  bool enabled = !model_.MergeDocumentDisabled();
  ::EnableWindow(GetDlgItem(IDC_MERGE_MERGE_DOC), enabled);
  mergeDocument_.EnableButton(enabled ? TRUE : FALSE);
}

void CKivMeldDlg::ShowRows() {
  // The guard keeps the LVN_ITEMCHANGED notices raised while the list is refilled from calling
  // UpdateMergeDocumentState once per row.
  ++refreshing_;
  list_.ShowRows(model_);
  --refreshing_;
}

// Every output type other than 1 gets the second set of cover pictures.
void CKivMeldDlg::SetCoverImages() { ShowCoverPictures(cover_, model_.outputType != 1); }

void CKivMeldDlg::SelectTypeItem() {
  // Matches the refreshing_ test in OnCommand's CBN_SELCHANGE branch, so this selection never runs
  // OnOutputTypeChanged.
  ++refreshing_;
  ::SendMessageW(GetDlgItem(IDC_MERGE_TYPE), CB_SETCURSEL, static_cast<WPARAM>(model_.TypeItem()), 0);
  --refreshing_;
}

void CKivMeldDlg::HideAdvancedRows() {
  // Hides six controls by raw ID; three of the same IDs are drop targets in OnDropFiles.
  for (UINT id : {1032u, 1033u, 1034u, 1029u, 1030u, 1031u}) ShowControl(id, false);
}

void CKivMeldDlg::ShowCoverRow() {
  ShowControl(IDC_MERGE_BROWSE_COVER, true);
  ShowControl(IDC_MERGE_COVER, true);
}

void CKivMeldDlg::HideAttachmentRow() {
  // Does nothing while the advanced toggle is nonzero, the state in which OnAdvancedToggle has
  // already hidden the advanced rows.
  if (advanced_.GetToggle()) return;
  ShowControl(IDC_MERGE_BROWSE_ATTACHMENTS, false);
  ShowControl(IDC_MERGE_ATTACHMENTS, false);
}

// Fields and list selection are read in first, so the model checks what the user currently sees.
int CKivMeldDlg::CheckInputs(int quiet) {
  UpdateData(true);
  ReadSelection();
  int ok = model_.CheckInputs(quiet);
  // When the fault lies in a row's page range, focus moves to the list and the rows are redrawn so
  // the faulty row shows.
  if (!ok && model_.RangeFaultRow() >= 0) {
    ::SetFocus(list_);
    ShowRows();
  }
  // Writes back any field the model changed while checking.
  RefreshControls();
  return ok;
}

// Same order as CheckInputs: read the fields, let the model build the job, then write back what it
// changed.
void CKivMeldDlg::BuildJobDescription(CLumJob** lumJobs, CPsJob** psJobs, CPageMerge** merges,
                                      CAttachmentFile** attachments, CJobSourceItem** sourceItems, int makeCover) {
  UpdateData(true);
  model_.BuildJobDescription(lumJobs, psJobs, merges, attachments, sourceItems, makeCover);
  RefreshControls();
}

void CKivMeldDlg::OnSubmit() {
  UpdateData(true);
  ReadSelection();
  // Attachments are kept only for output type 1; for any other type they are dropped from both the
  // field and the list before submitting.
  if (model_.outputType != 1) {
    model_.attachmentText.Empty();
    model_.attachments.RemoveAll();
    RefreshControls();
  }
  int queued = model_.Submit();
  // Submit returns zero when nothing was queued; a page-range fault then moves focus to the list.
  if (!queued && model_.RangeFaultRow() >= 0) ::SetFocus(list_);
  ShowRows();
  UpdateButtons();
  UpdateMergeDocumentState();
  RefreshControls();
}

void CKivMeldDlg::FillFromJob(CLumJob* lumJobs, CPsJob* psJobs, CPageMerge* merges, CAttachmentFile* attachments) {
  UpdateData(true);
  model_.FillFromJob(lumJobs, psJobs, merges, attachments);
  // The list learns the loaded output type before ShowRows, so the rows are drawn for that type.
  list_.SetOutputType(model_.outputType);
  ShowRows();
  SetCoverImages();
  UpdateMergeDocumentState();
  UpdateButtons();
  // A loaded cover, merge document or attachment list would stay hidden while the cover row is
  // hidden, so the toggle is flipped and the rows are shown.
  if ((!model_.cover.IsEmpty() || !model_.mergeDocument.IsEmpty() || !model_.attachmentText.IsEmpty()) &&
      !::IsWindowVisible(GetDlgItem(IDC_MERGE_BROWSE_COVER))) {
    advanced_.SetToggle(advanced_.GetToggle() ? 0 : 1);
    OnAdvancedToggle();
    ShowCoverRow();
    ::SendMessageW(advanced_, WM_MOUSEMOVE, 0, 0);
  }
  RefreshControls();
  // Done last so the combo shows the output type the job loaded.
  SelectTypeItem();
}

void CKivMeldDlg::OnAdvancedToggle() {
  // A nonzero toggle hides the advanced rows; zero shows only the cover row.
  if (advanced_.GetToggle())
    HideAdvancedRows();
  else
    ShowCoverRow();
}

void CKivMeldDlg::OnAddSources() {
  CString filter = model_.AddFilter();
  // Zero-filled so the multi-selection answer always ends in terminators.
  std::vector<wchar_t> files(kAddBufferChars, 0);
  CZelvoTavikOptions* options = model_.Options();
  // A cancelled dialog returns here without touching the model.
  if (!OpenFiles(filter, model_.AddTitle(), options ? options->Directory : nullptr, files.data(), kAddBufferChars,
                 OFN_ENABLESIZING | OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_ALLOWMULTISELECT | OFN_HIDEREADONLY))
    return;
  ReadSelection();
  size_t before = model_.rows.size();
  model_.AddSources(SelectedPaths(files.data()));
  // If the model added no rows, nothing is repainted and focus stays where it was.
  if (model_.rows.size() == before) return;
  ShowRows();
  list_.SetFocus();
  UpdateButtons();
  UpdateMergeDocumentState();
  ::SendMessageW(list_, LVM_ENSUREVISIBLE, static_cast<WPARAM>(model_.rows.size() - 1), FALSE);
}

void CKivMeldDlg::OnRemoveSources() {
  // Clears the dialog's default-button ID while the list takes focus, and sets it back to this
  // action's own button at the end.
  SetDefaultButton(-1);
  list_.SetFocus();
  ReadSelection();
  // Without a selection the model and list stay as they are, but the default button is still
  // restored.
  if (model_.AnySelected()) {
    model_.RemoveSelected();
    ShowRows();
    UpdateButtons();
    UpdateMergeDocumentState();
  }
  SetDefaultButton(IDC_MERGE_REMOVE);
}

void CKivMeldDlg::OnClearSources() {
  model_.Clear();
  ShowRows();
  UpdateButtons();
  UpdateMergeDocumentState();
}

// d is -1 for up and +1 for down. The page is repainted only when the model reports that rows
// moved, and the first selected row is then scrolled into view.
void CKivMeldDlg::MoveSelectedRow(int d) {
  SetDefaultButton(-1);
  list_.SetFocus();
  ReadSelection();
  if (model_.MoveSelected(d)) {
    ShowRows();
    UpdateButtons();
    ::SendMessageW(list_, LVM_ENSUREVISIBLE, static_cast<WPARAM>(model_.FirstSelected()), FALSE);
    UpdateMergeDocumentState();
  }
  SetDefaultButton(d < 0 ? IDC_MERGE_MOVE_UP : IDC_MERGE_MOVE_DOWN);
}

// The name given to the template editor comes from the selected row's template cell (column 1), or
// the default template name when the list is empty. With rows but none selected it stays empty.
void CKivMeldDlg::OnManageTemplates() {
  SetDefaultButton(-1);
  list_.SetFocus();
  ReadSelection();
  model_.RebuildTemplates();
  int row = model_.FirstSelected();
  // lstrcpynW cuts longer names to kTemplateChars - 1 characters and always adds a terminator.
  wchar_t name[kTemplateChars] = {};
  if (!model_.rows.empty()) {
    if (row >= 0) lstrcpynW(name, model_.rows[static_cast<size_t>(row)].cells[1], kTemplateChars);
  } else {
    lstrcpynW(name, model_.DefaultTemplateName(), kTemplateChars);
  }
  // The editor may rewrite name; its second argument is 1 for the packaged types (above 1).
  model_.Templates()->EditLumxTemplates(name, model_.outputType > 1 ? 1 : 0, model_.outputType);
  // Only a selected row takes the edited name, both in the model and in the list's cell.
  if (row >= 0) {
    model_.TemplatesEdited(row, name);
    list_.SetItemText(row, 1, name);
  }
  UpdateButtons();
  SetDefaultButton(IDC_MERGE_MANAGE_TEMPLATES);
}

void CKivMeldDlg::OnBrowseOutput() {
  UpdateData(true);
  // The save dialog's default extension follows the type: .lumx above type 1, .lum otherwise.
  bool packaged = model_.outputType > 1;
  CFileDialog save(false, packaged ? L"*.lumx" : L"*.lum", model_.OutputDialogName(), OFN_HIDEREADONLY,
                   model_.OutputFilter(), m_hWnd);
  // The title is kept in a local variable so the pointer stored in m_ofn stays valid through
  // DoModal.
  CString title = model_.OutputTitle();
  save.m_ofn.lpstrTitle = title;
  if (save.DoModal() != IDOK) return;
  model_.OutputChosen(save.GetPathName());
  UpdateButtons();
  RefreshControls();
}

void CKivMeldDlg::OnBrowseCover() {
  UpdateData(true);
  CZelvoTavikOptions* options = model_.Options();
  // The cover dialog starts in the folder of the options' FileName, or in no folder when there are
  // no options.
  CString folder = options ? FolderOf(options->FileName) : CString();
  std::vector<wchar_t> file;
  if (!OpenOneFile(model_.CoverFilter(), model_.CoverTitle(), folder, file)) return;
  // A file that is not an image is refused and the cover field keeps its old value.
  if (!IsImageFile(file.data())) {
    model_.Refuse(file.data(), IDS_NOT_SUPPORTED);
    return;
  }
  model_.cover = file.data();
  RefreshControls();
}

void CKivMeldDlg::OnBrowseMergeDocument() {
  UpdateData(true);
  CZelvoTavikOptions* options = model_.Options();
  std::vector<wchar_t> file;
  // The merge-document dialog starts in the options' Directory instead.
  if (!OpenOneFile(model_.MergeDocumentFilter(), Text(IDS_MERGE_DOCUMENT), options ? options->Directory : nullptr, file))
    return;
  if (!model_.IsAcceptedMergeDocument(file.data())) {
    model_.Refuse(file.data(), IDS_NOT_SUPPORTED);
    return;
  }
  model_.mergeDocument = file.data();
  RefreshControls();
}

void CKivMeldDlg::OnBrowseAttachments() {
  UpdateData(true);
  CZelvoTavikOptions* options = model_.Options();
  CString folder = options ? FolderOf(options->FileName) : CString();
  // The trailing () zero-fills the buffer, so an answer shorter than the capacity is always
  // terminated.
  std::unique_ptr<wchar_t[]> buffer(new (std::nothrow) wchar_t[kAttachmentBufferChars]());
  if (!buffer) {
    model_.Refuse(nullptr, IDS_NO_MEMORY);
    return;
  }
  // The last character stays a terminator whatever the dialog writes.
  if (!OpenFiles(Text(IDS_ALL_FILES) + L"(*.*)|*.*||", Text(IDS_ATTACHMENTS_TITLE), folder, buffer.get(),
                 kAttachmentBufferChars - 1,
                 OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_ALLOWMULTISELECT | OFN_HIDEREADONLY))
    return;
  // Picks are added to the attachments already chosen, and the text joins them with " | ": picking
  // a and b with an empty field gives "a | b".
  for (const CString& path : SelectedPaths(buffer.get())) {
    // A path of MAX_PATH characters or more stops the loop and empties the text; attachments added
    // earlier in the same pick remain in the attachment list.
    if (path.GetLength() >= MAX_PATH) {
      model_.Refuse(nullptr, IDS_PATH_TOO_LONG);
      model_.attachmentText.Empty();
      break;
    }
    model_.attachments.Add(path);
    if (!model_.attachmentText.IsEmpty()) model_.attachmentText += L" | ";
    model_.attachmentText += path;
  }
  RefreshControls();
}

void CKivMeldDlg::OnOutputTypeChanged() {
  RefreshControls();
  // CB_GETCURSEL returns a negative value when nothing is selected, and the handler then stops.
  int item = static_cast<int>(::SendMessageW(GetDlgItem(IDC_MERGE_TYPE), CB_GETCURSEL, 0, 0));
  if (item < 0) return;
  model_.OutputTypeChosen(item);
  RefreshControls();
  // The list learns the new type before the selection is read and the rows are redrawn.
  list_.SetOutputType(model_.outputType);
  ReadSelection();
  ShowRows();
  UpdateMergeDocumentState();
  SetCoverImages();
}

void CKivMeldDlg::OnHeaderClick(int column) {
  // The selection is read first, so the model holds it when it acts on the column.
  ReadSelection();
  model_.HeaderClick(column);
  ShowRows();
  UpdateButtons();
}

void CKivMeldDlg::OnListClick() {
  ReadSelection();
  // A left click also reads the edit fields, so the model's flags are decided from current values.
  UpdateData(true);
  model_.ListClick(false);
  UpdateButtons();
}

void CKivMeldDlg::OnListRightClick() {
  ReadSelection();
  model_.ListClick(true);
  UpdateButtons();
  // A selection that touches the first or last row clears the default button before the menu
  // opens.
  if (model_.AnySelected() && (model_.rows.front().selected || model_.rows.back().selected)) SetDefaultButton(-1);
  const MeldFlags& f = model_.flags;
  // Menu items follow the same flags as the buttons, except Templates, which is always enabled.
  TrackListMenu(IDR_MERGE_MENU, {{IDM_MERGE_MOVE_UP, f.up != 0},
                                 {IDM_MERGE_MOVE_DOWN, f.down != 0},
                                 {IDM_MERGE_ADD, f.add != 0},
                                 {IDM_MERGE_REMOVE, f.remove != 0},
                                 {IDM_MERGE_CLEAR, f.clear != 0},
                                 {IDM_MERGE_TEMPLATES, true}});
}

int CKivMeldDlg::ApplyCommandLine(const wchar_t* text) {
  // A null text means the process's own command line.
  if (!text) text = GetCommandLineW();
  UpdateData(true);
  ReadSelection();
  int before = model_.outputType;
  // The result is 1 whether or not the model accepts the line; a refused line changes nothing on
  // screen.
  if (!model_.ApplyCommandLine(text)) return 1;
  // The combo and the list are updated only when the command line changed the output type.
  if (before != model_.outputType) {
    SelectTypeItem();
    list_.SetOutputType(model_.outputType);
  }
  ShowRows();
  UpdateMergeDocumentState();
  UpdateButtons();
  RefreshControls();
  // Unlike SetCoverImages, this passes true whatever the output type is.
  ShowCoverPictures(cover_, true);
  return 1;
}

void CKivMeldDlg::OnDropFiles(HDROP drop) {
  POINT point;
  // An index of 0xFFFFFFFF makes DragQueryFileW return the number of dropped files.
  UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  if (DragQueryPoint(drop, &point) && count > 0) {
    std::vector<CString> items;
    for (UINT i = 0; i < count; ++i) {
      UINT length = DragQueryFileW(drop, i, nullptr, 0);
      // One extra character leaves room for the terminator, which the returned length does not
      // count.
      std::vector<wchar_t> path(length + 1);
      DragQueryFileW(drop, i, path.data(), length + 1);
      items.push_back(path.data());
    }
    // The first control whose rectangle strictly contains the drop point takes the files; a point
    // on an edge or outside all four does nothing.
    for (UINT id : {1040u, 1029u, 1030u, 1031u}) {
      RECT rect;
      ::GetWindowRect(GetDlgItem(id), &rect);
      // Turns the screen rectangle, taken as two points, into page client coordinates, the
      // coordinates DragQueryPoint returns.
      MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&rect), 2);
      if (!(point.x > rect.left && point.x < rect.right && point.y > rect.top && point.y < rect.bottom)) continue;
      if (id == IDC_MERGE_LIST) {
        UpdateData(true);
        ReadSelection();
        model_.DropSources(items);
        ShowRows();
        UpdateButtons();
        UpdateMergeDocumentState();
      } else {
        UpdateData(true);
        // A field control takes only the first dropped file.
        if (model_.DropOnField(id, items[0])) RefreshControls();
      }
      break;
    }
  }
  // Runs on every path, including a drop that hit no control.
  DragFinish(drop);
}

void CKivMeldDlg::OnBeginDrag(const NMLISTVIEW* info) {
  list_.SetFocus();
  draggedRow_ = info->iItem;
  // The drag image's origin and its 8,8 hot spot put the picture a little below and to the right
  // of the cursor.
  POINT origin = {8, 8};
  dragImage_ = reinterpret_cast<HIMAGELIST>(
      ::SendMessageW(list_, LVM_CREATEDRAGIMAGE, static_cast<WPARAM>(draggedRow_), reinterpret_cast<LPARAM>(&origin)));
  POINT start = info->ptAction;
  ::ClientToScreen(list_, &start);
  // Without a drag image the row can still be dragged, only with no picture.
  if (dragImage_) {
    ImageList_BeginDrag(dragImage_, 0, 8, 8);
    ImageList_DragEnter(GetDesktopWindow(), start.x, start.y);
  }
  dragging_ = 1;
  dragPoint_ = start;
  // Capture sends every mouse move and release to the page, even outside it, and OnMessage routes
  // them here while dragging_ is set.
  SetCapture(m_hWnd);
}

void CKivMeldDlg::OnDragMove(POINT point) {
  POINT screen = point;
  ::ClientToScreen(m_hWnd, &screen);
  if (dragImage_) {
    ImageList_DragMove(screen.x, screen.y);
    ImageList_DragShowNolock(FALSE);
  }
  // dragPoint_ ends in the client coordinates of the window under the cursor, or stays in screen
  // coordinates when there is none.
  dropWindow_ = WindowFromPoint(screen);
  if (dragImage_) ImageList_DragShowNolock(TRUE);
  dragPoint_ = screen;
  if (dropWindow_) ::ScreenToClient(dropWindow_, &dragPoint_);
}

void CKivMeldDlg::OnDragEnd(POINT point) {
  // Capture and the drag image are cleaned up before the target test, so they are freed even when
  // the release misses the list.
  ReleaseCapture();
  dragging_ = 0;
  if (dragImage_) {
    ImageList_DragLeave(GetDesktopWindow());
    ImageList_EndDrag();
    ImageList_Destroy(dragImage_);
    dragImage_ = nullptr;
  }
  POINT screen = point;
  ::ClientToScreen(m_hWnd, &screen);
  // Only this page's own list takes the row: another list's coordinates
  // mean nothing here.
  if (WindowFromPoint(screen) != list_.m_hWnd) return;
  POINT inList = screen;
  ::ScreenToClient(list_, &inList);
  DropDraggedRow(draggedRow_, inList);
}

void CKivMeldDlg::DropDraggedRow(int dragged, POINT point) {
  // The hit test runs 10 pixels lower than the release, so a release at y = 5 is tested at y = 15.
  // When no item is hit, LVM_HITTEST returns -1 and the model receives that.
  point.y += 10;
  LVHITTESTINFO hit = {};
  hit.pt = point;
  int drop = static_cast<int>(::SendMessageW(list_, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  ReadSelection();
  model_.DragRow(dragged, drop);
  ShowRows();
  UpdateButtons();
  UpdateMergeDocumentState();
}

bool CKivMeldDlg::OnCommand(WPARAM wParam, LPARAM /*lParam*/) {
  UINT id = LOWORD(wParam), code = HIWORD(wParam);
  if (code == EN_CHANGE) {
    // Change notices caused by the page's own writes are dropped here.
    if (refreshing_) return true;
    if (id == IDC_MERGE_OUTPUT) {
      ++refreshing_;
      UpdateData(true);
      model_.OutputEdited();
      UpdateButtons();
      --refreshing_;
      return true;
    }
    if (id == IDC_MERGE_ATTACHMENTS) {
      // The guard covers only reading the field; CollectAttachments(0) then runs unguarded.
      ++refreshing_;
      UpdateData(true);
      --refreshing_;
      model_.CollectAttachments(0);
      return true;
    }
    return false;
  }
  if (code == CBN_SELCHANGE && id == IDC_MERGE_TYPE) {
    if (!refreshing_) OnOutputTypeChanged();
    return true;
  }
  if (code != BN_CLICKED) return false;
  switch (id) {
    case IDC_MERGE_ADVANCED: OnAdvancedToggle(); return true;
    case IDC_MERGE_ADD: case IDM_MERGE_ADD: OnAddSources(); return true;
    case IDC_MERGE_REMOVE: case IDM_MERGE_REMOVE: OnRemoveSources(); return true;
    case IDC_MERGE_REMOVE_ALL: case IDM_MERGE_CLEAR: OnClearSources(); return true;
    case IDC_MERGE_MANAGE_TEMPLATES: case IDM_MERGE_TEMPLATES: OnManageTemplates(); return true;
    case IDC_MERGE_BROWSE_OUTPUT: OnBrowseOutput(); return true;
    case IDC_MERGE_MOVE_UP: case IDM_MERGE_MOVE_UP: OnMoveUp(); return true;
    case IDC_MERGE_MOVE_DOWN: case IDM_MERGE_MOVE_DOWN: OnMoveDown(); return true;
    case IDC_MERGE_BROWSE_COVER: OnBrowseCover(); return true;
    case IDC_MERGE_BROWSE_MERGE_DOC: OnBrowseMergeDocument(); return true;
    case IDC_MERGE_BROWSE_ATTACHMENTS: OnBrowseAttachments(); return true;
    case IDC_MERGE_SUBMIT: OnSubmit(); return true;
    default: return false;
  }
}

bool CKivMeldDlg::OnNotify(WPARAM /*wParam*/, LPARAM lParam, LRESULT* result) {
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  // Only the list's notifications are handled; every handled one sets the result to 0.
  if (header->hwndFrom != list_.m_hWnd) return false;
  *result = 0;
  switch (header->code) {
    case LVN_BEGINDRAG: OnBeginDrag(reinterpret_cast<NMLISTVIEW*>(lParam)); return true;
    case LVN_ITEMCHANGED:
      if (!refreshing_) UpdateMergeDocumentState();
      return true;
    case NM_CLICK: OnListClick(); return true;
    case NM_RCLICK: OnListRightClick(); return true;
    // The list turns a left click on its header into a column click.
    case LVN_COLUMNCLICK: OnHeaderClick(reinterpret_cast<NMLISTVIEW*>(lParam)->iSubItem); return true;
    default: return false;
  }
}

bool CKivMeldDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  // The coordinates are read as signed shorts, so a captured mouse outside the page keeps negative
  // values.
  POINT point = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  switch (message) {
    case WM_MOUSEMOVE:
      if (dragging_) OnDragMove(point);
      // Returning false lets the usual handling of the message continue after the drag step.
      return false;
    case WM_LBUTTONUP:
      if (dragging_) OnDragEnd(point);
      return false;
    default:
      return CKivPageDlg::OnMessage(message, wParam, lParam, result);
  }
}

bool CKivMeldDlg::OnPageKey(WPARAM key, HWND focus, UINT /*id*/) {
  // Delete removes the selected rows only while the list has focus; other keys and focus go on to
  // the page's default handling.
  if (key != VK_DELETE || focus != list_.m_hWnd) return false;
  OnRemoveSources();
  return true;
}
