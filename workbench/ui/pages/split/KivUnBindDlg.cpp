/*
 * Page for splitting one source into several results. It takes a source path, a cover picture, a
 * template name, two format checks, a cover-every check and a list of rows, each with a file name,
 * first page and last page. The model holds all the values and decides what is enabled. The page
 * moves values between the controls and the model: TakeControls reads the controls into the model,
 * and RefreshControls writes the model into the controls. The refreshing_ counter marks updates
 * made by the code itself, so that OnCommand does not treat them as user input and write them back
 * into the model.
 */
#include "KivUnBindDlg.h"

#include "InputPagesRes.h"
#include "PictureRes.h"
#include "SplitPageRes.h"
#include "PageText.h"

#include <vector>

#include "PageHost.h"
#include "Layout.h"
#include "PageColour.h"
#include "ResourceHandle.h"
#include "UiSeams.h"

using namespace pageui;

// A null host makes the page own a CAppPageHost and give it to the model. A null probe gives the
// model defaultProbe_. The model also gets this page, so it can call back into the page.
CKivUnBindDlg::CKivUnBindDlg(IPageHost* host, IFileProbe* probe)
    : CKivPageDlg(IDD_SPLIT_PAGE, IDH_SPLIT_PAGE,
                  {IDC_SPLIT_SUBMIT,
                   {IDC_SPLIT_SOURCE, IDC_SPLIT_TEMPLATE, IDC_SPLIT_COVER, IDC_SPLIT_LUM, IDC_SPLIT_LUMX,
                    IDC_SPLIT_SUBMIT},
                   {IDC_SPLIT_ADD, IDC_SPLIT_REMOVE, IDC_SPLIT_REMOVE_ALL, IDC_SPLIT_BROWSE_SOURCE,
                    IDC_SPLIT_BROWSE_COVER, IDC_SPLIT_MANAGE_TEMPLATES}}),
      appHost_(host ? nullptr : new CAppPageHost),
      model_(host ? host : appHost_.get(), probe ? probe : &defaultProbe_, this) {
  // Whenever the list reports that its ranges changed, its rows are read back into the model, so
  // the model's rows follow what the user edited in the cells.
  list_.SetRangesChanged([this] { list_.ReadRows(model_); });
}

CKivUnBindDlg::~CKivUnBindDlg() = default;

void CKivUnBindDlg::DoDataExchange(CDataExchange* exchange) {
  DdxEdit(exchange, IDC_SPLIT_SOURCE, model_.m_source);
  DdxEdit(exchange, IDC_SPLIT_COVER, model_.m_image);
  // When saving, the template name is read as raw text into a buffer of kTemplateChars characters.
  // A longer name is cut to kTemplateChars minus one characters.
  if (exchange->m_bSaveAndValidate) {
    wchar_t name[kTemplateChars] = {};
    GetDlgItemTextW(m_hWnd, IDC_SPLIT_TEMPLATE, name, kTemplateChars);
    model_.m_templateName = name;
  } else {
    DdxEdit(exchange, IDC_SPLIT_TEMPLATE, model_.m_templateName);
  }
  DDX_Check(exchange, IDC_SPLIT_LUM, model_.m_lumOutput);
  DDX_Check(exchange, IDC_SPLIT_LUMX, model_.m_lumxOutput);
  DDX_Check(exchange, IDC_SPLIT_COVER_EVERY, model_.m_coverFlag);
}

void CKivUnBindDlg::TakeControls() {
  if (!m_hWnd) return;
  // Both methods do nothing before the window exists. Because refreshing_ is a counter, these
  // guards nest with the other places that raise it.
  ++refreshing_;
  UpdateData(true);
  list_.ReadRows(model_);
  --refreshing_;
}

void CKivUnBindDlg::RefreshControls() {
  if (!m_hWnd) return;
  ++refreshing_;
  // Setting the edit texts raises EN_CHANGE. While refreshing_ is raised, OnCommand ignores those
  // notifications, so the model is not read back in the middle of the write.
  UpdateData(false);
  list_.ShowRows(model_);
  --refreshing_;
}

