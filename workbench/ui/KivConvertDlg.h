// CKivConvertDlg: the convert page (template 156, page 0 of the main
// window). One source document becomes one e-book job; the page's state and
// decisions live in its CConvertPageModel, the page binds them to its
// controls and runs the dialogs.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <memory>

#include "ConvertPageModel.h"
#include "Dialog.h"
#include "KivAdvanceButton.h"
#include "KivDynamicButton.h"
#include "PlaceholderPage.h"

constexpr UINT kConvertPageTemplate = 156;

// The application object as the page's host.
class CAppConvertHost : public IConvertHost {
 public:
  CZelvoTavikOptions* GetOptions() override;
  CBatchSettings* GetBatchSettings() override;
  CConverterLibrary* GetConverter() override;
  CString GetAppTitle() override;
  CString GetProgramFolder() override;
  bool IsEnglishUi() override;
  bool IsNative64() override;
  CString GetPrintedTypeMasks() override;
  CString GetInputTypeMasks() override;
  void GetPrintedExtensions(CStringList& list) override;
  void GetOpenFilters(CStringList& list) override;
  void GetGroupOpenFilters(CStringList& list) override;
  void ListTemplates(int packaged, CStringArray& names) override;
  int GetTemplateLumxType(const wchar_t* name) override;
  int GetLumxType(const wchar_t* path) override;
  void EditTemplates(wchar_t* name, int packaged) override;
  int SubmitJob(const CJobDescription& description) override;
  void ShowJobMonitor() override;
  void SaveFileHistory(const CZelvoTavikOptions* options) override;
};

class CKivConvertDlg : public CDialog, private IConvertView {
 public:
  // host (not owned) may be null: the application object then serves.
  explicit CKivConvertDlg(IConvertHost* host = nullptr, IFileProbe* probe = nullptr);
  ~CKivConvertDlg() override;

  // A hidden child page of parent; the layout values are the main window's.
  bool CreatePage(HWND parent, const CPageLayout& layout);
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
  INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  HBRUSH OnCtlColor(HDC dc, HWND child, UINT kind) override;
  bool PreTranslateMessage(MSG* message) override;
  void OnOK() override {}
  void OnCancel() override {}

 private:
  // IConvertView
  void TakeControls() override { UpdateData(true); }
  void RefreshControls() override;
  void SetConvertEnabled(bool enabled) override;
  void SetCoverImages(int packaged) override;
  void HideAttachmentRow() override;
  void ShowTemplates(int selected) override;
  bool IsCoverButtonVisible() override { return IsWindowVisible(GetDlgItem(1013)) != FALSE; }
  void ClickAdvancedToggle() override;
  void FocusSource() override { ::SetFocus(GetDlgItem(1004)); }
  HWND GetOwner() override { return m_hWnd; }

  void OnBrowseSource();
  void OnBrowseOutput();
  void OnBrowseCover();
  void OnBrowseMergeDocument();
  void OnBrowseAttachments();
  void OnManageTemplates();
  void OnAdvancedToggle();
  void OnDropFiles(HDROP drop);
  // One dropped file at a point in page client coordinates.
  void DropAt(POINT point, const wchar_t* path);
  BOOL OnEraseBkgnd(HDC dc);
  void ShowControl(UINT id, bool show) { ::ShowWindow(GetDlgItem(id), show ? SW_SHOW : SW_HIDE); }

  std::unique_ptr<CAppConvertHost> appHost_;
  IFileProbe defaultProbe_;
  CConvertPageModel model_;
  CKivDynamicButton source_, output_, templates_, cover_, mergeDocument_, attachments_, convert_;
  CKivAdvanceButton advanced_;
  // Set while the controls are written, so their change notices do not
  // re-enter the handlers.
  int refreshing_ = 0;
  CPageLayout layout_;
};
