// CKivMeldDlg: the merge page (template 196, page 2 of the main window). It
// joins several sources, or page ranges of them, into one e-book: the rows
// of its list (CKivMeldListCtrl) come from the add dialog, dropped files or
// a "Meld" command line and are removed, cleared, moved, dragged and sorted
// here; its state and decisions live in a CMeldPageModel.
#pragma once

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <memory>

#include "Dialog.h"
#include "KivAdvanceButton.h"
#include "KivDynamicButton.h"
#include "KivMeldListCtrl.h"
#include "MeldPageModel.h"
#include "KivPageDlg.h"

class CAppPageHost;

class CKivMeldDlg : public CKivPageDlg {
 public:
  // host, templates and probe (not owned) may be null: the application
  // object, the templates on disk and the real file tests then serve.
  explicit CKivMeldDlg(IPageHost* host = nullptr, IMeldTemplates* templates = nullptr,
                       IFileProbe* probe = nullptr);
  ~CKivMeldDlg() override;

  virtual void ShowPage(int show);
  // The output type: 1 the older format, 2 to 4 packaged e-books.
  int GetOutputType() const { return model_.outputType; }
  // A "Meld" command line (null: the process's); always 1.
  int ApplyCommandLine(const wchar_t* text);

  // Submit (button 1036): checks, builds and queues the merge job.
  void OnSubmit();
  // For the main window's open-job and save-job commands.
  int CollectAttachments(int checkDuplicates) { return model_.CollectAttachments(checkDuplicates); }
  int CheckInputs(int quiet);
  void BuildJobDescription(CLumJob** lumJobs, CPsJob** psJobs, CPageMerge** merges, CAttachmentFile** attachments,
                           CJobSourceItem** sourceItems, int makeCover);
  void FillFromJob(CLumJob* lumJobs, CPsJob* psJobs, CPageMerge* merges, CAttachmentFile* attachments);

  CMeldPageModel& Model() { return model_; }
  CKivMeldListCtrl& List() { return list_; }

  // Handlers, also reached from the buttons, the context menu and keys.
  void OnAddSources();
  void OnRemoveSources();
  void OnClearSources();
  void OnMoveUp() { MoveSelectedRow(-1); }
  void OnMoveDown() { MoveSelectedRow(1); }
  void OnManageTemplates();
  void OnBrowseOutput();
  void OnBrowseCover();
  void OnBrowseMergeDocument();
  void OnBrowseAttachments();
  void OnOutputTypeChanged();
  void OnHeaderClick(int column);
  void OnListClick();
  void OnListRightClick();
  void OnDropFiles(HDROP drop) override;
  // Moves row dragged to the place of a release at point (list client
  // coordinates), as a finished drag does.
  void DropDraggedRow(int dragged, POINT point);

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* exchange) override;
  bool OnCommand(WPARAM wParam, LPARAM lParam) override;
  bool OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  bool OnPageKey(WPARAM key, HWND focus, UINT id) override;
  CString HelpFolder() override { return model_.ProgramFolder(); }

 private:
  void InitListColumns();
  void UpdateButtons();
  void UpdateMergeDocumentState();
  void ShowRows();
  void ReadSelection() { list_.ReadSelection(model_); }
  void MoveSelectedRow(int d);
  void OnBeginDrag(const NMLISTVIEW* info);
  void OnDragMove(POINT point);
  void OnDragEnd(POINT point);
  void OnAdvancedToggle();
  void HideAdvancedRows();
  void ShowCoverRow();
  void HideAttachmentRow();
  void SetCoverImages();
  void SelectTypeItem();
  void RefreshControls();
  void SetDefaultButton(int id) { ::SendMessageW(m_hWnd, DM_SETDEFID, static_cast<WPARAM>(id), 0); }
  void ShowControl(UINT id, bool show) { ::ShowWindow(GetDlgItem(id), show ? SW_SHOW : SW_HIDE); }

  std::unique_ptr<CAppPageHost> appHost_;
  CHostMeldTemplates defaultTemplates_;
  IFileProbe defaultProbe_;
  CMeldPageModel model_;
  CKivMeldListCtrl list_;
  CKivDynamicButton add_, remove_, clear_, up_, down_, templates_, output_, cover_, mergeDocument_, attachments_,
      submit_;
  CKivAdvanceButton advanced_;
  // Drag state.
  int dragging_ = 0;
  HIMAGELIST dragImage_ = nullptr;
  int draggedRow_ = -1;
  POINT dragPoint_ = {};
  HWND dropWindow_ = nullptr;
};