BOOL CKivUnBindDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // The list is subclassed before FitToDpi and InitListColumns, because the column widths come
  // from the list's window width.
  list_.SubclassDlgItem(IDC_SPLIT_LIST, m_hWnd);
  FitToDpi();
  InitListColumns();
  BindControls({{&source_, IDC_SPLIT_BROWSE_SOURCE}, {&add_, IDC_SPLIT_ADD}, {&remove_, IDC_SPLIT_REMOVE},
                {&clear_, IDC_SPLIT_REMOVE_ALL}, {&templates_, IDC_SPLIT_MANAGE_TEMPLATES},
                {&cover_, IDC_SPLIT_BROWSE_COVER}, {&submit_, IDC_SPLIT_SUBMIT}, {&advanced_, IDC_SPLIT_ADVANCED}});
  // The model is initialised before it is asked whether the format is pinned and before it fills
  // the template list.
  model_.Initialise();
  DragAcceptFiles(m_hWnd, TRUE);
  if (model_.FormatPinned()) {
    ShowControl(IDC_SPLIT_LUM, false);
    ShowControl(IDC_SPLIT_LUMX, false);
  }
  model_.RefreshTemplateList();
  source_.SetBitmaps(IDB_BUTTON_BROWSE_NORMAL, IDB_BUTTON_BROWSE_HOVER, IDB_BUTTON_BROWSE_PRESSED, 0);
  add_.SetBitmaps(IDB_BUTTON_ADD_NORMAL, IDB_BUTTON_ADD_HOVER, IDB_BUTTON_ADD_PRESSED, IDB_BUTTON_ADD_DISABLED);
  remove_.SetBitmaps(IDB_BUTTON_REMOVE_NORMAL, IDB_BUTTON_REMOVE_HOVER, IDB_BUTTON_REMOVE_PRESSED, IDB_BUTTON_REMOVE_DISABLED);
  clear_.SetBitmaps(IDB_BUTTON_CLEAR_NORMAL, IDB_BUTTON_CLEAR_HOVER, IDB_BUTTON_CLEAR_PRESSED, IDB_BUTTON_CLEAR_DISABLED);
  templates_.SetBitmaps(IDB_BUTTON_TEMPLATES_NORMAL, IDB_BUTTON_TEMPLATES_HOVER, IDB_BUTTON_TEMPLATES_PRESSED, 0);
  submit_.SetBitmaps(IDB_PRIMARY_SPLIT_NORMAL, IDB_PRIMARY_SPLIT_HOVER, IDB_PRIMARY_SPLIT_PRESSED, IDB_PRIMARY_SPLIT_DISABLED);
  advanced_.SetBitmaps(IDB_TOGGLE_LESS, IDB_TOGGLE_LESS, IDB_TOGGLE_MORE, IDB_TOGGLE_MORE);
  ShowFormat();
  // Applies the advanced toggle's starting state to the controls that the toggle shows and hides.
  OnAdvancedToggle();
  RefreshControls();
  UpdateButtons();
  ShrinkToLayout();
  // Returning FALSE keeps the dialog manager from setting the default focus.
  return FALSE;
}

void CKivUnBindDlg::InitListColumns() {
  int width = list_.GetWindowWidth();
  // The name column gets half of the width and each page column a quarter, minus 2, 1 and 1
  // pixels. For a width of 400 this gives 198 + 99 + 99 = 396, which leaves a small margin.
  list_.SetUpGrid(LVS_EX_UNDERLINECOLD, {{IDS_FILE_NAME, width / 2 - 2},
                                         {IDS_FIRST_PAGE, width / 4 - 1},
                                         {IDS_LAST_PAGE, width / 4 - 1}});
  list_.SetRowHeight(16);
}

void CKivUnBindDlg::ShowPage(int show) { ShowPageFocusing(show, IDC_SPLIT_SOURCE); }

void CKivUnBindDlg::RefreshTemplateList() {
  if (!m_hWnd) return;
  model_.RefreshTemplateList();
}

void CKivUnBindDlg::UpdateButtons() {
  if (!m_hWnd) return;
  EnableButtons({{&clear_, model_.ClearEnabled()},
                 {&remove_, model_.RemoveEnabled()},
                 {&add_, model_.AddEnabled()},
                 {&submit_, model_.SubmitEnabled()}});
  ::EnableWindow(GetDlgItem(IDC_SPLIT_COVER_EVERY), model_.CoverFlagEnabled());
}

void CKivUnBindDlg::ShowTemplates(int selected) {
  if (!m_hWnd) return;
  ShowTemplateNames(IDC_SPLIT_TEMPLATE, model_.m_templateNames, selected);
}

