/*
 * Runs the batch page. pairs_ owns one copy of each folder pair, kept at the same index as its
 * list row and its row type, and batch settings hold another copy as mappings. Adding checks the
 * entered pair with CheckNewPair, then appends it to the row, pairs_ and the settings. Removing
 * deletes rows and pairs, and then RemoveStalePairs drops and ends the watch of each mapping that
 * no pair matches any more. The refreshing_ counter silences EN_CHANGE handling while the page
 * writes to its own edits. Template edits made in the list come back through TemplateChosen.
 */
#include "KivBatchDlg.h"

#include "BatchPageRes.h"
#include "CommonRes.h"
#include "InputPagesRes.h"
#include "PictureRes.h"
#include "PageText.h"

#include <commctrl.h>

#include <cwchar>

#include "JobQueueManage.h"
#include "PageHost.h"
#include "Layout.h"
#include "PageColour.h"
#include "PathTests.h"
#include "UiSeams.h"

namespace {

using pageui::Text;

// TrimRight drops trailing white space and the loop skips leading blanks, tabs, CR and LF, so "
// C:\in \r\n" becomes "C:\in".
CString Trimmed(const CString& text) {
  CString copy = text;
  copy.TrimRight();
  int start = 0;
  while (start < copy.GetLength() && (copy.GetAt(start) == L' ' || copy.GetAt(start) == L'\t' ||
                                      copy.GetAt(start) == L'\r' || copy.GetAt(start) == L'\n'))
    ++start;
  return copy.Mid(start);
}

}  // namespace

// appHost_ is declared before host_, so it is already built when host_ takes appHost_.get();
// defaultProbe_ comes before probe_ for the same reason.
CKivBatchDlg::CKivBatchDlg(IPageHost* host, IBatchFolderProbe* probe)
    : CKivPageDlg(IDD_BATCH_PAGE, 0,
                  {IDC_BATCH_ADD,
                   {IDC_BATCH_SOURCE, IDC_BATCH_OUTPUT, IDC_BATCH_TEMPLATE, IDC_BATCH_LUM, IDC_BATCH_LUMX},
                   {IDC_BATCH_BROWSE_SOURCE, IDC_BATCH_BROWSE_OUTPUT, IDC_BATCH_MANAGE_TEMPLATES, IDC_BATCH_START,
                    IDC_BATCH_REMOVE, IDC_BATCH_REMOVE_ALL, IDC_BATCH_WATCH}}),
      appHost_(host ? nullptr : new CAppPageHost),
      host_(host ? host : appHost_.get()),
      probe_(probe ? probe : &defaultProbe_) {
  // The callbacks capture this; list_ is a member, so they cannot outlive the dialog.
  list_.SetLister([this](int packaged, CStringArray& names) { host_->ListTemplates(packaged, names); });
  list_.SetPageEnabled([this] { return IsPageEnabled(); });
  list_.SetTemplateChosen([this](int row) { TemplateChosen(row); });
}

CKivBatchDlg::~CKivBatchDlg() = default;

void CKivBatchDlg::DoDataExchange(CDataExchange* exchange) {
  DdxEdit(exchange, IDC_BATCH_SOURCE, m_source);
  DdxEdit(exchange, IDC_BATCH_OUTPUT, m_output);
  DDX_CBString(exchange, IDC_BATCH_TEMPLATE, m_templateName);
  DDX_Check(exchange, IDC_BATCH_LUM, m_lumOutput);
  DDX_Check(exchange, IDC_BATCH_LUMX, m_lumxOutput);
}

// refreshing_ stays nonzero while UpdateData writes the edits, so OnCommand ignores the EN_CHANGE
// this raises; a counter allows nested use.
void CKivBatchDlg::RefreshControls() {
  ++refreshing_;
  UpdateData(false);
  --refreshing_;
}

void CKivBatchDlg::TakeControls() {
  ++refreshing_;
  UpdateData(true);
  --refreshing_;
}

// Every message box of the page goes through UiSeams()->ShowMessageBox.
void CKivBatchDlg::Box(HWND owner, const wchar_t* text, const wchar_t* caption, UINT flags) {
  UiSeams()->ShowMessageBox(owner, text, caption, flags);
}

