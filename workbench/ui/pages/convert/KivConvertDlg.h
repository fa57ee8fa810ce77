// CKivConvertDlg: the convert page (template 156, page 0 of the main
// window). One source document becomes one e-book job; the page's state and
// decisions live in its CConvertPageModel, the page binds them to its
// controls and runs the dialogs.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <memory>

#include "ConvertPageModel.h"
#include "ConvertPageRes.h"
#include "Dialog.h"
#include "KivAdvanceButton.h"
#include "KivDynamicButton.h"
#include "KivPageDlg.h"

class CKivConvertDlg : public CKivPageDlg, private IConvertView {
 public:
  // host (not owned) may be null: the application object then serves.
  explicit CKivConvertDlg(IPageHost* host = nullptr, IFileProbe* probe = nullptr);
  ~CKivConvertDlg() override;

  virtual void ShowPage(int show);
  // The packaged-e-book switch.
  int IsLumxOutput() const { return model_.m_lumxOutput; }
  void FillTemplateList() { model_.FillTemplateList(); }
  void FillFromJob(CLumJob* lumJobs, CPsJob* psJobs, CPageMerge* merges, CAttachmentFile* attachments) {
    model_.FillFromJob(lumJobs, psJobs, merges, attachments);
  }
  int ApplyCommandLine(const wchar_t* text) { return model_.ApplyCommandLine(text); }
  int CollectAttachments(int checkDuplicates);
  int CheckInputs(int quiet);
  void BuildJobDescription(CLumJob** lumJobs, CPsJob** psJobs, CPageMerge** merges, CAttachmentFile** attachments,
                           int makeCover) {
    model_.BuildJobDescription(lumJobs, psJobs, merges, attachments, makeCover);
  }

  CConvertPageModel& Model() { return model_; }

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* exchange) override;
  bool OnCommand(WPARAM wParam, LPARAM lParam) override;
  CString HelpFolder() override { return model_.ProgramFolder(); }
  BOOL OnEraseBackground(HDC dc) override;
  void OnCancel() override {}

 private:
  // IConvertView
  void TakeControls() override { UpdateData(true); }
  void RefreshControls() override;
  void SetConvertEnabled(bool enabled) override;
  void SetCoverImages(int packaged) override;
  void HideAttachmentRow() override;
  void ShowTemplates(int selected) override;
  bool IsCoverButtonVisible() override { return IsWindowVisible(GetDlgItem(IDC_CONVERT_BROWSE_COVER)) != FALSE; }
  void ClickAdvancedToggle() override;
  void FocusSource() override { ::SetFocus(GetDlgItem(IDC_CONVERT_SOURCE)); }
  HWND GetOwner() override { return m_hWnd; }

  void OnBrowseSource();
  void OnBrowseOutput();
  void OnBrowseCover();
  void OnBrowseMergeDocument();
  void OnBrowseAttachments();
  void OnManageTemplates();
  void OnAdvancedToggle();
  // One dropped file at a point in page client coordinates.
  void DropAt(POINT point, const wchar_t* path) override;
  void ShowControl(UINT id, bool show) { ::ShowWindow(GetDlgItem(id), show ? SW_SHOW : SW_HIDE); }

  std::unique_ptr<CAppPageHost> appHost_;
  IFileProbe defaultProbe_;
  CConvertPageModel model_;
  CKivDynamicButton source_, output_, templates_, cover_, mergeDocument_, attachments_, convert_;
  CKivAdvanceButton advanced_;
  // Set while the controls are written, so their change notices do not
  // re-enter the handlers.
};