void CKivUnBindDlg::ShowFormat() {
  if (!m_hWnd) return;
  ::SetWindowTextW(m_hWnd, Text(model_.PageTextId()));
  // The format checks are set under refreshing_, so no click they raise can call SwitchFormat
  // back.
  ++refreshing_;
  CheckDlgButton(m_hWnd, IDC_SPLIT_LUM, model_.m_lumOutput ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(m_hWnd, IDC_SPLIT_LUMX, model_.m_lumxOutput ? BST_CHECKED : BST_UNCHECKED);
  --refreshing_;
  ShowCoverPictures(cover_, model_.IsPackaged());
}

bool CKivUnBindDlg::IsCoverRowVisible() { return ::IsWindowVisible(GetDlgItem(IDC_SPLIT_BROWSE_COVER)) != FALSE; }

void CKivUnBindDlg::ClickAdvancedToggle() {
  // Flips the toggle between 0 and 1, then applies the new state.
  advanced_.SetToggle(advanced_.GetToggle() ? 0 : 1);
  OnAdvancedToggle();
}

void CKivUnBindDlg::OnAdvancedToggle() {
  // A toggle of 0 shows the three controls, and a toggle of 1 hides them.
  bool show = !advanced_.GetToggle();
  for (UINT id : {1032u, 1029u, 1038u}) ShowControl(id, show);
}

void CKivUnBindDlg::FillFromJob(CLumJob* jobs, CPsJob* psJobs, CPageMerge* merges) {
  model_.FillFromJob(jobs, psJobs, merges);
  ::EnableWindow(GetDlgItem(IDC_SPLIT_COVER_EVERY), !model_.m_image.IsEmpty());
  list_.SetFocus();
}

void CKivUnBindDlg::OnBrowseSource() {
  // The controls are read first, so the model has the typed text before the dialog opens.
  // Cancelling the dialog leaves the model as it was. The dialog starts in the options' Directory,
  // or in no set folder when there are no options.
  TakeControls();
  CZelvoTavikOptions* options = model_.Options();
  std::vector<wchar_t> file;
  if (!OpenOneFile(model_.SourceFilter(), model_.SourceTitle(), options ? options->Directory : nullptr, file)) return;
  model_.SourceChosen(file.data());
}

void CKivUnBindDlg::OnBrowseCover() {
  TakeControls();
  CZelvoTavikOptions* options = model_.Options();
  // The cover dialog starts in the folder of the options' FileName.
  CString folder = options ? FolderOf(options->FileName) : CString();
  std::vector<wchar_t> file;
  if (!OpenOneFile(model_.CoverFilter(), model_.CoverTitle(), folder, file)) return;
  model_.CoverChosen(file.data());
}

void CKivUnBindDlg::OnAddResult() {
  size_t before = model_.rows.size();
  model_.AddResult();
  // The list scrolls only when a row was added, and then to the last index. For example, with 3
  // rows becoming 4, index 3 is made fully visible.
  if (model_.rows.size() != before)
    ::SendMessageW(list_, LVM_ENSUREVISIBLE, static_cast<WPARAM>(model_.rows.size() - 1), FALSE);
}

void CKivUnBindDlg::OnRemoveResults() {
  list_.SetFocus();
  model_.RemoveSelected();
}

void CKivUnBindDlg::OnRemoveAll() {
  TakeControls();
  model_.RemoveAll();
}

void CKivUnBindDlg::OnManageTemplates() {
  // Passes 1 for a packaged format and 0 otherwise, then gives the edited result to the model.
  model_.TemplatesEdited(EditTemplates(model_.Host(), IDC_SPLIT_TEMPLATE, model_.IsPackaged() ? 1 : 0));
}

void CKivUnBindDlg::OnSubmit() {
  // Enter held down or a second click while the checks' boxes are up
  // must not queue the job twice.
  if (submitting_) return;
  // A counter rather than a flag, so the guard holds across any nested dispatch while Submit runs.
  ++submitting_;
  model_.Submit();
  --submitting_;
}

void CKivUnBindDlg::OnListRightClick() {
  // The controls are read and the click is reported to the model before the menu items are enabled
  // from the model's state.
  TakeControls();
  model_.ListClicked();
  TrackListMenu(IDR_SPLIT_MENU, {{IDM_SPLIT_ADD, model_.MenuAddEnabled()},
                                 {IDM_SPLIT_REMOVE, model_.MenuRemoveEnabled()},
                                 {IDM_SPLIT_CLEAR, model_.MenuClearEnabled()}});
}

void CKivUnBindDlg::DropAt(POINT point, const wchar_t* path) {
  for (UINT id : {1052u, 1029u}) {
    RECT rect;
    ::GetWindowRect(GetDlgItem(id), &rect);
    // Turns the control's screen rectangle into this page's client coordinates, which is where
    // point is given. The first control that contains the point receives the path. A drop outside
    // all of them does nothing.
    MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&rect), 2);
    if (!PtInRect(&rect, point)) continue;
    TakeControls();
    if (id == IDC_SPLIT_SOURCE)
      model_.DropOnSource(path);
    else
      model_.DropOnImage(path);
    return;
  }
}

