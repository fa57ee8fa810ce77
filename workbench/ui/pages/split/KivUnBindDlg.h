// CKivUnBindDlg: the split page (template 157, page 3 of the main window).
// It splits one source document into several e-books: each row of its list
// (CKivUnbindListCtrl) is one result file with a page range of the source.
// Its state and decisions live in a CSplitPageModel; the page binds the
// controls, runs the dialogs and the result menu and answers the model's
// view calls.
#pragma once

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <memory>

#include "Dialog.h"
#include "KivAdvanceButton.h"
#include "KivDynamicButton.h"
#include "KivUnbindListCtrl.h"
#include "KivPageDlg.h"
#include "SplitPageModel.h"

class CAppPageHost;

class CKivUnBindDlg : public CKivPageDlg, private ISplitView {
 public:
  // host and probe (not owned) may be null: the application object and the
  // real file tests then serve.
  explicit CKivUnBindDlg(IPageHost* host = nullptr, IFileProbe* probe = nullptr);
  ~CKivUnBindDlg() override;

  virtual void ShowPage(int show);
  void RefreshTemplateList();
  int IsLumxOutput() const { return model_.m_lumxOutput; }

  // For the main window's open-job and save-job commands.
  void FillFromJob(CLumJob* jobs, CPsJob* psJobs, CPageMerge* merges);
  int CheckInput(int quiet) { return model_.CheckInput(quiet); }
  void BuildJobDescription(CLumJob** jobs, CPsJob** psJob, CPageMerge** merge, CJobTargetItem** targets,
                           int* coverFlag, int forSubmit) {
    model_.BuildJobDescription(jobs, psJob, merge, targets, coverFlag, forSubmit);
  }

  CSplitPageModel& Model() { return model_; }
  CKivUnbindListCtrl& List() { return list_; }

  // Handlers, also reached from the buttons, the result menu and keys.
  void OnBrowseSource();
  void OnBrowseCover();
  void OnAddResult();
  void OnRemoveResults();
  void OnRemoveAll();
  void OnManageTemplates();
  void OnSubmit();
  void OnListRightClick();
  // A dropped path at point (page client coordinates).
  void DropAt(POINT point, const wchar_t* path) override;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* exchange) override;
  bool OnCommand(WPARAM wParam, LPARAM lParam) override;
  bool OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  bool OnPageKey(WPARAM key, HWND focus, UINT id) override;
  bool EditsInPlace(HWND focus) override;
  CString HelpFolder() override { return model_.ProgramFolder(); }

 private:
  // ISplitView
  void TakeControls() override;
  void RefreshControls() override;
  void UpdateButtons() override;
  void ShowTemplates(int selected) override;
  void ShowFormat() override;
  bool IsCoverRowVisible() override;
  void ClickAdvancedToggle() override;
  HWND GetOwner() override { return m_hWnd; }

  void InitListColumns();
  void OnAdvancedToggle();
  void ShowControl(UINT id, bool show) { ::ShowWindow(GetDlgItem(id), show ? SW_SHOW : SW_HIDE); }

  std::unique_ptr<CAppPageHost> appHost_;
  IFileProbe defaultProbe_;
  CSplitPageModel model_;
  CKivUnbindListCtrl list_;
  CKivDynamicButton source_, add_, remove_, clear_, templates_, cover_, submit_;
  CKivAdvanceButton advanced_;
  int submitting_ = 0;
};