BOOL CKivBatchDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  ::ShowWindow(GetDlgItem(IDC_BATCH_WATCH), SW_HIDE);
  FitToDpi();
  BindControls({{&source_, IDC_BATCH_BROWSE_SOURCE}, {&output_, IDC_BATCH_BROWSE_OUTPUT},
                {&templates_, IDC_BATCH_MANAGE_TEMPLATES}, {&add_, IDC_BATCH_ADD}, {&start_, IDC_BATCH_START},
                {&removeAll_, IDC_BATCH_REMOVE_ALL}, {&remove_, IDC_BATCH_REMOVE}});
  source_.SetBitmaps(IDB_BUTTON_BROWSE_BATCH_SOURCE_NORMAL, IDB_BUTTON_BROWSE_BATCH_SOURCE_HOVER, IDB_BUTTON_BROWSE_BATCH_SOURCE_PRESSED, 0);
  output_.SetBitmaps(IDB_BUTTON_BROWSE_BATCH_OUTPUT_NORMAL, IDB_BUTTON_BROWSE_BATCH_OUTPUT_HOVER, IDB_BUTTON_BROWSE_BATCH_OUTPUT_PRESSED, 0);
  templates_.SetBitmaps(IDB_BUTTON_TEMPLATES_NORMAL, IDB_BUTTON_TEMPLATES_HOVER, IDB_BUTTON_TEMPLATES_PRESSED, 0);
  add_.SetBitmaps(IDB_BUTTON_ADD_BATCH_NORMAL, IDB_BUTTON_ADD_BATCH_HOVER, IDB_BUTTON_ADD_BATCH_PRESSED, IDB_BUTTON_ADD_BATCH_DISABLED);
  start_.SetBitmaps(IDB_PRIMARY_START_NORMAL, IDB_PRIMARY_START_HOVER, IDB_PRIMARY_START_PRESSED, IDB_PRIMARY_START_DISABLED);
  removeAll_.SetBitmaps(IDB_BUTTON_CLEAR_NORMAL, IDB_BUTTON_CLEAR_HOVER, IDB_BUTTON_CLEAR_PRESSED, IDB_BUTTON_CLEAR_DISABLED);
  remove_.SetBitmaps(IDB_BUTTON_REMOVE_NORMAL, IDB_BUTTON_REMOVE_HOVER, IDB_BUTTON_REMOVE_PRESSED, IDB_BUTTON_REMOVE_DISABLED);
  // options_ and batchSettings_ may come back null; every later use tests them.
  options_ = host_->GetOptions();
  batchSettings_ = host_->GetBatchSettings();
  // Typed template names stay within what a pair keeps.
  ::SendDlgItemMessageW(m_hWnd, IDC_BATCH_TEMPLATE, CB_LIMITTEXT, kTemplateChars - 1, 0);
  // InitList reads batchSettings_, so it has to run after the line above.
  InitList();
  UpdateButtons();
  add_.EnableButton(FALSE);
  DragAcceptFiles(m_hWnd, TRUE);
  TakeControls();
  // In these cases the output is always packaged, and the switches are hidden so they cannot
  // change it.
  if (host_->IsEnglishUi() || host_->IsNative64()) {
    m_lumxOutput = 1;
    m_lumOutput = 0;
    if (options_) options_->BatchToLumx = 1;
    ::ShowWindow(GetDlgItem(IDC_BATCH_LUMX), SW_HIDE);
    ::ShowWindow(GetDlgItem(IDC_BATCH_LUM), SW_HIDE);
  } else {
    // Without options the page defaults to packaged output; BatchToLumx 0 selects LUM output and
    // clears the LUMX switch.
    int lumx = options_ ? options_->BatchToLumx : 1;
    m_lumOutput = lumx == 0 ? 1 : 0;
    m_lumxOutput = lumx;
  }
  // FillTemplateList picks its list from m_lumOutput, so the output choice is settled first.
  RefreshControls();
  FillTemplateList();
  ShrinkToLayout();
  // Returning FALSE tells the dialog manager not to set the default focus.
  return FALSE;
}