bool CKivUnBindDlg::OnCommand(WPARAM wParam, LPARAM /*lParam*/) {
  UINT id = LOWORD(wParam), code = HIWORD(wParam);
  if (code == EN_CHANGE) {
    // Changes made while refreshing_ is raised are consumed without action. Among the edits, only
    // the source and cover fields are read back.
    if (refreshing_) return true;
    if (id != IDC_SPLIT_SOURCE && id != IDC_SPLIT_COVER) return false;
    ++refreshing_;
    UpdateData(true);
    --refreshing_;
    if (id == IDC_SPLIT_SOURCE) {
      model_.OnSourceChanged();
    } else {
      model_.OnImageChanged();
      // Emptying the cover path also unchecks cover-every.
      if (model_.m_image.IsEmpty()) CheckDlgButton(m_hWnd, IDC_SPLIT_COVER_EVERY, BST_UNCHECKED);
    }
    return true;
  }
  if (code != BN_CLICKED) return false;
  switch (id) {
    case IDC_SPLIT_ADVANCED: OnAdvancedToggle(); return true;
    case IDC_SPLIT_BROWSE_SOURCE: OnBrowseSource(); return true;
    case IDC_SPLIT_BROWSE_COVER: OnBrowseCover(); return true;
    case IDC_SPLIT_MANAGE_TEMPLATES: OnManageTemplates(); return true;
    // Each button and its menu item share one handler.
    case IDC_SPLIT_ADD: case IDM_SPLIT_ADD: OnAddResult(); return true;
    case IDC_SPLIT_REMOVE: case IDM_SPLIT_REMOVE: OnRemoveResults(); return true;
    case IDC_SPLIT_REMOVE_ALL: case IDM_SPLIT_CLEAR: OnRemoveAll(); return true;
    case IDC_SPLIT_SUBMIT: OnSubmit(); return true;
    case IDC_SPLIT_COVER_EVERY:
      if (!refreshing_) model_.m_coverFlag = IsDlgButtonChecked(m_hWnd, IDC_SPLIT_COVER_EVERY) == BST_CHECKED ? 1 : 0;
      return true;
    case IDC_SPLIT_LUM:
    case IDC_SPLIT_LUMX:
      // The LUMX check selects format 1 and the LUM check selects format 0.
      if (!refreshing_) model_.SwitchFormat(id == IDC_SPLIT_LUMX ? 1 : 0);
      return true;
    default: return false;
  }
}

bool CKivUnBindDlg::OnNotify(WPARAM /*wParam*/, LPARAM lParam, LRESULT* result) {
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  // Only notifications from the list are handled, and result is 0 for all of them.
  if (header->hwndFrom != list_.m_hWnd) return false;
  *result = 0;
  switch (header->code) {
    case NM_CLICK:
      // The rows are read before the click is reported, so the model sees any edited ranges.
      list_.ReadRows(model_);
      model_.ListClicked();
      return true;
    case NM_RCLICK: OnListRightClick(); return true;
    default: return false;
  }
}

bool CKivUnBindDlg::OnPageKey(WPARAM key, HWND focus, UINT /*id*/) {
  // Delete removes the selected rows only while the list itself has the focus.
  if (key != VK_DELETE || focus != list_.m_hWnd) return false;
  OnRemoveResults();
  return true;
}

// The cell editor ends itself on Enter, and on Escape without a change.
bool CKivUnBindDlg::EditsInPlace(HWND focus) { return focus && ::GetParent(focus) == list_.m_hWnd; }