void CKivBatchDlg::InitList() {
  list_.SubclassDlgItem(IDC_BATCH_LIST, m_hWnd);
  int width = list_.GetWindowWidth();
  // Example: a 500-pixel list gives columns of 197, 197 and 102 pixels.
  list_.SetUpGrid(LVS_EX_UNDERLINEHOT, {{IDS_SOURCE_COLUMN, 2 * width / 5 - 3},
                                        {IDS_OUTPUT_COLUMN, 2 * width / 5 - 3},
                                        {IDS_TEMPLATE_COLUMN, width / 5 + 2}});
  for (int i = 0; batchSettings_ && i < batchSettings_->GetMappingCount(); ++i) {
    const CDirTemplateItem* mapping = batchSettings_->GetMapping(i);
    // Each mapping is copied into pairs_, so at start pair i, row i and mapping i hold the same
    // folders.
    pairs_.push_back(std::make_unique<CDirTemplateItem>(*mapping));
    LVITEMW item = {};
    item.mask = LVIF_TEXT;
    // Rows are appended at the end, and the index returned by the insert is used for the subitems.
    item.iItem = list_.GetItemCount();
    item.pszText = const_cast<wchar_t*>(mapping->Directory);
    int row = static_cast<int>(::SendMessageW(list_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    list_.SetItemText(row, 1, mapping->Destination);
    list_.SetItemText(row, 2, mapping->Template);
    // SetRowType appends, so the types stay parallel to the rows only because rows are added in
    // order.
    list_.SetRowType(mapping->LUMXTemplate ? KIVLUMX_LUMX : KIVLUMX_LUM);
  }
  remove_.EnableButton(FALSE);
  list_.SetRowHeight(16);
}

void CKivBatchDlg::ShowPage(int show) { ShowPageFocusing(show, IDC_BATCH_SOURCE); }

int CKivBatchDlg::IsWatchChecked() const {
  return ::SendMessageW(::GetDlgItem(m_hWnd, IDC_BATCH_WATCH), BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
}

void CKivBatchDlg::FillTemplateList() {
  HWND combo = GetDlgItem(IDC_BATCH_TEMPLATE);
  ::SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  templateNames_.RemoveAll();
  // older means LUM output, whose templates are listed with 0 and whose current name lives in
  // ParamTpl.
  bool older = m_lumOutput == 1;
  host_->ListTemplates(older ? 0 : 1, templateNames_);
  for (int i = 0; i < templateNames_.GetSize(); ++i)
    ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(templateNames_[i].GetString()));
  wchar_t* current = options_ ? (older ? options_->ParamTpl : options_->LUMXTpl) : nullptr;
  int selected = -1;
  for (int i = 0; current && i < templateNames_.GetSize(); ++i)
    if (wcsncmp(templateNames_[i], current, kTemplateChars) == 0) {
      selected = i;
      break;
    }
  if (selected < 0) {
    // When the stored name is not listed, the options buffer itself is reset to the standard name
    // for the format, and row 0 is selected.
    if (current) lstrcpynW(current, Text(older ? IDS_STANDARD_TEMPLATE : IDS_LUMX_TEMPLATE), kTemplateChars);
    selected = 0;
  }
  ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

void CKivBatchDlg::UpdateButtons() {
  BOOL rows = list_.GetItemCount() > 0 ? TRUE : FALSE;
  // Buttons not yet created (null m_hWnd) are skipped.
  for (CKivDynamicButton* button : {&removeAll_, &remove_, &start_}) {
    if (!button->m_hWnd) continue;
    button->EnableButton(rows);
    ::RedrawWindow(*button, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  }
}

void CKivBatchDlg::EnableAddButton() {
  add_.EnableButton(!m_source.IsEmpty() && !m_output.IsEmpty() ? TRUE : FALSE);
  ::RedrawWindow(add_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void CKivBatchDlg::BrowseFolder(bool source) {
  CString title = Text(source ? IDS_BROWSE_SOURCE : IDS_BROWSE_OUTPUT);
  BROWSEINFOW request = {};
  request.hwndOwner = m_hWnd;
  request.lpszTitle = title;
  request.ulFlags = BIF_NONEWFOLDERBUTTON;
  // Buffer for BrowseForFolder's answer; the page returns at once when the user cancels.
  wchar_t path[MAX_PATH] = {};
  if (!UiSeams()->BrowseForFolder(&request, path)) return;
  ++refreshing_;
  ::SetDlgItemTextW(m_hWnd, source ? IDC_BATCH_SOURCE : IDC_BATCH_OUTPUT, path);
  // UpdateData(true) reads every control, so the other folder and the template also refresh their
  // members.
  UpdateData(true);
  --refreshing_;
  EnableAddButton();
}

// Reads the controls, decides the Add button from the fresh values, then writes the members back.
void CKivBatchDlg::OnFolderChanged() {
  TakeControls();
  EnableAddButton();
  RefreshControls();
}

void CKivBatchDlg::SelectRow(int row) {
  LVITEMW state = {};
  state.state = state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  ::SendMessageW(list_, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state));
}

void CKivBatchDlg::OnAddPair() {
  TakeControls();
  // CheckNewPair expects trimmed texts, and the trimmed values are also what is stored and shown.
  m_source = Trimmed(m_source);
  m_output = Trimmed(m_output);
  std::vector<CString> listed;
  for (const auto& pair : pairs_) listed.push_back(pair->Directory);
  PairCheck check = CheckNewPair(m_source, m_output, m_templateName, listed, probe_);
  if (check.verdict != PairCheck::Accept) {
    if (check.verdict == PairCheck::Refuse) {
      // Example: prefix "C:\out" gives "C:\out " followed by the string of check.text.
      CString text = check.prefix.IsEmpty() ? Text(check.text) : check.prefix + L" " + Text(check.text);
      Box(check.owned ? m_hWnd : nullptr, text, check.folderCaption ? Text(IDS_FOLDER_CAPTION) : Title(),
          MB_ICONEXCLAMATION);
    }
    // An Ignore shows no box but still writes the trimmed texts back to the edits.
    RefreshControls();
    return;
  }
  // Item -1 applies the state change to every row, clearing the selection so that only the new row
  // ends up selected.
  LVITEMW clear = {};
  clear.stateMask = LVIS_SELECTED;
  ::SendMessageW(list_, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&clear));
  // The row shows the template as the pair keeps it, so that both stay equal
  // for a name longer than the pair holds.
  auto pair = MakePair(m_source, m_output, m_templateName, m_lumxOutput);
  LVITEMW item = {};
  item.mask = LVIF_TEXT;
  item.iItem = list_.GetItemCount();
  item.pszText = const_cast<wchar_t*>(m_source.GetString());
  int row = static_cast<int>(::SendMessageW(list_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
  list_.SetItemText(row, 1, m_output);
  list_.SetItemText(row, 2, pair->Template);
  SelectRow(row);
  // Called after the insert, so the count is nonzero and the type is stored.
  list_.SetRowType(m_lumxOutput == 1 ? KIVLUMX_LUMX : KIVLUMX_LUM);
  // The settings get their own copy, added while the queue manager's pairs lock is held; the page
  // keeps the original.
  if (batchSettings_) {
    auto copy = std::make_unique<CDirTemplateItem>(*pair);
    CJobQueueManage* queue = Queue();
    if (queue) queue->LockPairs();
    batchSettings_->AddMapping(copy.release());
    if (queue) queue->UnlockPairs();
  }
  // The pair is appended last, matching the row appended above.
  pairs_.push_back(std::move(pair));
  m_source.Empty();
  m_output.Empty();
  add_.EnableButton(FALSE);
  start_.EnableButton(TRUE);
  RefreshControls();
  UpdateButtons();
}

// Handles Remove for every selected row.
void CKivBatchDlg::OnRemovePairs() {
  ::SendMessageW(m_hWnd, DM_SETDEFID, static_cast<WPARAM>(-1), 0);
  list_.SetFocus();
  int count = list_.GetItemCount();
  int row = static_cast<int>(::SendMessageW(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
  if (count == 0 || row < 0) return;
  int first = row;
  // Each pass looks for the first selected row from the top, so the index shifts caused by
  // deleting do not matter. Example: with rows 0 to 4 and rows 1 and 3 selected, row 1 goes, then
  // old row 3 (now 2); first is 1 and 3 rows remain, so row 1 is selected.
  while (row >= 0) {
    ::SendMessageW(list_, LVM_DELETEITEM, static_cast<WPARAM>(row), 0);
    // The pair and the row type at the same index are removed so that all three stay parallel.
    if (row < static_cast<int>(pairs_.size())) pairs_.erase(pairs_.begin() + row);
    list_.RemoveRowType(row);
    row = static_cast<int>(::SendMessageW(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
  }
  int selected = SelectionAfterRemoval(first, list_.GetItemCount());
  if (selected >= 0) SelectRow(selected);
  // Mappings whose pair was just deleted are dropped from the settings and no longer watched.
  RemoveStalePairs();
  UpdateButtons();
}

void CKivBatchDlg::OnRemoveAllPairs() {
  TakeControls();
  // Row types are removed from the back so that the indices stay valid.
  for (int i = static_cast<int>(pairs_.size()) - 1; i >= 0; --i) list_.RemoveRowType(i);
  ::SendMessageW(list_, LVM_DELETEALLITEMS, 0, 0);
  pairs_.clear();
  // With pairs_ empty, every mapping is stale, so all are removed and their watches ended.
  RemoveStalePairs();
  UpdateButtons();
  RefreshControls();
}

void CKivBatchDlg::RemoveStalePairs() {
  if (!batchSettings_) return;
  // Copies of the stale mappings go to the watch library after the lock is
  // released: ending a watch waits for callbacks that take it.
  std::vector<std::unique_ptr<CDirTemplateItem>> stale;
  CJobQueueManage* queue = Queue();
  if (queue) queue->LockPairs();
  std::vector<int> indices = StaleMappings(*batchSettings_, pairs_);
  // The indices are ascending, so walking them backwards removes higher indices first and the
  // lower ones stay valid; inserting at the front keeps stale ascending. Example: {1, 3} removes
  // 3, then 1.
  for (auto it = indices.rbegin(); it != indices.rend(); ++it) {
    stale.insert(stale.begin(), std::make_unique<CDirTemplateItem>(*batchSettings_->GetMapping(*it)));
    batchSettings_->RemoveMapping(*it);
  }
  if (queue) queue->UnlockPairs();
  if (queue && !stale.empty()) queue->EndWatch(PairPointers(stale));
}

// Opens the template editor for the current output format, then rebuilds the template list.
void CKivBatchDlg::OnManageTemplates() {
  wchar_t name[kTemplateChars] = {};
  ::GetDlgItemTextW(m_hWnd, IDC_BATCH_TEMPLATE, name, kTemplateChars);
  HCURSOR old = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
  host_->EditTemplates(name, m_lumOutput == 0 ? 1 : 0);
  templateNames_.RemoveAll();
  host_->ListTemplates(m_lumOutput == 1 ? 0 : 1, templateNames_);
  HWND combo = GetDlgItem(IDC_BATCH_TEMPLATE);
  ::SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  int selected = -1;
  for (int i = 0; i < templateNames_.GetSize(); ++i) {
    ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(templateNames_[i].GetString()));
    if (selected < 0 && templateNames_[i].CompareNoCase(name) == 0) selected = i;
  }
  ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(selected < 0 ? 0 : selected), 0);
  ::SetCursor(old);
}

void CKivBatchDlg::OnOutputFormat(int packaged) {
  TakeControls();
  // The two switches stay exclusive whatever kind of button shows them.
  m_lumOutput = packaged ? 0 : 1;
  m_lumxOutput = packaged;
  RefreshControls();
  FillTemplateList();
  // The options remember the choice for the next time the page opens.
  if (options_) options_->BatchToLumx = packaged;
}

// Starts the batch and shows the job monitor.
void CKivBatchDlg::OnStartBatch() {
  if (!pairs_.empty()) {
    if (CJobQueueManage* queue = Queue()) {
      queue->SetScanning(true);
      // With no pairs or no queue manager, no scan is started, but the fields are still cleared
      // and the monitor shown.
      if (!queue->StartScan(PairPointers(pairs_))) {
        // The error code is read straight after the failed call, before any other call can change
        // it.
        DWORD error = GetLastError();
        CString text;
        text.Format(Text(IDS_SUBMIT_FAILED), Text(IDS_CANNOT_WRITE).GetString(), static_cast<int>(error));
        Box(nullptr, text, Text(IDS_WARNING), MB_OK);
        // On failure the page returns before clearing the fields, so the entries stay.
        return;
      }
    }
  }
  m_source.Empty();
  m_output.Empty();
  add_.EnableButton(FALSE);
  start_.EnableButton(FALSE);
  ::RedrawWindow(add_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  ::RedrawWindow(start_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  RefreshControls();
  host_->ShowJobMonitor();
}

// When the box is checked, the page shows a notice, scans the listed pairs once, then has them
// watched; when it is unchecked, their watch ends. WatchFolder in the settings records the state.
void CKivBatchDlg::OnWatchToggle() {
  TakeControls();
  int checked = IsWatchChecked();
  CJobQueueManage* queue = Queue();
  CPtrArray pairs = PairPointers(pairs_);
  if (checked) {
    Box(m_hWnd, Text(IDS_WATCHING), Title(), MB_ICONEXCLAMATION);
    if (queue && !pairs_.empty()) {
      queue->SetScanning(true);
      queue->StartScan(pairs);
    }
    if (queue) queue->BeginWatch(pairs);
  } else if (queue) {
    queue->EndWatch(pairs);
  }
  if (batchSettings_) batchSettings_->WatchFolder = checked;
  UpdateButtons();
}

void CKivBatchDlg::OnDropFiles(HDROP drop) {
  POINT point;
  // Index 0xFFFFFFFF makes DragQueryFileW return the number of dropped files.
  UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  if (DragQueryPoint(drop, &point) && count > 0) {
    for (UINT id : {1047u, 1048u}) {
      RECT rect;
      ::GetWindowRect(GetDlgItem(id), &rect);
      // GetWindowRect gives screen coordinates, while DragQueryPoint gives client coordinates, so
      // the rectangle is mapped to the dialog's client area.
      MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&rect), 2);
      if (!PtInRect(&rect, point)) continue;
      // Only the first dropped file is used; its length excludes the terminator, so the buffer has
      // one more slot.
      UINT length = DragQueryFileW(drop, 0, nullptr, 0);
      std::vector<wchar_t> path(length + 1);
      DragQueryFileW(drop, 0, path.data(), length + 1);
      if (length >= MAX_PATH) {
        Box(m_hWnd, Text(IDS_PATH_TOO_LONG), Title(), MB_ICONEXCLAMATION);
      } else if (IsDirectory(path.data())) {
        ++refreshing_;
        ::SetDlgItemTextW(m_hWnd, id, path.data());
        --refreshing_;
        (id == IDC_BATCH_SOURCE ? m_source : m_output) = path.data();
        OnFolderChanged();
      }
      // At most one control takes the drop.
      break;
    }
  }
  // The drop handle is freed on every path.
  DragFinish(drop);
}

// Called by the list after its in-place template edit.
void CKivBatchDlg::TemplateChosen(int row) {
  CString directory = list_.GetItemText(row, 0);
  CString destination = list_.GetItemText(row, 1);
  wchar_t templateName[kTemplateChars] = {};
  // The name is cut to what a pair holds and written back, so the row and the stored template stay
  // equal.
  lstrcpynW(templateName, list_.GetItemText(row, 2), kTemplateChars);
  list_.SetItemText(row, 2, templateName);
  // Pairs are matched on both folders, ignoring case, and only the first match is changed in
  // pairs_ and in the settings.
  auto matches = [&](const CDirTemplateItem& pair) {
    return directory.CompareNoCase(pair.Directory) == 0 && destination.CompareNoCase(pair.Destination) == 0;
  };
  for (auto& pair : pairs_)
    if (matches(*pair)) {
      lstrcpynW(pair->Template, templateName, kTemplateChars);
      break;
    }
  if (!batchSettings_) return;
  CJobQueueManage* queue = Queue();
  if (queue) queue->LockPairs();
  for (int i = 0; i < batchSettings_->GetMappingCount(); ++i)
    if (matches(*batchSettings_->GetMapping(i))) {
      lstrcpynW(batchSettings_->GetMapping(i)->Template, templateName, kTemplateChars);
      break;
    }
  if (queue) queue->UnlockPairs();
}

bool CKivBatchDlg::OnCommand(WPARAM wParam, LPARAM /*lParam*/) {
  UINT id = LOWORD(wParam), code = HIWORD(wParam);
  if (code == EN_CHANGE && (id == IDC_BATCH_SOURCE || id == IDC_BATCH_OUTPUT)) {
    // EN_CHANGE caused by the page's own writes is ignored while refreshing_ is nonzero.
    if (!refreshing_) OnFolderChanged();
    return true;
  }
  // true means handled; other notifications are left to the caller.
  if (code != BN_CLICKED) return false;
  switch (id) {
    case IDC_BATCH_START: OnStartBatch(); return true;
    case IDC_BATCH_BROWSE_SOURCE: OnBrowseSource(); return true;
    case IDC_BATCH_BROWSE_OUTPUT: OnBrowseOutput(); return true;
    case IDC_BATCH_REMOVE: OnRemovePairs(); return true;
    case IDC_BATCH_ADD: OnAddPair(); return true;
    case IDC_BATCH_REMOVE_ALL: OnRemoveAllPairs(); return true;
    case IDC_BATCH_MANAGE_TEMPLATES: OnManageTemplates(); return true;
    case IDC_BATCH_LUM: OnLumOutput(); return true;
    case IDC_BATCH_LUMX: OnLumxOutput(); return true;
    case IDC_BATCH_WATCH: OnWatchToggle(); return true;
    default: return false;
  }
}
